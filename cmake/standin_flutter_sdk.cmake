# Where no Flutter SDK has been prepared in flutter/ephemeral/ (machines
# without Flutter), prepares the stand-in one under the same names: a Flutter
# root in the build folder whose tool backend unpacks the stand-in engine and
# client wrapper, and the tool's own files (generated_config.cmake, plugin
# links). An ephemeral/ that someone else prepared is used as it is.
set(_ephemeral "${FLUTTER_MANAGED_DIR}/ephemeral")
set(_marker "${_ephemeral}/.standin-sdk")
if(EXISTS "${_ephemeral}/generated_config.cmake" AND NOT EXISTS "${_marker}")
  return()
endif()
set(_standins "${CMAKE_CURRENT_SOURCE_DIR}/standins")
if(NOT EXISTS "${_standins}/flutter_sdk/CMakeLists.txt")
  message(FATAL_ERROR "No Flutter SDK prepared in ${_ephemeral}: "
                      "build with `flutter build windows`")
endif()
message(STATUS "No Flutter SDK prepared: using the stand-in SDK")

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
          "-DWINDOWS_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
          "-DPLUGINS_DIR=${_standins}/plugins"
          -P "${_standins}/flutter_tool/write_tool_files.cmake"
  RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "Cannot write the Flutter tool's files")
endif()
# Development builds run the stand-in engine's own checks.
set(BRENVO_STANDIN_SDK_BUILD "${_sdk_build}")
file(WRITE "${_marker}"
     "Laid out by the stand-in Flutter SDK; every configure refreshes it.\n")
