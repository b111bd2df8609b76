# The packaged signature database beside the program (clamav/database next to brivantor): the
# system's ClamAV signatures when it holds any, else our small set that detects the EICAR test
# file. Refreshed on every build, so signatures downloaded later by freshclam get picked up.
#
# This file is also the script that fills the folder (cmake -P mode).

if(CMAKE_SCRIPT_MODE_FILE)
  # The signature types the code knows, plus the ignore lists that travel with them.
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/signature_types.inc" signature_types
    REGEX "^\"\\.[a-z0-9]+\",$")
  set(patterns "${SYSTEM_DATABASE}/*.ign2")
  foreach(type IN LISTS signature_types)
    string(REGEX REPLACE "^\"(\\.[a-z0-9]+)\",$" "\\1" extension "${type}")
    list(APPEND patterns "${SYSTEM_DATABASE}/*${extension}")
  endforeach()
  file(GLOB system_signatures LIST_DIRECTORIES false ${patterns})
  if(system_signatures)
    set(chosen ${system_signatures})
  else()
    file(GLOB chosen LIST_DIRECTORIES false "${OWN_DATABASE}/*")
  endif()
  file(REMOVE_RECURSE "${DESTINATION}")
  file(MAKE_DIRECTORY "${DESTINATION}")
  file(COPY ${chosen} DESTINATION "${DESTINATION}")
  return()
endif()

set(BRIVANTOR_SYSTEM_CLAMAV_DATABASE "/var/lib/clamav" CACHE PATH
  "System ClamAV database folder copied into the packaged database when it holds signatures")
add_custom_target(brivantor_clamav_database ALL
  COMMAND ${CMAKE_COMMAND}
    -DSYSTEM_DATABASE=${BRIVANTOR_SYSTEM_CLAMAV_DATABASE}
    -DOWN_DATABASE=${CMAKE_CURRENT_LIST_DIR}/../../../clamav/database
    -DDESTINATION=$<TARGET_FILE_DIR:brivantor>/clamav/database
    -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Packaged signature database"
  VERBATIM)
add_dependencies(brivantor brivantor_clamav_database)
