// The two stored screens: the title screen and the error screen.
#pragma once

#include <cstdint>
#include <span>

namespace vz {

std::span<const uint8_t> TitleScreenImage();
std::span<const uint8_t> ErrorScreenImage();

}  // namespace vz
