#pragma once

#include <string>
#include <string_view>

#include "helper/error_report.hpp"

namespace vantor::writers {

// Errors of the output writers (USD ASCII, OBJ and MTL, and the scene-service writer this tool
// never runs, whose variants keep their texts).
class WriterError {
 public:
  enum class Kind : unsigned char {
    InvalidFilename,
    UnsupportedGeometryType,
    UnsupportedPropertyType,
    UnknownError,
    OsStringError,
    SceneServiceInfoError,
    MissingI3SDataError,
    IncompatibleGeometryError,
    TetrahedraNotSupported,
    VoxetsNotSupported,
  };
  static constexpr vantor::helper::ErrorDomain kDomain = vantor::helper::ErrorDomain::Writer;

  // "Try to open invalid file {filename}"
  static WriterError InvalidFilename(std::string_view filename);
  // "{geom} does not support {fileformat}"
  static WriterError UnsupportedGeometryType(std::string_view geom, std::string_view fileformat);
  // "{writer} does not support {property_type}"
  static WriterError UnsupportedPropertyType(std::string_view writer,
                                             std::string_view property_type);
  // The message alone.
  static WriterError UnknownError(std::string_view msg);
  // "Could not convert OsString [{oss:?}] to String"; `oss` holds the platform's raw bytes,
  // shown quoted with escapes and every byte that is not valid UTF-8 as \u{hex}.
  static WriterError OsStringError(std::string_view oss);
  // "Error creating `SceneServiceInfo.json`: {message}"
  static WriterError SceneServiceInfoError(std::string_view message);
  // "MissingI3SData is missing data that must be present: {field}"
  static WriterError MissingI3SDataError(std::string_view field);
  // "Geometry passed to I3S Writer cannot be processed (...): {arg}"
  static WriterError IncompatibleGeometryError(std::string_view arg);
  // The OBJ writer's refusals, each a kind of its own so that the driver can say what converts
  // the object: "Tetrahedron based geometries are currently not supported by the obj writer."
  static WriterError TetrahedraNotSupported();
  // "Voxets are not supported by the obj writer."
  static WriterError VoxetsNotSupported();

  Kind kind() const { return kind_; }

  const std::string& display() const { return text_; }

 private:
  WriterError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

constexpr vantor::helper::ErrorDomain domain_of(WriterError::Kind) {
  return vantor::helper::ErrorDomain::Writer;
}

}  // namespace vantor::writers
