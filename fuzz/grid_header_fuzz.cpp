// Feeds arbitrary bytes to the grid object readers as GOCAD text: Voxet, GSurf and SGrid
// headers (frames, property declarations, SPLIT lines, face sets) must end in a value or an
// error. Side files are looked up in a folder that does not exist, so the header paths up to
// the first side file run; the side-file decoders have their own target.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "parsers/gocad/parse_gocad.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantor::parsers::gocad;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  GocadParseOptions small;
  small.buffer_capacity = 64;
  for (const GocadParseOptions& options : {GocadParseOptions{}, small}) {
    (void)parse_gocad(text, options, std::nullopt, "/nonexistent/vantor-fuzz");
  }
  return 0;
}
