// Speed floor for a TSurf conversion: the least work any converter must do. Reads the file in
// 1 MiB blocks, parses every number of its VRTX/PVRTX and TRGL lines with std::from_chars into
// arrays, and writes the points back as USDA-style and OBJ-style text with std::to_chars through
// 1 MiB buffers. Usage: convert_floor INPUT.ts OUTPUT_DIR
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

class Output {
 public:
  explicit Output(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)), buf_(kBlock) {}

  ~Output() {
    flush();
    ::close(fd_);
  }

  bool ok() const { return fd_ >= 0; }

  char* room(std::size_t n) {
    if (used_ + n > buf_.size()) flush();
    return buf_.data() + used_;
  }

  void done(char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }

  void put(std::string_view s) {
    char* p = room(s.size());
    std::memcpy(p, s.data(), s.size());
    done(p + s.size());
  }

 private:
  void flush() {
    std::size_t off = 0;
    while (off < used_) {
      const ssize_t n = ::write(fd_, buf_.data() + off, used_ - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }

  int fd_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Parses the numbers of one line into the arrays.
void parse_line(std::string_view line, std::vector<double>& xyz, std::vector<std::uint64_t>& tri,
                std::vector<double>& props) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  std::size_t k = i;
  while (k < line.size() && !is_blank(line[k])) ++k;
  const std::string_view keyword = line.substr(i, k - i);
  const bool vertex = keyword == "VRTX" || keyword == "PVRTX";
  const bool triangle = keyword == "TRGL";
  if (!vertex && !triangle) return;
  const char* p = line.data() + k;
  const char* end = line.data() + line.size();
  int field = 0;
  while (p < end) {
    while (p < end && is_blank(*p)) ++p;
    if (p == end) break;
    if (*p == '+') ++p;
    if (triangle || field == 0) {
      std::uint64_t v = 0;
      p = std::from_chars(p, end, v).ptr;
      if (triangle) tri.push_back(v);
    } else {
      double v = 0;
      p = std::from_chars(p, end, v).ptr;
      (field <= 3 ? xyz : props).push_back(v);
    }
    while (p < end && !is_blank(*p)) ++p;
    ++field;
  }
}

char* put_double(char* p, double v) { return std::to_chars(p, p + 32, v).ptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_floor INPUT.ts OUTPUT_DIR\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<double> xyz;
  std::vector<std::uint64_t> tri;
  std::vector<double> props;
  // Room for every number the file could hold (each takes at least two bytes): no array is ever
  // moved while growing, and pages that are never written cost no memory.
  const off_t size = ::lseek(in, 0, SEEK_END);
  ::lseek(in, 0, SEEK_SET);
  if (size > 0) {
    xyz.reserve(static_cast<std::size_t>(size) / 2);
    tri.reserve(static_cast<std::size_t>(size) / 2);
  }
  std::vector<char> block(kBlock);
  std::string carry;
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n <= 0) break;
    std::string_view data(block.data(), static_cast<std::size_t>(n));
    while (!data.empty()) {
      const std::size_t nl = data.find('\n');
      if (nl == std::string_view::npos) {
        carry.append(data);
        break;
      }
      if (!carry.empty()) {
        carry.append(data.substr(0, nl));
        parse_line(carry, xyz, tri, props);
        carry.clear();
      } else {
        parse_line(data.substr(0, nl), xyz, tri, props);
      }
      data.remove_prefix(nl + 1);
    }
  }
  if (!carry.empty()) parse_line(carry, xyz, tri, props);
  ::close(in);

  const std::string dir = argv[2];
  {
    Output usd(dir + "/floor.usda");
    Output obj(dir + "/floor.obj");
    if (!usd.ok() || !obj.ok()) {
      std::perror(argv[2]);
      return 1;
    }
    usd.put("point3f[] points = [");
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
      char* p = usd.room(128);
      if (i != 0) *p++ = ',', *p++ = ' ';
      *p++ = '(';
      p = put_double(p, xyz[i]);
      *p++ = ',', *p++ = ' ';
      p = put_double(p, xyz[i + 2]);
      *p++ = ',', *p++ = ' ';
      p = put_double(p, -xyz[i + 1]);
      *p++ = ')';
      usd.done(p);
      char* q = obj.room(128);
      *q++ = 'v', *q++ = ' ';
      q = put_double(q, xyz[i]);
      *q++ = ' ';
      q = put_double(q, xyz[i + 2]);
      *q++ = ' ';
      q = put_double(q, xyz[i + 1]);
      std::memcpy(q, " 1.0\n", 5);
      obj.done(q + 5);
    }
    usd.put("]\n");
  }
  std::printf("%zu points, %zu triangles, %zu property values\n", xyz.size() / 3, tri.size() / 3,
              props.size());
  return 0;
}
