/*
 * Parses an object's first line from the buffer, refilling until the line is complete; input that
 * ends too early becomes a grammar error.
 */
#include "record_loop.hpp"

#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

vantor::helper::Result<FirstLine> read_first_line(ParseBuffer& buffer) {
  while (true) {
    FirstLine line;
    // Starts over from begin() after a refill, since nothing was consumed.
    const ScanResult result = parse_first_line(buffer.begin(), buffer.end(), line);
    if (result.step == Step::Ok) {
      buffer.consume_to(result.rest);
      return line;
    }
    if (result.step == Step::Failed) {
      return grammar_failure_to_error(Step::Failed, result.failure, buffer.end());
    }
    VANTOR_TRY(bool more, buffer.refill());
    if (!more) return grammar_failure_to_error(Step::Incomplete, {}, buffer.end());
  }
}

}  // namespace vantor::parsers::gocad
