# dvr_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest;
# it runs without a display and learns the program folder from DVR_TEST_BIN.
# Test binaries stay out of build/bin so that folder holds only what ships.
function(dvr_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE DVR_TEST_BIN_DIR="${DVR_BIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every direct subfolder of the current source folder that has a
# CMakeLists.txt (re-checked at build time, so new folders join by themselves).
macro(dvr_add_subfolders)
  file(GLOB _dvr_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_dvr_list ${_dvr_lists})
    get_filename_component(_dvr_dir ${_dvr_list} DIRECTORY)
    add_subdirectory(${_dvr_dir})
  endforeach()
endmacro()
