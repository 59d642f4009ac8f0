#pragma once

// The record loop shared by the header reader, the header scan and the mesh body reader:
// reads records from the parse buffer, refilling it when a record needs more input, and hands
// each to a callback while its views into the buffer are valid.

#include <cstdint>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/gocad/records.hpp"

namespace vantor::parsers::gocad {

// What the callback wants after a record.
enum class Flow : std::uint8_t {
  Continue,    // consume the record and go on
  Stop,        // consume the record and return
  StopBefore,  // leave the record in the buffer and return
};

// Why the loop returned.
// Failed only comes from a quiet loop, which reports no grammar failure of its own.
enum class LoopEnd : std::uint8_t { EndLine, Exhausted, Stopped, Failed };

// How a header is read. The full parse keeps every record and the part marker that ends the
// header; the header scan drops comments, unknown lines and split records, stops at a part
// marker without keeping it, and reports every grammar failure as kind "Fail".
enum class HeaderMode : std::uint8_t { Parse, Scan };

// The header records of an object: up to the first body record (left in the buffer), part
// marker or END line.
struct HeaderRecords {
  std::vector<GocadRecord> records;
  bool ended_with_part = false;  // a part marker ended the header (kept last in Parse mode)
  bool ended_object = false;     // the END line came before any body record
};

// Reads the header records after the first line. Fails as run_record_loop does.
vantor::helper::Result<HeaderRecords> read_header_records(ParseBuffer& buffer, HeaderMode mode);

// Reads the first line, refilling as needed. Fails as grammar_failure_to_error says; a first
// line that does not fit in the full buffer, or input that ends inside it, is IncompleteFile.
vantor::helper::Result<FirstLine> read_first_line(ParseBuffer& buffer);

// Runs the loop until an `END` line (consumed), the end of the input, or the callback stops
// it. `on_record(const RecordView&) -> Result<Flow>`. With `scan_failures` every grammar
// failure is reported as kind "Fail" at the start of the failing record (the header scan).
// With `quiet`, a grammar failure or input that ends inside a record only returns
// LoopEnd::Failed, logging nothing: a caller that reads ahead retries such input the usual way.
template <class OnRecord>
vantor::helper::Result<LoopEnd> run_record_loop(ParseBuffer& buffer, RecordView& scratch,
                                                OnRecord&& on_record, bool scan_failures = false,
                                                bool quiet = false) {
  BlockMemo memo;
  while (true) {
    const char* begin = buffer.begin();
    const char* end = buffer.end();
    if (begin == end) {
      memo = {};
      VANTOR_TRY(bool more, buffer.refill());
      if (!more) return LoopEnd::Exhausted;
      continue;
    }
    bool end_incomplete = false;
    if (starts_with_end_line(begin, end, &end_incomplete)) {
      const char* rest = begin + 4;
      if (begin[3] == '\r' && rest != end && *rest == '\n') ++rest;
      buffer.consume_to(rest);
      return LoopEnd::EndLine;
    }
    ScanResult result{Step::Incomplete, begin, {}};
    if (!end_incomplete) result = parse_record(begin, end, scratch, &memo);
    if (result.step == Step::Incomplete) {
      memo = {};
      VANTOR_TRY(bool more, buffer.refill());
      if (!more) {
        if (quiet) return LoopEnd::Failed;
        return grammar_failure_to_error(Step::Incomplete, {}, end);
      }
      continue;
    }
    if (result.step == Step::Failed) {
      if (quiet) return LoopEnd::Failed;
      Failure failure = result.failure;
      if (scan_failures) failure = {FailKind::Fail, begin};
      return grammar_failure_to_error(Step::Failed, failure, end);
    }
    VANTOR_TRY(Flow flow, on_record(scratch));
    if (flow == Flow::StopBefore) return LoopEnd::Stopped;
    buffer.consume_to(result.rest);
    if (flow == Flow::Stop) return LoopEnd::Stopped;
  }
}

}  // namespace vantor::parsers::gocad
