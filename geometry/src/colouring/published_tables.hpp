#pragma once

#include "geometry/colouring/colour_table.hpp"

// The published colour maps at 8 bits (published_tables.cpp says where each comes from).
namespace vantor::geometry::published {

extern const ColourTable kViridis;
extern const ColourTable kCividis;
extern const ColourTable kMagma;
extern const ColourTable kInferno;
extern const ColourTable kPlasma;
extern const ColourTable kTurbo;

}  // namespace vantor::geometry::published
