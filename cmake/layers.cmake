# Per-layer include trees. Every header is included by its path below src/ ("core/json.h"), so a
# single include root would let any layer reach any other. Instead each target gets a folder in
# the build tree holding links to just the layers it may use: an include of a higher layer is
# then not found and the build fails at that line.
function(brivantor_layer_includes target)
  set(tree ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  foreach(layer IN LISTS ARGN)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${tree}/${layer} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${tree})
endfunction()
