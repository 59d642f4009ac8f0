#include "path_text.hpp"

namespace vantor {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is ill-formed.
std::size_t utf8_sequence_length(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = utf8_sequence_length(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = utf8_sequence_length(bytes);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      length = 1;
    } else {
      text.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

orvela_helper::Result<std::string> path_text(const std::filesystem::path& path) {
  const std::string& native = path.native();
  if (is_valid_utf8(native)) return native;
  return orvela_helper::ErrorReport::message("Path is not valid UTF-8 text: " + lossy_utf8(native));
}

std::string path_key(const std::filesystem::path& path) {
  std::string key;
  bool first = true;
  for (const std::filesystem::path& component : path) {
    const std::string& part = component.native();
    if (part.empty() || part == ".") continue;
    // A root directory "/" stays distinguishable from a relative first component.
    if (!first && key.back() != '/') key += '/';
    key += part;
    first = false;
  }
  return key;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_key(a) == path_key(b);
}

}  // namespace vantor
