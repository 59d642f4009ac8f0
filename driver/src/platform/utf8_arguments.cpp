/*
 * Builds an argv-style array over strings that the object owns: storage_ is filled first, then
 * pointers_ is aimed into it and closed with a null.
 */
#include "platform/utf8_arguments.hpp"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

#include "helper/native_text.hpp"
#endif

namespace vantor::platform {

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#if defined(_WIN32)
  int count = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count); wide != nullptr) {
    for (int i = 0; i < count; ++i) {
      storage_.push_back(helper::native_lossy_utf8(std::wstring(wide[i], std::wcslen(wide[i]))));
    }
    ::LocalFree(wide);
  } else {
    storage_.assign(argv, argv + argc);
  }
#else
  storage_.assign(argv, argv + argc);
#endif
  // Only once storage_ is complete: growing it could move the strings and leave earlier pointers
  // dangling.
  for (std::string& argument : storage_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace vantor::platform
