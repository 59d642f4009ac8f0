# Packages of what `cmake --install` installs (`make package`): a Debian package and a .tar.gz of
# the same tree, written to <build>/packages. Every package setting lives here; a generator for
# another platform adds its lines below.
#
# No licence has been chosen for vantor yet, so no package names one and none carries a
# copyright file; CPack's default licence text (CMake's own) is used by no generator set here.

set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "vantor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts GOCAD and OBJ geology models into an endpoint for AR viewers")
set(CPACK_PACKAGE_DESCRIPTION "\
vantor turns a folder tree of 3D geological models (GOCAD ASCII surfaces,
solids, lines, point sets and grids, and Wavefront OBJ/MTL) into an endpoint
that the Orvela[AR] viewer on Android and iOS loads over HTTP: USD ASCII and
OBJ/MTL files per object and a JSON description of the layers. It can serve
the endpoint itself with python3.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
# `package_source`: the sources as a tarball, without git's data, build folders or outputs; a
# build from it reports the bare version.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
# Top-level folders only: the golden tests keep expected outputs in folders named out/.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" vantor_source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git(/|$)" "/node_modules/"
    "^${vantor_source_regex}/(build[^/]*|out[^/]*|demo-output|\\.cache)/"
    "^${vantor_source_regex}/compile_commands\\.json$")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND CPACK_GENERATOR DEB)
  # Who answers for the package; to be set by the owners (dpkg needs some text here).
  set(VANTOR_PACKAGE_MAINTAINER "vantor maintainers" CACHE STRING
      "Maintainer field of the Debian package")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOR_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantor_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends is read from the libraries the binary links (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # --start-server runs `python3 -m http.server`; everything else works without it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS python3)
endif()

include(CPack)
