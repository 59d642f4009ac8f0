/*
 * Builds the writers' errors, each pairing a Kind with its finished message. Code that must tell
 * errors apart tests the Kind, as open_file does, so the wording serves the reader only.
 */
#include "writers/writer_error.hpp"

#include "helper/quote.hpp"

namespace vantor::writers {
namespace {

// Copies the pieces into one owned string, so the error does not depend on the caller's views.
std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

}  // namespace

WriterError WriterError::InvalidFilename(std::string_view filename) {
  return WriterError(Kind::InvalidFilename, concat({"Try to open invalid file ", filename}));
}

// "Pointset" and "USD-Writer" give "Pointset does not support USD-Writer".
WriterError WriterError::UnsupportedGeometryType(std::string_view geom,
                                                 std::string_view fileformat) {
  return WriterError(Kind::UnsupportedGeometryType,
                     concat({geom, " does not support ", fileformat}));
}

// The writer comes first here, while UnsupportedGeometryType puts the geometry first; both
// parameters are string views, so swapped arguments still compile.
WriterError WriterError::UnsupportedPropertyType(std::string_view writer,
                                                 std::string_view property_type) {
  return WriterError(Kind::UnsupportedPropertyType,
                     concat({writer, " does not support ", property_type}));
}

// The text is passed on as it is, with no prefix.
WriterError WriterError::UnknownError(std::string_view msg) {
  return WriterError(Kind::UnknownError, std::string(msg));
}

// The name is one that failed conversion, so its ill-formed bytes are escaped to keep the message
// printable.
WriterError WriterError::OsStringError(std::string_view oss) {
  return WriterError(
      Kind::OsStringError,
      concat({"Could not convert OsString [",
              helper::quote_text(oss, helper::IllFormedBytes::Escape), "] to String"}));
}

WriterError WriterError::SceneServiceInfoError(std::string_view message) {
  return WriterError(Kind::SceneServiceInfoError,
                     concat({"Error creating `SceneServiceInfo.json`: ", message}));
}

WriterError WriterError::MissingI3SDataError(std::string_view field) {
  return WriterError(Kind::MissingI3SDataError,
                     concat({"MissingI3SData is missing data that must be present: ", field}));
}

WriterError WriterError::IncompatibleGeometryError(std::string_view arg) {
  return WriterError(Kind::IncompatibleGeometryError,
                     concat({"Geometry passed to I3S Writer cannot be processed (NB, currently "
                             "only point-sets and 3D Objects are supported for this format): ",
                             arg}));
}

// The fixed text names the obj writer; other formats use UnsupportedGeometryType, as the USD
// writer does.
WriterError WriterError::TetrahedraNotSupported() {
  return WriterError(Kind::TetrahedraNotSupported,
                     "Tetrahedron based geometries are currently not supported by the obj writer.");
}

WriterError WriterError::VoxetsNotSupported() {
  return WriterError(Kind::VoxetsNotSupported, "Voxets are not supported by the obj writer.");
}

}  // namespace vantor::writers
