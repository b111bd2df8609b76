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

# nlohmann/json and CLI11 are header-only: the host's copies serve, without the rest of the
# host's include folder.
set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HOST_HEADERS})
foreach(library nlohmann CLI)
  if(NOT EXISTS ${HOST_HEADERS}/${library})
    file(CREATE_LINK /usr/include/${library} ${HOST_HEADERS}/${library} SYMBOLIC)
  endif()
endforeach()
add_library(host_headers INTERFACE)
target_include_directories(host_headers SYSTEM INTERFACE ${HOST_HEADERS})

# Each folder's windows/ side, as the Linux build takes each folder's linux/ side. The signature
# engine's windows/clamav_scanner.cpp answers as a build without the engine (no libclamav here).
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp
  src/platform/*.cpp
  src/platform/windows/*.cpp
  src/fs/*.cpp
  src/fs/windows/*.cpp
  src/commands/*.cpp
  src/commands/*/*.cpp
  src/commands/*/windows/*.cpp)
# brivantor.exe's own entry; the test program has another.
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/windows/program_main.cpp)
# The layers are kept apart by the Linux build; here they form one library, with the start-up's
# .env reader.
add_library(brivantor_core STATIC ${CORE_SOURCES} src/env_file.cpp)
target_include_directories(brivantor_core PUBLIC src)
target_link_libraries(brivantor_core PUBLIC
  Threads::Threads host_headers ntdll ole32 shell32 shlwapi uuid advapi32 kernel32 psapi bcrypt winhttp)

file(GLOB CLI_SOURCES CONFIGURE_DEPENDS src/cli/*.cpp)
add_library(brivantor_cli STATIC ${CLI_SOURCES})
target_link_libraries(brivantor_cli PUBLIC brivantor_core)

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
target_link_libraries(brivantor PRIVATE brivantor_cli)

option(BUILD_TESTING "Build the Windows tests" ON)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
