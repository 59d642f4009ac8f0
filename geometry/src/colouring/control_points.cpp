/*
 * Turns text made of groups of four numbers (index r g b) into a full ColourTable. The text is
 * split into finite numbers, these are grouped and checked as control points, and the table is
 * filled by linear interpolation between neighbours. Either of the first two steps can fail, and
 * its error is passed on; the filling relies on their checks and has no failure path of its own.
 */
#include "geometry/colouring/control_points.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "helper/error_report.hpp"
#include "helper/numbers.hpp"

namespace vantor::geometry {

namespace {

using vantor::helper::ErrorReport;
using vantor::helper::numbers::format_f64;

struct ControlPoint {
  double index = 0;
  std::array<double, 3> rgb{};
};

ErrorReport fault(std::string text) {
  return ErrorReport::message("colour control points: " + std::move(text));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whitespace-separated numbers of `text` (a leading '+' allowed, as from_chars does not).
vantor::helper::Result<std::vector<double>> numbers_of(std::string_view text) {
  std::vector<double> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_space(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_space(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    const char* first = word.data();
    // "+0.5" loses its sign character and parses; "+-1" and a lone "+" keep it, so from_chars
    // rejects them.
    if (word.size() > 1 && *first == '+' && word[1] != '-') ++first;
    double value = 0;
    const auto [stop, ec] = std::from_chars(first, word.data() + word.size(), value);
    // All three tests are needed: from_chars reads "1,5" as 1 and stops at the comma, and it
    // accepts "inf" and "nan".
    if (ec != std::errc() || stop != word.data() + word.size() || !std::isfinite(value)) {
      // Built by appending: g++ 12 at -O3 sees a false -Wrestrict in `"literal" + std::string`
      // (GCC bug 105329).
      std::string message = "\"";
      message.append(word).append("\" is not a number");
      return fault(std::move(message));
    }
    numbers.push_back(value);
    at = end;
  }
  return numbers;
}

vantor::helper::Result<std::vector<ControlPoint>> control_points_of(
    const std::vector<double>& numbers) {
  // Zero is a multiple of four, so empty input needs its own test; front() and back() later
  // require at least one point.
  if (numbers.empty() || numbers.size() % 4 != 0) {
    return fault(std::to_string(numbers.size()) +
                 " numbers; expected groups of four (index r g b)");
  }
  std::vector<ControlPoint> points;
  for (std::size_t i = 0; i < numbers.size(); i += 4) {
    const ControlPoint point{numbers[i], {numbers[i + 1], numbers[i + 2], numbers[i + 3]}};
    if (point.index < 0 || point.index > 255 || point.index != std::floor(point.index)) {
      return fault("index " + format_f64(point.index) + " is not a whole number in 0..255");
    }
    // Strictly rising indices keep the divisor b.index - a.index above zero during interpolation.
    if (!points.empty() && point.index <= points.back().index) {
      return fault("index " + format_f64(point.index) + " does not follow " +
                   format_f64(points.back().index) + " (indices must increase)");
    }
    for (double component : point.rgb) {
      if (component < 0 || component > 1) {
        return fault("component " + format_f64(component) + " of index " + format_f64(point.index) +
                     " is outside 0..1");
      }
    }
    points.push_back(point);
  }
  return points;
}

// Expects 0..1, which control_points_of ensures. Halves round up: 0.5 gives 127.5, hence 128.
std::uint8_t to_byte(double component) {
  return static_cast<std::uint8_t>(std::lround(component * 255.0));
}

}  // namespace

vantor::helper::Result<ColourTable> table_from_control_points(std::string_view text) {
  auto numbers = numbers_of(text);
  if (!numbers) return std::move(numbers).error();
  auto points = control_points_of(*numbers);
  if (!points) return std::move(points).error();

  ColourTable table{};
  // It only moves forward, since entries are visited in rising order.
  std::size_t next = 0;  // the first point at or after the entry
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto at = static_cast<double>(i);
    while (next < points->size() && (*points)[next].index < at) ++next;
    std::array<double, 3> rgb{};
    // Entries up to the first point take its colour unblended; those past the last point take the
    // last colour.
    if (next == 0) {
      rgb = points->front().rgb;
    } else if (next == points->size()) {
      rgb = points->back().rgb;
    } else {
      const ControlPoint& a = (*points)[next - 1];
      const ControlPoint& b = (*points)[next];
      // Here a.index < at <= b.index. With points at 0 and 100, entry 25 gives f = 0.25, a quarter
      // of the way from a to b.
      const double f = (at - a.index) / (b.index - a.index);
      for (std::size_t c = 0; c < 3; ++c) rgb[c] = a.rgb[c] + (b.rgb[c] - a.rgb[c]) * f;
    }
    table[i] = Rgb8{to_byte(rgb[0]), to_byte(rgb[1]), to_byte(rgb[2])};
  }
  return table;
}

}  // namespace vantor::geometry
