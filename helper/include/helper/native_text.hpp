#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The operating system's names (file names, command-line arguments) as the UTF-8 text used
// everywhere inside. POSIX names are bytes already; Windows names are UTF-16 and convert here,
// so no other file needs to know which one it runs on.

namespace vantor::helper {

// UTF-16 as UTF-8; nullopt when it holds an unpaired surrogate (which no UTF-8 can carry).
std::optional<std::string> utf8_from_utf16(std::u16string_view text);

// The same, with every unpaired surrogate as U+FFFD, for messages about such names.
std::string lossy_utf8_from_utf16(std::u16string_view text);

// UTF-8 as UTF-16, every ill-formed byte as U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);

// A native string (std::filesystem::path::string_type) as UTF-8; nullopt when it is not valid
// text (ill-formed bytes on POSIX, unpaired surrogates on Windows).
std::optional<std::string> native_utf8(const std::filesystem::path::string_type& text);

// The same, with what is not valid text as U+FFFD.
std::string native_lossy_utf8(const std::filesystem::path::string_type& text);

#if defined(_WIN32)
// UTF-8 as the UTF-16 text that Windows' wide calls take.
std::wstring wide_from_utf8(std::string_view text);
#endif

}  // namespace vantor::helper
