// Names as this system spells them. The program's texts are code page 437, as on DOS; names on
// a Linux disk are UTF-8. A directory typed or stored as text is handed to the system in UTF-8,
// and a name from the system is shown as code page 437.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// ASCII stays as it is; each byte from 128 up becomes its code page 437 character in UTF-8.
std::string HostName(std::string_view text);
// The other way: ASCII stays, a character code page 437 has becomes its byte, anything else
// (no such character, or bytes that are not UTF-8) becomes "?".
std::string TextOfHostName(std::string_view name);

}  // namespace vz
