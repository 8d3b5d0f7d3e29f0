# Under MinGW, a module linked without -static imports the toolchain's
# runtime libraries (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll, ...), which Windows does not have. The host's own
# modules link theirs statically, but a plugin built by its own CMakeLists,
# as every plugin is, does not. So the bundle brings every runtime library
# that one of its modules imports, taken from the toolchain that built them:
# beside Brenvo.exe they are found before any other copy on the machine (on
# PATH, say) and match what the modules were built against. Run by the
# install step, after the rest of the bundle is in place.

# Where the toolchain keeps its runtime libraries: where the compiler finds
# them, and (MSYS2) beside the compiler itself.
set(_mingw_runtime_dirs)
foreach(_library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${_library}
    OUTPUT_VARIABLE _found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${_found}" AND EXISTS "${_found}")
    get_filename_component(_found_dir "${_found}" DIRECTORY)
    get_filename_component(_found_dir "${_found_dir}" REALPATH)
    list(APPEND _mingw_runtime_dirs "${_found_dir}")
  endif()
endforeach()
get_filename_component(_compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
get_filename_component(_compiler_dir "${_compiler_dir}" REALPATH)
list(APPEND _mingw_runtime_dirs "${_compiler_dir}")
list(REMOVE_DUPLICATES _mingw_runtime_dirs)

install(CODE "
  set(_bundle \"${INSTALL_BUNDLE_LIB_DIR}\")
  set(_runtime_dirs \"${_mingw_runtime_dirs}\")
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")
  file(GLOB _modules \"\${_bundle}/*.dll\")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES \"\${_bundle}/${BINARY_NAME}.exe\"
    LIBRARIES \${_modules}
    DIRECTORIES \${_runtime_dirs}
    RESOLVED_DEPENDENCIES_VAR _resolved
    UNRESOLVED_DEPENDENCIES_VAR _unresolved)
  # Only the toolchain's: the system's own libraries and the bundle's
  # modules are not resolved there (or, found on PATH, are not taken).
  foreach(_library IN LISTS _resolved)
    get_filename_component(_dir \"\${_library}\" DIRECTORY)
    get_filename_component(_dir \"\${_dir}\" REALPATH)
    list(FIND _runtime_dirs \"\${_dir}\" _toolchain)
    if(_toolchain GREATER -1)
      file(INSTALL \"\${_library}\" DESTINATION \"\${_bundle}\")
    endif()
  endforeach()
  " COMPONENT Runtime)
