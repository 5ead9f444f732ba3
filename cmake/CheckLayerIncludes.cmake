# Fails when a file of a layer includes a header it must not see: a header of a layer it does not
# link (directly or through the layers it links), a header of the platform stand-ins outside
# their public folder (a test control, a recorder, a header private to a stand-in), or a header
# of the host programs or the tests. The layers come from the table the build writes
# (tarvo_write_layer_table): one line a layer, "<target>|<folder>,...|<linked layer>,...".
#
#   cmake -DSOURCE_DIR=<tree> -DLAYER_TABLE=<file> -P CheckLayerIncludes.cmake
#
# A quoted include is looked up as the compiler would: beside the including file, then in the
# folders of every layer and of the platform. Angle-bracket includes are the system's and Boost's.
cmake_minimum_required(VERSION 3.20)
foreach(var SOURCE_DIR LAYER_TABLE)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(STRINGS ${LAYER_TABLE} rows)
set(layers)
foreach(row ${rows})
  string(REPLACE "|" ";" fields "${row}")
  list(APPEND fields "" "")
  list(GET fields 0 layer)
  list(GET fields 1 folders)
  list(GET fields 2 links)
  string(REPLACE "," ";" folders "${folders}")
  string(REPLACE "," ";" links "${links}")
  list(APPEND layers ${layer})
  set(FOLDERS_${layer} ${folders})
  set(LINKS_${layer} ${links})
endforeach()

# Every folder a layer sees: its own, then those of the layers it links, transitively.
foreach(layer ${layers})
  set(seen ${layer})
  set(queue ${LINKS_${layer}})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${next})
    list(APPEND queue ${LINKS_${next}})
  endwhile()
  set(VISIBLE_${layer})
  foreach(s ${seen})
    list(APPEND VISIBLE_${layer} ${FOLDERS_${s}})
  endforeach()
endforeach()

# Where an included name may be found outside the including file's folder: the layers' folders,
# the platform's public folder (seen by every layer) and the places no layer may reach.
set(search_folders)
foreach(layer ${layers})
  list(APPEND search_folders ${FOLDERS_${layer}})
endforeach()
# The Audio Unit SDK subset spells its headers by name alone, from its own folder.
set(public_platform platform/include platform/audiounit/sdk)
file(GLOB platform_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*)
set(closed_folders platform/testing)
foreach(folder ${platform_folders})
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder IN_LIST public_platform
     AND NOT folder STREQUAL "platform/testing")
    list(APPEND closed_folders platform ${folder})
  endif()
endforeach()
file(GLOB host_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/hosts/* ${SOURCE_DIR}/tests/support)
list(APPEND closed_folders ${host_folders})
list(REMOVE_DUPLICATES closed_folders)

# The application object's header is for the shell, the windows and what stands above the
# framework: the audio half, the views and the controls see the shell's layer but reach the
# application through ZAppServices.
set(shell_header ZApp.h)
set(shell_free_folders framework/common/audio framework/common/views framework/common/controls)

set(faults)
foreach(layer ${layers})
  foreach(folder ${FOLDERS_${layer}})
    file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.c)
    foreach(f ${files})
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        if(included STREQUAL shell_header AND folder IN_LIST shell_free_folders)
          file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
          list(APPEND faults "${rel} (${layer}) includes ${included}: use ZAppServices")
          continue()
        endif()
        if(EXISTS ${SOURCE_DIR}/${folder}/${included})
          continue()
        endif()
        set(found "")
        foreach(candidate ${search_folders} ${public_platform} ${closed_folders})
          if(EXISTS ${SOURCE_DIR}/${candidate}/${included} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${candidate}/${included})
            set(found ${candidate})
            break()
          endif()
        endforeach()
        if(found STREQUAL "" OR found IN_LIST public_platform OR found IN_LIST VISIBLE_${layer})
          continue()
        endif()
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        list(APPEND faults "${rel} (${layer}) includes ${found}/${included}")
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that cross a layer's boundary:\n  ${text}")
endif()
