#pragma once

// What an object's header says about colouring it: the PROPERTY_CLASS_HEADER blocks, the units
// of its properties and the painted variable of its HEADER.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/gocad/record.hpp"
#include "parsers/object_header.hpp"

namespace vantor::parsers::gocad {

// The styles of an object's header records, in file order: one per PROPERTY_CLASS_HEADER block
// (the mesh form `PROPERTY_CLASS_HEADER name {` or the grid form `PROPERTY_CLASS_HEADER n name {`;
// one per property when several properties share the class), then one per property that has a
// unit (PROP_UNIT n, a mesh's UNITS / PROPERTY_UNITS) and no block. Keys may carry a leading
// `*`. A clip that is not a finite number is left unset with a WARN naming `object_label`, the
// class and the key; a text that is not UTF-8 is left unset. Never fails.
std::vector<PropertyStyle> property_styles(const std::vector<GocadRecord>& records,
                                           std::string_view object_label);

// The first HEADER block's "*painted*variable" when its "painted" key is on ("on" or "true", any
// case); nullopt otherwise, or when the variable is empty or not UTF-8.
std::optional<std::string> painted_variable(const std::vector<GocadRecord>& records);

}  // namespace vantor::parsers::gocad
