/*
 * Checks the record grammar one call at a time, on text held in memory. First lines go straight to
 * `parse_first_line`. Single records go through the `parse` helper, which hands back an owned
 * record, the outcome and the unread text, and `summary` flattens some of them to one line so a
 * table can state them as strings. The later tests turn a failed or incomplete step into a
 * `ParserError` and pin the exact texts users and logs get. An outcome is one of three: Ok,
 * Incomplete when more input could still complete the record, or Failed when none could.
 */
#include "parsers/gocad/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "helper/scoped_log_sink.hpp"
#include "parsers/parser_error.hpp"

namespace {

using namespace vantor::parsers::gocad;
using vantor::parsers::ParserError;

// `rest` is filled only after Ok and `kind` only after Failed, so check `step` before reading
// either. `kind` otherwise keeps its default, which looks like a real failure kind.
struct Parsed {
  Step step;
  GocadRecord record;
  std::string rest;
  FailKind kind = FailKind::Fail;
};

Parsed parse(const std::string& text) {
  Parsed out;
  RecordView view;
  const ScanResult r = parse_record(text.data(), text.data() + text.size(), view);
  // The conversion runs whatever the step was, so the tests read `record` only once they have
  // asserted Ok.
  out.record = to_owned(view);
  out.step = r.step;
  // `r.rest` points into `text` at the first unread byte. Copying from there to the end lets the
  // result outlive the buffer.
  if (r.step == Step::Ok) out.rest = std::string(r.rest, text.data() + text.size());
  if (r.step == Step::Failed) out.kind = r.failure.kind;
  return out;
}

TEST(FirstLine, TypesVersionsAndFailureKinds) {
  std::vector<std::string> events;
  // The sink's callback writes to `events` by reference. `events` is declared first so that it is
  // destroyed after the sink.
  const vantor::helper::log::ScopedSink sink(
      [&](auto, std::string_view, std::string_view m) { events.emplace_back(m); },
      vantor::helper::log::Level::Info);

  // `type` and `version` are compared only for Ok and `kind` only for Failed. The `{}` and 0 in
  // the other rows are fillers, not expectations.
  struct Case {
    std::string text;
    Step step;
    GocadType type;
    double version;
    FailKind kind;
  };

  // Where the text stops decides between the two bad outcomes. `GOCAD TSurf 1` without a line end
  // is Incomplete, since the number could go on, while `\r` followed by `x` can no longer become a
  // line end and fails as CrLf. Likewise two bytes of a byte-order mark alone wait for the third,
  // but with `GOCAD` after them they fail as Tag.
  const Case cases[] = {
      {"GOCAD TSurf 1\n", Step::Ok, GocadType::TSurf, 1, {}},
      {"GOCAD TSurf 1.0 \r\n", Step::Ok, GocadType::TSurf, 1, {}},
      {"GOCAD \"TSurf\" 1\n", Step::Ok, GocadType::TSurf, 1, {}},
      {"GOCAD LightTSolid 0.01\n", Step::Ok, GocadType::TSolid, 0.01, {}},
      {"GOCAD GSurf 1\n", Step::Ok, GocadType::GSurf2D, 1, {}},
      // The version is optional and reads as 1.
      {"GOCAD TSurf\n", Step::Ok, GocadType::TSurf, 1, {}},
      {"GOCAD PLine \t\r\n", Step::Ok, GocadType::PLine, 1, {}},
      // A byte-order mark before the first line is skipped.
      {"\xEF\xBB\xBFGOCAD VSet 2\n", Step::Ok, GocadType::VSet, 2, {}},
      {"\xEF\xBB", Step::Incomplete, {}, 0, {}},
      {"\xEF\xBBGOCAD TSurf 1\n", Step::Failed, {}, 0, FailKind::Tag},
      // Type words in any ASCII case; the GOCAD tag keeps its own.
      {"GOCAD Pline 1\n", Step::Ok, GocadType::PLine, 1, {}},
      {"GOCAD WELL 1\n", Step::Ok, GocadType::Well, 1, {}},
      {"GOCAD TSurface 1\n", Step::Failed, {}, 0, FailKind::MapRes},
      {"GOCAD HomogeneousGroup 1\n", Step::Failed, {}, 0, FailKind::MapRes},
      {"GOCAD TSurf x\n", Step::Failed, {}, 0, FailKind::Float},
      {"GOCAD TSurf 1 x\n", Step::Failed, {}, 0, FailKind::CrLf},
      {"GOCAD TSurf 1\rx", Step::Failed, {}, 0, FailKind::CrLf},
      {"GOCAD TSurf\rx", Step::Failed, {}, 0, FailKind::CrLf},
      {"gocad TSurf 1\n", Step::Failed, {}, 0, FailKind::Tag},
      {"GOCAD TSurf 1", Step::Incomplete, {}, 0, {}},
      {"GOCAD TSurf", Step::Incomplete, {}, 0, {}},
      {"GOC", Step::Incomplete, {}, 0, {}},
  };
  for (const Case& c : cases) {
    FirstLine line;
    const ScanResult r = parse_first_line(c.text.data(), c.text.data() + c.text.size(), line);
    EXPECT_EQ(r.step, c.step) << c.text;
    if (r.step == Step::Ok) {
      EXPECT_EQ(line.type, c.type) << c.text;
      EXPECT_EQ(line.version, c.version) << c.text;
    }
    if (r.step == Step::Failed) {
      // Comparing names instead of enum values makes a mismatch print readable text.
      EXPECT_EQ(fail_kind_name(r.failure.kind), fail_kind_name(c.kind)) << c.text;
    }
  }
  // These indexes rely on the first two rows of the table being the ones that read TSurf 1 and
  // 1.0. Both are logged as version 1. A new row put before them shifts the events.
  EXPECT_EQ(events[0], "Read TSurf version 1");
  EXPECT_EQ(events[1], "Read TSurf version 1");
}

// A record as one line of text: its label, then the fields its kind carries.
std::string summary(const GocadRecord& r) {
  std::ostringstream out;
  out << record_label(r.kind);
  switch (r.kind) {
    case RecordKind::Vertex:
      out << " id=" << r.id << " at " << r.point[0] << ' ' << r.point[1] << ' ' << r.point[2]
          << " text='" << r.text << "'";
      break;
    case RecordKind::Triangle:
    case RecordKind::Tetrahedron:
    case RecordKind::LineSegment: {
      // The three kinds share the `ids` array, and the kind alone tells how many entries count: 3,
      // 4 or 2.
      const std::size_t count = r.kind == RecordKind::Triangle      ? 3
                                : r.kind == RecordKind::Tetrahedron ? 4
                                                                    : 2;
      for (std::size_t i = 0; i < count; ++i) out << ' ' << r.ids[i];
      break;
    }
    case RecordKind::Atom:
      out << " id=" << r.id << " ref=" << r.ref << " text='" << r.text << "'";
      break;
    case RecordKind::PropertyRecord:
      out << " id=" << r.id;
      // For `REC 3 0 1.5 nan -inf` this prints 1.5, nan and -inf. The 0 after the id is not among
      // the numbers.
      for (double v : r.numbers) out << ' ' << v;
      break;
    case RecordKind::GeometryPart:
      out << ' ' << part_label(r.part);
      break;
    // Other kinds show their label alone, which is what the split rows of the table expect.
    default:
      break;
  }
  return out.str();
}

TEST(Records, BodyForms) {
  struct Case {
    std::string text;
    std::string record;
    std::string rest;
  };

  // Fields beyond those a form needs are dropped for TRGL, whose fourth number vanishes, but kept
  // as raw text for PVRTX: `4 x ` loses the blanks before it and keeps the one after. The last row
  // is one record over three lines, as the indented line and the SIDED_FACE_SET line both belong
  // to the FACE_SET, and reading resumes at `X`.
  const Case cases[] = {
      {"PVRTX 7 1.5 -2 3e2  4 x \n", "Vertex id=7 at 1.5 -2 300 text='4 x '", ""},
      {"TRGL 1 2 3 4\r\nnext", "Triangle 1 2 3", "next"},
      {"TETRA 1 2 3 +4\n", "Tetrahedron 1 2 3 4", ""},
      {"SEG -1 2\n", "LineSegment -1 2", ""},
      {"PATOM 5 2 1.0\n", "Atom id=5 ref=2 text='1.0'", ""},
      {"REC 3 0 1.5 nan -inf \n", "PropertyRecord id=3 1.5 nan -inf", ""},
      {"TVOLUME  \n", "GeometryPart TVolume", ""},
      // Part markers may name their part.
      {"TFACE 1\n", "GeometryPart TFace", ""},
      {"TVOLUME Region_2\r\n", "GeometryPart TVolume", ""},
      {"ILINE\ta b\n", "GeometryPart ILine", ""},
      {"SUBVSET b\n", "GeometryPart SubVSet", ""},
      {"SPLIT 1 2, 3.5 -4\n", "Ignored Split Nodes", ""},
      {"FACE_SET a 1 2\n 3\nSIDED_FACE_SET \"b c\" 4\nX\n", "Ignored Split Faces", "X\n"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    ASSERT_EQ(p.step, Step::Ok) << c.text;
    EXPECT_EQ(summary(p.record), c.record) << c.text;
    EXPECT_EQ(p.rest, c.rest) << c.text;
  }
}

TEST(Records, FallThroughOrder) {
  // A form that does not match falls through to the later ones, in order.
  struct Case {
    std::string text;
    RecordKind kind;
    std::string key;
    std::vector<std::string> values;
  };

  // A keyword counts only as a whole word with the ids it needs, so `SEGMENT`, `TRGL 1 2` and
  // `TRGL 1-2 2 3` all end as plain key and values. Comment comes late: `# note` is already a
  // property entry, and only text that form rejects, such as `# {x`, gets there. Unknown takes
  // what is left, including an empty line and a block whose entries share the line with the brace.
  const Case cases[] = {
      {"SEGMENT 1 2\n", RecordKind::PropertyEntry, "SEGMENT", {"1", "2"}},
      {"TRGL 1 2\n", RecordKind::PropertyEntry, "TRGL", {"1", "2"}},
      {"TRGL 1-2 2 3\n", RecordKind::PropertyEntry, "TRGL", {"1-2", "2", "3"}},
      {"TFACES 1\n", RecordKind::PropertyEntry, "TFACES", {"1"}},
      {"  ZPOSITIVE\t\"Elevation\" \n", RecordKind::PropertyEntry, "ZPOSITIVE", {"Elevation"}},
      {"# note\n", RecordKind::PropertyEntry, "#", {"note"}},
      {"BSTONE\n", RecordKind::PropertyEntry, "BSTONE", {}},
      {"\"\"\n", RecordKind::PropertyEntry, "", {}},
      {"#\n", RecordKind::PropertyEntry, "#", {}},
      {"# {x\n", RecordKind::Comment, " {x", {}},
      {"{\n", RecordKind::Unknown, "{", {}},
      {"\n", RecordKind::Unknown, "", {}},
      {"END\n", RecordKind::End, "", {}},
      {"END_ORIGINAL_COORDINATE_SYSTEM\n",
       RecordKind::PropertyEntry,
       "END_ORIGINAL_COORDINATE_SYSTEM",
       {}},
      {"HEADER {name:A}\nVRTX 1 0 0 0\n", RecordKind::Unknown, "HEADER {name:A}", {}},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    ASSERT_EQ(p.step, Step::Ok) << c.text;
    EXPECT_EQ(record_label(p.record.kind), record_label(c.kind)) << c.text;
    // The empty key in the END row is a filler, so it is not compared. In the row for `""` the
    // empty key is a real expectation.
    if (c.kind != RecordKind::End) {
      EXPECT_EQ(p.record.text, c.key) << c.text;
    }
    if (c.kind == RecordKind::PropertyEntry) {
      EXPECT_EQ(p.record.values, c.values) << c.text;
    }
  }
}

TEST(Records, Blocks) {
  Parsed b = parse(
      "HEADER {\n    name: Horizon A\r\n\n*solid*color:0.2 0.4 0.6 1\nname :B\n\"q k\":v\n"
      "name:C\n} \nrest");
  ASSERT_EQ(b.step, Step::Ok);
  EXPECT_EQ(b.record.kind, RecordKind::PropertyMap);
  EXPECT_EQ(b.record.text, "HEADER");
  // Five entries give four keys. The empty line adds none, and the second `name` replaces the
  // first value in place, so it stays at index 0. `name ` with its blank is a key of its own.
  ASSERT_EQ(b.record.map.size(), 4u);
  EXPECT_EQ(b.record.map[0].first, "name");
  EXPECT_EQ(b.record.map[0].second, "C");  // the later value wins
  EXPECT_EQ(b.record.map[1].second, "0.2 0.4 0.6 1");
  EXPECT_EQ(b.record.map[2].first, "name ");
  EXPECT_EQ(b.record.map[3].first, "q k");
  // The closing brace takes its trailing blank and line end with it.
  EXPECT_EQ(b.rest, "rest");
  // An unclosed block at the end of the buffer waits for more input.
  EXPECT_EQ(parse("HEADER {\nname:A\n").step, Step::Incomplete);
}

// The words between a block's name and its brace, as the two forms of class headers write them.
TEST(Records, BlockLabels) {
  // Quotes keep blanks inside one word, while unquoted words split at runs of blanks and tabs. The
  // brace ends a word even without a blank before it. In the last row the quote is never closed,
  // so its word runs up to the brace and keeps the blank: `open `.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"HEADER {\nk:v\n}\n", {}},
      {"PROPERTY_CLASS_HEADER Z {\nk:v\n}\n", {"Z"}},
      {"PROPERTY_CLASS_HEADER 1 \"porosity\" {\nk:v\n}\n", {"1", "porosity"}},
      {"PROPERTY_CLASS_HEADER \t default  property{\nk:v\n}\n", {"default", "property"}},
      {"PROPERTY_CLASS_HEADER 2 \"a b\" \"open {\nk:v\n}\n", {"2", "a b", "open "}},
  };
  for (const auto& [text, words] : cases) {
    const Parsed b = parse(text);
    ASSERT_EQ(b.step, Step::Ok) << text;
    EXPECT_EQ(b.record.kind, RecordKind::PropertyMap) << text;
    EXPECT_EQ(b.record.values, words) << text;
  }
}

TEST(Records, IncompleteAndFailed) {
  EXPECT_EQ(parse("VRTX 1 2 3 4").step, Step::Incomplete);
  EXPECT_EQ(parse("VR").step, Step::Incomplete);
  // A lone `\r` at the end of the buffer may still be followed by `\n`, so it waits. In `foo\rbar`
  // the next byte is known and the record fails.
  EXPECT_EQ(parse("TRGL 1 2 3\r").step, Step::Incomplete);
  Parsed bad = parse("foo\rbar\n");
  EXPECT_EQ(bad.step, Step::Failed);
  EXPECT_EQ(bad.kind, FailKind::CrLf);
}

TEST(Records, FailureTexts) {
  std::vector<std::string> events;
  const vantor::helper::log::ScopedSink sink(
      [&](auto, std::string_view, std::string_view m) { events.emplace_back(m); },
      vantor::helper::log::Level::Error);
  const std::string text = "bad line\r\nsecond line\nthird\n";
  const char* end = text.data() + text.size();
  // The position in the failure is where quoting starts. The message takes two lines from there,
  // without their `\r`, and leaves out `third`.
  auto report = grammar_failure_to_error(Step::Failed, {FailKind::Fail, text.data()}, end);
  EXPECT_EQ(report.display(),
            "invalid syntax: 'Parser failed at/after line/Position `bad line\nsecond line`' ");
  EXPECT_TRUE(report.is(ParserError::Kind::InvalidSyntax));
  // The same text is also logged, without the wording that `InvalidSyntax` puts round it.
  EXPECT_EQ(events.back(), "Parser failed at/after line/Position `bad line\nsecond line`");

  // With no second line to quote, the message falls back to `unknown line`, even though the first
  // line is there.
  const std::string one_line = "only\n";
  EXPECT_EQ(grammar_failure_to_error(Step::Failed, {FailKind::Fail, one_line.data()},
                                     one_line.data() + one_line.size())
                .display(),
            "invalid syntax: 'Parser failed at/after line/Position `unknown line`' ");

  const std::string long_line = std::string(300, 'x') + "\nsecond\n";
  const std::string cut = grammar_failure_to_error(Step::Failed, {FailKind::Fail, long_line.data()},
                                                   long_line.data() + long_line.size())
                              .display();
  // The backtick right after the 100th x shows that the cut also removes the second line.
  EXPECT_NE(cut.find("`" + std::string(100, 'x') + "`"), std::string::npos);

  // The byte 0xff can't occur in UTF-8. Only the line holding it is replaced, and the next one is
  // still quoted.
  const std::string non_utf8 = "a\xff\nsecond\n";
  EXPECT_NE(grammar_failure_to_error(Step::Failed, {FailKind::Fail, non_utf8.data()},
                                     non_utf8.data() + non_utf8.size())
                .display()
                .find("`non-utf8 string\nsecond`"),
            std::string::npos);

  // Without a position there is nothing to quote, so the message names the failure kind.
  EXPECT_EQ(grammar_failure_to_error(Step::Failed, {FailKind::Space, nullptr}, nullptr).display(),
            "invalid syntax: 'Parser with message Space' ");
  // An Incomplete step needs neither a failure nor a buffer, and gives its own error kind instead
  // of InvalidSyntax.
  auto incomplete = grammar_failure_to_error(Step::Incomplete, {}, nullptr);
  EXPECT_EQ(incomplete.display(), "The ifle is incomplete");
  EXPECT_TRUE(incomplete.is(ParserError::Kind::IncompleteFile));
}

// These are exact matches, blanks and full stops included: InvalidSyntax ends in a blank after its
// quote, InvalidFile does not. Rewording a message means changing it here too.
TEST(ParserErrors, DisplayTexts) {
  EXPECT_EQ(ParserError::InvalidSyntax("x").display(), "invalid syntax: 'x' ");
  EXPECT_EQ(ParserError::InvalidFile("").display(), "invalid file : ''");
  EXPECT_EQ(ParserError::InvalidGeometry("TSurf", "m").display(),
            "File (type: TSurf) cannot be parsed into a valid geometry: m.");
  EXPECT_EQ(ParserError::IncompatibleZAxis("m").display(),
            "Z-axis type is incompatible with geometry, parsing options or feature class: m.");
  EXPECT_EQ(ParserError::InvalidTimestamp("%Y", "x").display(),
            "Expected timestamp in the `%Y`, got x");
  EXPECT_EQ(ParserError::BrokenGSurf("m").display(), "GSurf is broken: m");
  EXPECT_EQ(ParserError::OneDimensionalVoxet().display(),
            "One dimensional grids are not yet supported.");
}

}  // namespace
