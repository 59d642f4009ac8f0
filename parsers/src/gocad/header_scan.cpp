/*
 * Lists the objects of a Gocad file or text with their header data, without parsing their bodies.
 * A first pass feeds all bytes through RangeFinder, which looks only at line starts and yields one
 * byte range per object. Each range then gets a buffer of its own, from which scan_object parses
 * the type line, gathers the records before the body and turns them into an ObjectHeader. Objects
 * of an unknown or unrequested type are left out, while any other error ends the whole call.
 */
#include "parsers/gocad/header_scan.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "parsers/gocad/color.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/grid_helper.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/gocad/region_colors.hpp"
#include "parsers/open_file.hpp"
#include "record_loop.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

// Cuts a byte stream into object ranges: a line starting with GOCAD opens an object, a line
// that is END or starts with END and a whitespace character closes it.
class RangeFinder {
 public:
  // Chunks may break anywhere, even inside a marker: the unfinished line's head and length stay in
  // the members, and the next call carries on from them.
  void feed(const char* data, std::size_t size) {
    const char* p = data;
    const char* end = data + size;
    while (p != end) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end;
      take_head(p, stop);
      line_length_ += static_cast<std::uint64_t>(stop - p);
      // The line goes on in the next chunk, so offset_ must stay at its first byte until
      // finish_line runs.
      if (nl == nullptr) break;
      finish_line();
      p = stop + 1;
    }
  }

  // Ends the input: a last line without a line feed still counts as a line.
  Result<std::vector<ByteRange>> finish() {
    if (line_length_ > 0) finish_line();
    // One object without its END line fails the whole input, including the objects already closed.
    if (open_) return ErrorReport::message("Gocad file ends with incomplete geometry.");
    return std::move(ranges_);
  }

 private:
  void take_head(const char* p, const char* stop) {
    while (head_size_ < sizeof head_ && p != stop) head_[head_size_++] = *p++;
  }

  // Markers count only in the matching state: a GOCAD line inside an open object and an END
  // outside one are plain lines. The length test keeps head[3] within the bytes stored for this
  // line, and lets "END\r" from a file with CRLF line ends close an object while "ENDING" does
  // not.
  void finish_line() {
    const std::string_view head(head_, head_size_);
    if (!open_) {
      if (line_length_ >= 5 && head.starts_with("GOCAD")) {
        open_ = true;
        start_ = offset_;
      }
    } else if ((line_length_ == 3 && head == "END") ||
               (line_length_ >= 4 && head.starts_with("END") &&
                (head[3] == ' ' || head[3] == '\t' || head[3] == '\r' || head[3] == '\n'))) {
      open_ = false;
      // The end is exclusive and takes in the line feed after END, which is counted even when the
      // input stops right after END.
      ranges_.push_back({start_, offset_ + line_length_ + 1});
    }
    offset_ += line_length_ + 1;
    line_length_ = 0;
    head_size_ = 0;
  }

  // Five bytes are enough to tell both markers apart from other lines, so a line of any length
  // needs no more storage.
  char head_[5] = {};
  std::size_t head_size_ = 0;
  // Full length of the current line so far, not capped at five like head_size_.
  std::uint64_t line_length_ = 0;
  // Position of the current line's first byte, counted from the start of the input.
  std::uint64_t offset_ = 0;
  std::uint64_t start_ = 0;
  bool open_ = false;
  std::vector<ByteRange> ranges_;
};

// Tells which HEADER keys scan_object leaves out of the metadata; "name" is one of them though it
// is no colour.
bool is_colour_key(std::string_view key) {
  return key == "name" || key == "color" || key == "*line*color" || key == "*solid*color" ||
         key == "*atoms*color";
}

// The header records of one object as the scan sees them: comments, unknown lines and split
// records dropped; the header ends at the first body record or part marker.
Result<std::vector<GocadRecord>> scan_header_records(ParseBuffer& buffer) {
  std::vector<GocadRecord> records;
  RecordView scratch;
  auto on_record = [&](const RecordView& r) -> Result<Flow> {
    switch (r.kind) {
      case RecordKind::Vertex:
      case RecordKind::Tetrahedron:
      case RecordKind::Triangle:
      case RecordKind::LineSegment:
        return Flow::StopBefore;
      case RecordKind::GeometryPart:
        return Flow::Stop;
      case RecordKind::Comment:
      case RecordKind::Unknown:
      case RecordKind::IgnoredSplitNodes:
      case RecordKind::IgnoredSplitFaces:
        return Flow::Continue;
      case RecordKind::PropertyEntry:
        // An entry with neither text nor values tells the later steps nothing.
        if (r.text.empty() && r.values.empty()) return Flow::Continue;
        break;
      default:
        break;
    }
    // The record is copied because the view is only lent to this callback, while the list outlives
    // the loop and the buffer.
    records.push_back(to_owned(r));
    return Flow::Continue;
  };
  VANTOR_TRY_VOID(run_record_loop(buffer, scratch, on_record, /*scan_failures=*/true));
  return records;
}

// Steps 3-7 for one object range; nullopt when the object is not listed.
Result<std::optional<ObjectHeader>> scan_object(ParseBuffer& buffer, const ByteRange& range,
                                                RequestedKind requested) {
  FirstLine first;
  // Nothing is consumed until the line parses, so each try starts again at the beginning of the
  // object with more bytes behind it. Running out of input before that is an error.
  while (true) {
    const ScanResult result = parse_first_line(buffer.begin(), buffer.end(), first);
    if (result.step == Step::Ok) {
      buffer.consume_to(result.rest);
      break;
    }
    if (result.step == Step::Failed) {
      if (result.failure.kind == FailKind::MapRes) {
        // A type this reader does not know (Model3d, HomogeneousGroup, ...) must not hide the
        // objects after it.
        VANTOR_WARN("orvela_parsers::gocad",
                    "Skipped object of unsupported type at byte " << range.start_offset);
        return std::optional<ObjectHeader>();
      }
      return grammar_failure_to_error(Step::Failed, result.failure, buffer.end());
    }
    VANTOR_TRY(bool more, buffer.refill());
    if (!more) return grammar_failure_to_error(Step::Incomplete, {}, buffer.end());
  }
  // Checked before the header is read, so a malformed header in an object nobody asked for cannot
  // fail the call.
  if (!selects(requested, first.type)) return std::optional<ObjectHeader>();

  VANTOR_TRY(std::vector<GocadRecord> records, scan_header_records(buffer));

  const bool mesh = is_mesh_type(first.type);
  MeshPropertyHeader mesh_properties;
  std::vector<GridPropertyHeader> grid_properties;
  GocadGeomInfo info(first.type);
  RegionList regions;
  std::optional<HeaderStrings> header_strings;
  for (const GocadRecord& record : records) {
    if (mesh) {
      VANTOR_TRY_VOID(mesh_properties.add(record));
    } else {
      VANTOR_TRY_VOID(collect_grid_property(record, grid_properties));
    }
    VANTOR_TRY_VOID(info.apply(record, kAnyZ));
    VANTOR_TRY_VOID(collect_region(record, regions));
    VANTOR_TRY_VOID(collect_header_strings(record, header_strings));
  }

  ObjectHeader header;
  VANTOR_TRY(header.colour, header_colour(records, first.type));
  // Only the first HEADER map supplies metadata, as the break below ends the search. Its entries
  // keep their order, and one that is not valid UTF-8 fails the call.
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    for (const auto& [key, value] : record.map) {
      if (is_colour_key(key)) continue;
      if (auto error = helper::utf8_error(key)) return ErrorReport::message(*error);
      if (auto error = helper::utf8_error(value)) return ErrorReport::message(*error);
      header.metadata.emplace_back(vantor::geometry::PropertyName::free(key),
                                   vantor::geometry::MetadataValue(value));
    }
    break;
  }

  if (mesh) {
    VANTOR_TRY(header.properties, mesh_properties.finish());
  } else if (first.type == GocadType::SGrid) {
    // Required of every SGrid, even one that declares no property; the other grid types take
    // Points without asking.
    if (!info.prop_alignment) {
      return ErrorReport::message(
          "SGrid header file should contain PROP_ALIGNMENT but it was not found.");
    }
    header.properties = grid_property_declarations(grid_properties, *info.prop_alignment);
  } else {
    header.properties =
        grid_property_declarations(grid_properties, vantor::geometry::PropertyAlignment::Points);
  }
  // Needs the regions and header strings of all records, hence after the loop above.
  VANTOR_TRY(header.region_colours, build_region_colour_table(header_strings, regions));
  header.name = info.name;
  header.start_offset = range.start_offset;
  header.end_offset = range.end_offset;
  header.gocad_type = first.type;
  header.requested_kind = requested_kind_of(first.type);
  return std::optional<ObjectHeader>(std::move(header));
}

}  // namespace

Result<ObjectHeaderList> read_object_headers(const std::filesystem::path& dir,
                                             std::string_view file_name, RequestedKind requested) {
  VANTOR_TRY(std::filesystem::path path, checked_path(dir, file_name));
  std::vector<ByteRange> ranges;
  {
    // The block closes this buffer before the file is opened again for the single objects.
    VANTOR_TRY(ParseBuffer buffer, ParseBuffer::open(path, std::nullopt));
    RangeFinder finder;
    while (true) {
      // Drops what was already fed, so that after the refill the buffer holds new bytes only and
      // offsets are not counted twice.
      buffer.consume_to(buffer.end());
      const std::uint64_t before = buffer.bytes_read();
      VANTOR_TRY(bool more, buffer.refill());
      if (!more) break;
      // The line feed the buffer adds at the very end is not part of the file.
      if (buffer.bytes_read() == before) break;
      finder.feed(buffer.begin(), buffer.data().size());
    }
    VANTOR_TRY(ranges, finder.finish());
  }
  ObjectHeaderList headers;
  for (const ByteRange& range : ranges) {
    // Limiting the buffer to the range keeps a header without body records from running on into
    // the next object.
    VANTOR_TRY(ParseBuffer buffer, ParseBuffer::open(path, range));
    VANTOR_TRY(std::optional<ObjectHeader> header, scan_object(buffer, range, requested));
    if (header) headers.push_back(std::move(*header));
  }
  return headers;
}

Result<ObjectHeaderList> read_object_headers(std::string_view text, RequestedKind requested) {
  RangeFinder finder;
  finder.feed(text.data(), text.size());
  VANTOR_TRY(std::vector<ByteRange> ranges, finder.finish());
  ObjectHeaderList headers;
  for (const ByteRange& range : ranges) {
    // A last END without a line feed puts the range's end one past the text: "GOCAD TSurf 1\nEND"
    // has 17 bytes, but its range is 0 to 14 + 3 + 1 = 18. Only the buffer is cut to 17; the
    // header still reports 18.
    const std::uint64_t end = std::min<std::uint64_t>(range.end_offset, text.size());
    ParseBuffer buffer =
        ParseBuffer::from_memory(text.substr(static_cast<std::size_t>(range.start_offset),
                                             static_cast<std::size_t>(end - range.start_offset)));
    VANTOR_TRY(std::optional<ObjectHeader> header, scan_object(buffer, range, requested));
    if (header) headers.push_back(std::move(*header));
  }
  return headers;
}

}  // namespace vantor::parsers::gocad
