#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor::parsers::gocad {

// The object type named on a GOCAD first line; the order is the index used in tables.
enum class GocadType : std::uint8_t { TSolid, TSurf, Voxet, SGrid, GSurf2D, PLine, VSet };

// Display text of a type ("TSolid", "TSurf", "Voxet", "SGrid", "GSurf2D", "PLine", "VSet").
std::string_view display(GocadType type);

// The type a first-line word names exactly ("LightTSolid" is a TSolid, "GSurf" a GSurf2D);
// nullopt for any other word.
std::optional<GocadType> gocad_type_from_word(std::string_view word);

// True for the types whose body holds vertices and elements (TSolid, TSurf, PLine, VSet).
bool is_mesh_type(GocadType type);

// The code a caller of the header scan passes to select objects; 0 selects every object.
using RequestedKind = std::uint8_t;

inline constexpr RequestedKind kAllKinds = 0;
inline constexpr RequestedKind kTSurfKind = 3;

// The code of a type: TSolid 4, TSurf 3, Voxet 5, SGrid 6, GSurf2D 8, PLine 2, VSet 1.
RequestedKind requested_kind_of(GocadType type);

// Whether `requested` selects objects of `type` (0 selects all; 2 and 7 both select PLine).
bool selects(RequestedKind requested, GocadType type);

}  // namespace vantor::parsers::gocad
