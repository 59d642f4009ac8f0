# cmake -DWORK_DIR=<empty folder inside a git checkout> -P version-text-test.cmake
#
# Sources that are not the top of a checkout (an unpacked tarball, even inside someone's git
# tree) give the bare version; a second run with the same text leaves the file untouched.
set(output "${WORK_DIR}/version_text.cpp")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(run 1 2)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${WORK_DIR}" -DVERSION=1.2.3
                          "-DOUTPUT=${output}" -P "${CMAKE_CURRENT_LIST_DIR}/write-version-text.cmake"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(TIMESTAMP "${output}" stamp_${run} "%s")
  if(run EQUAL 1)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  endif()
endforeach()
file(READ "${output}" text)
if(NOT text MATCHES "return \"vantor 1\\.2\\.3\";")
  message(FATAL_ERROR "expected the bare version, got:\n${text}")
endif()
if(NOT stamp_1 STREQUAL stamp_2)
  message(FATAL_ERROR "the unchanged version text was written again")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
