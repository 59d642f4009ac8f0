// A mesh body read in ranges on a pool must give exactly what the sequential reader gives: the
// same parts, points, elements and columns, or the same error, and the same warnings.

#include "mesh/body_ranges.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "captured_warnings.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"
#include "temp_dir.hpp"

namespace {

using namespace vantor::parsers::gocad;
using vantor::geometry::Geometry;
using vantor::geometry::MultiLine;
using vantor::geometry::PointSet;
using vantor::geometry::Tetrahedral;
using vantor::geometry::Tin;
using vantor::parsers::FileGeometries;
using vantor::parsers::testing::CapturedWarnings;
using vantor::parsers::testing::TempDir;

// Every byte of a parse result that matters, as text: parts, points (exact bits), elements and
// property columns; or the error.
std::string describe(const vantor::helper::Result<FileGeometries>& result) {
  // An error becomes part of the compared text, so two runs that both fail must also fail with the
  // same message.
  if (!result) return "error: " + result.error().display();
  std::ostringstream out;
  out << "name " << result->header.name << " parts " << result->parts.size() << "\n";
  auto points = [&](const auto& part) {
    for (const auto& p : part.vertices) {
      char line[128];
      // %a writes the exact value in hexadecimal, so two results that differ in the last bit, or
      // in the sign of a zero, do not print alike.
      std::snprintf(line, sizeof line, "v %a %a %a\n", p.x, p.y, p.z);
      out << line;
    }
    for (const auto& property : part.header.properties) {
      out << "column " << property.values.size();
      const auto& column = property.values.column();
      for (std::size_t i = 0; i < property.values.size(); ++i) {
        if (const auto* f = std::get_if<vantor::geometry::Float64Column>(&column)) {
          const auto v = f->get(i);
          char number[64];
          std::snprintf(number, sizeof number, " %a", v.value_or(0));
          // A missing value is written as "-", which keeps it apart from a stored 0.
          out << (v ? number : " -");
        } else if (const auto* n = std::get_if<vantor::geometry::Int64Column>(&column)) {
          const auto v = n->get(i);
          out << " " << (v ? std::to_string(*v) : "-");
        } else {
          // A column of a type other than these two is compared by its length alone. Comparing its
          // values takes a branch of its own.
          out << " ?";
        }
      }
      out << "\n";
    }
  };
  auto elements = [&](const auto& list) {
    for (const auto& e : list) {
      out << "e";
      for (const auto v : e.vertices) out << " " << v;
      out << "\n";
    }
  };
  for (const Geometry& part : result->parts) {
    // The kind is written as well, since two parts of different kinds could hold the same points
    // and elements.
    out << "part " << static_cast<int>(part.kind()) << "\n";
    if (const auto* tin = part.get_if<Tin>()) {
      points(*tin);
      elements(tin->triangles);
    } else if (const auto* solid = part.get_if<Tetrahedral>()) {
      points(*solid);
      elements(solid->tetrahedra);
    } else if (const auto* lines = part.get_if<MultiLine>()) {
      points(*lines);
      elements(lines->segments);
    } else if (const auto* set = part.get_if<PointSet>()) {
      points(*set);
    }
  }
  return out.str();
}

// Warnings are kept beside the result, in the order they were logged, because a parse can give the
// right geometry and still warn twice, not at all or in another order.
struct Outcome {
  std::string result;
  std::vector<std::string> warnings;
};

// Parses `text` with a pool of `threads` (0: none), splitting bodies of more than a few bytes.
Outcome parse_with(const std::string& text, unsigned threads, std::size_t min_range = 16) {
  // The pool object exists even for 0 threads, with one worker that gets no work: it is the null
  // pointer in options.pool that selects the sequential reader.
  vantor::helper::ThreadPool pool(threads == 0 ? 1 : threads);
  GocadParseOptions options;
  options.pool = threads == 0 ? nullptr : &pool;
  options.min_range_bytes = min_range;
  // The sink collects while this object lives, so it has to be set up before the parse, and its
  // list is copied after the parse.
  CapturedWarnings warnings;
  Outcome outcome{describe(parse_gocad(text, options)), {}};
  outcome.warnings = warnings.seen;
  return outcome;
}

// The sequential outcome is computed once and serves as the reference for nine parallel runs:
// three pool sizes times three range sizes. A minimum of 1 byte asks for very small ranges, while
// 200 leaves short bodies in few pieces. One thread is included, as it still takes the path that
// uses a pool.
void expect_same_as_sequential(const std::string& text, const std::string& label) {
  const Outcome sequential = parse_with(text, 0);
  for (const unsigned threads : {1u, 2u, 4u}) {
    for (const std::size_t min_range : {std::size_t{1}, std::size_t{16}, std::size_t{200}}) {
      const Outcome parallel = parse_with(text, threads, min_range);
      EXPECT_EQ(parallel.result, sequential.result)
          << label << " threads " << threads << " min range " << min_range;
      EXPECT_EQ(parallel.warnings, sequential.warnings) << label << " threads " << threads;
    }
  }
}

// A grid of n x n vertices (ids from `first_id`) and its triangles.
std::string grid_body(int n, int first_id = 1, const char* eol = "\n") {
  std::string body;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      body += "VRTX " + std::to_string(first_id + y * n + x) + " " + std::to_string(x) + ".5 " +
              std::to_string(y) + " " + std::to_string(x * y) + eol;
    }
  }
  for (int y = 0; y + 1 < n; ++y) {
    for (int x = 0; x + 1 < n; ++x) {
      // Each grid cell gives one triangle, from a vertex, its right neighbour and the one in the
      // next row. For n = 3 and first_id = 1 the first is 1 2 4, and there are 9 vertices and 4
      // triangles. The vertices are written before the triangles, so no triangle refers forward.
      const int a = first_id + y * n + x;
      body += "TRGL " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
              std::to_string(a + n) + eol;
    }
  }
  return body;
}

// Ends with the part marker, so a test can append body lines directly.
const std::string kTSurf = "GOCAD TSurf 1\nHEADER {\nname:S\n}\nTFACE\n";

TEST(BodyRanges, BodiesReadAsTheSequentialReaderReadsThem) {
  const std::string grid = grid_body(6);
  const std::string props =
      "GOCAD TSurf 1\nHEADER {\nname:P\n}\nPROPERTIES a n\nPROP_STORAGE_TYPES Float Long\n"
      "ESIZES 1 1\nNO_DATA_VALUES -99999 -1\nTFACE\n";
  std::string pvrtx;
  // Every fifth row holds the declared no-data value in the first column, and every seventh has
  // CNXYZ where the integer is expected, so that missing and odd values turn up on both sides of a
  // split. Row 10, for instance, has no value for a and 30 for n.
  for (int i = 1; i <= 20; ++i) {
    pvrtx += "PVRTX " + std::to_string(i) + " 0 " + std::to_string(i) + " 0 " +
             (i % 5 == 0 ? "-99999" : std::to_string(i) + ".25") + " " +
             (i % 7 == 0 ? "CNXYZ" : std::to_string(i * 3)) + "\n";
  }

  // The table states no expected results: whatever the sequential reader makes of a text is right,
  // an error included. Cases with "late" in the label put the odd line after a whole grid, where a
  // later range has to find it while earlier ranges have read plain lines. Several cases make ids
  // cross range borders, through duplicates, forward references or a second part that uses
  // vertices of the first. The ones after END check that a range does not read into the next
  // object.
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"tsurf", kTSurf + grid + "END\n"},
      {"tsurf with comments and keyword lines",
       kTSurf + "# note\nVRTX 1 0 0 0\nfoo bar\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nTRGL 1 2 3\nEND\n"},
      {"tsurf without a part marker", "GOCAD TSurf 1\nHEADER {\nname:S\n}\n" + grid + "END\n"},
      {"tsolid",
       "GOCAD TSolid 1\nHEADER {\nname:T\n}\nTVOLUME\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
       "VRTX 3 0 1 0\nVRTX 4 0 0 1\nVRTX 5 1 1 1\nTETRA 1 2 3 4\nTETRA 2 3 4 5\nEND\n"},
      {"pline",
       "GOCAD PLine 1\nHEADER {\nname:L\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 2 0 0\n"
       "VRTX 4 3 0 0\nSEG 1 2\nSEG 2 3\nSEG 3 4\nEND\n"},
      {"vset",
       "GOCAD VSet 1\nHEADER {\nname:V\n}\nSUBVSET\n" + grid_body(5).substr(0, 300) + "END\n"},
      {"pvrtx with properties", props + pvrtx + "END\n"},
      {"pvrtx with too few values", props + pvrtx + "PVRTX 21 0 0 0 1\nEND\n"},
      {"pvrtx with too many values", props + pvrtx + "PVRTX 21 0 0 0 1 2 3\nEND\n"},
      {"pvrtx integer out of range", props + pvrtx + "PVRTX 21 0 0 0 1 1e300\nEND\n"},
      {"atom", kTSurf + grid + "ATOM 100 3\nTRGL 100 1 2\nEND\n"},
      {"several parts", kTSurf + grid + "TFACE\n" + grid_body(4, 100) + "TRGL 1 100 101\nEND\n"},
      {"duplicate ids", kTSurf + grid + "VRTX 3 9 9 9\nTRGL 3 4 5\n" + grid + "END\n"},
      {"reference to a later vertex",
       kTSurf + grid + "TRGL 1 2 200\n" + grid_body(3, 198) + "END\n"},
      {"missing id", kTSurf + grid + "TRGL 1 2 999\nEND\n"},
      {"element before any vertex", kTSurf + "TRGL 1 2 3\n" + grid + "END\n"},
      {"bad number late", kTSurf + grid + "VRTX 99 1 2 x\nTRGL 99 1 2\nEND\n"},
      {"bare carriage return late", kTSurf + grid + "VRTX 99 1 2 3\rX\nEND\n"},
      {"unknown line late", kTSurf + grid + "{\nEND\n"},
      {"segment in a tsurf", kTSurf + grid + "SEG 1 2\nEND\n"},
      {"triangle in a tsolid", "GOCAD TSolid 1\nHEADER {\nname:T\n}\nTVOLUME\n" + grid + "END\n"},
      {"negative and large ids",
       kTSurf + "VRTX -1 0 0 0\nVRTX 5000000000 1 0 0\nVRTX 2 0 1 0\nTRGL -1 5000000000 2\n" +
           grid_body(4, 10) + "END\n"},
      {"crlf line ends", kTSurf + grid_body(6, 1, "\r\n") + "END\r\n"},
      {"no final line end", kTSurf + grid + "TRGL 1 2 3"},
      {"no END line", kTSurf + grid},
      {"END without line end", kTSurf + grid + "END"},
      {"a second object after END", kTSurf + grid + "END\n" + kTSurf + grid_body(8) + "END\n"},
      {"a second object that would fail", kTSurf + grid + "END\n" + kTSurf + "{\nATOM 1 1\n"},
      {"header only", kTSurf + "END\n"},
      {"block in the body",
       kTSurf + grid + "PROPERTY_CLASS_HEADER a {\nkind:x\n}\n" + grid + "END\n"},
      {"block cut by the input end", kTSurf + grid + "PROPERTY_CLASS_HEADER a {\nkind:x\n"},
  };

  for (const auto& c : cases) expect_same_as_sequential(c.text, c.label);
}

// The header's own length moves the body's split points over every position of its lines.
TEST(BodyRanges, SplitsAtEveryPositionOfALine) {
  const std::string body = grid_body(4) + "END\n";
  // The longest line of this body, "VRTX 16 3.5 3 9" with its line end, has 16 bytes, so 40
  // paddings shift the text by more than two full lines.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    const std::string text = kTSurf + "#" + std::string(pad, 'x') + "\n" + body;
    expect_same_as_sequential(text, "pad " + std::to_string(pad));
  }
}

TEST(BodyRanges, LineStarts) {
  const std::string text = "ab\ncd\r\n\nef";
  // The line starts are 0, 3, 7 and 8, and the text ends at 10. The "\r\n" at 5 and 6 counts as
  // one line end, and the empty line at 7 is a line of its own.
  const BodySource source{{}, text, text.size()};

  const struct {
    std::uint64_t from;
    std::uint64_t start;
  } cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {6, 7}, {7, 7}, {8, 8}, {9, 10}, {10, 10}, {11, 10}};

  // A position that already is a line start is returned unchanged, as 3 is. Any other moves on to
  // the next start, so 4 gives 7. With no start left the result is the end of the text: 9 gives
  // 10, and so does 11, which lies past the end.
  for (const auto& c : cases) {
    auto start = source.line_start_from(c.from);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, c.start) << "from " << c.from;
  }
}

// Plain bodies really are read in ranges (the other tests would also pass if they never were).
TEST(BodyRanges, PlainBodiesAreReadInRanges) {
  // An ATOM line, a second part marker or a repeated vertex id inside the body makes the range
  // reader decline. Declining is a successful result holding false, not an error.
  const struct {
    std::string body;
    bool in_ranges;
  } cases[] = {
      {grid_body(6) + "END\n", true},
      {grid_body(6) + "END\nATOM 1 1\n", true},  // after END: not part of the body
      {grid_body(6) + "ATOM 100 3\nEND\n", false},
      {grid_body(6) + "TFACE\n" + grid_body(3, 100) + "END\n", false},
      {grid_body(6) + "VRTX 1 0 0 0\nEND\n", false},
  };

  vantor::helper::ThreadPool pool(3);
  for (const auto& c : cases) {
    // No property lines were added, so the mesh is read with plain VRTX rows and no columns.
    MeshPropertyHeader properties;
    auto declarations = properties.finish();
    ASSERT_TRUE(declarations);
    vantor::geometry::Collection collection;
    MeshBuilder<Tin> builder(collection, properties, false, c.body.size());
    const BodySource source{{}, c.body, c.body.size()};
    const RangeSettings settings{source, properties, *declarations, false,
                                 ParseBuffer::kDefaultCapacity};
    auto done = read_body_in_ranges(builder, settings, 0, pool, 16);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, c.in_ranges) << c.body.substr(c.body.size() - 30);
    // When the range reader declines it must leave the collection without parts, because the
    // sequential reader then starts the same body again and would add them a second time.
    EXPECT_EQ(collection.parts.size(), c.in_ranges ? 1u : 0u);
  }
}

// Files on disk: the whole file, and an object found by the header scan in the middle of one.
TEST(BodyRanges, FilesAndObjectRanges) {
  TempDir dir;
  const std::string first = kTSurf + grid_body(7) + "END\n";
  const std::string second =
      "GOCAD TSurf 1\nHEADER {\nname:B\n}\nTFACE\n" + grid_body(9, 5) + "END\n";
  // The first object stands in the file twice, so the scan lists three objects, and the middle one
  // has neighbours on both sides that its range must keep out.
  dir.write("two.ts", first + second + first);
  auto headers = read_object_headers(dir.path(), "two.ts", kTSurfKind);
  ASSERT_TRUE(headers);
  ASSERT_EQ(headers->size(), 3u);
  for (const auto& header : *headers) {
    const ByteRange range{header.start_offset, header.end_offset};
    std::string sequential;
    // 0 has to come first in this list, since that pass stores the reference the others are
    // compared with.
    for (const unsigned threads : {0u, 2u, 4u}) {
      vantor::helper::ThreadPool pool(threads == 0 ? 1 : threads);
      GocadParseOptions options;
      options.pool = threads == 0 ? nullptr : &pool;
      options.min_range_bytes = 32;
      const std::string whole = describe(parse_gocad(dir.path(), "two.ts", options));
      // The same file is read twice, once from its start and once limited to the object's bytes.
      // This covers ranges that begin at a file offset other than 0.
      const std::string object = describe(parse_gocad(dir.path(), "two.ts", options, range));
      if (threads == 0) {
        sequential = whole + object;
      } else {
        EXPECT_EQ(whole + object, sequential) << "threads " << threads;
      }
    }
  }
}

// Every object of the real files of the shared corpus (when present), split into small ranges.
TEST(BodyRanges, CorpusObjectsMatchTheSequentialReader) {
  const std::filesystem::path corpus = std::filesystem::path(VANTOR_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  const std::set<std::string> extensions = {".ts", ".gp", ".vs", ".pl", ".so", ".ml"};
  vantor::helper::ThreadPool pool(4);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    // The extension is matched exactly, including its case, so a file ending in ".TS" is passed
    // over.
    if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string())) continue;
    const auto dir = entry.path().parent_path();
    const std::string name = entry.path().filename().string();
    auto headers = read_object_headers(dir, name, kAllKinds);
    // A file whose scan fails is skipped here. The corpus test is where a failed scan counts as a
    // failure.
    if (!headers) continue;
    for (const auto& header : *headers) {
      const ByteRange range{header.start_offset, header.end_offset};
      GocadParseOptions options;
      // The byte range starts at the object's own GOCAD line, so a ZPOSITIVE set by an enclosing
      // group has to be handed in separately.
      options.group_zpositive = header.group_zpositive;
      // Both runs share one options object, and the pool is set anew on each call. The warnings
      // sink is created per call, so the lists of the two runs do not mix.
      auto read = [&](vantor::helper::ThreadPool* with) {
        options.pool = with;
        options.min_range_bytes = 4096;
        CapturedWarnings warnings;
        Outcome outcome{describe(parse_gocad(dir, name, options, range)), {}};
        outcome.warnings = warnings.seen;
        return outcome;
      };
      const Outcome sequential = read(nullptr);
      const Outcome parallel = read(&pool);
      EXPECT_EQ(parallel.result, sequential.result) << entry.path() << " '" << header.name << "'";
      EXPECT_EQ(parallel.warnings, sequential.warnings)
          << entry.path() << " '" << header.name << "'";
    }
  }
}

// Random bodies, mostly plain with now and then a line that sends them back to the sequential
// reader, compared with it.
TEST(BodyRanges, RandomBodiesMatchTheSequentialReader) {
  // The seed is fixed, so a failing round fails again in the next run with the same text.
  std::mt19937 random(12);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  for (int round = 0; round < 150; ++round) {
    // Gives 0, 3, 6 or 9 percent. With 0, chance(rare) is never true, so about a quarter of the
    // rounds are plain throughout.
    const int rare = static_cast<int>(random() % 4) * 3;  // percent of unusual lines
    const char* eol = chance(20) ? "\r\n" : "\n";
    std::string text = kTSurf;
    int vertices = 0;
    const int lines = 20 + static_cast<int>(random() % 200);
    for (int i = 0; i < lines; ++i) {
      // The first three vertices are forced before any triangle. This also keeps span below from
      // being 0, which would make the remainder undefined.
      if (vertices < 3 || chance(40)) {
        // The unusual id does not advance the counter. With 5 vertices so far it lies in 0 to 6: 1
        // to 5 usually repeat an id, 0 lies outside the normal numbering, and 6 is the id the
        // counter gives out next, so it becomes a duplicate later.
        const int id = chance(rare) ? static_cast<int>(random() % (vertices + 2)) : ++vertices;
        text += "VRTX " + std::to_string(id) + " " + std::to_string(random() % 1000) + ".125 " +
                std::to_string(random() % 7) + " -" + std::to_string(random() % 50) + "e-1" + eol;
      } else if (chance(rare)) {
        // Lone lines of blocks make blocks of any length, cut anywhere by the ranges.
        static const char* const kOdd[] = {"TFACE", "ATOM 900 1", "# x",       "foo bar",
                                           "{",     "VRTX 7 1 2", "TRGL 1 2",  "SEG 1 2",
                                           "END",   "BLOCK {",    "key:value", "}"};
        text += std::string(kOdd[random() % std::size(kOdd)]) + eol;
      } else {
        // With the extra 3, a triangle may name a vertex that is defined further down or not at
        // all.
        const int span = vertices + (chance(rare) ? 3 : 0);
        text += "TRGL " + std::to_string(1 + random() % span) + " " +
                std::to_string(1 + random() % span) + " " + std::to_string(1 + random() % span) +
                eol;
      }
    }
    // About one text in five has no END line.
    if (chance(80)) text += std::string("END") + eol;
    const Outcome sequential = parse_with(text, 0);
    for (const unsigned threads : {2u, 4u}) {
      // The minimum range size is drawn per run, from 1 to 300 bytes, so that the split points
      // vary as well as the texts.
      const Outcome parallel = parse_with(text, threads, 1 + random() % 300);
      ASSERT_EQ(parallel.result, sequential.result) << "round " << round << "\n" << text;
      ASSERT_EQ(parallel.warnings, sequential.warnings) << "round " << round;
    }
  }
}

}  // namespace
