# The test programs' own code (the GoogleTest cases, fixtures and test
# support) is compiled with less optimisation than the program: it runs
# briefly and waits on the simulated amplifier most of its time, while its
# compile takes most of a build's time. The program's libraries that the
# tests link keep the tree's optimisation, so the tests still run the code
# that ships. The plain tree keeps -O1, under which the compiler's flow
# warnings still work; the sanitized tree builds its tests with -O0, which
# also keeps every access the sanitizers watch. Each target that links
# GoogleTest is a test program or its support; its precompiled header set is
# compiled the same way (cmake/pch.cmake).
if(SERVOSTAT_SANITIZE)
  set(SERVOSTAT_TEST_OPT -O0)
else()
  set(SERVOSTAT_TEST_OPT -O1)
endif()
servostat_targets(${CMAKE_SOURCE_DIR} _ss_testopt_all "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
foreach(t IN LISTS _ss_testopt_all)
  set(links)
  servostat_links(${t} links)
  if("GTest::gtest" IN_LIST links OR "GTest::gtest_main" IN_LIST links)
    target_compile_options(${t} PRIVATE ${SERVOSTAT_TEST_OPT})
  endif()
endforeach()
