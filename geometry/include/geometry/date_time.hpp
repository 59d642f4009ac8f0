#pragma once

#include <chrono>
#include <cstdint>

namespace vantor::geometry {

// Stored form of a timestamp property entry: milliseconds since 1970-01-01 00:00:00, no zone.
using TimestampValue = std::chrono::local_time<std::chrono::milliseconds>;

// A calendar date and a time of day with nanoseconds, without a time zone.
struct DateTime {
  std::chrono::year_month_day date{};
  std::chrono::nanoseconds time_of_day{0};

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Calendar form of a stored timestamp. A date outside the calendar's years (-32767..32767)
// is a programming error: stored values are only made from valid date-times.
DateTime to_date_time(TimestampValue timestamp);

// Stored form of a date-time; sub-millisecond parts are dropped (rounded towards the past).
TimestampValue to_timestamp(const DateTime& date_time);

}  // namespace vantor::geometry
