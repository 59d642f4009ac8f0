#include "well/well.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "geometry/collection.hpp"
#include "helper/log.hpp"
#include "helper/numbers.hpp"
#include "text/numbers.hpp"
#include "text/record_loop.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::Point;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

// One survey station with its offsets from the reference point (north, east, true vertical
// depth below it).
struct Station {
  double md = 0;
  double inclination = 0;  // radians
  double azimuth = 0;      // radians
  double north = 0;
  double east = 0;
  double depth = 0;
};

// The next station by the minimum-curvature method: the arc between two stations is a circle
// of constant curvature, the tangent method's average stretched by the ratio factor
// 2/β·tan(β/2) of the dogleg angle β. Nullopt for a dogleg of 180°, which no arc follows.
std::optional<Station> next_by_minimum_curvature(const Station& from, double md, double inclination,
                                                 double azimuth) {
  const double i1 = from.inclination;
  const double i2 = inclination;
  // The haversine form keeps β exact for the small angles of nearly straight holes.
  const double half_di = std::sin((i2 - i1) / 2);
  const double half_da = std::sin((azimuth - from.azimuth) / 2);
  const double h =
      std::min(1.0, half_di * half_di + std::sin(i1) * std::sin(i2) * half_da * half_da);
  const double beta = 2 * std::asin(std::sqrt(h));
  if (beta > std::numbers::pi - 1e-9) return std::nullopt;
  const double ratio = beta < 1e-9 ? 1.0 : 2 / beta * std::tan(beta / 2);
  const double half_md = (md - from.md) / 2 * ratio;
  Station to{md, inclination, azimuth, from.north, from.east, from.depth};
  to.north += half_md * (std::sin(i1) * std::cos(from.azimuth) + std::sin(i2) * std::cos(azimuth));
  to.east += half_md * (std::sin(i1) * std::sin(from.azimuth) + std::sin(i2) * std::sin(azimuth));
  to.depth += half_md * (std::cos(i1) + std::cos(i2));
  return to;
}

// Takes the path records of one well as they stream past; the header (name, ZPOSITIVE) is
// known only at the end, so stations are kept in the file's frame until finish(). Errors are
// texts without the well's name.
class WellReader {
 public:
  Result<void> take(const RecordView& record) {
    const std::string_view key = record.text;
    if (key == "WREF") return reference(record);
    if (key == "PATH") return path_station(record);
    if (key == "STATION") return survey_station(record);
    if (key == "DEVIATION_SURVEY") return survey_method(record);
    if (key == "MRKR" || key == "ZONE" || key == "WELL_CURVE") count_skipped(key);
    return {};
  }

  // True for the records take() reads; the others are header records.
  static bool is_path_record(const RecordView& record) {
    if (record.kind != RecordKind::PropertyEntry) return false;
    const std::string_view key = record.text;
    return key == "WREF" || key == "PATH" || key == "STATION" || key == "DEVIATION_SURVEY" ||
           key == "MRKR" || key == "ZONE" || key == "WELL_CURVE";
  }

  Result<FileGeometries> finish(const std::string& name, bool keep_z) {
    if (!reference_) return ErrorReport::message("no WREF line");
    if (!skipped_.empty()) {
      std::string list;
      for (const auto& [key, count] : skipped_) {
        if (!list.empty()) list += ", ";
        list += key + ' ' + std::to_string(count);
      }
      VANTOR_WARN("orvela_parsers::gocad::well",
                  "Well " << name << ": read past " << list << " (only the path is converted)");
    }
    // ZPOSITIVE Depth negates z; survey stations hold their depth below the reference point.
    const double sign = keep_z ? 1.0 : -1.0;
    const auto& ref = *reference_;
    FileGeometries collection;
    collection.header.name = name;
    auto& line = vantor::geometry::add_part<vantor::geometry::MultiLine>(collection, {});
    line.vertices.reserve(points_.size() + 1);
    if (!collar_given_) line.vertices.push_back({ref[0], ref[1], sign * ref[2]});
    for (const Point& p : points_) {
      const double z = form_ == Form::Survey ? sign * ref[2] - p.z : sign * p.z;
      line.vertices.push_back({p.x, p.y, z});
    }
    line.segments.reserve(line.vertices.size());
    for (std::size_t i = 1; i < line.vertices.size(); ++i) line.segments.push_back({{i - 1, i}});
    return collection;
  }

 private:
  enum class Form : std::uint8_t { None, Path, Survey };

  static ErrorReport error(std::string text) { return ErrorReport::message(std::move(text)); }

  // The values of a record as `N` finite numbers.
  template <std::size_t N>
  static Result<std::array<double, N>> numbers(const RecordView& record, const char* what) {
    std::array<double, N> out{};
    if (record.values.size() != N) {
      return error(std::string(record.text) + " needs " + std::to_string(N) + " numbers (" + what +
                   "), has " + std::to_string(record.values.size()));
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!scan::to_f64(record.values[i], out[i]) || !std::isfinite(out[i])) {
        return error(std::string(record.text) +
                     " value is no finite number: " + std::string(record.values[i]));
      }
    }
    return out;
  }

  Result<void> reference(const RecordView& record) {
    if (reference_) return error("more than one WREF line");
    VANTOR_TRY(const auto xyz, numbers<3>(record, "x y z"));
    reference_ = xyz;
    return {};
  }

  Result<void> start_station(const RecordView& record, Form form, double md) {
    if (!reference_) return error(std::string(record.text) + " line before WREF");
    if (form_ != Form::None && form_ != form) {
      return error("both PATH and STATION lines: a well path takes one form");
    }
    form_ = form;
    if (last_md_ && md < *last_md_) {
      return error("measured depth decreases from " +
                   vantor::helper::numbers::format_f64(*last_md_) + " to " +
                   vantor::helper::numbers::format_f64(md));
    }
    // The first station at measured depth 0 is the collar: it takes the reference point's place.
    if (!last_md_ && md == 0) collar_given_ = true;
    last_md_ = md;
    return {};
  }

  Result<void> path_station(const RecordView& record) {
    VANTOR_TRY(const auto v, numbers<4>(record, "measured depth, z, dx, dy"));
    VANTOR_TRY_VOID(start_station(record, Form::Path, v[0]));
    const auto& ref = *reference_;
    points_.push_back({ref[0] + v[2], ref[1] + v[3], v[1]});
    return {};
  }

  Result<void> survey_station(const RecordView& record) {
    VANTOR_TRY(const auto v, numbers<3>(record, "measured depth, inclination, azimuth"));
    if (v[1] < 0 || v[1] > 180) {
      return error("inclination " + vantor::helper::numbers::format_f64(v[1]) +
                   " outside 0 to 180 degrees");
    }
    VANTOR_TRY_VOID(start_station(record, Form::Survey, v[0]));
    constexpr double kRadians = std::numbers::pi / 180;
    const double inclination = v[1] * kRadians;
    const double azimuth = v[2] * kRadians;
    if (!station_) {
      // Vertical from the reference point down to the first station, unless that is the collar.
      station_ = Station{0, v[0] == 0 ? inclination : 0, v[0] == 0 ? azimuth : 0, 0, 0, 0};
      if (v[0] == 0) {
        points_.push_back(survey_point(*station_));
        return {};
      }
    }
    const std::optional<Station> next =
        next_by_minimum_curvature(*station_, v[0], inclination, azimuth);
    if (!next) {
      return error("the hole turns back on itself at measured depth " +
                   vantor::helper::numbers::format_f64(v[0]));
    }
    station_ = next;
    const Point p = survey_point(*station_);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      return error("the station at measured depth " + vantor::helper::numbers::format_f64(v[0]) +
                   " has no finite position");
    }
    points_.push_back(p);
    return {};
  }

  // x and y of the station, and its depth below the reference point in place of z.
  Point survey_point(const Station& s) const {
    const auto& ref = *reference_;
    return {ref[0] + s.east, ref[1] + s.north, s.depth};
  }

  Result<void> survey_method(const RecordView& record) {
    const std::string_view method = record.values.empty() ? std::string_view() : record.values[0];
    if (!equals_ignoring_ascii_case(method, "Minimum Curvature")) {
      return error("DEVIATION_SURVEY method \"" + std::string(method) +
                   "\" is not read (only \"Minimum Curvature\")");
    }
    if (form_ == Form::Path) {
      return error("both PATH and STATION lines: a well path takes one form");
    }
    form_ = Form::Survey;
    return {};
  }

  void count_skipped(std::string_view key) {
    for (auto& [seen, count] : skipped_) {
      if (seen == key) {
        ++count;
        return;
      }
    }
    skipped_.emplace_back(std::string(key), 1);
  }

  std::optional<std::array<double, 3>> reference_;
  Form form_ = Form::None;
  bool collar_given_ = false;
  std::optional<double> last_md_;
  std::optional<Station> station_;
  // PATH stations in the file's frame, or survey stations with their depth as z.
  std::vector<Point> points_;
  std::vector<std::pair<std::string, std::size_t>> skipped_;
};

// The name a well's errors give it: its HEADER name as far as read, else the fallback.
std::string name_so_far(const std::vector<GocadRecord>& header, std::string_view fallback_name) {
  for (const GocadRecord& record : header) {
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    if (const std::string* name = record.find("name"); name != nullptr && !name->empty()) {
      return *name;
    }
  }
  return std::string(fallback_name);
}

}  // namespace

Result<FileGeometries> read_well(ParseBuffer& buffer, ZMode z_mode,
                                 const std::optional<std::string>& group_zpositive,
                                 std::string_view fallback_name) {
  // One pass over the object: path records go to the reader as they stream past (no copy per
  // station), every other record is kept as the header.
  std::vector<GocadRecord> header;
  WellReader reader;
  RecordView scratch;
  std::optional<ErrorReport> failed;
  auto on_record = [&](const RecordView& r) -> Result<Flow> {
    if (WellReader::is_path_record(r)) {
      if (auto taken = reader.take(r); !taken) {
        failed = std::move(taken).error();
        return Flow::Stop;
      }
      return Flow::Continue;
    }
    if (r.kind == RecordKind::PropertyEntry || r.kind == RecordKind::PropertyMap) {
      header.push_back(to_owned(r));
    }
    return Flow::Continue;
  };
  VANTOR_TRY(const LoopEnd end, run_record_loop(buffer, scratch, on_record));
  (void)end;
  if (failed) {
    return ErrorReport::message("Well " + name_so_far(header, fallback_name) + ": " +
                                failed->display());
  }
  inherit_zpositive(header, group_zpositive);
  VANTOR_TRY(const GocadGeomInfo info,
             geom_info_from_records(header, z_mode, GocadType::Well, fallback_name));
  Result<FileGeometries> well = reader.finish(info.name, info.keeps_z());
  if (!well) return ErrorReport::message("Well " + info.name + ": " + well.error().display());
  return well;
}

}  // namespace vantor::parsers::gocad
