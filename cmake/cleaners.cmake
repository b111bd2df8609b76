# The cleaner definitions beside the program (cleaners/ next to brivantor), as the program finds
# them in a build and as the package installs them under share/brivantor/cleaners: this system's
# folder of data/cleaners (linux/ or windows/) and the files at its top (protected.json,
# schema.json). The folder is made afresh at every build, so a definition removed from the source
# is gone here too; each file is readable by all and writable by its owner alone.
#
# This file is also the script that fills the folder (cmake -P mode).

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${DESTINATION}")
  file(MAKE_DIRECTORY "${DESTINATION}/${SYSTEM}")
  if(EXISTS "${SOURCE}")
    file(GLOB top LIST_DIRECTORIES false "${SOURCE}/*.json")
    file(GLOB own LIST_DIRECTORIES false "${SOURCE}/${SYSTEM}/*.json")
    if(top)
      file(COPY ${top} DESTINATION "${DESTINATION}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    if(own)
      file(COPY ${own} DESTINATION "${DESTINATION}/${SYSTEM}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endif()
  return()
endif()

if(WIN32)
  set(cleaners_system windows)
else()
  set(cleaners_system linux)
endif()
add_custom_target(brivantor_cleaners ALL
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/../data/cleaners
    -DDESTINATION=$<TARGET_FILE_DIR:brivantor>/cleaners
    -DSYSTEM=${cleaners_system}
    -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Cleaner definitions beside the program"
  VERBATIM)
add_dependencies(brivantor brivantor_cleaners)
