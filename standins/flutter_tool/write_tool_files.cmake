# Plays the Flutter tool's step before CMake runs: writes the app's
# flutter/ephemeral/generated_config.cmake as the tool writes it and links
# each plugin package into flutter/ephemeral/.plugin_symlinks/.
#
# Run with -DFLUTTER_ROOT=<Flutter root> -DPROJECT_DIR=<the app's folder>
# -DWINDOWS_DIR=<its windows/ folder> -DPLUGINS_DIR=<a folder of plugin
# packages> and optionally -DBUILD_NAME=<x.y.z> -DBUILD_NUMBER=<n>.
cmake_minimum_required(VERSION 3.14)

foreach(_name FLUTTER_ROOT PROJECT_DIR WINDOWS_DIR PLUGINS_DIR)
  if(NOT ${_name})
    message(FATAL_ERROR "write_tool_files: ${_name} is not set")
  endif()
endforeach()
if(NOT BUILD_NAME)
  set(BUILD_NAME "3.13.0")
endif()
if(NOT BUILD_NUMBER)
  set(BUILD_NUMBER "269")
endif()
string(REPLACE "." ";" _parts "${BUILD_NAME}")
list(GET _parts 0 _major)
list(GET _parts 1 _minor)
list(GET _parts 2 _patch)

set(_ephemeral "${WINDOWS_DIR}/flutter/ephemeral")
file(MAKE_DIRECTORY "${_ephemeral}/.plugin_symlinks")
file(WRITE "${_ephemeral}/generated_config.cmake" "\
# Generated code do not commit.
file(TO_CMAKE_PATH \"${FLUTTER_ROOT}\" FLUTTER_ROOT)
file(TO_CMAKE_PATH \"${PROJECT_DIR}\" PROJECT_DIR)

set(FLUTTER_VERSION \"${BUILD_NAME}+${BUILD_NUMBER}\" PARENT_SCOPE)
set(FLUTTER_VERSION_MAJOR ${_major} PARENT_SCOPE)
set(FLUTTER_VERSION_MINOR ${_minor} PARENT_SCOPE)
set(FLUTTER_VERSION_PATCH ${_patch} PARENT_SCOPE)
set(FLUTTER_VERSION_BUILD ${BUILD_NUMBER} PARENT_SCOPE)

# Environment variables to pass to tool_backend.sh
list(APPEND FLUTTER_TOOL_ENVIRONMENT
  \"FLUTTER_ROOT=${FLUTTER_ROOT}\"
  \"PROJECT_DIR=${PROJECT_DIR}\"
  \"FLUTTER_EPHEMERAL_DIR=${_ephemeral}\"
  \"DART_OBFUSCATION=false\"
  \"BUILD_NAME=${BUILD_NAME}\"
  \"BUILD_NUMBER=${BUILD_NUMBER}\"
  \"TRACK_WIDGET_CREATION=true\"
  \"TREE_SHAKE_ICONS=false\"
  \"PACKAGE_CONFIG=${PROJECT_DIR}/.dart_tool/package_config.json\"
)
")

file(GLOB _packages RELATIVE "${PLUGINS_DIR}" "${PLUGINS_DIR}/*")
foreach(_package IN LISTS _packages)
  if(IS_DIRECTORY "${PLUGINS_DIR}/${_package}/windows")
    set(_link "${_ephemeral}/.plugin_symlinks/${_package}")
    file(REMOVE "${_link}")
    file(CREATE_LINK "${PLUGINS_DIR}/${_package}" "${_link}" SYMBOLIC)
  endif()
endforeach()
