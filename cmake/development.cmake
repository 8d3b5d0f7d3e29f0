# Development builds: the interface driver, the bridge harness, the demo
# tunnel engine, the tests, benchmarks and fuzzers.

# They are not part of the app, so the host's settings are this part's
# defaults (see APPLY_HOST_SETTINGS); the plugins came before.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
include_directories(${CMAKE_SOURCE_DIR})
if(WIN32)
  add_compile_definitions(NOMINMAX)
endif()

# nlohmann-json is header-only. A cross build must not see the host's
# /usr/include, so it gets a folder holding just that header tree.
find_path(NLOHMANN_JSON_DIR nlohmann/json.hpp
          PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(_json_dir ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${_json_dir})
  file(CREATE_LINK ${NLOHMANN_JSON_DIR}/nlohmann ${_json_dir}/nlohmann SYMBOLIC)
  set(NLOHMANN_JSON_DIR ${_json_dir})
endif()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${NLOHMANN_JSON_DIR})

# Every development program and library lands in one folder, as they sit
# beside each other in an installation.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

enable_testing()

add_subdirectory(driver)
add_subdirectory(harness)
add_subdirectory(standins)
add_subdirectory(tests)
if(BRENVO_FUZZERS)
  add_subdirectory(fuzz)
endif()
# The Windows hand-off timer is a plain program, built with every Windows
# build so that it keeps compiling; the native benchmarks need the option.
if(BRENVO_BENCHMARKS OR WIN32)
  add_subdirectory(bench)
endif()

find_program(PYTHON3 python3 REQUIRED)
if(NOT BRENVO_SANITIZE)
  # What the Flutter tool compiles reads alike on every Windows code page.
  add_test(NAME sources.plain_ascii
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/tests/build/ascii_sources_test.py)
endif()

if(WIN32)
  # The repository built as the Flutter tool builds the app, from a copy.
  add_test(NAME flutter_tool.build_install_and_run
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/flutter_tool_test.py
            --build ${CMAKE_BINARY_DIR})
  set_tests_properties(flutter_tool.build_install_and_run PROPERTIES
    TIMEOUT 900)
  # A configure before the tool's first build leaves the tool's files alone.
  add_test(NAME flutter_tool.configure_keeps_tool_files
    COMMAND ${PYTHON3}
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/flutter_tool_files_test.py)
  set_tests_properties(flutter_tool.configure_keeps_tool_files PROPERTIES
    TIMEOUT 300)
endif()

if(BRENVO_STANDIN_SDK_BUILD)
  # The stand-in engine's own tests and its exports against the headers; the
  # tool backend builds them with the engine.
  add_test(NAME flutter_sdk.engine
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BRENVO_STANDIN_SDK_BUILD}
            --output-on-failure)
endif()

if(WIN32)
  # The committed icon is the one make_icon.py draws.
  add_test(NAME runner.icon_matches_its_drawing
    COMMAND ${CMAKE_COMMAND}
            -DPYTHON3=${PYTHON3}
            -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/runner/resources/make_icon.py
            -DICON=${CMAKE_CURRENT_SOURCE_DIR}/runner/resources/app_icon.ico
            -DOUT=${CMAKE_BINARY_DIR}/app_icon_drawn.ico
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/compare_icon.cmake)
endif()
