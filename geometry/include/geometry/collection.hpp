#pragma once

#include <type_traits>

#include "geometry/geometry.hpp"
#include "geometry/metadata.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

template <class Kind>
concept PrimitivePartKind = std::is_same_v<Kind, PointSet> || std::is_same_v<Kind, MultiLine> ||
    std::is_same_v<Kind, Tin> || std::is_same_v<Kind, Tetrahedral>;

template <class Kind>
concept GridPartKind = std::is_same_v<Kind, Voxet> || std::is_same_v<Kind, ElevationGrid>;

// Appends an empty part of a primitive-based kind and returns it. Its common part copies the
// collection's name, properties (empty columns), feature_info and feature_flag; its metadata
// is `part_metadata` completed from the collection's (empty values filled, missing keys
// appended, set values kept). E.g. `Tin& tin = add_part<Tin>(collection, {});`
template <PrimitivePartKind Kind>
Kind& add_part(Collection& collection, Metadata part_metadata);

// Appends a Voxet or ElevationGrid part holding `grid`, whose header is replaced as above.
template <GridPartKind Kind>
Kind& add_part(Collection& collection, Metadata part_metadata, RegularGrid grid);

// Appends an SGrid part created from the collection's common part and `layout`; fails as
// SGrid::create does (nothing appended then).
vantor::helper::Result<SGrid*> add_part(Collection& collection, Metadata part_metadata,
                                        SGridLayout layout);

// All parts as one geometry: the single part unchanged, or the parts of the first part's kind
// concatenated (indices offset, properties merged; parts of other kinds dropped) with the first
// part's name, metadata, feature_info and feature_flag. Fails with EmptyCollection or the
// property merge error. Several grid parts or a nested collection stop the process.
vantor::helper::Result<Geometry> merge_parts(const Collection& collection);

vantor::helper::Result<Geometry> merge_parts(Collection&& collection);

// A Collection or Subdivided merged with merge_parts; any other kind unchanged (the const
// form copies it).
vantor::helper::Result<Geometry> flatten(const Geometry& geometry);

vantor::helper::Result<Geometry> flatten(Geometry&& geometry);

// The parts of a Collection or Subdivided geometry; nullptr for any other geometry.
std::vector<Geometry>* part_list(Geometry& geometry);

const std::vector<Geometry>* part_list(const Geometry& geometry);

}  // namespace vantor::geometry
