#include "writers/writer_error.hpp"

#include <cstdint>

namespace vantor::writers {
namespace {

std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

void append_hex_escape(std::string& out, std::uint32_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kHex[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out.append("\\u{");
  while (n > 0) out.push_back(digits[--n]);
  out.push_back('}');
}

// Length of the valid UTF-8 sequence at the start of `s` and its code point; 0 when invalid.
std::size_t utf8_sequence(std::string_view s, std::uint32_t* code_point) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  if (b0 < 0x80) {
    *code_point = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  return len;
}

// The quoted diagnostic form of a platform string.
std::string debug_os_string(std::string_view raw) {
  std::string out = "\"";
  while (!raw.empty()) {
    std::uint32_t cp = 0;
    const std::size_t len = utf8_sequence(raw, &cp);
    if (len == 0) {
      append_hex_escape(out, static_cast<unsigned char>(raw[0]));
      raw.remove_prefix(1);
      continue;
    }
    switch (cp) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case 0:
        out.append("\\0");
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          append_hex_escape(out, cp);
        } else {
          out.append(raw.substr(0, len));
        }
    }
    raw.remove_prefix(len);
  }
  out.push_back('"');
  return out;
}

}  // namespace

WriterError WriterError::InvalidFilename(std::string_view filename) {
  return WriterError(Kind::InvalidFilename, concat({"Try to open invalid file ", filename}));
}

WriterError WriterError::UnsupportedGeometryType(std::string_view geom,
                                                 std::string_view fileformat) {
  return WriterError(Kind::UnsupportedGeometryType,
                     concat({geom, " does not support ", fileformat}));
}

WriterError WriterError::UnsupportedPropertyType(std::string_view writer,
                                                 std::string_view property_type) {
  return WriterError(Kind::UnsupportedPropertyType,
                     concat({writer, " does not support ", property_type}));
}

WriterError WriterError::UnknownError(std::string_view msg) {
  return WriterError(Kind::UnknownError, std::string(msg));
}

WriterError WriterError::OsStringError(std::string_view oss) {
  return WriterError(Kind::OsStringError,
                     concat({"Could not convert OsString [", debug_os_string(oss), "] to String"}));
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

}  // namespace vantor::writers
