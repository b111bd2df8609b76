# The Windows build, cross-compiled with mingw-w64 (cmake/toolchain-mingw-w64.cmake): the core and
# the command line, with the platform layer from src/platform/windows. Debian has no Windows build
# of libclamav, oneTBB, OpenSSL or libcurl, so a file of the core that needs one of them has a
# Windows counterpart of the same name in a windows/ folder beside it, which replaces it here.
# The window (WebView2) is not built here: docs/windows.md says what it takes.

add_link_options(-municode)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
  # The C runtime's name for reading a stream without taking its lock.
  getc_unlocked=_getc_nolock)

find_package(Threads REQUIRED)

# nlohmann/json, CLI11 and xxHash (used header-only) are the host's copies, without the rest of
# the host's include folder.
set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HOST_HEADERS})
foreach(library nlohmann CLI xxhash.h)
  if(NOT EXISTS ${HOST_HEADERS}/${library})
    file(CREATE_LINK /usr/include/${library} ${HOST_HEADERS}/${library} SYMBOLIC)
  endif()
endforeach()
add_library(host_headers INTERFACE)
target_include_directories(host_headers SYSTEM INTERFACE ${HOST_HEADERS})

# The same layers as the Linux build, each a library compiled against an include tree of itself
# and the layers below it (cmake/layers.cmake), so an include in the wrong direction fails here
# too. Each folder's windows/ side stands where the Linux build takes its linux/ side; the
# signature engine's windows/clamav_scanner.cpp answers as a build without the engine (no
# libclamav here).
include(cmake/layers.cmake)

file(GLOB CORE_SOURCES CONFIGURE_DEPENDS src/core/*.cpp)
add_library(brivantor_core STATIC ${CORE_SOURCES})
brivantor_layer_includes(brivantor_core core)
target_link_libraries(brivantor_core PUBLIC Threads::Threads host_headers)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp src/platform/windows/*.cpp)
# brivantor.exe's own entry; the test program has another.
list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/windows/program_main.cpp)
add_library(brivantor_platform STATIC ${PLATFORM_SOURCES})
brivantor_layer_includes(brivantor_platform core platform)
target_link_libraries(brivantor_platform PUBLIC brivantor_core
  ntdll ole32 shell32 shlwapi uuid advapi32 kernel32 psapi bcrypt winhttp)

file(GLOB FS_SOURCES CONFIGURE_DEPENDS src/fs/*.cpp src/fs/windows/*.cpp)
add_library(brivantor_fs STATIC ${FS_SOURCES})
brivantor_layer_includes(brivantor_fs core platform fs)
target_link_libraries(brivantor_fs PUBLIC brivantor_platform)

file(GLOB COMMANDS_SOURCES CONFIGURE_DEPENDS src/commands/*.cpp src/commands/*/*.cpp
  src/commands/*/windows/*.cpp)
add_library(brivantor_commands STATIC ${COMMANDS_SOURCES})
brivantor_layer_includes(brivantor_commands core platform fs commands)
target_link_libraries(brivantor_commands PUBLIC brivantor_fs)

file(GLOB CLI_SOURCES CONFIGURE_DEPENDS src/cli/*.cpp)
add_library(brivantor_cli STATIC ${CLI_SOURCES})
brivantor_layer_includes(brivantor_cli core platform fs commands cli)
target_link_libraries(brivantor_cli PUBLIC brivantor_commands)
target_compile_definitions(brivantor_cli PRIVATE BRIVANTOR_VERSION="${PROJECT_VERSION}")

# Start-up: the .env file, read before anything else runs.
add_library(brivantor_startup STATIC src/env_file.cpp)
brivantor_layer_includes(brivantor_startup core platform)
target_link_libraries(brivantor_startup PUBLIC brivantor_platform)

# The manifest (cmake/windows/brivantor.manifest) opts in to paths past 260 characters and to
# UTF-8 as the ANSI code page; windres embeds it. The test program carries it too, so that what it
# tests is what the program runs with.
enable_language(RC)
set(WINDOWS_MANIFEST_RESOURCE ${CMAKE_SOURCE_DIR}/cmake/windows/brivantor.rc)
set_source_files_properties(${WINDOWS_MANIFEST_RESOURCE} PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/cmake/windows
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/windows/brivantor.manifest)

add_executable(brivantor src/main.cpp src/platform/windows/program_main.cpp
  ${WINDOWS_MANIFEST_RESOURCE})
brivantor_layer_includes(brivantor core platform fs commands cli)
target_link_libraries(brivantor PRIVATE brivantor_cli brivantor_startup)
# The cleaner definitions beside brivantor.exe (data/cleaners/windows).
include(cmake/cleaners.cmake)

option(BUILD_TESTING "Build the Windows tests" ON)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
