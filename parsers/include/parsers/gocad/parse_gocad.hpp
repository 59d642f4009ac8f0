#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "helper/result.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/file_geometries.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::gocad {

// Settings of a full parse.
struct GocadParseOptions {
  // The z axis the feature class needs (kSpatialZ, kTemporalZ or kAnyZ).
  ZMode z_mode = kAnyZ;
  // Size of the bounded parse buffer; a line or block longer than this is an incomplete file.
  std::size_t buffer_capacity = ParseBuffer::kDefaultCapacity;
  // The ZPOSITIVE value of the group around the object (ObjectHeader::group_zpositive), used
  // when the object has no ZPOSITIVE line of its own.
  std::optional<std::string> group_zpositive;
  // The name of an object whose HEADER gives none (the name read_object_headers reports for
  // it). Reading a file by its path, empty means the file's stem; reading text held in memory,
  // such an object then fails with "No Header found".
  std::string fallback_name;
  // Threads a large body may be read on; null reads it in the caller's thread. The result is
  // the same either way.
  vantor::helper::ThreadPool* pool = nullptr;
  // With a pool of several threads, a mesh body is read in ranges of at least this many bytes
  // (one per thread at most): smaller bodies are not worth the split.
  std::size_t min_range_bytes = std::size_t{4} << 20;
  // The input folder of the run: side files must resolve inside it (SideFileFolder). Empty:
  // side files are read wherever they are named.
  std::filesystem::path input_root;
  // Whether an SGrid's property values are read. Its face mesh carries none, so a run that only
  // writes meshes leaves them out; the files are still opened and their sizes checked, so the
  // same inputs fail either way.
  bool s_grid_property_values = true;
};

// Reads one object of the GOCAD file `dir / file_name`: the one in `range` (as
// read_object_headers reports it, group members included) or, without a range, the file's
// first object (a group there is a MapRes grammar failure). A TSurf,
// TSolid, PLine or VSet yields a collection of Tin, Tetrahedral, MultiLine or PointSet parts
// (one per part marker; records before any marker go to an implicit first part) with one
// column per declared property. Fails with the first grammar, header or body error
// (ParserError::InvalidSyntax / IncompleteFile / InvalidFile, I/O errors, or the messages of
// the header keys and body records). A Voxet or GSurf2D yields one Voxet or ElevationGrid part,
// an SGrid one SGrid part, with their side files read from `dir` (inside `options.input_root`
// when set, else ParserError::SideFileOutsideInput). A Well yields one MultiLine part, the line
// of its path (read_well, src/gocad/well/well.hpp).
vantor::helper::Result<FileGeometries> parse_gocad(const std::filesystem::path& dir,
                                                   std::string_view file_name,
                                                   const GocadParseOptions& options,
                                                   std::optional<ByteRange> range = std::nullopt);

// The same over a file's bytes held in memory (side files of grid objects are looked up in
// `dir`).
vantor::helper::Result<FileGeometries> parse_gocad(std::string_view text,
                                                   const GocadParseOptions& options,
                                                   std::optional<ByteRange> range = std::nullopt,
                                                   const std::filesystem::path& dir = {});

}  // namespace vantor::parsers::gocad
