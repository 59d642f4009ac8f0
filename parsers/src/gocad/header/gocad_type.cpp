/*
 * Translates object types to and from the forms used around the parser: a display name, the word
 * in an object's first line, and the number by which callers request a kind. selects builds on
 * requested_kind_of, so a new type needs an entry in each switch and in the word table to be read,
 * listed and filtered.
 */
#include "parsers/gocad/gocad_type.hpp"

namespace vantor::parsers::gocad {

std::string_view display(GocadType type) {
  switch (type) {
    case GocadType::TSolid:
      return "TSolid";
    case GocadType::TSurf:
      return "TSurf";
    case GocadType::Voxet:
      return "Voxet";
    case GocadType::SGrid:
      return "SGrid";
    case GocadType::GSurf2D:
      return "GSurf2D";
    case GocadType::PLine:
      return "PLine";
    case GocadType::VSet:
      return "VSet";
    case GocadType::Well:
      return "Well";
  }
  return "?";
}

std::optional<GocadType> gocad_type_from_word(std::string_view word) {
  // Modelling scripts write `Tsurf`, `PLINE`, ...; GOCAD itself compares in upper case.
  struct Word {
    std::string_view text;
    GocadType type;
  };

  // Two words differ from the display names: "LightTSolid" reads as TSolid, and GSurf2D is written
  // "GSurf", so its display name does not read back.
  static constexpr Word kWords[] = {
      {"TSurf", GocadType::TSurf},        {"TSolid", GocadType::TSolid},
      {"LightTSolid", GocadType::TSolid}, {"PLine", GocadType::PLine},
      {"VSet", GocadType::VSet},          {"Voxet", GocadType::Voxet},
      {"SGrid", GocadType::SGrid},        {"GSurf", GocadType::GSurf2D},
      {"Well", GocadType::Well},
  };
  for (const Word& known : kWords) {
    if (equals_ignoring_ascii_case(word, known.text)) return known.type;
  }
  return std::nullopt;
}

// Well is no mesh type either, so false does not imply a grid.
bool is_mesh_type(GocadType type) {
  return type == GocadType::TSolid || type == GocadType::TSurf || type == GocadType::PLine ||
         type == GocadType::VSet;
}

RequestedKind requested_kind_of(GocadType type) {
  switch (type) {
    case GocadType::TSolid:
      return 4;
    case GocadType::TSurf:
      return 3;
    case GocadType::Voxet:
      return 5;
    case GocadType::SGrid:
      return 6;
    case GocadType::GSurf2D:
      return 8;
    case GocadType::PLine:
      return 2;
    case GocadType::VSet:
      return 1;
    case GocadType::Well:
      return kWellKind;
  }
  return 0;
}

// A PLine answers to both 2 and 7. requested_kind_of reports just 2 for it, which is why 7 needs
// its own test.
bool selects(RequestedKind requested, GocadType type) {
  if (requested == kAllKinds) return true;
  if (type == GocadType::PLine && (requested == 2 || requested == 7)) return true;
  return requested == requested_kind_of(type);
}

}  // namespace vantor::parsers::gocad
