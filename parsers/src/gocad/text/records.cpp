#include "parsers/gocad/records.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "helper/log.hpp"
#include "helper/numbers.hpp"
#include "helper/utf8.hpp"
#include "parsers/parser_error.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using scan::Scanner;

constexpr const char* kTarget = "orvela_parsers::gocad";

// Tries the literals in order; the first that matches wins (its index goes to *which).
Step tags(Scanner& s, std::initializer_list<std::string_view> literals, int* which) {
  int i = 0;
  for (std::string_view literal : literals) {
    const Step step = scan::tag(s, literal);
    if (step != Step::Failed) {
      if (which != nullptr) *which = i;
      return step;
    }
    ++i;
  }
  return Step::Failed;
}

// A vertex: VRTX|PVRTX id x y z [property text]
Step vertex(Scanner& s, RecordView& r) {
  VANTOR_SCAN(tags(s, {"VRTX", "PVRTX"}, nullptr));
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::integer(s, r.id));
  for (double& c : r.point) {
    VANTOR_SCAN(scan::blanks1(s));
    VANTOR_SCAN(scan::number(s, c));
  }
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::rest_of_line(s, r.text));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::Vertex;
  return Step::Ok;
}

// An element (TRGL, TETRA, SEG): <keyword> followed by exactly `count` vertex ids; the rest
// of the line is ignored.
Step element(Scanner& s, RecordView& r, std::string_view keyword, int count, RecordKind kind) {
  VANTOR_SCAN(scan::tag(s, keyword));
  for (int i = 0; i < count; ++i) {
    VANTOR_SCAN(scan::blanks1(s));
    VANTOR_SCAN(scan::integer(s, r.ids[static_cast<std::size_t>(i)]));
  }
  VANTOR_SCAN(scan::blanks0(s));
  std::string_view ignored;
  VANTOR_SCAN(scan::rest_of_line(s, ignored));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = kind;
  return Step::Ok;
}

bool is_split_char(char c) {
  return scan::is_digit(c) || c == ' ' || c == '\t' || c == '+' || c == ',' || c == '-' || c == '.';
}

bool is_face_set_char(char c) {
  return scan::is_digit(c) || c == ' ' || c == '\t' || c == '+' || c == '-' || c == '\r' ||
         c == '\n';
}

// Split nodes: SPLIT, whitespace, a run of numbers and separators, line end.
Step split(Scanner& s, RecordView& r) {
  VANTOR_SCAN(scan::tag(s, "SPLIT"));
  if (s.at_end()) return Step::Incomplete;
  if (!scan::is_whitespace(*s.p)) return s.fail(FailKind::MultiSpace, s.p);
  VANTOR_SCAN(scan::whitespace0(s));
  while (s.p != s.end && is_split_char(*s.p)) ++s.p;
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::IgnoredSplitNodes;
  return Step::Ok;
}

// One FACE_SET / SIDED_FACE_SET group: keyword, set name, then numbers over any lines.
Step face_set_group(Scanner& s) {
  VANTOR_SCAN(tags(s, {"FACE_SET", "SIDED_FACE_SET"}, nullptr));
  VANTOR_SCAN(scan::blanks1(s));
  std::string_view name;
  VANTOR_SCAN(scan::word(s, name));
  while (s.p != s.end && is_face_set_char(*s.p)) ++s.p;
  return s.at_end() ? Step::Incomplete : Step::Ok;
}

// A run of one or more face-set groups.
Step face_sets(Scanner& s, RecordView& r) {
  VANTOR_SCAN(face_set_group(s));
  while (true) {
    const char* before = s.p;
    const Step step = face_set_group(s);
    if (step == Step::Incomplete) return step;
    if (step == Step::Failed) {
      s.p = before;
      break;
    }
  }
  r.kind = RecordKind::IgnoredSplitFaces;
  return Step::Ok;
}

// A property record: REC id <integer> numbers...
Step rec(Scanner& s, RecordView& r) {
  VANTOR_SCAN(scan::tag(s, "REC"));
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::integer(s, r.id));
  VANTOR_SCAN(scan::blanks1(s));
  std::int64_t unused = 0;
  VANTOR_SCAN(scan::integer(s, unused));
  VANTOR_SCAN(scan::blanks1(s));
  double value = 0;
  {
    const Step first = scan::number(s, value);
    if (first == Step::Failed) return s.fail(FailKind::SeparatedList, s.p);
    VANTOR_SCAN(first);
  }
  r.numbers.push_back(value);
  while (true) {
    const char* before = s.p;
    Step step = scan::blanks1(s);
    if (step == Step::Ok) step = scan::number(s, value);
    if (step == Step::Incomplete) return step;
    if (step == Step::Failed) {
      s.p = before;
      break;
    }
    r.numbers.push_back(value);
  }
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::PropertyRecord;
  return Step::Ok;
}

// An atom: ATOM|PATOM id vertex-id [property text]
Step atom(Scanner& s, RecordView& r) {
  VANTOR_SCAN(tags(s, {"ATOM", "PATOM"}, nullptr));
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::integer(s, r.id));
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::integer(s, r.ref));
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::rest_of_line(s, r.text));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::Atom;
  return Step::Ok;
}

// A part marker: SUBVSET | ILINE | TFACE | TVOLUME, alone on its line or followed by blanks
// and the part's name or number (`TVOLUME Region_2`), which is not kept.
Step part_marker(Scanner& s, RecordView& r) {
  int which = 0;
  VANTOR_SCAN(tags(s, {"SUBVSET", "ILINE", "TFACE", "TVOLUME"}, &which));
  const char* after_keyword = s.p;
  VANTOR_SCAN(scan::blanks0(s));
  if (s.p != after_keyword) {
    std::string_view name;
    VANTOR_SCAN(scan::rest_of_line(s, name));
  }
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::GeometryPart;
  r.part = static_cast<PartKind>(which);
  return Step::Ok;
}

bool is_key_stop(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ':' || c == ';' || c == '{' || c == '}' || u < 0x20 || u == 0x7F;
}

// One entry of a block: key ':' value, then one or more line ends.
Step block_entry(Scanner& s, std::string_view& key, std::string_view& value) {
  VANTOR_SCAN(scan::whitespace0(s));
  if (*s.p == '"') {
    VANTOR_SCAN(scan::quoted(s, key));
  } else {
    const char* start = s.p;
    while (s.p != s.end && !is_key_stop(*s.p)) ++s.p;
    if (s.at_end()) return Step::Incomplete;
    if (s.p == start) return s.fail(FailKind::IsNot, s.p);
    key = std::string_view(start, static_cast<std::size_t>(s.p - start));
  }
  VANTOR_SCAN(scan::blanks0(s));
  if (*s.p != ':') return s.fail(FailKind::Char, s.p);
  ++s.p;
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::rest_of_line(s, value));
  VANTOR_SCAN(scan::line_end(s));
  while (true) {
    const Step step = scan::line_end(s);
    if (step == Step::Incomplete) return step;
    if (step == Step::Failed) break;
  }
  return Step::Ok;
}

// A key that occurs twice keeps its first position and takes the later value.
void keep_last_values(std::vector<std::pair<std::string_view, std::string_view>>& map) {
  if (map.size() <= 32) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
      std::size_t j = 0;
      while (j < kept && map[j].first != map[i].first) ++j;
      if (j < kept) {
        map[j].second = map[i].second;
      } else {
        map[kept++] = map[i];
      }
    }
    map.resize(kept);
    return;
  }
  // Large blocks (rare; hostile input) go through a hash map to stay linear.
  std::unordered_map<std::string_view, std::size_t> position;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    auto [it, inserted] = position.emplace(map[i].first, kept);
    if (inserted) {
      map[kept++] = map[i];
    } else {
      map[it->second].second = map[i].second;
    }
  }
  map.resize(kept);
}

// The words of a block's label, the text between its name and its brace: blank-separated, a
// word that starts with a double quote runs to the next one (or the label's end).
void label_words(const char* p, const char* end, std::vector<std::string_view>& out) {
  while (true) {
    while (p != end && scan::is_blank(*p)) ++p;
    if (p == end) return;
    const char* start = p;
    if (*p == '"') {
      ++start;
      p = start;
      while (p != end && *p != '"') ++p;
      out.emplace_back(start, static_cast<std::size_t>(p - start));
      if (p != end) ++p;
    } else {
      while (p != end && !scan::is_blank(*p)) ++p;
      out.emplace_back(start, static_cast<std::size_t>(p - start));
    }
  }
}

// A block: NAME [label] { entries } on their own lines (`PROPERTY_CLASS_HEADER 1 "a" {`).
Step block(Scanner& s, RecordView& r, BlockMemo* memo) {
  std::string_view name;
  VANTOR_SCAN(scan::word(s, name));
  const char* label = s.p;
  while (s.p != s.end && *s.p != '{' && *s.p != '\n' && *s.p != '\r') ++s.p;
  if (s.at_end()) return Step::Incomplete;
  if (*s.p != '{') return s.fail(FailKind::Char, s.p);
  r.values.clear();
  label_words(label, s.p, r.values);
  ++s.p;
  r.map.clear();
  // When the brace ends its line and the next line lies inside a run of entries that a
  // failed block already read, this block fails where that one did.
  const char* next_line = s.p;
  while (next_line != s.end && scan::is_blank(*next_line)) ++next_line;
  if (next_line != s.end && *next_line == '\r') ++next_line;
  const bool brace_ends_line = next_line != s.end && *next_line == '\n';
  if (memo != nullptr && brace_ends_line && memo->from != nullptr && memo->from <= next_line + 1 &&
      next_line + 1 <= memo->fail_at) {
    return s.fail(FailKind::Char, memo->fail_at);
  }
  const char* entries_from = s.p;
  while (true) {
    const char* before = s.p;
    std::string_view key;
    std::string_view value;
    const Step step = block_entry(s, key, value);
    if (step == Step::Incomplete) return step;
    if (step == Step::Failed) {
      s.p = before;
      break;
    }
    r.map.emplace_back(key, value);
  }
  if (s.at_end()) return Step::Incomplete;
  if (*s.p != '}') {
    if (memo != nullptr && brace_ends_line && s.p > entries_from) *memo = {entries_from, s.p};
    return s.fail(FailKind::Char, s.p);
  }
  ++s.p;
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::line_end(s));
  keep_last_values(r.map);
  r.kind = RecordKind::PropertyMap;
  r.text = name;
  return Step::Ok;
}

// A keyword line: [blanks] key value... (at least one value).
Step keyword_line(Scanner& s, RecordView& r) {
  VANTOR_SCAN(scan::blanks0(s));
  std::string_view key;
  VANTOR_SCAN(scan::word(s, key));
  r.values.clear();
  std::string_view value;
  VANTOR_SCAN(scan::blanks1(s));
  VANTOR_SCAN(scan::word(s, value));
  r.values.push_back(value);
  while (true) {
    const char* before = s.p;
    Step step = scan::blanks1(s);
    if (step == Step::Ok) step = scan::word(s, value);
    if (step == Step::Incomplete) return step;
    if (step == Step::Failed) {
      s.p = before;
      break;
    }
    r.values.push_back(value);
  }
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::PropertyEntry;
  r.text = key;
  return Step::Ok;
}

// A lone word other than END.
Step lone_word(Scanner& s, RecordView& r) {
  const char* start = s.p;
  std::string_view key;
  VANTOR_SCAN(scan::word(s, key));
  if (key == "END") return s.fail(FailKind::Tag, start);
  VANTOR_SCAN(scan::blanks0(s));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::PropertyEntry;
  r.text = key;
  r.values.clear();
  return Step::Ok;
}

// A comment: '#' and the rest of the line.
Step comment(Scanner& s, RecordView& r) {
  if (s.at_end()) return Step::Incomplete;
  if (*s.p != '#') return s.fail(FailKind::Char, s.p);
  ++s.p;
  VANTOR_SCAN(scan::rest_of_line(s, r.text));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::Comment;
  return Step::Ok;
}

// END and one whitespace character (a CR LF pair counts as one line end). Reading exactly
// one keeps an END at the very end of the input from waiting for more.
Step end_line(Scanner& s) {
  VANTOR_SCAN(scan::tag(s, "END"));
  if (s.at_end()) return Step::Incomplete;
  if (!scan::is_whitespace(*s.p)) return s.fail(FailKind::MultiSpace, s.p);
  if (*s.p == '\r' && s.p + 1 != s.end && s.p[1] == '\n') ++s.p;
  ++s.p;
  return Step::Ok;
}

// Any other line, kept as text.
Step any_line(Scanner& s, RecordView& r) {
  VANTOR_SCAN(scan::rest_of_line(s, r.text));
  VANTOR_SCAN(scan::line_end(s));
  r.kind = RecordKind::Unknown;
  return Step::Ok;
}

// Skips a UTF-8 byte-order mark at the start of the text.
Step skip_byte_order_mark(Scanner& s) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const auto available = static_cast<std::size_t>(s.end - s.p);
  const std::string_view head(s.p, std::min(available, kMark.size()));
  if (!kMark.starts_with(head) || head.empty()) return Step::Ok;
  if (head.size() < kMark.size()) return Step::Incomplete;
  s.p += kMark.size();
  return Step::Ok;
}

}  // namespace

ScanResult parse_first_line(const char* begin, const char* end, FirstLine& out) {
  Scanner s{begin, end};
  auto run = [&]() -> Step {
    // Editors on Windows put a UTF-8 byte-order mark before the first line.
    VANTOR_SCAN(skip_byte_order_mark(s));
    VANTOR_SCAN(scan::tag(s, "GOCAD"));
    VANTOR_SCAN(scan::blanks1(s));
    const char* word_start = s.p;
    std::string_view word;
    VANTOR_SCAN(scan::word(s, word));
    const auto type = gocad_type_from_word(word);
    if (!type) return s.fail(FailKind::MapRes, word_start);
    out.type = *type;
    const char* after_word = s.p;
    VANTOR_SCAN(scan::blanks0(s));
    if (*s.p == '\n' || *s.p == '\r') {
      // The version is optional: GOCAD reads a missing one as 1.
      out.version = 1;
      return scan::line_end(s);
    }
    if (s.p == after_word) return s.fail(FailKind::Space, s.p);
    VANTOR_SCAN(scan::number(s, out.version));
    VANTOR_SCAN(scan::blanks0(s));
    return scan::line_end(s);
  };
  const Step step = run();
  if (step == Step::Ok) {
    VANTOR_INFO(kTarget, "Read " << display(out.type) << " version "
                                 << vantor::helper::numbers::format_f64(out.version));
  } else if (step == Step::Failed) {
    VANTOR_INFO(kTarget, "Parsing failed error=" << fail_kind_name(s.failure.kind));
  }
  return {step, s.p, s.failure};
}

ScanResult parse_record(const char* begin, const char* end, RecordView& out, BlockMemo* memo) {
  out.numbers.clear();
  out.values.clear();
  out.map.clear();
  out.text = {};
  using Form = Step (*)(Scanner&, RecordView&);
  static constexpr Form kForms[] = {
      vertex,
      [](Scanner& s, RecordView& r) { return element(s, r, "TRGL", 3, RecordKind::Triangle); },
      split,
      face_sets,
      rec,
      atom,
      [](Scanner& s, RecordView& r) { return element(s, r, "TETRA", 4, RecordKind::Tetrahedron); },
      [](Scanner& s, RecordView& r) { return element(s, r, "SEG", 2, RecordKind::LineSegment); },
      part_marker,
      nullptr,  // block: needs the memo
      keyword_line,
      lone_word,
      comment,
      [](Scanner& s, RecordView& r) {
        VANTOR_SCAN(end_line(s));
        r.kind = RecordKind::End;
        return Step::Ok;
      },
      any_line,
  };
  Failure last{};
  if (begin == end) return {Step::Incomplete, begin, {}};
  for (Form form : kForms) {
    Scanner s{begin, end};
    const Step step = form != nullptr ? form(s, out) : block(s, out, memo);
    if (step == Step::Ok) return {Step::Ok, s.p, {}};
    if (step == Step::Incomplete) return {Step::Incomplete, begin, {}};
    last = s.failure;
  }
  return {Step::Failed, begin, last};
}

bool starts_with_end_line(const char* begin, const char* end, bool* incomplete) {
  Scanner s{begin, end};
  const Step step = end_line(s);
  if (incomplete != nullptr) *incomplete = step == Step::Incomplete;
  return step == Step::Ok;
}

vantor::helper::ErrorReport grammar_failure_to_error(Step step, const Failure& failure,
                                                     const char* end) {
  if (step == Step::Incomplete) {
    VANTOR_DEBUG(kTarget, "Incomplete input: more bytes needed (unknown amount)");
    return ParserError::IncompleteFile();
  }
  if (failure.kind != FailKind::Fail) {
    std::string message = "Parser with message ";
    message.append(fail_kind_name(failure.kind));
    VANTOR_ERROR(kTarget, message);
    return ParserError::InvalidSyntax(message);
  }
  std::string text;
  const char* at = failure.at;
  const char* nl1 =
      at != nullptr
          ? static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))
          : nullptr;
  const char* nl2 = nl1 != nullptr ? static_cast<const char*>(std::memchr(
                                         nl1 + 1, '\n', static_cast<std::size_t>(end - (nl1 + 1))))
                                   : nullptr;
  if (nl2 == nullptr) {
    text = "unknown line";
  } else {
    auto strip_cr = [](std::string_view line) {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return line;
    };
    const std::string_view first =
        strip_cr(std::string_view(at, static_cast<std::size_t>(nl1 - at)));
    const std::string_view second =
        strip_cr(std::string_view(nl1 + 1, static_cast<std::size_t>(nl2 - (nl1 + 1))));
    text = helper::is_utf8(first) ? std::string(first) : std::string("non-utf8 string");
    if (helper::is_utf8(second)) text.append("\n").append(second);
    text = std::string(helper::cut_at_char_boundary(text, 100));
  }
  std::string message = "Parser failed at/after line/Position `" + text + "`";
  VANTOR_ERROR(kTarget, message);
  return ParserError::InvalidSyntax(message);
}

}  // namespace vantor::parsers::gocad
