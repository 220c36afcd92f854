# Run by CPack once the package's files are staged: the manual pages and the
# changelog go into the package compressed with gzip -9n (no name or time
# stamp in the header, so the same files make the same bytes), as Debian
# packages carry them.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE pages "${staged}/*/share/man/man[1-9]/*.[1-9]")
file(GLOB changelogs "${staged}/*/share/doc/*/changelog")
if(NOT pages)
  message(FATAL_ERROR "no manual pages staged under ${staged}")
endif()
if(NOT changelogs)
  message(FATAL_ERROR "no changelog staged under ${staged}")
endif()
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND "${CPACK_ORVA_GZIP}" -9nf "${file}" RESULT_VARIABLE compressed)
  if(NOT compressed EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endforeach()
