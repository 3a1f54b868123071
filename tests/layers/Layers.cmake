# The include order of the layers, run as a test: cmake -DTOP=<tree> -P Layers.cmake
#
# platform < data < shared < reports < tables < frame. The platform's core
# (no widgets) is what the stand-alone programs link, so neither the data
# layer nor tools/ may reach the platform's window half (data/rules, the
# bookkeeping rules, is part of data); util/ and exchange/ are built
# into the routines library beside shared/ and sit with it. A file may
# include its own layer and the layers below it, never one above.
cmake_minimum_required(VERSION 3.25)

if(NOT TOP)
  message(FATAL_ERROR "Layers.cmake needs -DTOP=<source tree>")
endif()

set(core_dirs world files picture context upgrade access expr settings errors process)
set(gui_dirs runtime window report mail zip help shell printers)

# The layer of a path relative to the tree, or "" for none (tests, bench, system headers).
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^platform/([^/]+)/")
    list(FIND core_dirs "${CMAKE_MATCH_1}" core)
    list(FIND gui_dirs "${CMAKE_MATCH_1}" gui)
    if(core GREATER -1)
      set(layer platform_core)
    elseif(gui GREATER -1)
      set(layer platform_gui)
    else()
      set(layer platform_unknown)
    endif()
  elseif(path MATCHES "^data/")
    set(layer data)
  elseif(path MATCHES "^tools/")
    set(layer tools)
  elseif(path MATCHES "^(shared|util|exchange)/")
    set(layer shared)
  elseif(path MATCHES "^reports/")
    set(layer reports)
  elseif(path MATCHES "^tables/")
    set(layer tables)
  elseif(path MATCHES "^frame/")
    set(layer frame)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# What each layer may include besides itself.
set(below_platform_core "")
set(below_platform_gui platform_core)
set(below_data platform_core)
set(below_tools platform_core data)
set(below_shared platform_core platform_gui data)
set(below_reports ${below_shared} shared)
set(below_tables ${below_reports} reports)
set(below_frame ${below_tables} tables)

# Upward includes that stay for now, each "file|included header|why"; none today.
set(known "")

file(GLOB_RECURSE sources RELATIVE "${TOP}"
     "${TOP}/platform/*.h" "${TOP}/platform/*.cpp" "${TOP}/data/*.h" "${TOP}/data/*.cpp"
     "${TOP}/shared/*.h" "${TOP}/shared/*.cpp" "${TOP}/util/*.h" "${TOP}/util/*.cpp"
     "${TOP}/exchange/*.h" "${TOP}/exchange/*.cpp" "${TOP}/reports/*.h" "${TOP}/reports/*.cpp"
     "${TOP}/tables/*.h" "${TOP}/tables/*.cpp" "${TOP}/frame/*.h" "${TOP}/frame/*.cpp"
     "${TOP}/tools/*.h" "${TOP}/tools/*.cpp")
list(SORT sources)

set(faults 0)
set(checked 0)
foreach(source IN LISTS sources)
  layer_of("${source}" from)
  if(from STREQUAL "" OR from STREQUAL "platform_unknown")
    if(from STREQUAL "platform_unknown")
      message(SEND_ERROR "${source}: a platform folder the layers do not name; add it to core_dirs or gui_dirs")
      math(EXPR faults "${faults} + 1")
    endif()
    continue()
  endif()
  file(STRINGS "${TOP}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    layer_of("${header}" to)
    math(EXPR checked "${checked} + 1")
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    list(FIND below_${from} "${to}" allowed)
    if(allowed GREATER -1)
      continue()
    endif()
    set(excused FALSE)
    foreach(entry IN LISTS known)
      if(entry MATCHES "^${source}\\|${header}\\|")
        set(excused TRUE)
      endif()
    endforeach()
    if(NOT excused)
      message(SEND_ERROR "${source} (${from}) includes ${header} (${to}), a layer above it")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no include was read under ${TOP}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
message(STATUS "layers kept: ${checked} includes of ${TOP}")
