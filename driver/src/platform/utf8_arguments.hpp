#pragma once

#include <string>
#include <vector>

namespace vantor::platform {

// The program's arguments as UTF-8 text. POSIX hands them over as they are. Windows hands
// main() its ANSI code page, which cannot hold every name, so there they are read again from
// the UTF-16 command line (an unpaired surrogate becomes U+FFFD).
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);

  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(pointers_.size()) - 1; }

  // argv()[argc()] is nullptr, as in main().
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

}  // namespace vantor::platform
