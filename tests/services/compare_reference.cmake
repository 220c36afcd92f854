# Fails when the committed service reference differs from the one the build
# wrote from the service rows, and says how to bring it up to date.
if(NOT EXISTS "${GENERATED}")
  message(FATAL_ERROR "${GENERATED} is missing: build the services_doc target first")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${GENERATED}" "${COMMITTED}" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "docs/services.md differs from the service rows' reference (${GENERATED}).\n"
                      "Regenerate it with:  cmake --build build --target update_services_doc\n"
                      "and commit docs/services.md.")
endif()
