/*
 * Reads the top of an object from a ParseBuffer: read_first_line must run first, then
 * read_header_records goes on from where it stopped. Both consume only what they accept, so a body
 * record that ends the header is still in the buffer for the next reader.
 */
#include "text/record_loop.hpp"

#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

vantor::helper::Result<FirstLine> read_first_line(ParseBuffer& buffer) {
  while (true) {
    FirstLine line;
    const ScanResult result = parse_first_line(buffer.begin(), buffer.end(), line);
    if (result.step == Step::Ok) {
      buffer.consume_to(result.rest);
      return line;
    }
    if (result.step == Step::Failed) {
      return grammar_failure_to_error(Step::Failed, result.failure, buffer.end());
    }
    // A refill may move the unread bytes, so the next pass fetches begin() and end() again and
    // parses the line from its start.
    VANTOR_TRY(bool more, buffer.refill());
    if (!more) return grammar_failure_to_error(Step::Incomplete, {}, buffer.end());
  }
}

vantor::helper::Result<HeaderRecords> read_header_records(ParseBuffer& buffer, HeaderMode mode) {
  const bool scan = mode == HeaderMode::Scan;
  HeaderRecords header;
  RecordView scratch;
  auto on_record = [&](const RecordView& r) -> vantor::helper::Result<Flow> {
    switch (r.kind) {
      case RecordKind::Vertex:
      case RecordKind::Tetrahedron:
      case RecordKind::Triangle:
      case RecordKind::LineSegment:
        return Flow::StopBefore;
      case RecordKind::GeometryPart:
        header.ended_with_part = true;
        // The marker is consumed in both modes; in a scan only the flag records it.
        if (!scan) header.records.push_back(to_owned(r));
        return Flow::Stop;
      case RecordKind::Comment:
      case RecordKind::Unknown:
      case RecordKind::IgnoredSplitNodes:
      case RecordKind::IgnoredSplitFaces:
        if (scan) return Flow::Continue;
        break;
      case RecordKind::PropertyEntry:
        if (r.text.empty() && r.values.empty()) return Flow::Continue;
        break;
      // Atoms and property records land here: they are kept and do not end the header.
      default:
        break;
    }
    header.records.push_back(to_owned(r));
    return Flow::Continue;
  };
  VANTOR_TRY(LoopEnd end, run_record_loop(buffer, scratch, on_record, /*scan_failures=*/scan));
  // Input that runs out between records leaves both flags false, just as stopping before a vertex
  // does.
  header.ended_object = end == LoopEnd::EndLine;
  return header;
}

}  // namespace vantor::parsers::gocad
