# The program's layers. Each is a library whose sources find on their include path only their
# own folder's headers and those of the layers below, so an include that runs back up a layer
# names a file that is not there and fails to build.
#
# A layer's include path is one directory in the build tree, layers/<name>, that holds a link to
# each header of the folders the layer may include and nothing else; the source root is on no
# product code's include path. A folder's own headers are linked, not its subfolders': the
# platform folders (sys/posix, console/windows, ...) are folders of their own. Tests see the
# whole source tree.

# vz_layer(NAME FOLDER...): the include directory of layer NAME, over the headers of FOLDERs.
# Made afresh at each configuration; a header added to a folder makes the build configure again.
function(vz_layer name)
  set(directory ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${directory})
  foreach(folder ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    file(MAKE_DIRECTORY ${directory}/${folder})
    foreach(header ${headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${directory}/${folder}/${file} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# vz_use_layer(TARGET NAME): TARGET's sources include through layer NAME.
function(vz_use_layer target name)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/layers/${name})
endfunction()

# vz_layer_library(TARGET LAYER FOLDER...): a static library of the FOLDERs' own .cpp files,
# compiled in LAYER.
function(vz_layer_library target layer)
  set(sources)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  vz_use_layer(${target} ${layer})
  add_dependencies(${target} vz_include_check)
endfunction()

# Every build first checks that product code names its headers by their folders
# (cmake/check_includes.cmake): a quoted include found beside its file would walk round the
# layers. Run again whenever a product file changes.
function(vz_include_check)
  set(files)
  foreach(folder base sys console errors app tools)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layers/includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that product code names its headers by their folders"
    VERBATIM)
  add_custom_target(vz_include_check DEPENDS ${stamp})
endfunction()
