# Installation: the program, its manual page and changelog (compressed, as Debian ships them), the
# README and the copyright file. `cpack -G DEB` in a build directory makes the Debian package;
# scripts/build-deb makes it with Debian's own compiler and linker flags.
include(GNUInstallDirs)
install(TARGETS vazazizi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VZ_MAINTAINER "VAZAZIZI maintainers <maintainers@users.noreply.c-seed-76d463d5.example>")

find_program(VZ_GZIP gzip)
# `result` names the file to install: `source` compressed into the build directory, or as it is
# where there is no gzip.
function(vz_compressed source name result)
  if(NOT VZ_GZIP)
    set(${result} ${source} PARENT_SCOPE)
    return()
  endif()
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${VZ_GZIP} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  set(${result} ${compressed} PARENT_SCOPE)
endfunction()
vz_compressed(${CMAKE_CURRENT_SOURCE_DIR}/doc/vazazizi.1 vazazizi.1 VZ_MAN_PAGE)
vz_compressed(${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog changelog VZ_CHANGELOG)
add_custom_target(vz_compressed_docs ALL DEPENDS ${VZ_MAN_PAGE} ${VZ_CHANGELOG})

# The copyright file in Debian's machine-readable form, made from LICENSE (the MIT licence, which
# Debian calls Expat): its holder and its text, each line indented, a blank line as " .".
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE VZ_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" VZ_COPYRIGHT_LINE "${VZ_LICENSE}")
set(VZ_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(FIND "${VZ_LICENSE}" "Permission is hereby granted" VZ_LICENSE_START)
if(NOT VZ_COPYRIGHT_HOLDER OR VZ_LICENSE_START LESS 0)
  message(FATAL_ERROR "LICENSE is not the MIT licence with its copyright line")
endif()
string(SUBSTRING "${VZ_LICENSE}" ${VZ_LICENSE_START} -1 VZ_LICENSE_TEXT)
string(STRIP "${VZ_LICENSE_TEXT}" VZ_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" VZ_LICENSE_TEXT "${VZ_LICENSE_TEXT}")
string(REPLACE "\n" "\n " VZ_LICENSE_TEXT " ${VZ_LICENSE_TEXT}")
set(VZ_COPYRIGHT_FILE ${CMAKE_CURRENT_BINARY_DIR}/copyright)
file(CONFIGURE OUTPUT ${VZ_COPYRIGHT_FILE} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vazazizi
Upstream-Contact: ${VZ_MAINTAINER}

Files: *
Copyright: ${VZ_COPYRIGHT_HOLDER}
License: Expat
${VZ_LICENSE_TEXT}
")

install(FILES ${VZ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${VZ_COPYRIGHT_FILE} ${VZ_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: vazazizi_<version>_<arch>.deb with the program stripped; its debug information
# is kept beside it in vazazizi.debug.
set(CPACK_PACKAGE_NAME vazazizi)
set(CPACK_PACKAGE_VENDOR "VAZAZIZI maintainers")
set(CPACK_PACKAGE_CONTACT "${VZ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up program of the LORD in-game module Gorvo Wixtel")
set(CPACK_PACKAGE_DESCRIPTION "\
A sysop runs it in a terminal from the module's directory to hook the
module into the BBS door game LORD: Install stores LORD's directory in the
module's GORVO.CFG and adds the module's entry to LORD's list of other
places, 3RDPARTY.DAT. Uninstall takes the entry out again and, on request,
erases the module's own files (Auto Deletion). A third choice sets the
minimum fights a player must have fought before the module lets them in.

Every change to LORD's files is crash-safe, long lines are carried over
whole and other modules' entries stay as they were. For a LORD that runs
under a DOS emulator (dosemu2, DOSBox) it writes DOS paths from a drive
map.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VZ_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES OFF)  # stripped by the script below, which keeps the debug information
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package_strip.cmake)
set(CPACK_VZ_PROGRAM ${CMAKE_INSTALL_BINDIR}/vazazizi)
set(CPACK_VZ_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_VZ_STRIP ${CMAKE_STRIP})
find_program(VZ_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VZ_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # exact library versions, from the binary
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
