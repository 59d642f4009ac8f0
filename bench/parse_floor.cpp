// Speed floor for reading a GOCAD file: the least work any parser must do. Reads the file in
// 1 MiB blocks, splits it into lines and blank-separated tokens, and reads every token that
// starts like a number with std::from_chars. Nothing is stored. Usage: parse_floor INPUT.ts
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the numbers of one line; returns their sum so the work cannot be optimised away.
double parse_line(const char* p, const char* end, std::size_t& numbers) {
  double sum = 0;
  while (p < end) {
    while (p < end && is_blank(*p)) ++p;
    const char* token = p;
    while (p < end && !is_blank(*p)) ++p;
    if (token == p) break;
    const char* q = token;
    if (*q == '+') ++q;
    if ((*q >= '0' && *q <= '9') || *q == '-' || *q == '.') {
      double value = 0;
      std::from_chars(q, p, value);
      sum += value;
      ++numbers;
    }
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: parse_floor INPUT.ts\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> buffer(kBlock);
  std::size_t kept = 0;
  std::size_t total = 0;
  std::size_t lines = 0;
  std::size_t numbers = 0;
  double sum = 0;
  while (true) {
    const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (n < 0) {
      std::perror("read");
      return 1;
    }
    const std::size_t size = kept + static_cast<std::size_t>(n);
    total += static_cast<std::size_t>(n);
    const char* p = buffer.data();
    const char* end = p + size;
    while (true) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (nl == nullptr) break;
      sum += parse_line(p, static_cast<const char*>(nl), numbers);
      ++lines;
      p = static_cast<const char*>(nl) + 1;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
    if (n == 0) {
      if (kept > 0) sum += parse_line(buffer.data(), buffer.data() + kept, numbers), ++lines;
      break;
    }
  }
  ::close(fd);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu bytes, %zu lines, %zu numbers (sum %g) in %.3f s: %.1f MB/s\n", total, lines,
              numbers, sum, seconds, static_cast<double>(total) / 1e6 / seconds);
  return 0;
}
