# flutter/ephemeral/ belongs to the Flutter tool: a configure uses the files
# it wrote as they are. Only a build that asks for it (BRENVO_STANDIN_SDK, on
# machines without Flutter) gets the stand-in SDK laid out there under the
# same names: a Flutter root in the build folder whose tool backend unpacks
# the stand-in engine and client wrapper, and the tool's own files
# (generated_config.cmake, plugin links, flutter/'s plugin files). Even then,
# files the tool wrote are never replaced.
set(_ephemeral "${FLUTTER_MANAGED_DIR}/ephemeral")
set(_config "${_ephemeral}/generated_config.cmake")

# The Flutter root a generated_config.cmake names. Read in a scope of its
# own, where the file's settings for its parent scope stop.
function(_brenvo_read_flutter_root config)
  include("${config}")
  set(_root "${FLUTTER_ROOT}" PARENT_SCOPE)
endfunction()
function(_brenvo_flutter_root_of config result)
  _brenvo_read_flutter_root("${config}")
  set(${result} "${_root}" PARENT_SCOPE)
endfunction()

# Ours when its root is a stand-in one, or gone (nothing can build with it
# then); any other root is an installed Flutter SDK's.
if(EXISTS "${_config}")
  _brenvo_flutter_root_of("${_config}" _named_root)
  file(GLOB _standin_notes
       "${_named_root}/bin/cache/artifacts/engine/*/standin-sdk.cmake")
  if(EXISTS "${_named_root}" AND NOT _standin_notes)
    message(FATAL_ERROR "${_ephemeral} holds the Flutter tool's files (Flutter "
      "root ${_named_root}), which the stand-in SDK does not replace. Build "
      "with `flutter build windows`, or delete ${_ephemeral} (`flutter clean`) "
      "to use the stand-in SDK.")
  endif()
endif()

set(_standins "${CMAKE_CURRENT_SOURCE_DIR}/standins")
message(STATUS "Using the stand-in Flutter SDK")

if(NOT FLUTTER_TARGET_PLATFORM)
  set(FLUTTER_TARGET_PLATFORM "windows-x64")
endif()
set(_sdk_build "${CMAKE_BINARY_DIR}/standin-sdk")
set(_root "${CMAKE_BINARY_DIR}/flutter_root")

# The stand-in SDK is its own build, with this build's compilers; the tool
# backend builds it on every build of the app.
set(_toolchain "")
if(CMAKE_TOOLCHAIN_FILE)
  set(_toolchain "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${_standins}/flutter_sdk" -B "${_sdk_build}"
          -G "${CMAKE_GENERATOR}" -DCMAKE_BUILD_TYPE=Release ${_toolchain}
          "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
          "-DFLUTTER_SDK_STANDIN_TESTS=${BRENVO_DEVELOPMENT}"
  OUTPUT_QUIET
  RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "The stand-in Flutter SDK does not configure")
endif()

set(_backend "${_root}/packages/flutter_tools/bin")
file(COPY "${_standins}/flutter_tool/tool_backend.bat"
          "${_standins}/flutter_tool/tool_backend.cmake"
     DESTINATION "${_backend}")
set(_artifacts "${_root}/bin/cache/artifacts/engine/${FLUTTER_TARGET_PLATFORM}")
file(MAKE_DIRECTORY "${_artifacts}")
file(WRITE "${_artifacts}/standin-sdk.cmake"
     "set(STANDIN_SDK_SOURCE \"${_standins}/flutter_sdk\")\n"
     "set(STANDIN_SDK_BUILD \"${_sdk_build}\")\n")

execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DFLUTTER_ROOT=${_root}"
          "-DPROJECT_DIR=${CMAKE_BINARY_DIR}/flutter_project"
          "-DWINDOWS_DIR=${CMAKE_SOURCE_DIR}"
          "-DPLUGINS_DIR=${_standins}/plugins"
          -P "${_standins}/flutter_tool/write_tool_files.cmake"
  RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "Cannot write the Flutter tool's files")
endif()
# Development builds run the stand-in engine's own checks.
set(BRENVO_STANDIN_SDK_BUILD "${_sdk_build}")
