# Run by CPack on the files it is about to pack (CPACK_PRE_BUILD_SCRIPTS): the program is stripped
# as Debian strips its programs, the compiler's notes too, and its debug information is kept in
# vazazizi.debug in the package directory, named in the program by a debug link; scripts/build-deb
# packs it as the -dbgsym package.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VZ_PROGRAM}")
set(debug "${CPACK_PACKAGE_DIRECTORY}/vazazizi.debug")
execute_process(COMMAND "${CPACK_VZ_OBJCOPY}" --only-keep-debug --compress-debug-sections "${program}" "${debug}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CPACK_VZ_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CPACK_VZ_OBJCOPY}" "--add-gnu-debuglink=${debug}" "${program}"
  COMMAND_ERROR_IS_FATAL ANY)
