# orva_add_listed_folders(FOLDER... [NOT_BUILT FOLDER...]): add_subdirectory
# for each folder, in the order given, so the calling CMakeLists.txt names
# every folder it builds; NOT_BUILT names folders of shared files that the
# others use and that build nothing of their own.
# A folder on disk that the list leaves out, or a listed folder without a
# CMakeLists.txt, stops the configure with a message naming the folder and the
# file to edit: nothing is built by accident, nor skipped in silence. The
# folders on disk are read with CONFIGURE_DEPENDS, so a folder added later
# makes the next build configure again and say so.
function(orva_add_listed_folders)
  cmake_parse_arguments(F "" "" "NOT_BUILT" ${ARGN})
  set(here ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB on_disk CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${here} ${here}/*)
  foreach(entry IN LISTS on_disk)
    if(IS_DIRECTORY ${here}/${entry} AND NOT entry IN_LIST F_UNPARSED_ARGUMENTS AND NOT entry IN_LIST F_NOT_BUILT)
      message(FATAL_ERROR "orva: folder ${here}/${entry} is not built: add ${entry} to the folder list "
                          "in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(folder IN LISTS F_UNPARSED_ARGUMENTS)
    if(NOT EXISTS ${here}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "orva: folder ${folder} is listed in ${CMAKE_CURRENT_LIST_FILE} but "
                          "${here}/${folder}/CMakeLists.txt does not exist: add it, or take ${folder} off the list")
    endif()
    add_subdirectory(${folder})
  endforeach()
endfunction()
