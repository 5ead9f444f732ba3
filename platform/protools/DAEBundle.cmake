include(${CMAKE_CURRENT_LIST_DIR}/../Bundle.cmake)

# Plug-in bundles in the platform's form:
#
#   <Name>.bundle/Contents/Info.ini              CFBundleIdentifier=... and CFBundleVersion=...
#   <Name>.bundle/Contents/Linux/lib<Name>.so    the code; exports DAEPlugInEntry and DAEPlugInClose only
#   <Name>.bundle/Contents/Resources/            the resources, copied after every build
#
# tarvo_add_dae_bundle(<Name> IDENTIFIER <id> VERSION <version> SOURCES <files...>
#                      [LIBRARIES <targets...>] [RESOURCES <files...>] [OUTPUT_DIRECTORY <dir>])
#
# makes the module target <Name>, linked with the plug-in library (whose entry point it exports)
# and the given libraries; the sources define CreatePlugInGroup (DAEPlugInEntry.h). Everything but
# the two functions stays inside the bundle, so two bundles, or a bundle and its host, never share
# a symbol by accident. The bundle's path is left in the target property DAE_BUNDLE_DIR.
function(tarvo_add_dae_bundle name)
  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DAEBundleExports.map)
  cmake_parse_arguments(B "" "IDENTIFIER;VERSION;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES;RESOURCES" ${ARGN})
  if(NOT B_IDENTIFIER OR NOT B_VERSION OR NOT B_SOURCES)
    message(FATAL_ERROR "tarvo_add_dae_bundle(${name}): IDENTIFIER, VERSION and SOURCES are required")
  endif()
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(root ${B_OUTPUT_DIRECTORY}/${name}.bundle)

  tarvo_add_bundle_module(${name} ${root} ${exports}
    "CFBundleIdentifier=${B_IDENTIFIER}\nCFBundleVersion=${B_VERSION}\n"
    SOURCES ${B_SOURCES}
    EXPORTED DAEPlugInEntry DAEPlugInClose  # they live in the plug-in library's archive
    LIBRARIES tarvo_protools ${B_LIBRARIES}
    RESOURCES ${B_RESOURCES})
  set_target_properties(${name} PROPERTIES DAE_BUNDLE_DIR ${root})
endfunction()
