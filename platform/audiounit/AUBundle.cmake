# Audio Unit and view component bundles in the platform's form:
#
#   <Name>.bundle/Contents/Info.ini            identity and component description (Components.h)
#   <Name>.bundle/Contents/Linux/lib<Name>.so  the code; exports the component's entry only
#   <Name>.bundle/Contents/Resources/          the resources, copied after every build
#
# tarvo_add_au_bundle(<Name> IDENTIFIER <id> VERSION <version> TYPE <4cc> SUBTYPE <4cc>
#                     MANUFACTURER <4cc> ENTRY <function> COMPONENT_NAME <text> SOURCES <files...>
#                     [LIBRARIES <targets...>] [RESOURCES <files...>] [OUTPUT_DIRECTORY <dir>])
#
# makes the module target <Name>, linked with the SDK subset and the given libraries; everything
# but the entry stays inside the bundle. The bundle's path is left in the target property
# AU_BUNDLE_DIR.
function(tarvo_add_au_bundle name)
  cmake_parse_arguments(B ""
    "IDENTIFIER;VERSION;TYPE;SUBTYPE;MANUFACTURER;ENTRY;COMPONENT_NAME;OUTPUT_DIRECTORY"
    "SOURCES;LIBRARIES;RESOURCES" ${ARGN})
  if(NOT B_IDENTIFIER OR NOT B_VERSION OR NOT B_ENTRY OR NOT B_SOURCES OR NOT B_TYPE OR NOT B_SUBTYPE
     OR NOT B_MANUFACTURER)
    message(FATAL_ERROR "tarvo_add_au_bundle(${name}): IDENTIFIER, VERSION, TYPE, SUBTYPE, MANUFACTURER, ENTRY and SOURCES are required")
  endif()
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT B_COMPONENT_NAME)
    set(B_COMPONENT_NAME ${name})
  endif()
  set(root ${B_OUTPUT_DIRECTORY}/${name}.bundle)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}Exports.map)
  file(GENERATE OUTPUT ${exports} CONTENT "{\n  global:\n    ${B_ENTRY};\n  local:\n    *;\n};\n")

  add_library(${name} MODULE ${B_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${root}/Contents/Linux
    AU_BUNDLE_DIR ${root}
    LINK_DEPENDS ${exports})
  target_link_libraries(${name} PRIVATE tarvo_ausdk ${B_LIBRARIES})
  target_link_options(${name} PRIVATE "LINKER:--undefined=${B_ENTRY}" "LINKER:--version-script=${exports}")
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Fuzz")
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()

  file(GENERATE OUTPUT ${root}/Contents/Info.ini
    CONTENT "CFBundleIdentifier=${B_IDENTIFIER}\nCFBundleVersion=${B_VERSION}\nAudioComponentType=${B_TYPE}\nAudioComponentSubType=${B_SUBTYPE}\nAudioComponentManufacturer=${B_MANUFACTURER}\nAudioComponentEntry=${B_ENTRY}\nAudioComponentName=${B_COMPONENT_NAME}\n")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/Contents/Resources
    VERBATIM)
  if(B_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${B_RESOURCES} ${root}/Contents/Resources
      VERBATIM)
  endif()
endfunction()
