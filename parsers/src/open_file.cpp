/*
 * Checks that a path names a regular file before a parse buffer is opened on it. checked_path
 * builds the path from folder and name and returns it, and open_gocad_file goes through it;
 * open_regular_file takes a finished path and does its own check. Rejected paths are logged as
 * warnings and returned as InvalidFile errors that carry the path.
 */
#include "parsers/open_file.hpp"

#include <system_error>

#include "helper/log.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers {

vantor::helper::Result<std::filesystem::path> checked_path(const std::filesystem::path& dir,
                                                           std::string_view file_name) {
  std::filesystem::path path = dir / std::filesystem::path(std::string(file_name));
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // The error code overload keeps a failed query from throwing; `ec` itself is not read, as the
  // status decides. A directory passes this test and is turned away by the next.
  if (!std::filesystem::exists(status)) {
    VANTOR_WARN("orvela_parsers", path.string() << " not found");
    return vantor::helper::ErrorReport(ParserError::InvalidFile(path.string())).with_path(path);
  }
  if (!std::filesystem::is_regular_file(status)) {
    VANTOR_WARN("orvela_parsers", path.string() << " is no file!");
    return vantor::helper::ErrorReport(ParserError::InvalidFile(path.string())).with_path(path);
  }
  return path;
}

vantor::helper::Result<gocad::ParseBuffer> open_gocad_file(const std::filesystem::path& dir,
                                                           std::string_view file_name,
                                                           std::optional<gocad::ByteRange> range) {
  VANTOR_TRY(std::filesystem::path path, checked_path(dir, file_name));
  return gocad::ParseBuffer::open(path, range);
}

vantor::helper::Result<gocad::ParseBuffer> open_regular_file(const std::filesystem::path& path,
                                                             std::size_t capacity) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested first so that a failed query keeps its system error instead of becoming InvalidFile.
  if (ec) return vantor::helper::ErrorReport::io(ec, path);
  if (!std::filesystem::is_regular_file(status)) {
    VANTOR_WARN("orvela_parsers", path.string() << " is no file!");
    return vantor::helper::ErrorReport(ParserError::InvalidFile(path.string())).with_path(path);
  }
  return gocad::ParseBuffer::open(path, std::nullopt, capacity);
}

}  // namespace vantor::parsers
