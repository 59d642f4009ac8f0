# Every target of ours compiles warning-free on g++ and clang. CI and developers turn warnings
# into errors with VANTOR_WERROR; users building a release are not stopped by a warning a newer
# compiler invents.
function(vantor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(VANTOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unit tests of one library: vantor_add_tests(<name> <lib> <sources...>)
function(vantor_add_tests name lib)
  if(NOT VANTOR_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARGN})
  vantor_warnings(${name})
  target_link_libraries(${name} PRIVATE ${lib} GTest::gtest GTest::gtest_main GTest::gmock)
  # posix_only.hpp: tests of POSIX features, skipped on Windows.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/helper/tests)
  target_compile_definitions(${name} PRIVATE
    VANTOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VANTOR_SHARED_DIR="${VANTOR_SHARED_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
