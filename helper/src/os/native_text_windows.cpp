// Windows names are UTF-16 (std::filesystem::path::string_type is std::wstring there).

#include "helper/native_text.hpp"

namespace vantor::helper {

namespace {

// The view borrows `text`, which must outlive it. The assertion stops the build where wchar_t is
// not 16 bits wide.
std::u16string_view as_utf16(const std::wstring& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace

// Gives nullopt when the name holds an unpaired surrogate.
std::optional<std::string> native_utf8(const std::wstring& text) {
  return utf8_from_utf16(as_utf16(text));
}

std::string native_lossy_utf8(const std::wstring& text) {
  return lossy_utf8_from_utf16(as_utf16(text));
}

// Malformed UTF-8 turns into U+FFFD, so distinct inputs can give the same name.
std::wstring wide_from_utf8(std::string_view text) {
  const std::u16string wide = utf16_from_utf8(text);
  return {reinterpret_cast<const wchar_t*>(wide.data()), wide.size()};
}

}  // namespace vantor::helper
