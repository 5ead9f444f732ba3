# Sources are found by folder so that a new class only needs its two files.
function(tarvo_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A layer: one subsystem of the tree as a library of its own, made of every source of its folders,
# whose public include folders are exactly those folders. It links the layers below it that it
# uses (LINKS), and sees their headers through them and nothing else; so an include that crosses
# a boundary the wrong way does not compile.
#
#   tarvo_add_layer(<target> FOLDERS <folders...> [LINKS <targets...>] [SOURCES <files...>] [OBJECT])
#
# FOLDERS are relative to the top of the tree; SOURCES adds generated files; OBJECT makes an object
# library (linked whole into what uses it) instead of an archive. Each layer is recorded with its
# folders and links for the include check (cmake/CheckLayerIncludes.cmake), which holds the
# same boundaries for headers the compiler would reach through a link added later.
function(tarvo_add_layer name)
  cmake_parse_arguments(L "OBJECT" "" "FOLDERS;LINKS;SOURCES" ${ARGN})
  tarvo_glob_sources(sources ${L_FOLDERS})
  if(L_OBJECT)
    add_library(${name} OBJECT ${sources} ${L_SOURCES})
  else()
    add_library(${name} STATIC ${sources} ${L_SOURCES})
  endif()
  foreach(folder ${L_FOLDERS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
  if(L_LINKS)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVO_LAYERS ${name})
  set_property(GLOBAL PROPERTY TARVO_LAYER_FOLDERS_${name} ${L_FOLDERS})
  set_property(GLOBAL PROPERTY TARVO_LAYER_LINKS_${name} ${L_LINKS})
endfunction()

# Writes the layers recorded so far to `file`, one line a layer:
#   <target>|<folder>,<folder>...|<linked layer>,<linked layer>...
# Links that are no layer (Boost, the platform) are left out.
function(tarvo_write_layer_table file)
  get_property(layers GLOBAL PROPERTY TARVO_LAYERS)
  set(text "")
  foreach(layer ${layers})
    get_property(folders GLOBAL PROPERTY TARVO_LAYER_FOLDERS_${layer})
    get_property(links GLOBAL PROPERTY TARVO_LAYER_LINKS_${layer})
    set(below)
    foreach(link ${links})
      if(link IN_LIST layers)
        list(APPEND below ${link})
      endif()
    endforeach()
    string(REPLACE ";" "," folders "${folders}")
    string(REPLACE ";" "," below "${below}")
    string(APPEND text "${layer}|${folders}|${below}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
