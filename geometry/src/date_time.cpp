/*
 * Converts between millisecond timestamps and a calendar date with a time of day. One direction
 * splits the count into days, seconds and milliseconds; the other adds them up again.
 */
#include "geometry/date_time.hpp"

#include "helper/unreachable.hpp"

namespace vantor::geometry {

DateTime to_date_time(TimestampValue timestamp) {
  using namespace std::chrono;
  const std::int64_t ms = timestamp.time_since_epoch().count();
  // Floor divisions keep the time of day in 0..86399.999 for instants before 1970 too.
  std::int64_t seconds = ms / 1000;
  // Division truncates towards zero, so negative remainders need a step down: -1 ms becomes second
  // -1 with 999 ms, then day -1 at second 86399.
  if (ms % 1000 < 0) --seconds;
  const std::int64_t millis = ms - 1000 * seconds;
  std::int64_t day = seconds / 86400;
  if (seconds % 86400 < 0) --day;
  const std::int64_t second_of_day = seconds - 86400 * day;
  // The calendar's range: std::chrono::year holds -32767 to 32767.
  constexpr std::int64_t kFirstDay =
      local_days{year::min() / January / 1}.time_since_epoch().count();
  constexpr std::int64_t kLastDay =
      local_days{year::max() / December / 31}.time_since_epoch().count();
  // Must precede the conversion below, as a year outside this range cannot be represented.
  if (day < kFirstDay || day > kLastDay) {
    vantor::helper::unreachable("We created that value from a chrono time");
  }
  const year_month_day date{local_days{days{day}}};
  return DateTime{date, std::chrono::seconds{second_of_day} + nanoseconds{millis * 1'000'000}};
}

TimestampValue to_timestamp(const DateTime& date_time) {
  using namespace std::chrono;
  const local_days day{date_time.date};
  // Digits finer than a millisecond are dropped, rounding down.
  return TimestampValue{day.time_since_epoch() + floor<milliseconds>(date_time.time_of_day)};
}

}  // namespace vantor::geometry
