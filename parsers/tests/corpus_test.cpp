// Reads every GOCAD file of the shared corpus of real files (when it is present) and reports
// per object its parts, vertices and elements or its error. Every file's header scan must
// succeed and every TSurf object must be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

using namespace vantor::parsers::gocad;

// Point sets and grids fall through to 0, so a count of 0 is no sign of a failed read for those
// kinds.
std::size_t element_count(const vantor::geometry::Geometry& part) {
  if (auto* t = part.get_if<vantor::geometry::Tin>()) return t->triangles.size();
  if (auto* m = part.get_if<vantor::geometry::MultiLine>()) return m->segments.size();
  if (auto* s = part.get_if<vantor::geometry::Tetrahedral>()) return s->tetrahedra.size();
  return 0;
}

TEST(Corpus, EveryTSurfObjectIsRead) {
  const std::filesystem::path corpus = std::filesystem::path(VANTOR_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  const std::set<std::string> extensions = {".ts", ".gp", ".vs", ".pl", ".so",
                                            ".vo", ".sg", ".ml", ".wl"};
  std::size_t files = 0;
  std::size_t tsurfs = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string())) continue;
    ++files;
    const auto dir = entry.path().parent_path();
    const std::string name = entry.path().filename().string();
    const std::string shown = std::filesystem::relative(entry.path(), corpus).string();
    // A failed scan ends the test at once, since without headers there are no objects to go on
    // with. A failed object further down is recorded, and the loop carries on.
    auto headers = read_object_headers(dir, name, kAllKinds);
    ASSERT_TRUE(headers) << shown << ": " << headers.error().display();
    std::cout << shown << ": " << headers->size() << " objects\n";
    for (const auto& header : *headers) {
      GocadParseOptions options;
      // The object is read by its byte range alone, which begins after the group's header lines,
      // so the group's ZPOSITIVE has to travel with the options.
      options.group_zpositive = header.group_zpositive;
      auto geometry =
          parse_gocad(dir, name, options, ByteRange{header.start_offset, header.end_offset});
      std::cout << "  " << display(header.gocad_type) << " '" << header.name << "': ";
      if (!geometry) {
        std::cout << "error: " << geometry.error().display() << "\n";
        // An object of another type may fail to parse; its error is printed and the run goes on.
        // For a TSurf the same error makes this expectation fail, with the message attached.
        EXPECT_NE(header.gocad_type, GocadType::TSurf)
            << shown << " '" << header.name << "': " << geometry.error().display();
        continue;
      }
      std::size_t vertices = 0;
      std::size_t elements = 0;
      for (const auto& part : geometry->parts) {
        // vertices() is null for a part without a vertex list, so such a part adds nothing to the
        // sum.
        if (part.vertices() != nullptr) vertices += part.vertices()->size();
        elements += element_count(part);
      }
      std::cout << geometry->parts.size() << " parts, " << vertices << " vertices, " << elements
                << " elements\n";
      if (header.gocad_type == GocadType::TSurf) {
        ++tsurfs;
        // An empty surface counts as a failure too: a parse that succeeds without vertices or
        // triangles has lost the content of the file.
        EXPECT_GT(vertices, 0u) << shown << " '" << header.name << "'";
        EXPECT_GT(elements, 0u) << shown << " '" << header.name << "'";
      }
    }
  }
  std::cout << files << " files, " << tsurfs << " TSurf objects read\n";
  // Keeps the test from passing on a nearly empty corpus, where the loop would have little to
  // check. At least 31 surfaces must have been read.
  EXPECT_GT(tsurfs, 30u);
}

// The group file and the solid with its boundary model, which once converted to nothing or
// ended the run.
TEST(Corpus, GroupFileAndSolidModel) {
  const std::filesystem::path corpus = std::filesystem::path(VANTOR_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;

  // The group in this file is not listed as an object. The scan gives one entry, the line inside
  // it, and that entry's range is then parsed alone.
  auto lines = read_object_headers(corpus / "earthsci", "pline.gp", kAllKinds);
  ASSERT_TRUE(lines) << lines.error().display();
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(lines->front().gocad_type, GocadType::PLine);
  EXPECT_EQ(lines->front().name, "pline.asc");
  auto line = parse_gocad(corpus / "earthsci", "pline.gp", {},
                          ByteRange{lines->front().start_offset, lines->front().end_offset});
  ASSERT_TRUE(line) << line.error().display();
  ASSERT_EQ(line->parts.size(), 1u);
  const auto* multi_line = line->parts[0].get_if<vantor::geometry::MultiLine>();
  ASSERT_NE(multi_line, nullptr);
  EXPECT_EQ(multi_line->vertices.size(), 2u);
  EXPECT_EQ(multi_line->segments.size(), 1u);
  // The properties hang on the part's header, so seven columns belong to two vertices.
  EXPECT_EQ(multi_line->header.properties.size(), 7u);

  auto solids = read_object_headers(corpus / "ringmesh", "geomodel3d.so", kAllKinds);
  ASSERT_TRUE(solids) << solids.error().display();
  ASSERT_EQ(solids->size(), 1u);
  // Read without a range, unlike the line above: the file holds a single object, so parsing from
  // the start reaches it.
  auto solid = parse_gocad(corpus / "ringmesh", "geomodel3d.so", {});
  ASSERT_TRUE(solid) << solid.error().display();
  ASSERT_EQ(solid->parts.size(), 4u);  // one per TVOLUME; the model's TFACEs open none
  std::size_t tetrahedra = 0;
  // The total is taken over the four parts, so tetrahedra that land in the wrong part are not
  // noticed here, but lost or doubled ones are.
  for (const auto& part : solid->parts) tetrahedra += element_count(part);
  EXPECT_EQ(tetrahedra, 13510u);
}

// A voxet whose values are all in one text table, placed by their node indices.
TEST(Corpus, VoxetWithAsciiDataFile) {
  const std::filesystem::path folder =
      std::filesystem::path(VANTOR_SHARED_DIR) / "corpus" / "opengeode";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no shared corpus at " << folder;
  auto headers = read_object_headers(folder, "test.vo", kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  ASSERT_EQ(headers->size(), 1u);
  ASSERT_EQ(headers->front().properties.size(), 1u);
  EXPECT_EQ(headers->front().properties[0].name, "random");

  auto voxet = parse_gocad(folder, "test.vo", {});
  ASSERT_TRUE(voxet) << voxet.error().display();
  ASSERT_EQ(voxet->parts.size(), 1u);
  // The grid type wraps a plain grid, and the property columns hang on that inner grid's header.
  const auto* grid = voxet->parts[0].get_if<vantor::geometry::Voxet>();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->grid.header.properties.size(), 1u);
  const vantor::geometry::Property& random = grid->grid.header.properties[0];
  EXPECT_EQ(random.name, "random");
  // The last node (9, 9, 9) has index 9 + 10 * 9 + 100 * 9 = 999, as the first coordinate runs
  // fastest; node 1 is therefore (1, 0, 0).
  ASSERT_EQ(random.values.size(), 1000u);
  // The table's first rows and its last: nodes (0, 0, 0), (1, 0, 0) and (9, 9, 9).
  EXPECT_EQ(std::get<1>(random.value_at(0)), std::optional<float>(6.48414f));
  // The variant's alternative 1 is the 32-bit float. Exact comparison works because the literal
  // and the table's text both round to the nearest float.
  EXPECT_EQ(std::get<1>(random.value_at(1)), std::optional<float>(4.57474f));
  EXPECT_EQ(std::get<1>(random.value_at(999)), std::optional<float>(7.21909f));
  // Placing rows by their node index could leave gaps, so each node must have received a value.
  for (std::size_t node = 0; node < 1000; ++node) {
    EXPECT_TRUE(std::get<1>(random.value_at(node))) << node;
  }
}

}  // namespace
