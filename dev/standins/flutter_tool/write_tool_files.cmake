# Plays the Flutter tool's step before CMake runs: writes the app's
# flutter/ephemeral/generated_config.cmake as the tool writes it, links each
# plugin package into flutter/ephemeral/.plugin_symlinks/, and writes the
# plugin files of flutter/ (generated_plugin_registrant.cc/.h,
# generated_plugins.cmake) for the packages with a Windows plugin class.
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

# A file the tool writes into flutter/, replaced only when its text changes,
# so that an unchanged plugin list rebuilds nothing.
function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" _old)
    if(_old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# The packages' Windows plugin classes, sorted by package name. Each stand-in
# package names its class in plugin_class.txt (the genuine tool reads it from
# the package's manifest). The header a class is declared in is the class name
# in snake case.
set(_plugins "")
set(_includes "")
set(_registrations "")
list(SORT _packages)
foreach(_package IN LISTS _packages)
  set(_class_file "${PLUGINS_DIR}/${_package}/plugin_class.txt")
  if(NOT EXISTS "${_class_file}")
    continue()
  endif()
  file(STRINGS "${_class_file}" _class REGEX "^[A-Za-z0-9_]+$" LIMIT_COUNT 1)
  if(NOT _class)
    continue()
  endif()
  string(REGEX REPLACE "([A-Za-z0-9])([A-Z])" "\\1_\\2" _header "${_class}")
  string(REGEX REPLACE "([A-Za-z0-9])([A-Z])" "\\1_\\2" _header "${_header}")
  string(TOLOWER "${_header}" _header)
  string(APPEND _plugins "  ${_package}\n")
  string(APPEND _includes "#include <${_package}/${_header}.h>\n")
  string(APPEND _registrations "  ${_class}RegisterWithRegistrar(\n"
         "      registry->GetRegistrarForPlugin(\"${_class}\"));\n")
endforeach()

set(_flutter "${WINDOWS_DIR}/flutter")
write_if_changed("${_flutter}/generated_plugin_registrant.h" "\
//
//  Generated file. Do not edit.
//

// clang-format off

#ifndef GENERATED_PLUGIN_REGISTRANT_
#define GENERATED_PLUGIN_REGISTRANT_

#include <flutter/plugin_registry.h>

// Registers Flutter plugins.
void RegisterPlugins(flutter::PluginRegistry* registry);

#endif  // GENERATED_PLUGIN_REGISTRANT_
")
write_if_changed("${_flutter}/generated_plugin_registrant.cc" "\
//
//  Generated file. Do not edit.
//

// clang-format off

#include \"generated_plugin_registrant.h\"

${_includes}
void RegisterPlugins(flutter::PluginRegistry* registry) {
${_registrations}}
")
write_if_changed("${_flutter}/generated_plugins.cmake" "\
#
# Generated file, do not edit.
#

list(APPEND FLUTTER_PLUGIN_LIST
${_plugins})

list(APPEND FLUTTER_FFI_PLUGIN_LIST
)

set(PLUGIN_BUNDLED_LIBRARIES)

foreach(plugin \${FLUTTER_PLUGIN_LIST})
  add_subdirectory(flutter/ephemeral/.plugin_symlinks/\${plugin}/windows plugins/\${plugin})
  target_link_libraries(\${BINARY_NAME} PRIVATE \${plugin}_plugin)
  list(APPEND PLUGIN_BUNDLED_LIBRARIES $<TARGET_FILE:\${plugin}_plugin>)
  list(APPEND PLUGIN_BUNDLED_LIBRARIES \${\${plugin}_bundled_libraries})
endforeach(plugin)

foreach(ffi_plugin \${FLUTTER_FFI_PLUGIN_LIST})
  add_subdirectory(flutter/ephemeral/.plugin_symlinks/\${ffi_plugin}/windows plugins/\${ffi_plugin})
  list(APPEND PLUGIN_BUNDLED_LIBRARIES \${\${ffi_plugin}_bundled_libraries})
endforeach(ffi_plugin)
")
