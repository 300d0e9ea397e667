# cmake -DROOT=<source root> -DSTAMP=<file> -P check_includes.cmake
# cmake -DFILES=<file>[|<file>...] -P check_includes.cmake
#
# A quoted include is looked up first beside the file that includes it, before any include path,
# so "posix/terminal_display.h" in console/ or "../app/install.h" in sys/ would reach a header
# that the layer's include path leaves out. Product code therefore names every header of its own
# from the source root, by its folder ("console/console.h"), and never with "..": then the lookup
# beside the file finds nothing and the layer's include path decides. Fails naming each include
# that does otherwise; with STAMP, touches it when all is well.
set(folders base sys console errors app tools)
if(DEFINED FILES)
  string(REPLACE "|" ";" files "${FILES}")
else()
  set(files)
  foreach(folder ${folders})
    file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
endif()
list(JOIN folders "|" alternatives)
set(wrong)
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^(${alternatives})/" OR header MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND wrong "${file}: #include \"${header}\": name a header from the source root, by its folder, without \"..\"")
    endif()
  endforeach()
endforeach()
if(wrong)
  foreach(line ${wrong})
    message(NOTICE "${line}")  # unwrapped, one line each
  endforeach()
  list(LENGTH wrong count)
  message(FATAL_ERROR "${count} include(s) named beside the file would walk round the layers")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
