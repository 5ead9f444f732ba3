# The include check fails on an include that crosses a boundary: in a scratch copy of the tree,
# one include at a time is planted into a file of a layer that must not see it, and the check must
# fail naming it; the untouched copy must pass.
#
#   cmake -DSOURCE_DIR=<tree> -DLAYER_TABLE=<file> -DSCRATCH_DIR=<folder> -P PlantedInclude.cmake
cmake_minimum_required(VERSION 3.20)
foreach(var SOURCE_DIR LAYER_TABLE SCRATCH_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH_DIR})
foreach(top framework baylib signalbays zdsp morwick pluginwrappers platform hosts tests/support)
  get_filename_component(parent ${SCRATCH_DIR}/${top} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${top} DESTINATION ${parent} PATTERN "*.png" EXCLUDE)
endforeach()

function(run_check out_result out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH_DIR} -DLAYER_TABLE=${LAYER_TABLE}
            -P ${SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    RESULT_VARIABLE result ERROR_VARIABLE text OUTPUT_QUIET)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The untouched copy fails the check:\n${text}")
endif()

# Rows of: file that gets the include | the include | what it crosses.
set(cases
  "framework/common/views/ZBox.cpp|ZSignalBay.h|a view includes a bay"
  "framework/common/controls/ZKnob.cpp|ZGain.h|a control includes the DSP toolkit"
  "framework/common/views/ZBox.cpp|quartz/QuartzCairo.h|a view includes a stand-in's private header"
  "framework/common/views/ZBox.cpp|carbon/HostSimulator.h|a view includes a test control"
  "framework/common/core/ZMessage.cpp|ZView.h|the core includes a view"
  "framework/common/core/ZMessage.cpp|ZApp.h|the core includes the application"
  "framework/common/app/ZDocument.cpp|ZWindowManager.h|the application shell includes a window"
  "framework/common/audio/ZAudioDocument.cpp|MorwickDocument.h|the framework includes the product"
  "framework/common/audio/ZAudioDocument.cpp|ZApp.h|the audio half includes the application"
  "framework/common/controls/ZKnob.cpp|ZApp.h|a control includes the application"
  "morwick/common/editor/MorwickPitchGraph.cpp|ZPsolaBay.h|the product's editor includes the engine"
  "morwick/common/document/MorwickDocument.cpp|PsolaClass.h|the product's document includes the engine"
  "morwick/common/engine/PsolaClass.cpp|ZView.h|the engine includes a view")
foreach(row ${cases})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 meaning)
  file(READ ${SCRATCH_DIR}/${target} original)
  file(WRITE ${SCRATCH_DIR}/${target} "#include \"${header}\"\n${original}")
  run_check(result text)
  file(WRITE ${SCRATCH_DIR}/${target} "${original}")
  if(result EQUAL 0)
    message(FATAL_ERROR "The check passed although ${meaning} (${target} includes ${header})")
  endif()
  string(FIND "${text}" "${target} (" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check failed for ${meaning} but did not name ${target}:\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})
