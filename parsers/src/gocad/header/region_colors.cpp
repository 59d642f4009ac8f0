/*
 * Builds an object's table of region colours from its header records. The two collect functions
 * take records one at a time, adding REGION entries to a list and keeping the strings of the
 * latest HEADER block; the build step then joins the two by region name. It must run after the
 * records have been collected, since it sees only what the list and the strings hold by then.
 */
#include "parsers/gocad/region_colors.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "helper/utf8.hpp"
#include "parsers/gocad/color.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;

constexpr std::string_view kPrefix = "*regions*";
constexpr std::string_view kSuffix = "*solid*color";

// Three numbers separated by whitespace, or a colour name; nullopt when neither.
std::optional<std::array<float, 3>> region_colour(const std::string& value) {
  // The added line feed gives the last number an end to stop at.
  std::string line = value;
  line.push_back('\n');
  scan::Scanner s{line.data(), line.data() + line.size()};
  std::array<float, 3> rgb{};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    if (i > 0) {
      // At least one whitespace character must separate the numbers, and the final line feed is
      // never skipped. For `1 0` the third round therefore finds no separator, `ok` turns false
      // and the value is tried as a colour name.
      const char* before = s.p;
      while (s.p != s.end && scan::is_whitespace(*s.p) && s.p + 1 != s.end) ++s.p;
      ok = s.p != before;
    }
    double number = 0;
    ok = ok && scan::number(s, number) == Step::Ok;
    rgb[static_cast<std::size_t>(i)] = static_cast<float>(number);
  }
  if (ok) return rgb;
  if (auto named = named_color(value)) return std::array<float, 3>{named->r, named->g, named->b};
  return std::nullopt;
}

}  // namespace

vantor::helper::Result<void> collect_region(const GocadRecord& record, RegionList& regions) {
  if (record.kind != RecordKind::PropertyEntry || record.text != "REGION") return {};
  // An entry with too few values is ignored without an error, unlike bad UTF-8 or a bad id, which
  // fail and add nothing.
  if (record.values.size() < 2) return {};
  if (auto error = helper::utf8_error(record.values[0])) return ErrorReport::message(*error);
  if (auto error = helper::utf8_error(record.values[1])) return ErrorReport::message(*error);
  std::int64_t id = 0;
  if (!scan::to_i64(record.values[1], id)) {
    return ErrorReport::message("invalid digit found in string: '" + record.values[1] + "'");
  }
  regions.emplace_back(record.values[0], id);
  return {};
}

vantor::helper::Result<void> collect_header_strings(const GocadRecord& record,
                                                    std::optional<HeaderStrings>& strings) {
  if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") return {};
  // Filled aside and moved in at the end, so a text that is not UTF-8 leaves the previous block's
  // strings untouched.
  HeaderStrings fresh;
  fresh.reserve(record.map.size());
  for (const auto& [key, value] : record.map) {
    if (auto error = helper::utf8_error(key)) return ErrorReport::message(*error);
    if (auto error = helper::utf8_error(value)) return ErrorReport::message(*error);
    fresh.emplace_back(key, value);
  }
  strings = std::move(fresh);
  return {};
}

vantor::helper::Result<std::optional<RegionColourTable>> build_region_colour_table(
    const std::optional<HeaderStrings>& strings, const RegionList& regions,
    std::string_view object_name) {
  // No HEADER means no table; a HEADER without regions still gives one, with no rows.
  if (!strings) return std::optional<RegionColourTable>();
  // A last block without a name (a well's SYMBOL/STATUS block) names no other object.
  std::string_view name = object_name;
  for (const auto& [key, value] : *strings) {
    if (key == "name") {
      name = value;
      break;
    }
  }

  // Region name -> colour; the first key naming a region wins.
  std::unordered_map<std::string_view, std::array<float, 3>> colours;
  for (const auto& [key, value] : *strings) {
    const std::string_view k = key;
    // The length test guards the subtraction below: in `*regions*solid*color` (20 characters)
    // prefix and suffix share a star, and 20 - 9 - 12 would wrap around.
    // `*regions*top*solid*color` has 24, leaving 3 for `top`.
    if (k.size() < kPrefix.size() + kSuffix.size() || !k.starts_with(kPrefix) ||
        !k.ends_with(kSuffix)) {
      continue;
    }
    if (auto rgb = region_colour(value)) {
      // The map's keys are views into `strings`, which outlives it. A value that is no colour
      // never gets here, so a later key for the same region can still supply one.
      colours.emplace(k.substr(kPrefix.size(), k.size() - kPrefix.size() - kSuffix.size()), *rgb);
    }
  }

  RegionColourTable table;
  table.key = "m_regions_";
  table.key += name;
  for (const auto& [region, id] : regions) {
    // White unless a key colours the region.
    RegionColour row{region, id, region, {1.0f, 1.0f, 1.0f}};
    if (auto it = colours.find(region); it != colours.end()) row.colour = it->second;
    table.rows.push_back(std::move(row));
  }
  // Stable, so regions sharing an id stay in the order they were collected.
  std::stable_sort(table.rows.begin(), table.rows.end(),
                   [](const RegionColour& a, const RegionColour& b) { return a.id < b.id; });
  return std::optional<RegionColourTable>(std::move(table));
}

}  // namespace vantor::parsers::gocad
