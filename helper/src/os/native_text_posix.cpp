// POSIX names are bytes: they are UTF-8 text when they are valid UTF-8.

#include "helper/native_text.hpp"
#include "helper/utf8.hpp"

namespace vantor::helper {

std::optional<std::string> native_utf8(const std::string& text) {
  if (!is_utf8(text)) return std::nullopt;
  return text;
}

std::string native_lossy_utf8(const std::string& text) { return lossy_utf8(text); }

}  // namespace vantor::helper
