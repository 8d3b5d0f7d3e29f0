# The bundle users get: Brenvo.exe with the engine, the plugins, the tunnel
# engine and the Flutter data beside it. "install" lays it out in the
# executable's own folder unless another prefix is given.
set(BUILD_BUNDLE_DIR "$<TARGET_FILE_DIR:${BINARY_NAME}>")
set(CMAKE_VS_INCLUDE_INSTALL_TO_DEFAULT_BUILD 1)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "${BUILD_BUNDLE_DIR}" CACHE PATH
      "Where the bundle is laid out" FORCE)
endif()
set(INSTALL_BUNDLE_DATA_DIR "${CMAKE_INSTALL_PREFIX}/data")
set(INSTALL_BUNDLE_LIB_DIR "${CMAKE_INSTALL_PREFIX}")

install(TARGETS ${BINARY_NAME} RUNTIME DESTINATION "${CMAKE_INSTALL_PREFIX}"
  COMPONENT Runtime)
install(FILES "${FLUTTER_ICU_DATA_FILE}" DESTINATION "${INSTALL_BUNDLE_DATA_DIR}"
  COMPONENT Runtime)
install(FILES "${FLUTTER_LIBRARY}" DESTINATION "${INSTALL_BUNDLE_LIB_DIR}"
  COMPONENT Runtime)
if(PLUGIN_BUNDLED_LIBRARIES)
  install(FILES "${PLUGIN_BUNDLED_LIBRARIES}"
    DESTINATION "${INSTALL_BUNDLE_LIB_DIR}" COMPONENT Runtime)
endif()

# Libraries built by native-asset hooks, when the app has any.
set(NATIVE_ASSETS_DIR "${PROJECT_BUILD_DIR}native_assets/windows/")
install(DIRECTORY "${NATIVE_ASSETS_DIR}" DESTINATION "${INSTALL_BUNDLE_LIB_DIR}"
  COMPONENT Runtime OPTIONAL)

# The assets are copied afresh each time, so that none from an earlier build
# stays behind.
set(FLUTTER_ASSET_DIR_NAME "flutter_assets")
install(CODE "
  file(REMOVE_RECURSE \"${INSTALL_BUNDLE_DATA_DIR}/${FLUTTER_ASSET_DIR_NAME}\")
  " COMPONENT Runtime)
install(DIRECTORY "${PROJECT_BUILD_DIR}/${FLUTTER_ASSET_DIR_NAME}"
  DESTINATION "${INSTALL_BUNDLE_DATA_DIR}" COMPONENT Runtime)

# Compiled Dart code exists only outside Debug builds.
install(FILES "${AOT_LIBRARY}" DESTINATION "${INSTALL_BUNDLE_DATA_DIR}"
  CONFIGURATIONS Profile;Release COMPONENT Runtime)

# The tunnel engine, loaded at run time from the executable's folder. It is
# not built here: the build bundles the one placed at engine/app-op.dll (or
# named by BRENVO_ENGINE_LIBRARY); a development build without one bundles
# the demo engine.
set(BRENVO_ENGINE_LIBRARY "${CMAKE_CURRENT_SOURCE_DIR}/engine/app-op.dll"
  CACHE FILEPATH "The tunnel engine library bundled beside Brenvo.exe")
if(EXISTS "${BRENVO_ENGINE_LIBRARY}")
  install(FILES "${BRENVO_ENGINE_LIBRARY}"
    DESTINATION "${INSTALL_BUNDLE_LIB_DIR}" COMPONENT Runtime)
elseif(BRENVO_DEVELOPMENT)
  install(FILES "$<TARGET_FILE:app-op>"
    DESTINATION "${INSTALL_BUNDLE_LIB_DIR}" COMPONENT Runtime)
else()
  # Shown by every `flutter build windows`: the app builds, but cannot
  # reach its tunnel engine.
  message(WARNING "No tunnel engine at ${BRENVO_ENGINE_LIBRARY}: the bundle "
    "lacks app-op.dll, and Brenvo answers \"access\" with an error. Place "
    "the engine at windows/engine/app-op.dll, or configure with "
    "-DBRENVO_ENGINE_LIBRARY=<path>.")
endif()

# The C++ runtime the modules import, beside Brenvo.exe, from the toolset
# that built them. With MSVC (the Flutter tool's build) Brenvo.exe and every
# plugin import MSVCP140.dll, VCRUNTIME140.dll and VCRUNTIME140_1.dll:
# without the redistributable the app would not start, an older one can
# crash it, and one missing from here and from System32 would be looked for
# in the working directory of an elevated process.
if(MSVC)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${INSTALL_BUNDLE_LIB_DIR}")
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT Runtime)
  include(InstallRequiredSystemLibraries)
elseif(MINGW)
  include("${CMAKE_CURRENT_LIST_DIR}/install_mingw_runtime.cmake")
endif()
