include(${CMAKE_CURRENT_LIST_DIR}/../Bundle.cmake)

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

  tarvo_add_bundle_module(${name} ${root} ${exports}
    "CFBundleIdentifier=${B_IDENTIFIER}\nCFBundleVersion=${B_VERSION}\nAudioComponentType=${B_TYPE}\nAudioComponentSubType=${B_SUBTYPE}\nAudioComponentManufacturer=${B_MANUFACTURER}\nAudioComponentEntry=${B_ENTRY}\nAudioComponentName=${B_COMPONENT_NAME}\n"
    SOURCES ${B_SOURCES}
    EXPORTED ${B_ENTRY}
    LIBRARIES tarvo_ausdk ${B_LIBRARIES}
    RESOURCES ${B_RESOURCES})
  set_target_properties(${name} PROPERTIES AU_BUNDLE_DIR ${root})
endfunction()
