# Run by CPack once the package's files are staged: the manual pages go into
# the package compressed with gzip -9n (no name or time stamp in the header,
# so the same pages make the same bytes), as Debian packages carry them.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND "${CPACK_ORVA_GZIP}" -9nf "${page}" RESULT_VARIABLE compressed)
  if(NOT compressed EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${page} failed")
  endif()
endforeach()
if(NOT pages)
  message(FATAL_ERROR "no manual pages staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
