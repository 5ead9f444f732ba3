# Fails when a source under framework/, morwick/ or pluginwrappers/ calls AddObserver or
# RemoveObserver anywhere but in ZElement itself and ZElementBinding. Every other observer holds a
# binding (ZElementBinding, or a ZNamedElement over one), which lets go whichever side goes first;
# a pair written by hand leaves a dangling observer or a call on a freed element when one side is
# forgotten.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckObserverCalls.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(allowed
  framework/common/elements/ZElement.h framework/common/elements/ZElement.cpp
  framework/common/elements/ZElementBinding.h framework/common/elements/ZElementBinding.cpp)
set(offenders)
foreach(folder framework morwick pluginwrappers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    if(file IN_LIST allowed)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} calls REGEX "(Add|Remove)Observer[ \t]*\\(")
    if(calls)
      list(APPEND offenders ${file})
    endif()
  endforeach()
endforeach()
if(offenders)
  string(REPLACE ";" "\n  " text "${offenders}")
  message(FATAL_ERROR "AddObserver or RemoveObserver called outside ZElement and ZElementBinding:\n  ${text}")
endif()
