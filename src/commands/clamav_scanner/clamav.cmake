# The packaged signature database beside the program (clamav/database next to brivantor): our small
# set that detects the EICAR test file. What is packaged never depends on the build machine: the
# system's ClamAV signatures (/var/lib/clamav) are used where they are, never copied in.
#
# This file is also the script that fills the folder (cmake -P mode).

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB chosen LIST_DIRECTORIES false "${OWN_DATABASE}/*")
  file(REMOVE_RECURSE "${DESTINATION}")
  file(MAKE_DIRECTORY "${DESTINATION}")
  file(COPY ${chosen} DESTINATION "${DESTINATION}")
  return()
endif()

add_custom_target(brivantor_clamav_database ALL
  COMMAND ${CMAKE_COMMAND}
    -DOWN_DATABASE=${CMAKE_CURRENT_LIST_DIR}/../../../clamav/database
    -DDESTINATION=$<TARGET_FILE_DIR:brivantor>/clamav/database
    -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Packaged signature database"
  VERBATIM)
add_dependencies(brivantor brivantor_clamav_database)
