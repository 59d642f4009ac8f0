#pragma once

// Binary side files of grid objects (points, node flags, property values): headerless runs of
// big-endian values, opened beside the GOCAD file. A side file can also be given from memory,
// so that the decoding paths run without a file system (fuzz targets, tests).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "helper/file_descriptor.hpp"
#include "helper/result.hpp"

namespace vantor::parsers {

// Where the side files of one GOCAD file are found: their names are relative to `dir` (the
// GOCAD file's folder). With a `root` (the input folder of a run), a name must resolve, links
// followed, to a path inside it: a model from elsewhere cannot make the converter read, and then
// publish, any other file of the machine.
struct SideFileFolder {
  std::filesystem::path dir;
  std::filesystem::path root;  // empty: no limit

  // `dir / name` resolved (links followed, as far as it exists). Fails with
  // ParserError::SideFileOutsideInput when a root is set and the result lies outside it.
  vantor::helper::Result<std::filesystem::path> resolve(std::string_view name) const;
};

class SideFile {
 public:
  // Opens `folder.dir / name` for reading from byte `offset` on. Fails as resolve does (outside
  // the root), as checked_path does (missing, or not a regular file: folders, FIFOs and devices
  // are refused), with the I/O error, or with "Offset {offset} lies beyond the end of {path}
  // ({size} bytes)". An I/O error, of this or a read, names the path.
  static vantor::helper::Result<SideFile> open(const SideFileFolder& folder, std::string_view name,
                                               std::uint64_t offset = 0);

  // Reads from `bytes` (which must outlive the reader), from byte `offset` on; an offset past
  // the end fails as above.
  static vantor::helper::Result<SideFile> from_memory(std::span<const std::uint8_t> bytes,
                                                      std::uint64_t offset = 0,
                                                      std::string label = "<memory>");

  // Fills `out` from where the last read ended, as far as the file goes (at most to size());
  // returns the byte count (short only at the end). Fails with the I/O error.
  vantor::helper::Result<std::size_t> read(std::span<std::uint8_t> out);

  // Fills `out` from byte `at` on (counted from the offset), as far as the file goes (at most
  // to size()), leaving the position of read() alone; returns the byte count. Several threads
  // may call it at once. Fails with the I/O error.
  vantor::helper::Result<std::size_t> read_at(std::span<std::uint8_t> out, std::uint64_t at) const;

  // Bytes from the offset to the end, as known when opened.
  std::uint64_t size() const { return size_; }

  // The path (or label) for messages.
  const std::string& label() const { return label_; }

 private:
  SideFile() = default;

  vantor::helper::FileDescriptor fd_;  // invalid when reading from memory
  std::span<const std::uint8_t> memory_;
  std::uint64_t offset_ = 0;    // of byte 0 in the file
  std::uint64_t size_ = 0;      // from the offset to the end, as known when opened
  std::uint64_t position_ = 0;  // where read() goes on
  std::string label_;
};

// Big-endian decoding of one value at `p`.
inline std::uint16_t be_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t be_u32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

inline float be_f32(const std::uint8_t* p) {
  const std::uint32_t bits = be_u32(p);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline double be_f64(const std::uint8_t* p) {
  const std::uint64_t bits = (std::uint64_t{be_u32(p)} << 32) | be_u32(p + 4);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace vantor::parsers
