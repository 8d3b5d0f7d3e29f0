# Stand-in for the Flutter tool's build backend, on machines without the
# Flutter SDK. It does for a Windows app what `flutter assemble` does: unpacks
# the engine's artifacts (library, import library, C headers, ICU data, client
# wrapper) into the app's flutter/ephemeral/ and writes the Dart side's build
# output (flutter_assets, and app.so outside Debug).
#
# Run with -DTARGET_PLATFORM=<windows-x64> -DBUILD_MODE=<Debug|Profile|Release>
# and the tool's environment: FLUTTER_ROOT, PROJECT_DIR, FLUTTER_EPHEMERAL_DIR.
#
# A file in ephemeral/ that this backend did not put there, or that was
# changed since (a genuine SDK's headers or wrapper copied over the stand-in's,
# say), is left as it is.
cmake_minimum_required(VERSION 3.14)

foreach(_name FLUTTER_ROOT PROJECT_DIR FLUTTER_EPHEMERAL_DIR)
  if("$ENV{${_name}}" STREQUAL "")
    message(FATAL_ERROR "tool_backend: ${_name} is not set")
  endif()
  file(TO_CMAKE_PATH "$ENV{${_name}}" ${_name})
endforeach()
if(NOT TARGET_PLATFORM OR NOT BUILD_MODE)
  message(FATAL_ERROR "usage: tool_backend.bat <target platform> <build mode>")
endif()
string(TOLOWER "${BUILD_MODE}" _mode)
set(_artifacts "${FLUTTER_ROOT}/bin/cache/artifacts/engine/${TARGET_PLATFORM}")

function(copy_if_different from to)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different
                          "${from}" "${to}" RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "tool_backend: cannot copy ${from} to ${to}")
  endif()
endfunction()

# A stand-in SDK built from source brings its artifacts up to date first.
if(EXISTS "${_artifacts}/standin-sdk.cmake")
  include("${_artifacts}/standin-sdk.cmake")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${STANDIN_SDK_BUILD}"
                  RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "tool_backend: the stand-in SDK does not build")
  endif()
  foreach(_file flutter_windows.dll flutter_windows.dll.lib icudtl.dat)
    copy_if_different("${STANDIN_SDK_BUILD}/${_file}" "${_artifacts}/${_file}")
  endforeach()
  file(GLOB _headers "${STANDIN_SDK_SOURCE}/headers/*.h")
  foreach(_header IN LISTS _headers)
    copy_if_different("${_header}" "${_artifacts}/")
  endforeach()
  file(GLOB_RECURSE _wrapper RELATIVE "${STANDIN_SDK_SOURCE}"
       "${STANDIN_SDK_SOURCE}/cpp_client_wrapper/*")
  foreach(_file IN LISTS _wrapper)
    get_filename_component(_folder "${_artifacts}/${_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${_folder}")
    copy_if_different("${STANDIN_SDK_SOURCE}/${_file}" "${_artifacts}/${_file}")
  endforeach()
endif()

# Unpack. The record holds the digest of every file this backend placed, so a
# file changed by someone else afterwards is recognised and kept.
set(_record "${FLUTTER_EPHEMERAL_DIR}/.standin-files")
if(EXISTS "${_record}")
  file(STRINGS "${_record}" _lines)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([0-9a-f]+) (.+)$")
      set("_placed_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE _wrapper RELATIVE "${_artifacts}"
     "${_artifacts}/cpp_client_wrapper/*")
set(_files flutter_windows.dll flutter_windows.dll.lib icudtl.dat
    flutter_export.h flutter_messenger.h flutter_plugin_registrar.h
    flutter_texture_registrar.h flutter_windows.h ${_wrapper})
set(_new_record "")
foreach(_file IN LISTS _files)
  set(_from "${_artifacts}/${_file}")
  set(_to "${FLUTTER_EPHEMERAL_DIR}/${_file}")
  if(NOT EXISTS "${_from}")
    message(FATAL_ERROR "tool_backend: the SDK lacks ${_file}")
  endif()
  set(_ours FALSE)
  if(NOT EXISTS "${_to}")
    set(_ours TRUE)
  elseif(DEFINED "_placed_${_file}")
    file(SHA256 "${_to}" _digest)
    if(_digest STREQUAL "${_placed_${_file}}")
      set(_ours TRUE)
    endif()
  endif()
  if(_ours)
    get_filename_component(_folder "${_to}" DIRECTORY)
    file(MAKE_DIRECTORY "${_folder}")
    copy_if_different("${_from}" "${_to}")
    file(SHA256 "${_to}" _digest)
    string(APPEND _new_record "${_digest} ${_file}\n")
  else()
    message(STATUS "tool_backend: keeping ${_file}, placed by someone else")
  endif()
endforeach()
file(WRITE "${_record}" "${_new_record}")

# The Dart side: the assets, and compiled code outside Debug.
set(_assets "${PROJECT_DIR}/build/flutter_assets")
file(MAKE_DIRECTORY "${_assets}")
if(NOT EXISTS "${_assets}/AssetManifest.json")
  file(WRITE "${_assets}/AssetManifest.json" "{}\n")
endif()
if(_mode STREQUAL "debug")
  if(NOT EXISTS "${_assets}/kernel_blob.bin")
    file(WRITE "${_assets}/kernel_blob.bin" "stand-in kernel\n")
  endif()
elseif(NOT EXISTS "${PROJECT_DIR}/build/windows/app.so")
  file(WRITE "${PROJECT_DIR}/build/windows/app.so" "stand-in app.so\n")
endif()
