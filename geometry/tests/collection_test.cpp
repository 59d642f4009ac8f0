/*
 * Checks how parts enter a collection and how they are joined into one geometry. add_part creates
 * a part and completes its header from the collection; merge_parts and flatten then join parts,
 * shifting the vertex indices of later ones. merged_view gives the same joined picture with
 * pointers to the parts in place. Bad data comes back as an error, while unsupported combinations
 * of parts end the process.
 */
#include "geometry/collection.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/geometry_error.hpp"
#include "geometry/merged_view.hpp"

namespace {

using namespace vantor::geometry;

Property depth(std::initializer_list<double> values) {
  Property p{PropertyAlignment::Points, PropertyValues(PropertyType::Float64), "depth"};
  for (double v : values) EXPECT_TRUE(p.push_value(PropertyValue{std::optional<double>{v}}));
  return p;
}

// Puts the vertices at x = 0, 1, 2 and so on along one axis, so the triangles have no area. Only
// the counts and indices matter to these tests.
Tin tin_part(std::string name, std::size_t vertex_count, std::vector<Triangle> triangles) {
  Tin tin;
  tin.header.name = std::move(name);
  for (std::size_t i = 0; i < vertex_count; ++i) {
    tin.vertices.push_back(Point{static_cast<double>(i), 0, 0});
  }
  tin.triangles = std::move(triangles);
  return tin;
}

// The metadata covers three cases: a key given with an empty value takes the collection's value, a
// key given with its own value keeps it, and a key not given is added. The comparison is by
// position, so the order of the entries counts too.
TEST(AddPart, CompletesMetadataFromTheCollection) {
  const Color red{1, 1, 0, 0};
  Collection c;
  c.header.name = "Top";
  c.header.feature_info = {1, 2, 3};
  c.header.feature_flag = true;
  c.header.properties = {depth({})};
  c.header.metadata = {{PropertyName::color(), MetadataValue{red}},
                       {PropertyName::coc(), MetadataValue{red}},
                       {PropertyName::free("extra"), MetadataValue{std::int64_t{4}}}};

  Tin& tin = add_part<Tin>(c, {{PropertyName::color(), MetadataValue{}},
                               {PropertyName::coc(), MetadataValue{std::string("own")}}});
  EXPECT_EQ(tin.header.name, "Top");
  EXPECT_EQ(tin.header.feature_info, (std::array<double, 3>{1, 2, 3}));
  EXPECT_TRUE(tin.header.feature_flag);
  ASSERT_EQ(tin.header.properties.size(), 1u);
  EXPECT_EQ(tin.header.properties[0].name, "depth");
  const Metadata expected = {{PropertyName::color(), MetadataValue{red}},
                             {PropertyName::coc(), MetadataValue{std::string("own")}},
                             {PropertyName::free("extra"), MetadataValue{std::int64_t{4}}}};
  ASSERT_EQ(tin.header.metadata.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tin.header.metadata[i].first, expected[i].first) << i;
    EXPECT_EQ(tin.header.metadata[i].second, expected[i].second) << i;
  }
  // The reader fills the last part through the returned reference.
  tin.vertices.push_back({});
  // Passes only if the returned reference is to the part stored in the collection and not to a
  // copy.
  EXPECT_EQ(c.parts.back().vertices()->size(), 1u);
}

// The kinds array repeats the order of the calls, so each new part must go to the end; the
// elevation grid is therefore part 4. The SGrid form returns a result that has to be tested,
// because it can refuse.
TEST(AddPart, EveryKind) {
  Collection c;
  add_part<PointSet>(c, {});
  add_part<MultiLine>(c, {});
  add_part<Tetrahedral>(c, {});
  add_part<Voxet>(c, {}, RegularGrid{});
  ElevationGrid& elevation = add_part<ElevationGrid>(c, {}, RegularGrid{});
  elevation.grid.append_elevation(1.0);
  auto sgrid = add_part(c, {}, SGridLayout{});
  ASSERT_TRUE(sgrid);
  const GeometryKind kinds[] = {GeometryKind::PointSet,      GeometryKind::MultiLine,
                                GeometryKind::Tetrahedral,   GeometryKind::Voxet,
                                GeometryKind::ElevationGrid, GeometryKind::SGrid};
  ASSERT_EQ(c.parts.size(), std::size(kinds));
  for (std::size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(c.parts[i].kind(), kinds[i]);
  EXPECT_EQ(c.parts[4].get_if<ElevationGrid>()->grid.elevation->size(), 1u);
}

// The collection's property sits on Points and the layout asks for Cells. The refusal must leave
// no half-made part behind, hence the check that parts is still empty.
TEST(AddPart, SGridRefusesPropertiesOfAnotherAlignment) {
  Collection c;
  c.header.properties = {depth({})};  // Points
  SGridLayout layout;
  layout.alignment = PropertyAlignment::Cells;
  auto part = add_part(c, {}, layout);
  ASSERT_FALSE(part);
  EXPECT_EQ(part.error().display(),
            "Expected SGrid property alignment does not match property alignments.");
  EXPECT_TRUE(c.parts.empty());
}

// The first part has 3 vertices, so the second part's triangle 0, 2, 3 becomes 3, 5, 6. Name,
// feature info and metadata come from the first part and not from the collection, and the depth
// columns of 3 and 4 values join into one of 7, in part order.
TEST(MergeParts, OffsetsIndicesAndMergesProperties) {
  Collection c;
  Tin first = tin_part("first", 3, {Triangle{{0, 1, 2}}});
  first.header.metadata = {{PropertyName::color(), MetadataValue{Color{}}}};
  first.header.feature_info = {7, 8, 9};
  first.header.properties = {depth({1, 2, 3})};
  Tin second = tin_part("second", 4, {Triangle{{0, 2, 3}}});
  second.header.properties = {depth({4, 5, 6, 7})};
  c.parts = {first, second};
  c.header.name = "collection";

  // Pass 0 uses the const form and pass 1 the form that may take the parts' contents. The second
  // gets a temporary copy, so c can still be examined after the loop.
  for (int pass = 0; pass < 2; ++pass) {
    auto merged = pass == 0 ? merge_parts(c) : merge_parts(Collection(c));
    ASSERT_TRUE(merged);
    const Tin* tin = merged->get_if<Tin>();
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ(tin->vertices.size(), 7u);
    EXPECT_EQ(tin->triangles, (std::vector<Triangle>{{{0, 1, 2}}, {{3, 5, 6}}}));
    EXPECT_EQ(tin->header.name, "first");
    EXPECT_EQ(tin->header.feature_info, (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(tin->header.metadata.size(), 1u);
    EXPECT_EQ(tin->header.properties, std::vector<Property>{depth({1, 2, 3, 4, 5, 6, 7})});
  }
  EXPECT_EQ(c.parts[1].vertices()->size(), 4u);  // the const form left the parts alone
}

// The same shift applies to each element type: with 2 vertices per line, segment 0, 1 becomes 2,
// 3, and with 4 per solid, tetrahedron 0, 1, 2, 3 becomes 4, 5, 6, 7. Point sets have no indices,
// so just their vertices add up.
TEST(MergeParts, OtherPrimitiveKinds) {
  MultiLine a;
  a.vertices = {{}, {}};
  a.segments = {Segment{{0, 1}}};
  Tetrahedral t;
  t.vertices = {{}, {}, {}, {}};
  t.tetrahedra = {Tetrahedron{{0, 1, 2, 3}}};
  Collection lines{{a, a}, {}};
  EXPECT_EQ(merge_parts(lines)->get_if<MultiLine>()->segments,
            (std::vector<Segment>{{{0, 1}}, {{2, 3}}}));
  Collection solids{{t, t}, {}};
  EXPECT_EQ(merge_parts(solids)->get_if<Tetrahedral>()->tetrahedra[1], (Tetrahedron{{4, 5, 6, 7}}));
  PointSet p;
  p.vertices = {{1, 1, 1}};
  Collection points{{p, p, p}, {}};
  EXPECT_EQ(merge_parts(points)->get_if<PointSet>()->vertices.size(), 3u);
}

// The Tin comes first and the result is a Tin. The line's two vertices go with it, which leaves 3
// and not 5.
TEST(MergeParts, DropsPartsOfAnotherKind) {
  MultiLine line;
  line.vertices = {{}, {}};
  line.segments = {Segment{{0, 1}}};
  Collection c{{tin_part("t", 3, {Triangle{{0, 1, 2}}}), line}, {}};
  auto merged = merge_parts(c);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->kind(), GeometryKind::Tin);
  EXPECT_EQ(merged->vertices()->size(), 3u);
}

// A lone part keeps its own name and metadata, not the collection's. Since nothing has to be
// joined, even a grid passes, though two grids cannot be merged.
TEST(MergeParts, SinglePartIsReturnedUnchanged) {
  Tin tin = tin_part("only", 3, {Triangle{{0, 1, 2}}});
  tin.header.metadata = {{PropertyName::color(), MetadataValue{Color{1, 0, 1, 0}}}};
  Geometry g = Collection{{tin}, GeometryHeader{"collection", {}, {}, {}, false}};
  auto flat = flatten(g);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->name(), "only");
  EXPECT_EQ(flat->header().metadata.size(), 1u);
  EXPECT_EQ(flat->get_if<Tin>()->triangles.size(), 1u);

  // Grids are single parts too.
  Geometry grid = Collection{{SGrid{}}, {}};
  EXPECT_EQ(flatten(std::move(grid))->kind(), GeometryKind::SGrid);
}

// The line between the two Tins is skipped and adds nothing to the offsets: part b starts at
// vertex 3, not 5. The totals are 3 + 4 vertices and 1 + 2 triangles. The view points into parts,
// which must therefore outlive it.
TEST(MergedView, SeesThePartsInPlaceWithTheirOffsets) {
  MultiLine line;
  line.vertices = {{}, {}};
  const std::vector<Geometry> parts = {
      tin_part("a", 3, {Triangle{{0, 1, 2}}}), line,
      tin_part("b", 4, {Triangle{{0, 1, 3}}, Triangle{{1, 2, 3}}})};
  const auto view = merged_view<const Tin>(parts);
  ASSERT_EQ(view.parts.size(), 2u);
  EXPECT_EQ(view.parts[0].geometry, parts[0].get_if<Tin>());  // no copy
  EXPECT_EQ(view.parts[1].geometry, parts[2].get_if<Tin>());
  EXPECT_EQ(view.parts[1].vertex_offset, 3u);
  EXPECT_EQ(view.vertex_count, 7u);
  EXPECT_EQ(view.element_count, 3u);
  EXPECT_EQ(view.header().name, "a");
  EXPECT_TRUE(check_merged_properties(view));
}

// The two parts agree in the type, length and alignment of their property; a different name alone
// is enough to refuse the merge.
TEST(MergeParts, Failures) {
  auto empty = merge_parts(Collection{});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "The collection is empty.");

  Tin a = tin_part("a", 1, {});
  a.header.properties = {depth({1})};
  Tin b = tin_part("b", 1, {});
  b.header.properties = {depth({2})};
  b.header.properties[0].name = "age";
  auto differ = merge_parts(Collection{{a, b}, {}});
  ASSERT_FALSE(differ);
  EXPECT_EQ(differ.error().display(), "Geometry parts should have the same properties");
}

// A Tin passes through as it is, whereas a Subdivided is joined like a collection: 1 + 2 vertices
// make 3.
TEST(Flatten, LeavesOtherKindsAlone) {
  Geometry g = tin_part("t", 3, {});
  auto flat = flatten(g);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->kind(), GeometryKind::Tin);
  EXPECT_EQ(flat->vertices()->size(), 3u);
  Geometry s = Subdivided{{tin_part("a", 1, {}), tin_part("b", 2, {})}, {}};
  EXPECT_EQ(flatten(s)->vertices()->size(), 3u);
}

// EXPECT_DEATH runs the statement in a child process and matches its error output as a regular
// expression, hence the escaped parentheses. The grids need to be two, because a single grid is
// returned before the merge reaches this point.
TEST(MergePartsDeathTest, ProgrammingErrors) {
  Collection nested{{Collection{}, Collection{}}, {}};
  EXPECT_DEATH((void)merge_parts(nested),
               "internal error: entered unreachable code: nested collections are not supported");
  Collection grids{{Voxet{}, Voxet{}}, {}};
  EXPECT_DEATH(
      (void)merge_parts(grids),
      "internal error: entered unreachable code: returned elsewhere if parts.len\\(\\)==1");
}

}  // namespace
