/*
 * Splits the text of an SGrid object into key records, SPLIT lines and face sets in a single
 * forward pass. At each position the loop looks for the END line first, then tries the two line
 * forms special to this object, and hands anything else to the general record parser. Whenever a
 * form runs out of text, the buffer is refilled and the same position is tried again from the
 * start, so input is consumed only after a complete match.
 */
#include "grid/s_grid_text.hpp"

#include <string_view>

#include "helper/log.hpp"
#include "parsers/gocad/records.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using scan::Scanner;
using vantor::helper::Result;

constexpr const char* kTarget = "orvela_parsers::gocad::s_grid";

// SPLIT u v w x y z n f0 .. f7, blanks between, optional trailing blanks, line end.
Step split_line(Scanner& s, SplitRecord& out) {
  VANTOR_SCAN(scan::tag(s, "SPLIT"));
  // Fields are written as they are scanned, so a line that fails midway leaves `out` partly
  // changed. The caller copies it only after a full match, when every field has been set anew.
  for (std::int64_t& c : out.node) {
    VANTOR_SCAN(scan::blanks1(s));
    VANTOR_SCAN(scan::integer(s, c));
  }
  for (double& c : out.point) {
    VANTOR_SCAN(scan::blanks1(s));
    VANTOR_SCAN(scan::number(s, c));
  }
  // This number must be a valid integer, but its value is dropped.
  std::int64_t unused = 0;
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::integer(s, unused));
  for (bool& corner : out.corners) {
    std::int64_t flag = 0;
    VANTOR_SCAN(scan::blanks1(s));
    VANTOR_SCAN(scan::integer(s, flag));
    corner = flag != 0;
  }
  VANTOR_SCAN(scan::blanks0(s));
  return scan::line_end(s);
}

bool is_length_char(char c) { return scan::is_digit(c) || c == '+' || c == '-'; }

bool is_face_data_char(char c) {
  return is_length_char(c) || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// [SIDED_]FACE_SET name length, line end (the data follows).
Step face_set_line(Scanner& s, FaceSetRecord& out) {
  out.sided = false;
  if (scan::tag(s, "SIDED_") == Step::Ok) out.sided = true;
  if (s.at_end()) return Step::Incomplete;
  VANTOR_SCAN(scan::tag(s, "FACE_SET"));
  VANTOR_SCAN(scan::blanks1(s));
  std::string_view name;
  VANTOR_SCAN(scan::word(s, name));
  VANTOR_SCAN(scan::blanks1(s));
  const char* start = s.p;
  while (s.p != s.end && is_length_char(*s.p)) ++s.p;
  // Digits that touch the end of the buffer may continue after a refill: "12" could be the start
  // of "1234", so the length is not trusted until another character follows it.
  if (s.at_end()) return Step::Incomplete;
  std::int64_t length = 0;
  // A negative length is refused here, which keeps the later cast to unsigned exact.
  if (!scan::to_i64(std::string_view(start, static_cast<std::size_t>(s.p - start)), length) ||
      length < 0) {
    return s.fail(FailKind::MapRes, start);
  }
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::line_end(s));
  out.name.assign(name);
  out.length = static_cast<std::uint64_t>(length);
  out.data.clear();
  return Step::Ok;
}

// The face-set data run, which may be longer than the buffer: read through refills.
Result<void> read_face_data(ParseBuffer& buffer, std::string& data) {
  while (true) {
    const char* p = buffer.begin();
    while (p != buffer.end() && is_face_data_char(*p)) ++p;
    // The run is copied out before the buffer moves on. With "12 -1\nEND", the text "12 -1\n" is
    // appended and "END" stays in the buffer for the main loop. The declared length plays no part
    // in where the run stops.
    data.append(buffer.begin(), p);
    buffer.consume_to(p);
    if (p != buffer.end()) return {};
    VANTOR_TRY(bool more, buffer.refill());
    if (!more) return {};
  }
}

enum class Outcome : std::uint8_t { Done, NeedMore, NoMatch };

// Tries one of the SGrid's own line forms at the start of the buffer.
template <class Rule, class Out>
Outcome try_form(ParseBuffer& buffer, Rule rule, Out& out) {
  // The scanner moves its own pointers, so after a mismatch the buffer still stands at the same
  // place and another form can be tried there.
  Scanner s{buffer.begin(), buffer.end()};
  const Step step = rule(s, out);
  if (step == Step::Ok) {
    buffer.consume_to(s.p);
    return Outcome::Done;
  }
  // A failed rule is not an error yet, since the general record parser still gets its turn at the
  // line.
  return step == Step::Incomplete ? Outcome::NeedMore : Outcome::NoMatch;
}

}  // namespace

Result<SGridText> read_s_grid_text(ParseBuffer& buffer) {
  SGridText text;
  RecordView scratch;
  BlockMemo memo;
  SplitRecord split;
  FaceSetRecord face_set;
  while (true) {
    const char* begin = buffer.begin();
    const char* end = buffer.end();
    bool need_more = begin == end;
    if (!need_more) {
      bool end_incomplete = false;
      // The END line is recognised but not consumed, so it is still at the front of the buffer on
      // return.
      if (starts_with_end_line(begin, end, &end_incomplete)) break;
      need_more = end_incomplete;
    }
    if (!need_more) {
      Outcome outcome = try_form(buffer, split_line, split);
      if (outcome == Outcome::Done) {
        text.splits.push_back(split);
        continue;
      }
      need_more = outcome == Outcome::NeedMore;
      if (!need_more) {
        outcome = try_form(buffer, face_set_line, face_set);
        if (outcome == Outcome::Done) {
          VANTOR_TRY_VOID(read_face_data(buffer, face_set.data));
          text.face_sets.push_back(std::move(face_set));
          face_set = {};
          // Reading the data may have refilled the buffer, so nothing remembered from before it is
          // carried over.
          memo = {};
          continue;
        }
        need_more = outcome == Outcome::NeedMore;
      }
    }
    // Starting as Incomplete sends every case that needs more text through the one refill branch
    // below.
    ScanResult result{Step::Incomplete, begin, {}};
    if (!need_more) result = parse_record(begin, end, scratch, &memo);
    if (result.step == Step::Incomplete) {
      memo = {};
      VANTOR_TRY(bool more, buffer.refill());
      if (!more) {
        // Input that ends cleanly without an END line is accepted; leftover text that never
        // completed a record is an error.
        if (buffer.begin() == buffer.end()) break;
        return grammar_failure_to_error(Step::Incomplete, {}, buffer.end());
      }
      continue;
    }
    if (result.step == Step::Failed) {
      return grammar_failure_to_error(Step::Failed, result.failure, end);
    }
    switch (scratch.kind) {
      case RecordKind::Vertex:
      case RecordKind::Tetrahedron:
      case RecordKind::Triangle:
      case RecordKind::LineSegment:
        // These records parsed correctly but do not belong in an SGrid, so the failure points at
        // their first character.
        return grammar_failure_to_error(Step::Failed, {FailKind::Fail, begin}, end);
      case RecordKind::PropertyEntry:
        // An entry with neither text nor values is skipped.
        if (!scratch.text.empty() || !scratch.values.empty()) {
          text.records.push_back(to_owned(scratch));
        }
        break;
      case RecordKind::PropertyMap:
        text.records.push_back(to_owned(scratch));
        break;
      default:
        VANTOR_TRACE(kTarget, "line:" << record_label(scratch.kind));
        break;
    }
    // Comes after the switch so that `to_owned` runs while the record's text is still in the
    // buffer.
    buffer.consume_to(result.rest);
  }
  return text;
}

}  // namespace vantor::parsers::gocad
