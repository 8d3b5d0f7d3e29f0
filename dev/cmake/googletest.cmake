# GoogleTest for every test program of the development build. Cross builds
# take it from Debian's source package; a build on Windows brings its own
# (GTEST_ROOT or a package manager). Natively, ctest sees each test of a
# program on its own (add_native_tests).
if(WIN32)
  if(NOT TARGET gtest)
    if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest)
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest
                       EXCLUDE_FROM_ALL)
    else()
      find_package(GTest REQUIRED)
      add_library(gtest ALIAS GTest::gtest)
      add_library(gtest_main ALIAS GTest::gtest_main)
    endif()
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)

  # A native test program; every test in it is a ctest test of its own name.
  function(add_native_tests target)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endfunction()
endif()
