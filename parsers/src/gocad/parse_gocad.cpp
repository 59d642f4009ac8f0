#include "parsers/gocad/parse_gocad.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/collection.hpp"
#include "grid_objects.hpp"
#include "mesh_builder.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/open_file.hpp"
#include "record_loop.hpp"

namespace vantor::parsers::gocad {

namespace {

template <class Part>
Result<FileGeometries> read_mesh_body(ParseBuffer& buffer, const HeaderRecords& header,
                                      MeshPropertyHeader& properties, const GocadGeomInfo& info,
                                      std::vector<vantor::geometry::Property> declarations) {
  Collection collection;
  collection.header.name = info.name;
  collection.header.properties = std::move(declarations);
  MeshBuilder<Part> builder(collection, properties, info.keeps_z(), buffer.size_hint());
  if (header.ended_with_part) VANTOR_TRY_VOID(builder.part_marker(header.records.back().part));
  if (!header.ended_object) {
    RecordView scratch;
    VANTOR_TRY_VOID(
        run_record_loop(buffer, scratch, [&](const RecordView& r) { return builder.handle(r); }));
  }
  return collection;
}

Result<FileGeometries> parse_object(ParseBuffer& buffer, const GocadParseOptions& options,
                                    const std::filesystem::path& dir) {
  VANTOR_TRY(const FirstLine first, read_first_line(buffer));
  if (first.type == GocadType::SGrid) return read_s_grid(buffer, dir, options.z_mode);
  VANTOR_TRY(HeaderRecords header, read_header_records(buffer, HeaderMode::Parse));
  inherit_zpositive(header.records, options.group_zpositive);
  if (!is_mesh_type(first.type)) {
    return read_voxet_or_gsurf(header.records, first.type, dir, options.z_mode);
  }
  MeshPropertyHeader properties;
  for (const GocadRecord& record : header.records) {
    if (properties.complete()) break;
    VANTOR_TRY_VOID(properties.add(record));
  }
  VANTOR_TRY(auto declarations, properties.finish());
  VANTOR_TRY(const GocadGeomInfo info,
             geom_info_from_records(header.records, options.z_mode, first.type));
  switch (first.type) {
    case GocadType::TSurf:
      return read_mesh_body<vantor::geometry::Tin>(buffer, header, properties, info,
                                                   std::move(declarations));
    case GocadType::TSolid:
      return read_mesh_body<vantor::geometry::Tetrahedral>(buffer, header, properties, info,
                                                           std::move(declarations));
    case GocadType::PLine:
      return read_mesh_body<vantor::geometry::MultiLine>(buffer, header, properties, info,
                                                         std::move(declarations));
    case GocadType::VSet:
      return read_mesh_body<vantor::geometry::PointSet>(buffer, header, properties, info,
                                                        std::move(declarations));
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
  return parse_object(buffer, options, dir);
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
  return parse_object(buffer, options, dir);
}

}  // namespace vantor::parsers::gocad
