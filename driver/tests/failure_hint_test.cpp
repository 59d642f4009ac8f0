// The line that says where a run failed and what next: the advice for every refusal of the
// writers (told apart by kind, never by text), the place of a file and object, the details.

#include "failure_hint.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "parsers/parser_error.hpp"
#include "run_vantor.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"
#include "writers/writer_error.hpp"

namespace {

namespace fs = std::filesystem;
namespace geometry = vantor::geometry;
using vantor::Args;
using vantor::failure_hint;
using vantor::InputSource;
using vantor::refusal_advice;
using vantor::helper::ErrorReport;
using vantor::parsers::ParserError;
using vantor::parsers::gocad::GocadType;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// What the writers give for a geometry they have no form for.
ErrorReport usd_refusal(geometry::Geometry geometry, const fs::path& folder) {
  vantor::writers::WriterContext context(folder);
  auto written = vantor::writers::usd::write_file(geometry, context);
  EXPECT_FALSE(written);
  return written ? ErrorReport::message("written") : written.error();
}

ErrorReport obj_refusal(geometry::Geometry geometry, const fs::path& folder) {
  vantor::writers::WriterContext context(folder);
  auto written = vantor::writers::obj::write_file(geometry, context);
  EXPECT_FALSE(written);
  return written ? ErrorReport::message("written") : written.error();
}

template <class Kind>
geometry::Geometry named(Kind kind) {
  kind.header.name = "G";
  return geometry::Geometry(std::move(kind));
}

TEST(FailureHint, EveryRefusalGetsItsAdviceByKind) {
  ScratchDir dir;
  const fs::path out = dir.path();
  const std::string lines = "--mesh-lines or --target-platform android converts it";
  const std::string solid = "--solid-boundary converts it";
  const std::string colour = "--color-by auto converts it";

  struct Case {
    ErrorReport error;
    std::optional<GocadType> type;
    std::string advice;
  };

  const Case cases[] = {
      // The USD writer: lines, point sets and wells, and a voxet of properties only.
      {usd_refusal(named(geometry::MultiLine{}), out), GocadType::PLine, lines},
      {usd_refusal(named(geometry::MultiLine{}), out), GocadType::Well, lines},
      {usd_refusal(named(geometry::PointSet{}), out), GocadType::VSet, lines},
      {usd_refusal(named(geometry::MultiLine{}), out), std::nullopt, lines},  // OBJ `l` lines
      {usd_refusal(geometry::Geometry(geometry::PlainVoxet{}), out), GocadType::Voxet, colour},
      // The OBJ writer: solids and voxets.
      {obj_refusal(named(geometry::Tetrahedral{}), out), GocadType::TSolid, solid},
      {obj_refusal(geometry::Geometry(geometry::PlainVoxet{}), out), GocadType::Voxet, colour},
      // The readers' refusals have no option that converts them.
      {ParserError::VoxetNotOrthogonal(), GocadType::Voxet, ""},
      {ParserError::OneDimensionalVoxet(), GocadType::Voxet, ""},
      {ParserError::SideFileOutsideInput("../x@@"), GocadType::GSurf2D, ""},
      {ParserError::InvalidFile("in/Grids/f__flags@@"), GocadType::SGrid, ""},
      // Only the kind counts: the same text as a refusal is no refusal.
      {ErrorReport::message("Multiline does not support USD-Writer"), GocadType::PLine, ""},
      {ErrorReport::message("Voxets are not supported by the obj writer."), GocadType::Voxet, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_advice(c.error, c.type), c.advice) << c.error.display();
  }
  // The refusals' texts stay as they were.
  EXPECT_EQ(cases[0].error.display(), "Multiline does not support USD-Writer");
  EXPECT_EQ(cases[2].error.display(), "Pointset does not support USD-Writer");
  EXPECT_EQ(cases[4].error.display(), "Ordinary Voxet does not support USD-Writer");
  EXPECT_EQ(cases[5].error.display(),
            "Tetrahedron based geometries are currently not supported by the obj writer.");
  EXPECT_EQ(cases[6].error.display(), "Voxets are not supported by the obj writer.");
}

TEST(FailureHint, SaysWhereAndWhatNext) {
  ScratchDir dir;
  const fs::path in = dir.path() / "in";
  write_file(in / "Grids/grid__points@@", "x");
  const ErrorReport refused =
      vantor::writers::WriterError::UnsupportedGeometryType("Multiline", "USD-Writer");
  const ErrorReport no_access = ErrorReport::io(std::make_error_code(std::errc::permission_denied));
  const fs::path collars = in / "wells/collars.ts";
  const fs::path grid = in / "Grids/grid.ts";
  const fs::path mesh = in / "Meshes/m.obj";

  struct Case {
    InputSource source;
    ErrorReport error;
    bool keep_going;
    std::string line;
  };

  const Case cases[] = {
      {{collars, {}, "W1", GocadType::PLine},
       refused,
       false,
       "In wells/collars.ts, object W1 (PLine): --mesh-lines or --target-platform android "
       "converts it; -k converts the rest\n"},
      // Under -k the rest converts anyway.
      {{collars, {}, "W1", GocadType::PLine},
       refused,
       true,
       "In wells/collars.ts, object W1 (PLine): --mesh-lines or --target-platform android "
       "converts it\n"},
      // A nameless object is named after its file: nothing to add. Several objects are named.
      {{collars, {}, "collars", GocadType::VSet},
       no_access,
       false,
       "In wells/collars.ts (VSet): -k converts the rest\n"},
      {{collars, "collars", "collars", GocadType::VSet},
       no_access,
       true,
       "In wells/collars.ts, object collars (VSet)\n"},
      // An OBJ object has no GOCAD type.
      {{mesh, {}, "wall"}, no_access, true, "In Meshes/m.obj, object wall\n"},
      // The error of the file itself says nothing more; a side file does.
      {{grid, {}, "grid", GocadType::SGrid},
       no_access.with_path(grid),
       false,
       "In Grids/grid.ts (SGrid): -k converts the rest\n"},
      {{grid, {}, "grid", GocadType::SGrid},
       ErrorReport(ParserError::InvalidFile("x")).with_path(in / "Grids/grid__flags@@"),
       false,
       "In Grids/grid.ts (SGrid): " + (in / "Grids/grid__flags@@").generic_string() +
           " is missing; -k converts the rest\n"},
      {{grid, {}, "grid", GocadType::SGrid},
       no_access.with_path(in / "Grids/grid__points@@"),
       false,
       "In Grids/grid.ts (SGrid): at " + (in / "Grids/grid__points@@").generic_string() +
           "; -k converts the rest\n"},
      // An output file that failed: skipping the object would not get past it.
      {{grid, {}, "grid", GocadType::SGrid},
       no_access.with_path(dir.path() / "out/0/grid.usda"),
       false,
       "In Grids/grid.ts (SGrid): at " + (dir.path() / "out/0/grid.usda").generic_string() + "\n"},
  };
  Args args;
  args.input_path = in;
  args.output_path = dir.path() / "out";
  for (const Case& c : cases) {
    args.keep_going = c.keep_going;
    const auto hint = failure_hint(&c.source, c.error, args);
    ASSERT_TRUE(hint) << hint.error().display();
    EXPECT_EQ(hint->line(), c.line);
  }
}

TEST(FailureHint, WithoutAFileNamesThePathOfTheError) {
  Args args;
  args.input_path = "./in/";
  args.output_path = "out";
  const ErrorReport no_access = ErrorReport::io(std::make_error_code(std::errc::permission_denied));
  auto hint = failure_hint(nullptr, no_access.with_path("out/api"), args);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->line(), "In out/api\n");
  hint = failure_hint(nullptr, no_access, args);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->line(), "");
  // The input folder however it is spelled.
  const fs::path file = "in/Layer/a.ts";
  const InputSource source{file};
  hint = failure_hint(&source, no_access, args);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->line(), "In Layer/a.ts: -k converts the rest\n");
}

}  // namespace
