/*
 * Pins the exact user-visible text of the writer errors and their conversion into the general
 * ErrorReport. Each error is built by a static factory of WriterError, and its display text is
 * checked mostly after conversion, so the wording must survive that step. The domain and kind must
 * survive it too.
 */
#include "writers/writer_error.hpp"

#include <gtest/gtest.h>

namespace {

using vantor::helper::ErrorReport;
using vantor::writers::WriterError;

TEST(WriterError, DisplayTexts) {
  EXPECT_EQ(ErrorReport(WriterError::InvalidFilename("a.usda")).display(),
            "Try to open invalid file a.usda");
  EXPECT_EQ(ErrorReport(WriterError::UnsupportedGeometryType("Pointset", "USD-Writer")).display(),
            "Pointset does not support USD-Writer");
  EXPECT_EQ(ErrorReport(WriterError::UnsupportedPropertyType("OBJ", "VecBool")).display(),
            "OBJ does not support VecBool");
  EXPECT_EQ(ErrorReport(WriterError::UnknownError("just this")).display(), "just this");
  EXPECT_EQ(ErrorReport(WriterError::SceneServiceInfoError("x")).display(),
            "Error creating `SceneServiceInfo.json`: x");
  EXPECT_EQ(ErrorReport(WriterError::MissingI3SDataError("nodes")).display(),
            "MissingI3SData is missing data that must be present: nodes");
  EXPECT_EQ(ErrorReport(WriterError::IncompatibleGeometryError("tin")).display(),
            "Geometry passed to I3S Writer cannot be processed (NB, currently only point-sets and "
            "3D Objects are supported for this format): tin");
  EXPECT_EQ(ErrorReport(WriterError::TetrahedraNotSupported()).display(),
            "Tetrahedron based geometries are currently not supported by the obj writer.");
  EXPECT_EQ(ErrorReport(WriterError::VoxetsNotSupported()).display(),
            "Voxets are not supported by the obj writer.");
}

TEST(WriterError, OsStringShowsInvalidBytesEscaped) {
  EXPECT_EQ(WriterError::OsStringError("a\"b\xff\xc3\xa9\n").display(),
            "Could not convert OsString [\"a\\\"b\\u{ff}\xc3\xa9\\n\"] to String");
}

TEST(WriterError, ConvertsWithItsVariant) {
  // Copy initialisation compiles only while the conversion is implicit, so callers can return a
  // WriterError where a report is expected.
  const ErrorReport r = WriterError::UnknownError("m");
  EXPECT_EQ(r.domain(), vantor::helper::ErrorDomain::Writer);
  EXPECT_TRUE(r.is(WriterError::Kind::UnknownError));
  // A second kind from the same domain must not match, which shows that the comparison looks
  // beyond the domain.
  EXPECT_FALSE(r.is(WriterError::Kind::InvalidFilename));
}

}  // namespace
