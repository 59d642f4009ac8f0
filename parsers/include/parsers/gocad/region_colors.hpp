#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// (region name, region id) in the order of the header's REGION lines.
using RegionList = std::vector<std::pair<std::string, std::int64_t>>;

// Every entry of the object's last HEADER block, in block order.
using HeaderStrings = std::vector<std::pair<std::string, std::string>>;

// One row of a region colour table.
struct RegionColour {
  std::string name;
  std::int64_t id = 0;
  std::string display_name;
  std::array<float, 3> colour{1.0f, 1.0f, 1.0f};  // red, green, blue

  friend bool operator==(const RegionColour&, const RegionColour&) = default;
};

// The region colours of one object, keyed "m_regions_<object name>", rows sorted by id.
struct RegionColourTable {
  std::string key;
  std::vector<RegionColour> rows;
  std::array<float, 3> base{1.0f, 1.0f, 1.0f};
};

// Appends the region of a `REGION <name> <id>` line (lines with fewer values are ignored).
// Fails when the name is not UTF-8 or the id not an integer.
vantor::helper::Result<void> collect_region(const GocadRecord& record, RegionList& regions);

// Replaces `strings` with the entries of a HEADER block. Fails when a key or value is not
// UTF-8.
vantor::helper::Result<void> collect_header_strings(const GocadRecord& record,
                                                    std::optional<HeaderStrings>& strings);

// The table for one object: absent without a HEADER block. Its key names the object by the
// block's `name`, else by `object_name` (the first name of the object's HEADER blocks; empty for
// a nameless object, whose header scan completes the key). A region's colour comes from the key
// `*regions*<name>*solid*color` (three numbers, or an X11 colour name); white otherwise.
vantor::helper::Result<std::optional<RegionColourTable>> build_region_colour_table(
    const std::optional<HeaderStrings>& strings, const RegionList& regions,
    std::string_view object_name = {});

}  // namespace vantor::parsers::gocad
