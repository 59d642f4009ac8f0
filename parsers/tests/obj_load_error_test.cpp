/*
 * Pins the number and the display text of the ObjLoadError kinds, then follows one such error into
 * a failed Result. The table test builds an error from a bare kind, while the second test lets one
 * convert to Result<int> and reads both its text and its kind back through error().
 */
#include "parsers/obj/obj_load_error.hpp"

#include <gtest/gtest.h>

#include "helper/result.hpp"

namespace {

using vantor::helper::ErrorReport;
using vantor::parsers::obj::ObjLoadError;
using Kind = ObjLoadError::Kind;

TEST(ObjLoadError, TextsInOrder) {
  const std::pair<Kind, const char*> cases[] = {
      {Kind::OpenFileFailed, "open file failed"},
      {Kind::ReadError, "read error"},
      {Kind::UnrecognizedCharacter, "unrecognized character"},
      {Kind::PositionParseError, "position parse error"},
      {Kind::NormalParseError, "normal parse error"},
      {Kind::TexcoordParseError, "texcoord parse error"},
      {Kind::FaceParseError, "face parse error"},
      {Kind::MaterialParseError, "material parse error"},
      {Kind::InvalidObjectName, "invalid object name"},
      {Kind::InvalidPolygon, "invalid polygon"},
      {Kind::FaceVertexOutOfBounds, "face vertex index out of bounds"},
      {Kind::FaceTexCoordOutOfBounds, "face texcoord index out of bounds"},
      {Kind::FaceNormalOutOfBounds, "face normal index out of bounds"},
      {Kind::FaceColorOutOfBounds, "face vertex color index out of bounds"},
      {Kind::InvalidLoadOptionConfig, "mutually exclusive load options"},
      {Kind::GenericFailure, "generic failure"},
  };
  // Rows must stand in the enum's numeric order without gaps, since the counter rises by one per
  // row: OpenFileFailed has to be 0 and GenericFailure 15.
  int expected_number = 0;
  for (const auto& [kind, text] : cases) {
    EXPECT_EQ(static_cast<int>(kind), expected_number++);
    EXPECT_EQ(ObjLoadError(kind).display(), text);
  }
}

TEST(ObjLoadError, ReportShowsTheBareText) {
  const vantor::helper::Result<int> failed = ObjLoadError(Kind::FaceParseError);
  // Stops here if the conversion gave a value, because the next lines read error().
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "face parse error");
  EXPECT_TRUE(failed.error().is(Kind::FaceParseError));
}

}  // namespace
