# cmake -DSOURCE_DIR=<sources> -DVERSION=<x.y.z> -DOUTPUT=<file.cpp> -P write-version-text.cmake
#
# Writes OUTPUT defining vantor::version_text(): "vantor <VERSION>", followed by " (<commit>)"
# when SOURCE_DIR is the top of a git checkout (not merely a folder inside some other checkout,
# such as an unpacked source tarball). OUTPUT keeps its time stamp when its text is unchanged.
set(text "vantor ${VERSION}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE top_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(top_status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                      OUTPUT_VARIABLE commit RESULT_VARIABLE commit_status
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(commit_status EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
        string(APPEND text " (${commit})")
      endif()
    endif()
  endif()
endif()

set(content "// Generated at build time by cmake/write-version-text.cmake.
#include \"version_text.hpp\"

std::string_view vantor::version_text() { return \"${text}\"; }
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
