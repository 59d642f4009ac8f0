/*
 * Finds the colour text in an object's header and turns it into a Color. header_colour picks the
 * value, using type_colour_key for the key that depends on the object type, and parse_color tries
 * four numbers, three numbers, the hexadecimal form and a colour name in that order. The first
 * form that reads wins, and the error arises only when all have failed.
 */
#include "parsers/gocad/color.hpp"

#include <algorithm>
#include <string>

#include "header/x11_colors.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::Color;

// Numbers separated by blanks; the line feed appended by the caller ends the last one.
Step numbers(scan::Scanner& s, float* out, int count) {
  // Values are written as they are read, so a failure leaves the earlier ones in out. Text after
  // the last number is not looked at.
  for (int i = 0; i < count; ++i) {
    if (i > 0) VANTOR_SCAN(scan::blanks1(s));
    double value = 0;
    VANTOR_SCAN(scan::number(s, value));
    out[i] = static_cast<float>(value);
  }
  return Step::Ok;
}

}  // namespace

std::optional<Color> named_color(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '_') continue;
    key.push_back(scan::lower(c));
  }
  const X11Color* first = kX11Colors;
  const X11Color* last = kX11Colors + kX11ColorCount;
  // The binary search needs kX11Colors sorted by name, with names in the same reduced form as the
  // key: "Light_Blue" is looked up as "lightblue".
  const X11Color* it = std::lower_bound(
      first, last, key, [](const X11Color& c, const std::string& k) { return c.name < k; });
  if (it == last || it->name != key) return std::nullopt;
  return Color{1.0f, static_cast<float>(it->r) / 255.0f, static_cast<float>(it->g) / 255.0f,
               static_cast<float>(it->b) / 255.0f};
}

vantor::helper::Result<Color> parse_color(std::string_view text) {
  // A line feed after the text lets the streaming rules see where it ends.
  std::string line(text);
  line.push_back('\n');
  const char* b = line.data();
  const char* e = b + line.size();
  float c[4] = {0, 0, 0, 1};
  {
    scan::Scanner s{b, e};
    // Four numbers must be tried before three, because the shorter rule would also accept "0.2 0.4
    // 0.6 0.5" and drop the last one. The fourth number becomes the first field: Color{0.5, 0.2,
    // 0.4, 0.6}.
    if (numbers(s, c, 4) == Step::Ok) return Color{c[3], c[0], c[1], c[2]};
  }
  {
    scan::Scanner s{b, e};
    // A new scanner starts again at the beginning and overwrites what the first attempt left in
    // c[0] to c[2].
    if (numbers(s, c, 3) == Step::Ok) return Color{1.0f, c[0], c[1], c[2]};
  }
  if (auto color = Color::from_hex_prefix(text)) return *color;
  if (auto named = named_color(text)) return *named;
  // The hexadecimal form is the last one tried: it fails at the '#' or at the digits.
  const FailKind kind = text.starts_with('#') ? FailKind::MapRes : FailKind::Char;
  return vantor::helper::ErrorReport::message("parse_color failed with " +
                                              std::string(fail_kind_name(kind)) + " on '" +
                                              std::string(text) + "'");
}

// An empty result means the type has no key of its own, and header_colour then looks at "color"
// alone.
std::string_view type_colour_key(GocadType type) {
  switch (type) {
    case GocadType::PLine:
    case GocadType::Well:
      return "*line*color";
    case GocadType::VSet:
      return "*atoms*color";
    case GocadType::Voxet:
    case GocadType::SGrid:
      return {};
    case GocadType::TSolid:
    case GocadType::TSurf:
    case GocadType::GSurf2D:
      break;
  }
  return "*solid*color";
}

vantor::helper::Result<std::optional<Color>> header_colour(const std::vector<GocadRecord>& records,
                                                           GocadType type) {
  const std::string_view type_key = type_colour_key(type);
  for (const GocadRecord& record : records) {
    // Only the first HEADER block counts: without a colour in it the answer is empty, even if a
    // later block has one. A colour that is present but does not parse is an error.
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    const std::string* value = record.find("color");
    if (value == nullptr && !type_key.empty()) value = record.find(type_key);
    if (value == nullptr) return std::optional<Color>();
    VANTOR_TRY(Color color, parse_color(*value));
    return std::optional<Color>(color);
  }
  return std::optional<Color>();
}

}  // namespace vantor::parsers::gocad
