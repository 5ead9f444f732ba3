# The part every component bundle shares:
#
# tarvo_add_bundle_module(<Name> <root> <exports map> <Info.ini text> SOURCES <files...>
#                         [EXPORTED <symbols...>] [LIBRARIES <targets...>] [RESOURCES <files...>])
#
# makes the module target <Name> as <root>/Contents/Linux/lib<Name>.so, linked with the libraries;
# the exported symbols are pulled in by name (they may live in a library's archive) and the map
# keeps everything else inside the bundle, so two bundles, or a bundle and its host, never share a
# symbol by accident. It writes <root>/Contents/Info.ini and copies the resources into
# <root>/Contents/Resources after every build.
function(tarvo_add_bundle_module name root exports info)
  cmake_parse_arguments(M "" "" "SOURCES;EXPORTED;LIBRARIES;RESOURCES" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${root}/Contents/Linux
    LINK_DEPENDS ${exports})
  target_link_libraries(${name} PRIVATE ${M_LIBRARIES})
  foreach(symbol ${M_EXPORTED})
    target_link_options(${name} PRIVATE "LINKER:--undefined=${symbol}")
  endforeach()
  target_link_options(${name} PRIVATE "LINKER:--version-script=${exports}")
  # Under clang's sanitizers the runtimes live in the host program alone, so a bundle of the fuzz
  # build leaves their symbols to it.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Fuzz")
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()

  file(GENERATE OUTPUT ${root}/Contents/Info.ini CONTENT "${info}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/Contents/Resources
    VERBATIM)
  if(M_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${M_RESOURCES} ${root}/Contents/Resources
      VERBATIM)
  endif()
endfunction()
