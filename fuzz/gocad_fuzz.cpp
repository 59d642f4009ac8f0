// Feeds arbitrary bytes to the GOCAD header scan and full parse: every input must end in a
// value or an error, never a crash, hang or out-of-bounds read. A small parse buffer makes
// refills and "line longer than the buffer" paths reachable with short inputs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantor::parsers::gocad;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto headers = read_object_headers(text, kAllKinds);
  GocadParseOptions small;
  small.buffer_capacity = 64;
  GocadParseOptions modes[] = {GocadParseOptions{}, small};
  modes[0].z_mode = static_cast<ZMode>(size % 3);
  for (const GocadParseOptions& options : modes) {
    (void)parse_gocad(text, options);
    if (headers) {
      for (const auto& header : *headers) {
        GocadParseOptions member = options;
        member.group_zpositive = header.group_zpositive;
        (void)parse_gocad(text, member, ByteRange{header.start_offset, header.end_offset});
      }
    }
  }
  return 0;
}
