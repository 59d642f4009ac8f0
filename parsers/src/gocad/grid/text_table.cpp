#include "grid/text_table.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

vantor::helper::Result<void> for_each_table_row(
    SideFile& file,
    const std::function<vantor::helper::Result<void>(std::uint64_t, std::string_view)>& take_row,
    const std::function<vantor::helper::ErrorReport(std::uint64_t)>& too_long) {
  std::uint64_t line_number = 0;
  // One line without its line end.
  auto take_line = [&](std::string_view line) -> vantor::helper::Result<void> {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '*') return {};
    return take_row(line_number, line.substr(first));
  };

  // Blocks of 1 MiB, or one byte more than a smaller file holds: a small table then costs no
  // large allocation (the rows split alike whatever the block size, and no carried line can
  // outgrow 1 MiB in a file that holds no more).
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, file.size() + 1)));
  // A line split across blocks; it keeps its capacity from one split to the next.
  std::string carry;
  while (true) {
    VANTOR_TRY(const std::size_t got, file.read(block));
    std::string_view text(reinterpret_cast<const char*>(block.data()), got);
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) break;
      if (carry.empty()) {
        VANTOR_TRY_VOID(take_line(text.substr(start, nl - start)));
      } else {
        carry.append(text.substr(start, nl - start));
        VANTOR_TRY_VOID(take_line(carry));
        carry.clear();
      }
      start = nl + 1;
    }
    carry.append(text.substr(start));
    if (carry.size() > kBlock) return too_long(line_number);
    if (got < block.size()) break;
  }
  if (!carry.empty()) VANTOR_TRY_VOID(take_line(carry));
  return {};
}

std::optional<std::size_t> scan_row_numbers(std::string_view row, std::span<double> out) {
  std::size_t k = 0;
  std::size_t at = row.find_first_not_of(" \t");
  if (at == std::string_view::npos) at = row.size();
  while (k < out.size() && at < row.size()) {
    const std::size_t stop = std::min(row.find_first_of(" \t", at), row.size());
    if (!scan::to_f64(row.substr(at, stop - at), out[k])) return std::nullopt;
    ++k;
    at = row.find_first_not_of(" \t", stop);
    if (at == std::string_view::npos) at = row.size();
  }
  return k;
}

}  // namespace vantor::parsers::gocad
