// The GOCAD reader's entry: reads an object's first line and hands the rest to the reader of its
// kind. The parts of the reader live in folders by concern:
//   text/    the bounded parse buffer, the scanner and number rules, the record grammar and loop
//   header/  object types, the cutting of a file into objects, header values, colours, the scan
//   mesh/    TSurf, TSolid, PLine and VSet bodies: mesh builder, vertex values, ranges on threads
//   grid/    Voxet, GSurf2D and SGrid: frames, property headers, binary side files, region flags
//   well/    wells as the line of their path

#include "parsers/gocad/parse_gocad.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/collection.hpp"
#include "grid/grid_objects.hpp"
#include "mesh/body_ranges.hpp"
#include "mesh/mesh_builder.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/open_file.hpp"
#include "text/body_source.hpp"
#include "text/record_loop.hpp"
#include "well/well.hpp"

namespace vantor::parsers::gocad {

namespace {

// Where the body starts in the source: the first byte the buffer has not handed out yet. None
// once the buffer has seen the end of the input (it may then hold a line feed of its own).
std::optional<std::uint64_t> body_start(const ParseBuffer& buffer, std::uint64_t buffer_start) {
  if (buffer.exhausted()) return std::nullopt;
  return buffer_start + buffer.bytes_read() - buffer.data().size();
}

template <class Part>
Result<FileGeometries> read_mesh_body(ParseBuffer& buffer, const HeaderRecords& header,
                                      MeshPropertyHeader& properties, const GocadGeomInfo& info,
                                      std::vector<vantor::geometry::Property> declarations,
                                      const GocadParseOptions& options, const BodySource& source,
                                      std::uint64_t buffer_start) {
  Collection collection;
  collection.header.name = info.name;
  collection.header.properties = std::move(declarations);
  MeshBuilder<Part> builder(collection, properties, info.keeps_z(), buffer.size_hint());
  if (header.ended_with_part) VANTOR_TRY_VOID(builder.part_marker(header.records.back().part));
  if (header.ended_object) return collection;
  const auto start = body_start(buffer, buffer_start);
  if (options.pool != nullptr && options.pool->threads() > 1 && start) {
    const RangeSettings settings{source, properties, collection.header.properties, info.keeps_z(),
                                 options.buffer_capacity};
    VANTOR_TRY(const bool done, read_body_in_ranges(builder, settings, *start, *options.pool,
                                                    options.min_range_bytes));
    if (done) return collection;
  }
  {
    RecordView scratch;
    VANTOR_TRY_VOID(
        run_record_loop(buffer, scratch, [&](const RecordView& r) { return builder.handle(r); }));
  }
  return collection;
}

// `source` and `buffer_start` (the source offset of the buffer's first byte) let a large body
// be read again in ranges.
Result<FileGeometries> parse_object(ParseBuffer& buffer, const GocadParseOptions& options,
                                    const std::filesystem::path& dir, const BodySource& source,
                                    std::uint64_t buffer_start) {
  VANTOR_TRY(const FirstLine first, read_first_line(buffer));
  const std::string_view fallback_name = options.fallback_name;
  const SideFileFolder side_files{dir, options.input_root};
  if (first.type == GocadType::SGrid) {
    return read_s_grid(buffer, side_files, options.z_mode, options.s_grid_property_values,
                       fallback_name, options.pool);
  }
  if (first.type == GocadType::Well) {
    return read_well(buffer, options.z_mode, options.group_zpositive, fallback_name);
  }
  VANTOR_TRY(HeaderRecords header, read_header_records(buffer, HeaderMode::Parse));
  inherit_zpositive(header.records, options.group_zpositive);
  if (!is_mesh_type(first.type)) {
    return read_voxet_or_gsurf(header.records, first.type, side_files, options.z_mode,
                               fallback_name);
  }
  MeshPropertyHeader properties;
  for (const GocadRecord& record : header.records) {
    if (properties.complete()) break;
    VANTOR_TRY_VOID(properties.add(record));
  }
  VANTOR_TRY(auto declarations, properties.finish());
  VANTOR_TRY(const GocadGeomInfo info,
             geom_info_from_records(header.records, options.z_mode, first.type, fallback_name));
  switch (first.type) {
    case GocadType::TSurf:
      return read_mesh_body<vantor::geometry::Tin>(
          buffer, header, properties, info, std::move(declarations), options, source, buffer_start);
    case GocadType::TSolid:
      return read_mesh_body<vantor::geometry::Tetrahedral>(
          buffer, header, properties, info, std::move(declarations), options, source, buffer_start);
    case GocadType::PLine:
      return read_mesh_body<vantor::geometry::MultiLine>(
          buffer, header, properties, info, std::move(declarations), options, source, buffer_start);
    case GocadType::VSet:
      return read_mesh_body<vantor::geometry::PointSet>(
          buffer, header, properties, info, std::move(declarations), options, source, buffer_start);
    default:
      break;
  }
  vantor::helper::unreachable("mesh types are handled above");
}

}  // namespace

Result<FileGeometries> parse_gocad(const std::filesystem::path& dir, std::string_view file_name,
                                   const GocadParseOptions& options,
                                   std::optional<ByteRange> range) {
  VANTOR_TRY(const std::filesystem::path path, checked_path(dir, file_name));
  VANTOR_TRY(ParseBuffer buffer, ParseBuffer::open(path, range, options.buffer_capacity));
  // A nameless object is named after its file.
  GocadParseOptions named = options;
  if (named.fallback_name.empty())
    named.fallback_name = std::filesystem::path(file_name).stem().string();
  BodySource source{path, {}, 0};
  if (range) {
    source.end = range->end_offset;
  } else if (options.pool != nullptr && options.pool->threads() > 1) {
    std::error_code error;
    source.end = std::filesystem::file_size(path, error);
    if (error) source.end = 0;  // read sequentially
  }
  return parse_object(buffer, named, dir, source, range ? range->start_offset : 0);
}

Result<FileGeometries> parse_gocad(std::string_view text, const GocadParseOptions& options,
                                   std::optional<ByteRange> range,
                                   const std::filesystem::path& dir) {
  if (range) {
    const std::uint64_t start = std::min<std::uint64_t>(range->start_offset, text.size());
    const std::uint64_t end = std::clamp<std::uint64_t>(range->end_offset, start, text.size());
    text = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }
  ParseBuffer buffer = ParseBuffer::from_memory(text, options.buffer_capacity);
  return parse_object(buffer, options, dir, BodySource{{}, text, text.size()}, 0);
}

}  // namespace vantor::parsers::gocad
