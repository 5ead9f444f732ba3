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

  add_library(${name} MODULE ${B_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${root}/Contents/Linux
    DAE_BUNDLE_DIR ${root}
    LINK_DEPENDS ${exports})
  target_link_libraries(${name} PRIVATE tarvo_protools ${B_LIBRARIES})
  # The entry point lives in the plug-in library's archive: it is pulled in by name, then exported.
  target_link_options(${name} PRIVATE
    "LINKER:--undefined=DAEPlugInEntry" "LINKER:--undefined=DAEPlugInClose"
    "LINKER:--version-script=${exports}")
  # Under clang's sanitizers the runtimes live in the host program alone, so a bundle of the fuzz
  # build leaves their symbols to it.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Fuzz")
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()

  file(GENERATE OUTPUT ${root}/Contents/Info.ini
    CONTENT "CFBundleIdentifier=${B_IDENTIFIER}\nCFBundleVersion=${B_VERSION}\n")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/Contents/Resources
    VERBATIM)
  if(B_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${B_RESOURCES} ${root}/Contents/Resources
      VERBATIM)
  endif()
endfunction()
