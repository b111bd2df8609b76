# Install rules and the Debian package (scripts/package runs `cpack -G DEB`). Installed, the
# program finds its window module in lib/brivantor and its signatures and cleaner definitions in
# share/brivantor, the same way as it finds them beside itself in the build folder.

include(GNUInstallDirs)

set(BRIVANTOR_HOMEPAGE "https://github.com/brivantor/brivantor" CACHE STRING
  "Address of the project's repository, shown in the package and its software-centre entry")
set(BRIVANTOR_LICENSE "LicenseRef-proprietary" CACHE STRING
  "SPDX licence expression of the program")

set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

configure_file(${packaging_dir}/com.brivantor.app.metainfo.xml
  ${packaging_out}/com.brivantor.app.metainfo.xml @ONLY)
configure_file(${packaging_dir}/brivantor.1 ${packaging_out}/brivantor.1 @ONLY)
# Manual pages ship compressed; -n keeps the file identical from build to build.
add_custom_command(
  OUTPUT ${packaging_out}/brivantor.1.gz
  COMMAND gzip -9nkf ${packaging_out}/brivantor.1
  DEPENDS ${packaging_out}/brivantor.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(brivantor_manual ALL DEPENDS ${packaging_out}/brivantor.1.gz)

install(TARGETS brivantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The helper for the system's own areas, and the polkit actions that name it by its full path:
# pkexec runs it only from there.
set(BRIVANTOR_HELPER_PATH "/usr/${CMAKE_INSTALL_LIBEXECDIR}/brivantor/brivantor-system" CACHE STRING
  "Full path of the installed brivantor-system, as the polkit actions name it")
configure_file(${packaging_dir}/com.brivantor.system.policy
  ${packaging_out}/com.brivantor.system.policy @ONLY)
install(TARGETS brivantor-system RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/brivantor)
install(FILES ${packaging_out}/com.brivantor.system.policy
  DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)
if(TARGET brivantor_window)
  install(TARGETS brivantor_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/brivantor)
endif()
install(DIRECTORY $<TARGET_FILE_DIR:brivantor>/clamav/database
  DESTINATION ${CMAKE_INSTALL_DATADIR}/brivantor/clamav)
# The cleaner definitions (cmake/cleaners.cmake), found by the installed program there.
install(DIRECTORY $<TARGET_FILE_DIR:brivantor>/cleaners
  DESTINATION ${CMAKE_INSTALL_DATADIR}/brivantor)
install(FILES ${packaging_dir}/com.brivantor.app.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/com.brivantor.app.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/brivantor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME com.brivantor.app.png)
endforeach()
install(FILES ${packaging_out}/brivantor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brivantor Software")
set(CPACK_PACKAGE_CONTACT "Brivantor Software <${BRIVANTOR_HOMEPAGE}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${BRIVANTOR_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "system cleaner and security scanner")
set(CPACK_PACKAGE_DESCRIPTION
  "Brivantor shows disk usage and large files, cleans temporary files, browser caches, logs and\n\
application caches, scans folders for malware with the ClamAV engine, and lists memory-heavy\n\
processes and startup programs. It has a window and a command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps reads every ELF file, so the window module's GTK and WebKitGTK count too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "clamav-freshclam")
set(CPACK_STRIP_FILES ON)
include(CPack)
