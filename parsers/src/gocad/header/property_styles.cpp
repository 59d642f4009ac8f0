/*
 * Turns header records into property styles in two passes. The first gathers names, classes and
 * units from the declaration records into one list of slots, so a class block may stand before the
 * declarations it refers to. The second reads each PROPERTY_CLASS_HEADER block, looks up the slots
 * it serves, emits their styles and marks them styled. Slots left unmarked that have a unit then
 * get a style holding just that. The painted variable is read separately and shares no state with
 * this.
 */
#include "header/property_styles.hpp"

#include <cmath>
#include <cstdint>

#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

constexpr const char* kTarget = "orvela_parsers::gocad";
// A map's control points: "*colormap*NAME*colors" (the leading star already dropped).
constexpr std::string_view kMapPrefix = "colormap*";
constexpr std::string_view kMapSuffix = "*colors";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && scan::is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && scan::is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A non-empty UTF-8 text, or nullopt.
std::optional<std::string> text_or_absent(std::string_view text) {
  if (text.empty() || !helper::is_utf8(text)) return std::nullopt;
  return std::string(text);
}

// A property name as written (names may start with a blank), or nullopt when it is blank or
// not UTF-8.
std::optional<std::string> name_or_absent(std::string_view name) {
  if (trimmed(name).empty()) return std::nullopt;
  return text_or_absent(name);
}

// Puts a text that was split into words back together from word `from` on, with one blank between
// words; empty when no words are left.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out.push_back(' ');
    out += words[i];
  }
  return out;
}

// One property as the header declares it. Meshes declare by position (PROPERTIES,
// PROPERTY_CLASSES, UNITS), grids by number (PROPERTY n, PROPERTY_CLASS n, PROP_UNIT n).
struct Declared {
  // Part of the slot's identity together with `key`: position 1 of a mesh and number 1 of a grid
  // are different properties.
  bool grid = false;
  std::int64_t key = 0;  // position or number
  std::string name;
  std::string class_name;
  std::string unit;
  // Set once a class block has covered this property, so the closing pass over units does not give
  // it a second style.
  bool styled = false;
};

class Declarations {
 public:
  void take(const GocadRecord& record) {
    const std::string& key = record.text;
    if (key == "PROPERTIES") {
      by_position(record.values, &Declared::name);
    } else if (key == "PROPERTY_CLASSES") {
      by_position(record.values, &Declared::class_name);
    } else if (key == "UNITS" || key == "PROPERTY_UNITS") {
      by_position(record.values, &Declared::unit);
    } else if (key == "PROPERTY") {
      by_number(record.values, &Declared::name);
    } else if (key == "PROPERTY_CLASS") {
      by_number(record.values, &Declared::class_name);
    } else if (key == "PROP_UNIT") {
      by_number(record.values, &Declared::unit);
    }
  }

  // The declared properties of a class block: for the grid form the one of its number, else
  // those whose class is `class_name` (blanks around names ignored).
  std::vector<Declared*> of_class(std::optional<std::int64_t> number, std::string_view class_name) {
    // The pointers lead into `list_`, so they hold only until take() adds a slot;
    // property_styles() finishes all its take() calls first.
    std::vector<Declared*> found;
    for (Declared& d : list_) {
      // A grid slot is returned even when it has no name, since its unit may still be of use; a
      // mesh slot without a name is passed over.
      if (number ? d.grid && d.key == *number
                 : !d.grid && trimmed(d.class_name) == class_name && !d.name.empty()) {
        found.push_back(&d);
      }
    }
    return found;
  }

  std::vector<Declared>& list() { return list_; }

 private:
  // Fills one field across the slots by index: PROPERTIES `a b` followed by UNITS `m s` leaves
  // slot 0 with name a and unit m, slot 1 with b and s. A repeated record overwrites the values at
  // the positions it lists.
  void by_position(const std::vector<std::string>& values, std::string Declared::*field) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      slot(false, static_cast<std::int64_t>(i)).*field = values[i];
    }
  }

  // `n text...`: the text of the property numbered n.
  void by_number(const std::vector<std::string>& values, std::string Declared::*field) {
    std::int64_t number = 0;
    // A number without text, or a first word that is no integer, declares nothing and leaves the
    // slots as they are.
    if (values.size() < 2 || !scan::to_i64(values[0], number)) return;
    slot(true, number).*field = joined(values, 1);
  }

  // Finds the slot or appends an empty one, so the declaration records may come in any order. The
  // reference is used at once, because the next append can move the list.
  Declared& slot(bool grid, std::int64_t key) {
    for (Declared& d : list_) {
      if (d.grid == grid && d.key == key) return d;
    }
    Declared& d = list_.emplace_back();
    d.grid = grid;
    d.key = key;
    return d;
  }

  std::vector<Declared> list_;
};

// What one PROPERTY_CLASS_HEADER block says, whichever properties it serves.
struct ClassStyle {
  std::optional<std::string> map_name;
  std::optional<std::string> control_points;
  std::optional<double> low_clip, high_clip;
  std::optional<std::string> unit;
};

ClassStyle class_style(const GocadRecord& block, std::string_view class_name,
                       std::string_view object_label) {
  ClassStyle style;
  std::optional<std::string> map_key;  // the map named by "colormap:"
  // (NAME, text) of each "*colormap*NAME*colors" key.
  std::vector<std::pair<std::string_view, std::string_view>> maps;
  for (const auto& [raw_key, raw_value] : block.map) {
    std::string_view key = trimmed(raw_key);
    // Files write "*low_clip" and "low_clip" alike.
    if (key.starts_with('*')) key.remove_prefix(1);
    const std::string_view value = trimmed(raw_value);
    if (key == "low_clip" || key == "high_clip") {
      double number = 0;
      // Both spellings of a key write to the same field, so the later one in the block decides.
      std::optional<double>& clip = key == "low_clip" ? style.low_clip : style.high_clip;
      if (scan::to_f64(value, number) && std::isfinite(number)) {
        clip = number;
      } else {
        // Clears what an earlier spelling of the same key may have set, so the clip ends up unset
        // rather than stale.
        clip.reset();
        VANTOR_WARN(kTarget, "PROPERTY_CLASS_HEADER " << class_name << " of " << object_label
                                                      << ": " << raw_key << " is not a number: '"
                                                      << value << "'");
      }
    } else if (key == "colormap") {
      map_key = text_or_absent(value);
    } else if (key == "unit") {
      // The length test must come first and be strict. In `colormap*colors` (15 characters) prefix
      // and suffix share a star, and 15 - 9 - 7 would wrap around; more than 16 also guarantees a
      // name of at least one character. `colormap*rainbow*colors` has 23, which leaves 7 for
      // `rainbow`.
      style.unit = text_or_absent(value);
    } else if (key.size() > kMapPrefix.size() + kMapSuffix.size() && key.starts_with(kMapPrefix) &&
               key.ends_with(kMapSuffix)) {
      const std::string_view name =
          key.substr(kMapPrefix.size(), key.size() - kMapPrefix.size() - kMapSuffix.size());
      maps.emplace_back(name, value);
    }
  }
  // The control points belong to the map in use: the one "colormap:" names, else the first
  // one given.
  const std::pair<std::string_view, std::string_view>* chosen = nullptr;
  // When "colormap:" names a map that has no colours key here, nothing is chosen: the name is kept
  // and the control points stay unset.
  for (const auto& entry : maps) {
    if (!map_key || equals_ignoring_ascii_case(entry.first, *map_key)) {
      chosen = &entry;
      break;
    }
  }
  if (chosen != nullptr) {
    style.control_points = text_or_absent(chosen->second);
    if (!map_key) map_key = text_or_absent(chosen->first);
  }
  style.map_name = std::move(map_key);
  return style;
}

}  // namespace

std::vector<PropertyStyle> property_styles(const std::vector<GocadRecord>& records,
                                           std::string_view object_label) {
  Declarations declared;
  for (const GocadRecord& record : records) {
    if (record.kind == RecordKind::PropertyEntry) declared.take(record);
  }
  std::vector<PropertyStyle> styles;
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyMap || record.text != "PROPERTY_CLASS_HEADER") continue;
    const std::vector<std::string>& label = record.values;
    std::optional<std::int64_t> number;
    std::int64_t n = 0;
    // A number counts only when a name follows it: `3 porosity` is grid property 3 of class
    // porosity, while a lone `3` is a mesh class called 3.
    if (label.size() >= 2 && scan::to_i64(label[0], n)) number = n;
    const std::string class_name = joined(label, number ? 1 : 0);
    const ClassStyle style = class_style(record, class_name, object_label);
    auto add = [&](std::string_view property, std::string_view own_unit) {
      std::optional<std::string> name = name_or_absent(property);
      if (!name) return;
      PropertyStyle& out = styles.emplace_back();
      out.property = std::move(*name);
      out.map_name = style.map_name;
      out.control_points = style.control_points;
      out.low_clip = style.low_clip;
      out.high_clip = style.high_clip;
      out.unit = text_or_absent(trimmed(own_unit));
      // The property's own declared unit goes before the block's, which also steps in when the own
      // unit is blank or not UTF-8.
      if (!out.unit) out.unit = style.unit;
    };
    std::vector<Declared*> properties = declared.of_class(number, trimmed(class_name));
    bool added = false;
    for (Declared* d : properties) {
      if (d->name.empty()) continue;
      add(d->name, d->unit);
      // Marked even if add() dropped the name as blank or not UTF-8; the block has dealt with this
      // property either way.
      d->styled = true;
      added = true;
    }
    // No declared name to use, so the class name stands in for the property. The list is non-empty
    // here only for a grid number declared without a name, such as a PROP_UNIT 2 with no PROPERTY
    // 2; its unit is still taken, and marking it keeps the last loop from listing it again.
    if (!added) {
      const std::string_view unit = properties.empty() ? std::string_view() : properties[0]->unit;
      add(class_name, unit);
      for (Declared* d : properties) d->styled = true;
    }
  }
  for (const Declared& d : declared.list()) {
    if (d.styled || trimmed(d.unit).empty()) continue;
    // A slot with a unit but no name goes by its class name; if that is blank too,
    // name_or_absent() drops it.
    const std::string& property = d.name.empty() ? d.class_name : d.name;
    std::optional<std::string> name = name_or_absent(property);
    std::optional<std::string> unit = text_or_absent(trimmed(d.unit));
    if (!name || !unit) continue;
    PropertyStyle& out = styles.emplace_back();
    out.property = std::move(*name);
    out.unit = std::move(unit);
  }
  return styles;
}

std::optional<std::string> painted_variable(const std::vector<GocadRecord>& records) {
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    const std::string* painted = record.find("painted");
    const std::string* variable = record.find("*painted*variable");
    // The first HEADER settles the answer: when it lacks either key, later HEADER blocks are not
    // consulted.
    if (painted == nullptr || variable == nullptr) return std::nullopt;
    const std::string_view on = trimmed(*painted);
    if (!equals_ignoring_ascii_case(on, "on") && !equals_ignoring_ascii_case(on, "true")) {
      return std::nullopt;
    }
    return text_or_absent(trimmed(*variable));
  }
  return std::nullopt;
}

}  // namespace vantor::parsers::gocad
