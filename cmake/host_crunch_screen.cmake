# The screen-image tool built with the build machine's own compiler, for cross builds.
find_program(VZ_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(VZ_CRUNCH_SCREEN ${CMAKE_BINARY_DIR}/host/crunch_screen)
set(vz_host_sources tools/crunch_screen.cpp tools/screen_source.cpp tools/screen_cruncher.cpp
  base/cp437_glyphs.cpp)
list(TRANSFORM vz_host_sources PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(
  OUTPUT ${VZ_CRUNCH_SCREEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${VZ_HOST_CXX} -std=c++20 -O1 -I${CMAKE_BINARY_DIR}/layers/tools ${vz_host_sources} -o ${VZ_CRUNCH_SCREEN}
  DEPENDS ${vz_host_sources}
  COMMENT "Building crunch_screen for the build machine"
  VERBATIM)
add_custom_target(host_crunch_screen DEPENDS ${VZ_CRUNCH_SCREEN})
