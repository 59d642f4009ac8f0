#pragma once

#include <string_view>

#include "helper/error_report.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/grammar.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// Result of a rule that reads from the start of a buffered text.
struct ScanResult {
  Step step = Step::Ok;
  const char* rest = nullptr;  // on Ok: the first byte after what was read
  Failure failure{};           // on Failed
};

// The first line of an object: `GOCAD <type word> <version>`.
struct FirstLine {
  GocadType type = GocadType::TSurf;
  double version = 0;
};

// Reads the first line at the start of [begin, end). Never reads past `end`.
ScanResult parse_first_line(const char* begin, const char* end, FirstLine& out);

// What a failed block attempt learnt: its entry lines run from `from` to `fail_at`, where
// neither another entry nor the closing brace follows. A later block whose entries start on a
// line inside that run fails at the same place, so it need not read the run again (without
// this, a run of lines like `k:a{` costs quadratic time). Valid only for one buffer fill.
struct BlockMemo {
  const char* from = nullptr;
  const char* fail_at = nullptr;
};

// Reads one record at the start of [begin, end), trying the fifteen record forms in order.
// `out` is overwritten; its vectors keep their capacity so a reused view allocates nothing
// once warm. Its texts point into [begin, end). `memo`, when given, must be reset whenever
// the bytes move.
ScanResult parse_record(const char* begin, const char* end, RecordView& out,
                        BlockMemo* memo = nullptr);

// True when the text starts with `END` followed by a whitespace character; *incomplete is set
// when the text is too short to tell.
bool starts_with_end_line(const char* begin, const char* end, bool* incomplete);

// The error for a grammar failure inside [.., end): IncompleteFile for Step::Incomplete,
// otherwise InvalidSyntax with "Parser with message {kind}", or for kind "Fail" with
// "Parser failed at/after line/Position `{text}`". Logs the matching event.
vantor::helper::ErrorReport grammar_failure_to_error(Step step, const Failure& failure,
                                                     const char* end);

}  // namespace vantor::parsers::gocad
