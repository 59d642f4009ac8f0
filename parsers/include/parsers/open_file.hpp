#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers {

// `dir / file_name` when it names an existing regular file. Fails with
// ParserError::InvalidFile (and a WARN "{path} not found" / "{path} is no file!"); every error
// of these functions names the path.
vantor::helper::Result<std::filesystem::path> checked_path(const std::filesystem::path& dir,
                                                           std::string_view file_name);

// The checked path opened behind a parse buffer, limited to `range` when given. Fails as
// checked_path does, or with the I/O error.
vantor::helper::Result<gocad::ParseBuffer> open_gocad_file(
    const std::filesystem::path& dir, std::string_view file_name,
    std::optional<gocad::ByteRange> range = std::nullopt);

// `path` opened behind a parse buffer when it is a regular file (or a link to one): a folder,
// FIFO or device is refused before it is opened, so nothing blocks or reads without end. Fails
// with the I/O error ("No such file or directory" when missing) or with ParserError::InvalidFile
// (and a WARN "{path} is no file!") for anything but a regular file.
vantor::helper::Result<gocad::ParseBuffer> open_regular_file(
    const std::filesystem::path& path, std::size_t capacity = gocad::ParseBuffer::kDefaultCapacity);

}  // namespace vantor::parsers
