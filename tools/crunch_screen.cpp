// Build step: crunches a picture's text source into a C++ file that holds its bytes.
//
//   crunch_screen SOURCE FUNCTION OUTPUT.cpp
//
// The output defines `std::span<const uint8_t> vz::FUNCTION()` (declared in
// console/screen_images.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/screen_cruncher.h"
#include "tools/screen_source.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: crunch_screen SOURCE FUNCTION OUTPUT.cpp\n";
    return 2;
  }
  const std::string source = argv[1], function = argv[2], output = argv[3];
  std::vector<uint8_t> bytes;
  try {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw vz::tools::SourceError("cannot be read");
    bytes = vz::tools::CrunchScreen(vz::tools::ReadScreenSource(in));
  } catch (const vz::tools::SourceError& error) {
    std::cerr << source << ": " << error.what() << "\n";
    return 1;
  }
  if (bytes.empty() || bytes.size() > 65535) {
    std::cerr << source << ": the picture must crunch to 1 to 65535 bytes\n";
    return 1;
  }

  std::ostringstream code;
  code << "// Made by crunch_screen from " << std::filesystem::path(source).filename().string()
       << ": edit that file, not this one.\n"
       << "#include \"console/screen_images.h\"\n\n"
       << "namespace vz {\n\nnamespace {\nconstexpr uint8_t " << function << "Bytes["
       << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    code << (i % 16 == 0 ? "\n   " : "") << " " << static_cast<int>(bytes[i]) << ",";
  }
  code << "\n};\n}  // namespace\n\n"
       << "std::span<const uint8_t> " << function << "() { return " << function << "Bytes; }\n\n"
       << "}  // namespace vz\n";

  // Written whole or not at all, so a failed run leaves no half file for the build to pick up.
  const std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << code.str();
    if (!out.flush()) {
      std::cerr << output << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
