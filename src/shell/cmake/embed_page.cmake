# Compresses every file of the built page with Brotli and writes a C++ source holding the table
# path -> (compressed bytes, raw size, MIME type).
# Usage: cmake -DPAGE_DIR=... -DOUTPUT=... -DBROTLI=... -P embed_page.cmake

# The page may only hold files whose type the web view is told exactly; module scripts in
# particular stop silently without a JavaScript type.
set(mime_.html "text/html")
set(mime_.js "text/javascript")
set(mime_.mjs "text/javascript")
set(mime_.css "text/css")
set(mime_.png "image/png")
set(mime_.svg "image/svg+xml")
set(mime_.ico "image/x-icon")
set(mime_.json "application/json")
set(mime_.woff2 "font/woff2")

if(NOT EXISTS ${PAGE_DIR}/index.html)
  message(FATAL_ERROR "The page folder ${PAGE_DIR} has no index.html; build the page first")
endif()

file(GLOB_RECURSE files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(SORT files)
set(arrays "")
set(rows "")
set(index 0)
set(scratch ${OUTPUT}.br)
foreach(file ${files})
  get_filename_component(extension ${file} LAST_EXT)
  string(TOLOWER "${extension}" extension)
  if(NOT DEFINED mime_${extension})
    message(FATAL_ERROR "No MIME type known for page file ${file}; add it to ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  file(SIZE ${PAGE_DIR}/${file} raw_size)
  execute_process(
    COMMAND ${BROTLI} --best --stdout -- ${PAGE_DIR}/${file}
    OUTPUT_FILE ${scratch}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli failed on ${PAGE_DIR}/${file}")
  endif()
  file(READ ${scratch} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}};\n")
  string(APPEND rows "    {\"/${file}\", kFile${index}, sizeof kFile${index}, ${raw_size}, \"${mime_${extension}}\"},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(REMOVE ${scratch})

file(WRITE ${OUTPUT}.tmp "// Generated from ${PAGE_DIR} at build time; do not edit.
#include \"shell/page_files.h\"

namespace brivantor {
namespace {

${arrays}
const PageFile kPageFiles[] = {
${rows}};

}  // namespace

std::span<const PageFile> page_files() { return kPageFiles; }

}  // namespace brivantor
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
