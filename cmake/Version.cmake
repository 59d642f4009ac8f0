# The text `vantor --version` prints: "vantor <project version>", and " (<short commit>)" after it
# when the sources are a git checkout. The commit is looked up at every build, so a new commit
# needs no re-configure; the generated source is rewritten only when its text changes, so a build
# of an unchanged checkout compiles and links nothing again.
#
#   vantor_version_text(<target>)   adds version_text.cpp (defining vantor::version_text()) to
#                                   <target>; declare it through driver/src/version_text.hpp
function(vantor_version_text target)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/version_text.cpp")
  add_custom_target(${target}_version_text
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DVERSION=${PROJECT_VERSION}" "-DOUTPUT=${source}"
            -P "${PROJECT_SOURCE_DIR}/cmake/write-version-text.cmake"
    BYPRODUCTS "${source}"
    COMMENT "Version text of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
  add_dependencies(${target} ${target}_version_text)
endfunction()

# vcpkg.json names the same version (Windows and macOS builds take their dependencies from it).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/vcpkg.json")
file(READ "${PROJECT_SOURCE_DIR}/vcpkg.json" vantor_manifest)
string(JSON vantor_manifest_version GET "${vantor_manifest}" version-string)
if(NOT vantor_manifest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "vcpkg.json has version ${vantor_manifest_version}, the project "
                      "${PROJECT_VERSION}: give both the same")
endif()
