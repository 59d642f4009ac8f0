// Feeds arbitrary bytes to the MTL loader, with the default and a small parse buffer: every
// input must end in a value or an error, never a crash, hang or out-of-bounds read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parsers/obj/mtl_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace obj = vantor::parsers::obj;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto small = vantor::parsers::gocad::ParseBuffer::from_memory(text, 64);
  (void)obj::read_mtl_materials(small);
  (void)obj::read_mtl_text(text);
  return 0;
}
