# horde_add_library(NAME SOURCES ... [PUBLIC libs] [PRIVATE libs]): a static library of the engine, game or app.
function(horde_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# horde_add_tests(NAME SOURCES ... LIBS ...): a GoogleTest executable whose tests ctest discovers one by one.
function(horde_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} horde_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # The test sources themselves build unoptimised: they are most of the sanitizer build's compile time, while
  # the time the tests run is spent in the engine and game libraries, which keep the preset's optimisation.
  if(HORDE_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
