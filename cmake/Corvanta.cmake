# corvanta_sources(<var> <folder>...): the C++ sources under the given folders.
# Folders are globbed so that adding a file needs no edit here; CONFIGURE_DEPENDS
# makes the build notice new files.
function(corvanta_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  # A developer can leave out work in progress of others in a build of his own.
  if(CORVANTA_EXCLUDE)
    list(FILTER result EXCLUDE REGEX "${CORVANTA_EXCLUDE}")
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A library whose folders hold no code yet still has to exist for the link
# order; it gets an empty translation unit generated in the build tree.
function(corvanta_anchor target)
  set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${target}_anchor.cpp")
  if(NOT EXISTS "${anchor}")
    file(WRITE "${anchor}" "// ${target} has no sources of its own yet.\n")
  endif()
  target_sources(${target} PRIVATE "${anchor}")
endfunction()
