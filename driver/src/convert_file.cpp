#include "convert_file.hpp"

namespace vantor {

orvela_helper::Result<void> convert_file(ConversionRun& /*run*/,
                                         const std::filesystem::path& /*folder*/,
                                         const std::string& file_name,
                                         const std::string& /*parent_name*/, ReaderKind kind) {
  // The readers and writers are not wired in yet: refuse rather than report a false success.
  const char* format = kind == ReaderKind::Gocad ? "GOCAD" : "OBJ";
  return orvela_helper::ErrorReport::message(std::string("Converting ") + format +
                                             " files is not supported yet: " + file_name);
}

}  // namespace vantor
