#pragma once

#include <string_view>

#include "helper/error_report.hpp"

namespace vantor::parsers::obj {

// Errors of the OBJ and MTL loader: a plain enumeration without fields.
class ObjLoadError {
 public:
  enum class Kind : unsigned char {
    OpenFileFailed,
    ReadError,
    UnrecognizedCharacter,
    PositionParseError,
    NormalParseError,
    TexcoordParseError,
    FaceParseError,
    MaterialParseError,
    InvalidObjectName,
    InvalidPolygon,
    FaceVertexOutOfBounds,
    FaceTexCoordOutOfBounds,
    FaceNormalOutOfBounds,
    FaceColorOutOfBounds,
    InvalidLoadOptionConfig,
    GenericFailure,
  };
  static constexpr vantor::helper::ErrorDomain kDomain = vantor::helper::ErrorDomain::ObjLoad;

  constexpr ObjLoadError(Kind kind) : kind_(kind) {}  // NOLINT(google-explicit-constructor)

  Kind kind() const { return kind_; }

  // "open file failed", "read error", ... "generic failure".
  std::string_view display() const;

  // The variant's name: "OpenFileFailed", "ReadError", ... "GenericFailure".
  std::string_view variant_name() const;

 private:
  Kind kind_;
};

constexpr vantor::helper::ErrorDomain domain_of(ObjLoadError::Kind) {
  return vantor::helper::ErrorDomain::ObjLoad;
}

}  // namespace vantor::parsers::obj
