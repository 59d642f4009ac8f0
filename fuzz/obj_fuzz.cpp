// Feeds arbitrary bytes to the OBJ loader and to the per-object collections the converter
// builds: every input must end in a value or an error, never a crash, hang or out-of-bounds
// read. A small parse buffer makes refills and "line longer than the buffer" reachable. "mtllib"
// lines name libraries relative to a folder that does not exist, so no file is read.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "parsers/obj/header_scan.hpp"
#include "parsers/obj/obj_loader.hpp"
#include "parsers/obj/parse_obj.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace obj = vantor::parsers::obj;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path nowhere = "/nonexistent-vantor-fuzz";
  auto small = vantor::parsers::gocad::ParseBuffer::from_memory(text, 64);
  (void)obj::read_obj_objects(small, nowhere);
  auto file = obj::read_obj_objects(text, nowhere);
  if (!file) return 0;
  (void)obj::obj_headers(*file, nowhere, vantor::parsers::gocad::kTSurfKind);
  for (obj::ObjObject& object : file->objects) {
    auto collection = obj::obj_collection();
    obj::add_obj_part(collection, std::move(object), obj::ObjReaderSettings{});
  }
  return 0;
}
