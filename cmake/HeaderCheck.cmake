# Every public header compiles on its own (twice in one unit, for its include guard), with
# only what its own library offers: one object library per library, built with the rest.
# The objects are thrown away, so they are built without optimisation, sanitizers or debug
# information.
add_custom_target(header_check ALL)

# viewer_check_headers(name target include_root [subfolder]): the headers under the root
# (or its subfolder), each included by its path from the root.
function(viewer_check_headers name target include_root)
  set(under ${include_root})
  if(ARGC GREATER 3)
    set(under ${include_root}/${ARGV3})
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${under}/*.h)
  set(units)
  foreach(h ${headers})
    file(RELATIVE_PATH rel ${include_root} ${h})
    string(MAKE_C_IDENTIFIER ${rel} id)
    set(unit ${CMAKE_BINARY_DIR}/header_check/${name}/${id}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
    list(APPEND units ${unit})
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${name} OBJECT ${units})
  target_link_libraries(${name} PRIVATE ${target})
  target_compile_options(${name} PRIVATE -O0 -g0 -fno-sanitize=all)
  add_dependencies(header_check ${name})
endfunction()

foreach(lib base core net render image ui video platform)
  if(TARGET engine_${lib})
    viewer_check_headers(header_check_engine_${lib} engine_${lib} ${CMAKE_SOURCE_DIR}/engine/${lib}/include)
  endif()
endforeach()
# The app's headers share one include root; the scene library links every app library.
if(TARGET app_scenes)
  viewer_check_headers(header_check_app app_scenes ${CMAKE_SOURCE_DIR}/app)
endif()
if(TARGET native_android)
  viewer_check_headers(header_check_native_android native_android ${CMAKE_SOURCE_DIR}/native android)
endif()
