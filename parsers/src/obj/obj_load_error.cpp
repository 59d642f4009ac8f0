/*
 * Maps an OBJ load error's kind to two fixed texts: a lower-case phrase for messages and the
 * enumerator's own spelling. The two switches run in parallel, so a new kind needs a case in both,
 * or it falls through to the generic text.
 */
#include "parsers/obj/obj_load_error.hpp"

namespace vantor::parsers::obj {

// The views point at string literals, so they stay valid after the error object is gone.
std::string_view ObjLoadError::display() const {
  switch (kind_) {
    case Kind::OpenFileFailed:
      return "open file failed";
    case Kind::ReadError:
      return "read error";
    case Kind::UnrecognizedCharacter:
      return "unrecognized character";
    case Kind::PositionParseError:
      return "position parse error";
    case Kind::NormalParseError:
      return "normal parse error";
    case Kind::TexcoordParseError:
      return "texcoord parse error";
    case Kind::FaceParseError:
      return "face parse error";
    // For materials this covers more than colours: "illum 256" ends here too, as the value does
    // not fit 8 bits, and so does a texture keyword without a name.
    case Kind::MaterialParseError:
      return "material parse error";
    // Also given for a "newmtl" line with no name after it, not just for objects.
    case Kind::InvalidObjectName:
      return "invalid object name";
    case Kind::InvalidPolygon:
      return "invalid polygon";
    case Kind::FaceVertexOutOfBounds:
      return "face vertex index out of bounds";
    case Kind::FaceTexCoordOutOfBounds:
      return "face texcoord index out of bounds";
    case Kind::FaceNormalOutOfBounds:
      return "face normal index out of bounds";
    case Kind::FaceColorOutOfBounds:
      return "face vertex color index out of bounds";
    // The one phrase that does not follow its enumerator's name.
    case Kind::InvalidLoadOptionConfig:
      return "mutually exclusive load options";
    // The material reader returns this when its count reaches the value reserved for free index
    // slots.
    case Kind::GenericFailure:
      return "generic failure";
  }
  // Reached only by a value outside the cases above; with no default label, compilers can warn
  // about a kind left out.
  return "generic failure";
}

// Must match the enumerator letter for letter, unlike the phrases of display().
std::string_view ObjLoadError::variant_name() const {
  switch (kind_) {
    case Kind::OpenFileFailed:
      return "OpenFileFailed";
    case Kind::ReadError:
      return "ReadError";
    case Kind::UnrecognizedCharacter:
      return "UnrecognizedCharacter";
    case Kind::PositionParseError:
      return "PositionParseError";
    case Kind::NormalParseError:
      return "NormalParseError";
    case Kind::TexcoordParseError:
      return "TexcoordParseError";
    case Kind::FaceParseError:
      return "FaceParseError";
    case Kind::MaterialParseError:
      return "MaterialParseError";
    case Kind::InvalidObjectName:
      return "InvalidObjectName";
    case Kind::InvalidPolygon:
      return "InvalidPolygon";
    case Kind::FaceVertexOutOfBounds:
      return "FaceVertexOutOfBounds";
    case Kind::FaceTexCoordOutOfBounds:
      return "FaceTexCoordOutOfBounds";
    case Kind::FaceNormalOutOfBounds:
      return "FaceNormalOutOfBounds";
    case Kind::FaceColorOutOfBounds:
      return "FaceColorOutOfBounds";
    case Kind::InvalidLoadOptionConfig:
      return "InvalidLoadOptionConfig";
    case Kind::GenericFailure:
      return "GenericFailure";
  }
  return "GenericFailure";
}

}  // namespace vantor::parsers::obj
