#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "helper/ascii_case.hpp"

namespace vantor::parsers::gocad {

// The object type named on a GOCAD first line; the order is the index used in tables.
// A Well is read as the line of its path (a PLine geometry).
enum class GocadType : std::uint8_t { TSolid, TSurf, Voxet, SGrid, GSurf2D, PLine, VSet, Well };

// Display text of a type ("TSolid", "TSurf", "Voxet", "SGrid", "GSurf2D", "PLine", "VSet",
// "Well").
std::string_view display(GocadType type);

using vantor::helper::equals_ignoring_ascii_case;

// The type a first-line word names, ignoring ASCII case ("LightTSolid" is a TSolid, "GSurf" a
// GSurf2D, "TSURF" and "Tsurf" a TSurf); nullopt for any other word.
std::optional<GocadType> gocad_type_from_word(std::string_view word);

// True for the types whose body holds vertices and elements (TSolid, TSurf, PLine, VSet).
bool is_mesh_type(GocadType type);

// The code a caller of the header scan passes to select objects; 0 selects every object.
using RequestedKind = std::uint8_t;

inline constexpr RequestedKind kAllKinds = 0;
inline constexpr RequestedKind kTSurfKind = 3;
inline constexpr RequestedKind kWellKind = 9;

// The code of a type: TSolid 4, TSurf 3, Voxet 5, SGrid 6, GSurf2D 8, PLine 2, VSet 1, Well 9.
RequestedKind requested_kind_of(GocadType type);

// Whether `requested` selects objects of `type` (0 selects all; 2 and 7 both select PLine).
bool selects(RequestedKind requested, GocadType type);

}  // namespace vantor::parsers::gocad
