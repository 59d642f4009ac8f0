# Dependencies of a cross build (Windows from Debian). CLI11 and nlohmann-json are header-only:
# the build machine's headers serve, but only those two folders are put on the include path
# (all of /usr/include would shadow the target's C library). GoogleTest is built from Debian's
# sources with the cross compiler.
set(VANTOR_HOST_INCLUDE /usr/include CACHE PATH "Folder holding the CLI/ and nlohmann/ headers")
set(_vantor_cross_include "${CMAKE_BINARY_DIR}/cross-include")
file(MAKE_DIRECTORY "${_vantor_cross_include}")
foreach(dir CLI nlohmann)
  if(NOT EXISTS "${VANTOR_HOST_INCLUDE}/${dir}")
    message(FATAL_ERROR "No ${VANTOR_HOST_INCLUDE}/${dir}: run scripts/setup-deps.sh")
  endif()
  file(CREATE_LINK "${VANTOR_HOST_INCLUDE}/${dir}" "${_vantor_cross_include}/${dir}" SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${_vantor_cross_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_vantor_cross_include}")

if(VANTOR_BUILD_TESTS)
  set(VANTOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
  if(NOT EXISTS "${VANTOR_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources at ${VANTOR_GOOGLETEST_SOURCE}: run scripts/setup-deps.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VANTOR_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself.
endif()
