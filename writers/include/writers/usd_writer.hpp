#pragma once

#include "geometry/geometry.hpp"
#include "helper/result.hpp"
#include "writers/surface_texture.hpp"
#include "writers/writer_context.hpp"

namespace vantor::writers::usd {

// Writes `geometry` as one USD ASCII mesh document "<name>.usda" (name from the context's
// unique names) into the context's folder. Collections are merged first, structured and
// elevation grids converted to triangle meshes, tetrahedra written as four faces each. Fails
// with UnsupportedGeometryType for point sets, lines and voxets, with the merge or conversion
// error, or with the error of open_file; write errors of the file are returned too. The file
// stays open in the context: the caller closes the context after its last writer.
// With `texture` the mesh takes its texture coordinates (primvars:st) and a material that reads
// its diffuse colour from the image; a texture that does not fit the geometry (see
// SurfaceTexture) fails the call before the file is named.
vantor::helper::Result<void> write_file(const vantor::geometry::Geometry& geometry,
                                        WriterContext& context,
                                        const SurfaceTexture* texture = nullptr);

// The name write_file gives the document of `geometry` (before the context makes it unique): the
// first part's for a collection, the geometry's own otherwise.
const std::string& document_name(const vantor::geometry::Geometry& geometry);

}  // namespace vantor::writers::usd
