/*
 * Feeds small GOCAD objects, mostly built as strings, to the parser and checks the geometry, error
 * texts and warnings that come back. Most tests join kHead to a body and go through parse;
 * error_of reduces a result to one string, and tin and floats unpack a part and its property
 * column. Tests that count warnings must create a Warnings object before they parse, since it
 * collects only while it is alive. Where a text holds several objects, read_object_headers
 * supplies the offsets that are passed back to parse_gocad as a ByteRange to choose one. Other
 * tests vary buffer size, line ends and truncation.
 */
#include "parsers/gocad/parse_gocad.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helper/scoped_log_sink.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/parser_error.hpp"

namespace {

using namespace vantor::parsers::gocad;
using vantor::geometry::Float64Column;
using vantor::geometry::Int64Column;
using vantor::geometry::Point;
using vantor::geometry::Tin;
using vantor::geometry::Triangle;

// The default capacity of 1 MiB exceeds most texts here. Tests pass a small one to make the parser
// refill its buffer in the middle of an object.
vantor::helper::Result<vantor::parsers::FileGeometries> parse(const std::string& text,
                                                              std::size_t capacity = 1 << 20) {
  GocadParseOptions options;
  options.buffer_capacity = capacity;
  return parse_gocad(text, options);
}

// Gives "ok" for success, so good and bad inputs can share one table and one comparison.
std::string error_of(const std::string& text) {
  auto result = parse(text);
  return result ? std::string("ok") : result.error().display();
}

// The returned reference points into g. In tin(*parse(text), 0) the temporary result lives only to
// the end of the full expression, so the value must be read there.
const Tin& tin(const vantor::parsers::FileGeometries& g, std::size_t part) {
  const Tin* t = g.parts.at(part).get_if<Tin>();
  EXPECT_NE(t, nullptr);
  return *t;
}

// Copies the column out entry by entry, with nullopt for a missing value. std::get throws if the
// property is not stored as a Float64Column.
std::vector<std::optional<double>> floats(const vantor::geometry::Property& p) {
  std::vector<std::optional<double>> out;
  const auto& column = std::get<Float64Column>(p.values.column());
  for (std::size_t i = 0; i < column.size(); ++i) out.push_back(column.get(i));
  return out;
}

// Captures the WARN events of a parse.
struct Warnings {
  // Must stay declared before sink: the sink's callback appends to it, and reverse destruction
  // order then removes the sink first.
  std::vector<std::string> seen;
  const vantor::helper::log::ScopedSink sink{
      [this](auto, std::string_view, std::string_view m) { seen.emplace_back(m); },
      vantor::helper::log::Level::Warn};
};

// Stops after the header's closing brace, so a test can add either object-level lines such as
// PROPERTIES or a body. The caller supplies END.
const std::string kHead = "GOCAD TSurf 1\nHEADER {\nname:S\n}\n";

TEST(ParseGocad, ZAxis) {
  const std::string body = "TFACE\nVRTX 1 0 0 10\nEND\n";
  EXPECT_EQ(tin(*parse(kHead + body), 0).vertices[0], (Point{0, 0, 10}));  // absent: Elevation
  EXPECT_EQ(tin(*parse(kHead + "ZPOSITIVE Elevation\n" + body), 0).vertices[0], (Point{0, 0, 10}));
  // Depth flips the sign of z, so 10 is stored as -10.
  EXPECT_EQ(tin(*parse(kHead + "ZPOSITIVE Depth\n" + body), 0).vertices[0], (Point{0, 0, -10}));
}

TEST(ParseGocad, TrianglesPartsAndNames) {
  // The fourth number on the first TRGL line is surplus and is ignored, and the unknown line "foo
  // bar" does not stop the parse.
  auto g = parse(kHead +
                 "TFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nTRGL 1 2 3 4\nfoo bar\n"
                 "TFACE\nVRTX 4 1 1 0\nVRTX 5 2 1 0\nVRTX 6 1 2 0\nTRGL 4 5 6\nEND\n");
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(g->header.name, "S");
  ASSERT_EQ(g->parts.size(), 2u);
  EXPECT_EQ(tin(*g, 0).triangles, (std::vector<Triangle>{{{0, 1, 2}}}));
  // Triangles hold indices into their own part, not file ids: 4, 5, 6 become 0, 1, 2.
  EXPECT_EQ(tin(*g, 1).triangles, (std::vector<Triangle>{{{0, 1, 2}}}));
  // Each part carries the name from the object's header.
  EXPECT_EQ(tin(*g, 1).header.name, "S");
}

TEST(ParseGocad, PropertyValues) {
  const std::string props =
      "PROPERTIES a n\nPROP_STORAGE_TYPES Float Long\nESIZES 1 1\nNO_DATA_VALUES -99999 -1\n"
      "TFACE\n";
  Warnings warnings;
  // Each row tests one case: plain values, the no-data markers of both columns, a surplus third
  // value, and text in place of a number.
  auto g = parse(kHead + props +
                 "PVRTX 1 0 0 0 5.5 7.9\nPVRTX 2 0 0 0 -99999 -1\nPVRTX 3 0 0 0 1 2 3\n"
                 "PVRTX 4 0 0 0 CNXYZ -7.9\nEND\n");
  ASSERT_TRUE(g) << g.error().display();
  const auto& properties = tin(*g, 0).header.properties;
  ASSERT_EQ(properties.size(), 2u);
  // A text value leaves a missing entry so the column keeps one entry per vertex.
  EXPECT_EQ(floats(properties[0]),
            (std::vector<std::optional<double>>{5.5, std::nullopt, 1, std::nullopt}));
  const auto& ints = std::get<Int64Column>(properties[1].values.column());
  ASSERT_EQ(ints.size(), 4u);
  EXPECT_EQ(ints.get(0), 7);  // truncated toward zero
  EXPECT_FALSE(ints.get(1));
  EXPECT_EQ(ints.get(3), -7);
  // Just the surplus value on vertex 3 warns. The text value on vertex 4 becomes a missing entry
  // silently.
  EXPECT_EQ(warnings.seen,
            (std::vector<std::string>{"found VRTX with more properties than PROPERTIES suggests"}));

  // Too few values is an error, while too many is only a warning.
  EXPECT_EQ(error_of(kHead + props + "PVRTX 1 0 0 0 1\nEND\n"),
            "found VRTX with less properties than PROPERTIES suggests");
  // 1e300 lies outside the 64-bit integer range and nan has no integer value. C++ leaves both
  // conversions undefined, so they have to be refused before the cast.
  EXPECT_EQ(error_of(kHead + props + "PVRTX 1 0 0 0 1 1e300\nEND\n"),
            "Could not parse float value as integer.");
  EXPECT_EQ(error_of(kHead + props + "PVRTX 1 0 0 0 1 nan\nEND\n"),
            "Could not parse float value as integer.");
}

TEST(ParseGocad, BodyErrors) {
  const std::string tface = "TFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n";
  // The body defines ids 1 and 2 only, so the reference to 3 fails the whole parse.
  EXPECT_EQ(error_of(kHead + tface + "TRGL 1 2 3\nEND\n"), "Vertexindex 3 not found");

  struct Case {
    std::string type;
    std::string line;
    std::string error;
  };

  // The lines repeat ids 1 and 2 so that each reference resolves. The outcome then depends only on
  // whether the object type admits the record.
  const Case cases[] = {
      {"TSurf", "SEG 1 2", "Invalid record found in TSurf file"},
      {"TSurf", "TETRA 1 2 1 2", "Invalid record found in TSurf file"},
      {"TSolid", "TRGL 1 2 1", "Invalid record found in TSolid file"},
      {"PLine", "TRGL 1 2 1", "Invalid record found in PLine file"},
      {"VSet", "SEG 1 2", "Invalid record found in VSet file"},
      {"PLine", "SEG 1 2", "ok"},
      {"TSolid", "TETRA 1 2 1 2", "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        error_of("GOCAD " + c.type + " 1\nHEADER {\nname:x\n}\n" + tface + c.line + "\nEND\n"),
        c.error)
        << c.type << " " << c.line;
  }
  EXPECT_EQ(error_of("GOCAD TSurf 1\nTFACE\nEND\n"), "No Header found");
  // A carriage return counts as part of a line end only when a newline follows. Alone inside a
  // line it is a syntax error, not an ignored line.
  EXPECT_EQ(error_of(kHead + "TFACE\nVRTX 1 0 0 0\nbad\rline\nEND\n"),
            "invalid syntax: 'Parser with message CrLf' ");
  // A HEADER block opened in the body runs into the end of the input without its closing brace.
  EXPECT_EQ(error_of(kHead + "TFACE\nVRTX 1 0 0 0\nHEADER {\nname:never closed\n"),
            "The ifle is incomplete");
  EXPECT_EQ(error_of("GOCAD Voxet 1\nHEADER {\nname:v\n}\nEND\n"),
            "Voxet objects are not supported yet");
  EXPECT_EQ(error_of("GOCAD SGrid 1\nHEADER {\nname:v\n}\nEND\n"),
            "SGrid objects are not supported yet");
}

TEST(ParseGocad, UnknownLinesWarn) {
  Warnings warnings;
  ASSERT_TRUE(parse(kHead + "TFACE\n{\nfoo bar\n# c\nEND\n"));
  // The exact list shows that the lone brace warns, while "foo bar" and the comment line pass
  // without a warning.
  EXPECT_EQ(warnings.seen, (std::vector<std::string>{"Ignored unparsable Line: {"}));
}

TEST(ParseGocad, AtomsShareTheirVertex) {
  const std::string props = "PROPERTIES a\nESIZES 1\nNO_DATA_VALUES -99999\n";
  // "ATOM 5 2" defines id 5 at the position of vertex 2. Both atoms are stored as vertices of
  // their own, giving five in all, with id 5 at index 3, so "TRGL 5 1 3" becomes {3, 0, 2}.
  auto g = parse(kHead + props +
                 "TFACE\nPVRTX 1 0 0 0 1\nPVRTX 2 5 5 5 2\nPVRTX 3 0 1 0 3\nATOM 5 2\n"
                 "PATOM 6 2 9\nTRGL 5 1 3\nEND\n");
  ASSERT_TRUE(g) << g.error().display();
  const Tin& t = tin(*g, 0);
  ASSERT_EQ(t.vertices.size(), 5u);
  EXPECT_EQ(t.vertices[3], (Point{5, 5, 5}));
  EXPECT_EQ(t.triangles, (std::vector<Triangle>{{{3, 0, 2}}}));
  // A plain ATOM takes its vertex's values; a PATOM brings its own.
  EXPECT_EQ(floats(t.header.properties[0]), (std::vector<std::optional<double>>{1, 2, 3, 2, 9}));

  // An ATOM line that brings values must bring one for each property. Here it has one value for
  // two properties.
  EXPECT_EQ(error_of(kHead + "PROPERTIES a b\nESIZES 1 1\nNO_DATA_VALUES 0 0\nTFACE\n"
                             "PVRTX 1 0 0 0 1 2\nATOM 2 1 5\nEND\n"),
            "found VRTX with less properties than PROPERTIES suggests");
  EXPECT_EQ(error_of(kHead + "TFACE\nATOM 2 1\nEND\n"), "Vertexindex 1 not found");
}

TEST(ParseGocad, ElementsUseVerticesOfEarlierParts) {
  // Ids are object-wide; a vertex of an earlier part is copied into the part that uses it.
  const std::string props = "PROPERTIES a\nESIZES 1\nNO_DATA_VALUES -99999\n";
  // Vertex 4 takes index 0 of the second part. The first triangle then copies in id 2 as index 1
  // and id 3 as index 2, and the next triangle reuses those copies, so the part ends with three
  // vertices, not five.
  auto g = parse(kHead + props +
                 "TFACE\nPVRTX 1 0 0 0 1\nPVRTX 2 1 0 0 2\nPVRTX 3 0 1 0 3\nTRGL 1 2 3\n"
                 "TFACE\nPVRTX 4 1 1 0 4\nTRGL 2 4 3\nTRGL 3 4 2\nEND\n");
  ASSERT_TRUE(g) << g.error().display();
  const Tin& second = tin(*g, 1);
  ASSERT_EQ(second.vertices.size(), 3u);
  EXPECT_EQ(second.vertices[1], (Point{1, 0, 0}));
  EXPECT_EQ(second.vertices[2], (Point{0, 1, 0}));
  EXPECT_EQ(second.triangles, (std::vector<Triangle>{{{1, 0, 2}}, {{2, 0, 1}}}));
  // Property values travel with the copied vertices: 4 is the part's own, 2 and 3 come from the
  // first part.
  EXPECT_EQ(floats(second.header.properties[0]), (std::vector<std::optional<double>>{4, 2, 3}));
  // Copying leaves the earlier part unchanged.
  EXPECT_EQ(tin(*g, 0).vertices.size(), 3u);
}

TEST(ParseGocad, GeometryBeforeAnyPartMarker) {
  // Real VSet files (and some TSurf files) have no part marker: their geometry is one part.
  auto vset = parse("GOCAD VSet 1\nHEADER {\nname:v\n}\nVRTX 1 0 0 0\nVRTX 2 1 1 1\nEND\n");
  ASSERT_TRUE(vset);
  ASSERT_EQ(vset->parts.size(), 1u);
  EXPECT_EQ(vset->parts[0].vertices()->size(), 2u);

  // The geometry before TFACE forms the first part, and the marker opens a second one instead of
  // joining it.
  auto tsurf = parse(kHead +
                     "VRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nTRGL 1 2 3\nTFACE\n"
                     "VRTX 4 1 1 0\nTRGL 2 4 3\nEND\n");
  ASSERT_TRUE(tsurf);
  ASSERT_EQ(tsurf->parts.size(), 2u);
  EXPECT_EQ(tin(*tsurf, 0).triangles.size(), 1u);
  EXPECT_EQ(tin(*tsurf, 1).triangles.size(), 1u);

  auto parts = parse(
      "GOCAD PLine 1\nHEADER {\nname:l\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
      "SEG 1 2\nTFACE\nVRTX 3 0 0 0\nEND\n");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->parts.size(), 2u);
  // The kind follows the object type, not the marker: a part opened by TFACE in a PLine is still a
  // MultiLine.
  EXPECT_EQ(parts->parts[1].kind(), vantor::geometry::GeometryKind::MultiLine);
}

TEST(ParseGocad, VertexIdsOfAnySize) {
  // Far-off, negative and late-covered ids all resolve (dense table and hash map agree).
  std::string text = kHead + "TFACE\nVRTX 20000 0 0 0\nVRTX -5 0 0 1\nVRTX 9000000000000 0 0 2\n";
  // The first three vertices hold indices 0 to 2, so ids 1 to 2000 take 3 to 2002.
  for (int id = 1; id <= 2000; ++id) text += "VRTX " + std::to_string(id) + " 1 1 1\n";
  text +=
      "VRTX 19999 2 2 2\nVRTX 20001 3 3 3\nTRGL 20000 -5 9000000000000\nTRGL 1 19999 20001\n"
      "END\n";
  auto g = parse(text);
  ASSERT_TRUE(g) << g.error().display();
  const Tin& t = tin(*g, 0);
  // Id 1 is index 3, and the last two vertices, 19999 and 20001, follow at 2003 and 2004. Indices
  // go by order in the file, whatever the ids are.
  EXPECT_EQ(t.triangles, (std::vector<Triangle>{{{0, 1, 2}}, {{3, 2003, 2004}}}));
}

TEST(ParseGocad, LargeObjectsGrowPastTheSizeGuess) {
  // More vertices and triangles than the first growth steps hold.
  std::string text = kHead + "TFACE\n";
  const int n = 70000;
  for (int id = 1; id <= n; ++id) text += "VRTX " + std::to_string(id) + " 0 0 0\n";
  // Builds a strip in which each id from 3 on closes a triangle with the two before it, giving n -
  // 2 triangles.
  for (int id = 3; id <= n; ++id) {
    text += "TRGL " + std::to_string(id - 2) + " " + std::to_string(id - 1) + " " +
            std::to_string(id) + "\n";
  }
  text += "END\n";
  auto g = parse(text);
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(tin(*g, 0).vertices.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(tin(*g, 0).triangles.size(), static_cast<std::size_t>(n - 2));
  // Ids start at 1 and indices at 0, so the last line, 69998 69999 70000, becomes 69997, 69998,
  // 69999.
  EXPECT_EQ(tin(*g, 0).triangles.back(), (Triangle{{n - 3, n - 2, n - 1}}));
}

TEST(ParseGocad, LinesThatOpenBlocksAreReadOnce) {
  // Every `k:a{` line opens a block whose entries are all the following lines; without
  // remembering where such a block failed, reading them takes quadratic time.
  std::string run;
  // None of these blocks is ever closed, so a reader that tries each one to the end of the text
  // would scan the rest of the run every time.
  for (int i = 0; i < 100000; ++i) run += "k:a{\n";
  Warnings warnings;
  auto g = parse(kHead + "TFACE\n" + run + "VRTX 1 0 0 0\nEND\n");
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(tin(*g, 0).vertices.size(), 1u);
  EXPECT_EQ(warnings.seen.size(), 100000u);  // each is an unparsable line
  // A block that does close is still read as one.
  auto closed = parse(kHead + "TFACE\nk:a{\nx:1\nk:b{\n}\nVRTX 1 0 0 0\nEND\n");
  ASSERT_TRUE(closed);
  // One closing brace follows two opening lines, and the vertex after it is still read.
  EXPECT_EQ(tin(*closed, 0).vertices.size(), 1u);
}

TEST(ParseGocad, ObjectsAndRanges) {
  const std::string text = kHead + "TFACE\nVRTX 1 0 0 0\nEND\n" +
                           "GOCAD TSurf 1\nHEADER {\nname:Second\n}\nTFACE\nVRTX 1 0 0 0\n"
                           "VRTX 2 0 0 0\nEND\n";
  // Without a range only the first object is parsed, even though a second one follows its END.
  auto first = parse(text);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->header.name, "S");
  EXPECT_EQ(tin(*first, 0).vertices.size(), 1u);

  auto headers = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(headers);
  ASSERT_EQ(headers->size(), 2u);
  // The range limits the parse to the second object. Vertex id 1 occurs in both objects without a
  // clash, since ids belong to one object.
  auto second =
      parse_gocad(text, {}, ByteRange{(*headers)[1].start_offset, (*headers)[1].end_offset});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->header.name, "Second");
  EXPECT_EQ(tin(*second, 0).vertices.size(), 2u);

  // An END that closes the header closes the object: the next object is not read into it.
  auto empty = parse(kHead + "END\nGOCAD TSurf 1\nHEADER {\nname:n\n}\nVRTX 1 0 0 0\nEND\n");
  ASSERT_TRUE(empty);
  // The object has a header but no body, which is a success with no parts.
  EXPECT_TRUE(empty->parts.empty());
}

TEST(ParseGocad, LineEndsAndBufferSizeDoNotChangeTheResult) {
  const std::string lf = kHead +
                         "PROPERTIES a\nESIZES 1\nNO_DATA_VALUES -1\nTFACE\nPVRTX 1 0 0 0 1\n"
                         "PVRTX 2 1 0 0 2\nPVRTX 3 0 1 0 3\nTRGL 1 2 3\nTFACE\nVRTX 4 1 1 1 4\n"
                         "TRGL 2 3 4\nEND";  // no line end after END
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  auto reference = parse(lf);
  ASSERT_TRUE(reference) << reference.error().display();
  // The last variant cuts off the four characters of "\nEND", so the end of the input must close
  // an object just as END does.
  for (const std::string& text : {lf, crlf, lf + "\n", lf.substr(0, lf.size() - 4)}) {
    // Both 40 and 64 are shorter than the text but longer than its longest line, so the buffer
    // must refill yet each line still fits.
    for (std::size_t capacity : {std::size_t{40}, std::size_t{64}, std::size_t{1} << 20}) {
      auto g = parse(text, capacity);
      ASSERT_TRUE(g) << capacity << ": " << g.error().display();
      ASSERT_EQ(g->parts.size(), 2u);
      for (std::size_t p = 0; p < 2; ++p) {
        // Each variant is compared with the plain parse, so a vertex lost or read twice at a
        // refill would show.
        EXPECT_EQ(tin(*g, p).vertices, tin(*reference, p).vertices);
        EXPECT_EQ(tin(*g, p).triangles, tin(*reference, p).triangles);
        EXPECT_EQ(tin(*g, p).header.properties, tin(*reference, p).header.properties);
      }
    }
  }
  // A line longer than the whole buffer cannot be read.
  EXPECT_EQ(parse(lf, 12).error().display(), "The ifle is incomplete");
}

TEST(ParseGocad, EveryPrefixGivesValueOrError) {
  const std::string text =
      "GOCAD TSurf 1\r\nHEADER {\r\nname:p\r\n*solid*color:green yellow\r\n}\r\n"
      "ZPOSITIVE Depth\r\nPROPERTIES a b\r\nESIZES 1 1\r\nNO_DATA_VALUES -9 -9\r\n"
      "PROP_STORAGE_TYPES Float Short\r\nREGION R 1\r\nTFACE\r\nPVRTX 1 0 0 0 1 2\r\n"
      "PVRTX 2 1 0 0 -9 3\r\nATOM 3 1\r\nTRGL 1 2 3\r\nTFACE\r\nPVRTX 4 1 1 1 x 4\r\n"
      "TRGL 2 4 1\r\nBSTONE 1\r\nEND\r\nGOCAD PLine 1\r\nHEADER {\r\nname:l\r\n}\r\nILINE\r\n"
      "VRTX 1 0 0 0\r\nSEG 1 1\r\nEND\r\n";
  std::size_t values = 0;
  // Runs from the empty string to the full text, cutting each line at every position, including
  // between a carriage return and its newline.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string prefix = text.substr(0, n);
    // Adds 1 for a success and 0 for an error. Both outcomes are acceptable for a cut text; what
    // matters is that the call returns.
    values += parse(prefix).has_value();
    values += parse(prefix, 32).has_value();
    auto headers = read_object_headers(prefix, kAllKinds);
    // A prefix whose scan succeeds also has each reported range parsed, so offsets found in cut
    // text are tried as well.
    if (headers) {
      for (const auto& h : *headers) {
        (void)parse_gocad(prefix, {}, ByteRange{h.start_offset, h.end_offset});
      }
    }
  }
  // Guards against a parser that passes merely by refusing everything.
  EXPECT_GT(values, 0u);
}

TEST(ParseGocad, FileForm) {
  // The process id in the name keeps test runs that overlap from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vantor_parse_gocad_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string text = kHead +
                           "TFACE\nVRTX 1 0 0 0\nEND\nGOCAD TSurf 1\nHEADER {\nname:B\n}\n"
                           "TFACE\nVRTX 1 0 0 0\nVRTX 2 0 0 0\nEND\n";
  // Binary mode keeps newlines untranslated, so the bytes on disk equal the text. The temporary
  // stream closes at the end of this statement, before the file is read.
  std::ofstream(dir / "two.ts", std::ios::binary) << text;
  auto first = parse_gocad(dir, "two.ts", {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->header.name, "S");
  auto headers = read_object_headers(dir, "two.ts", kTSurfKind);
  ASSERT_TRUE(headers);
  // The offsets from the file scan are used on the same file, so it must not change between the
  // two calls.
  auto second = parse_gocad(dir, "two.ts", {},
                            ByteRange{(*headers)[1].start_offset, (*headers)[1].end_offset});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->header.name, "B");
  EXPECT_EQ(tin(*second, 0).vertices.size(), 2u);
  // Checks the error's kind, not its text, because the path differs from run to run.
  EXPECT_TRUE(parse_gocad(dir, "missing.ts", {})
                  .error()
                  .is(vantor::parsers::ParserError::Kind::InvalidFile));
  std::filesystem::remove_all(dir);
}

}  // namespace
