# What the stand-in plugin packages' CMakeLists.txt share. The app reaches a
# package through flutter/ephemeral/.plugin_symlinks/<package>, so the files
# shared with the other stand-ins are found from where they really are.
get_filename_component(_standin_plugin_dir "${CMAKE_CURRENT_LIST_DIR}" REALPATH)
get_filename_component(_standin_repo "${_standin_plugin_dir}/../../.." REALPATH)

# add_standin_plugin(<package> SHARED|STATIC <sources>...)
# The target <package>_plugin (a shared one is <package>_plugin.dll), built
# as the app builds its plugins, with the public headers of the package's
# include/ folder. The sources define <PACKAGE>_PLUGIN_IMPLEMENTATION, which
# makes the public header export what it declares.
function(add_standin_plugin package kind)
  set(_target "${package}_plugin")
  add_library(${_target} ${kind} ${ARGN}
    "${_standin_plugin_dir}/standin_plugin.cc"
    "${_standin_repo}/standins/common/environment.cc"
    "${_standin_repo}/standins/common/record_line.cc")
  apply_standard_settings(${_target})
  set_target_properties(${_target} PROPERTIES
    PREFIX "" CXX_VISIBILITY_PRESET hidden)
  string(TOUPPER "${package}_PLUGIN_IMPLEMENTATION" _implementation)
  target_compile_definitions(${_target} PRIVATE ${_implementation})
  target_include_directories(${_target}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
    PRIVATE "${_standin_repo}")
  # Nothing more: a real plugin's CMakeLists sets no runtime options, so
  # under MinGW it imports the toolchain's runtime libraries, and the bundle
  # must bring them.
  target_link_libraries(${_target} PRIVATE flutter flutter_wrapper_plugin)
endfunction()
