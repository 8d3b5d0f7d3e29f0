# The native build's channel layer: the stand-in client wrapper's core (the
# codec, the channels' once-only answers), which calls no engine function
# and so links without one. Included by the top level when not building for
# Windows.
#   standin_wrapper_core  STATIC: core_implementations.cc + standard_codec.cc
#   flutter_channels      INTERFACE: what host libraries link for the
#                         channels (on Windows it is the app's wrapper)
set(_standin_sdk "${CMAKE_CURRENT_LIST_DIR}")
add_library(standin_wrapper_core STATIC
  "${_standin_sdk}/cpp_client_wrapper/core_implementations.cc"
  "${_standin_sdk}/cpp_client_wrapper/standard_codec.cc")
target_include_directories(standin_wrapper_core PUBLIC
  "${_standin_sdk}/cpp_client_wrapper/include"
  "${_standin_sdk}/headers")
set_target_properties(standin_wrapper_core PROPERTIES
  POSITION_INDEPENDENT_CODE ON)
if(COMMAND apply_standard_settings)
  apply_standard_settings(standin_wrapper_core)
endif()

add_library(flutter_channels INTERFACE)
target_link_libraries(flutter_channels INTERFACE standin_wrapper_core)
