#pragma once
// Date-time values and their text forms. Texts sort as text:
// "2026-12-12 13:07:51" for a date-time, "2026-12-12" for a date.
#include <cstdint>
#include <functional>

#include "platform/text/text.h"

namespace hall {

struct DateTime {
  int64_t ms = 0;  // milliseconds since 1970-01-01 00:00:00 UTC

  // From local calendar fields (month 1-12).
  static DateTime from_local(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The current local time; tests install a simulated source.
DateTime time_now();
void set_time_source(std::function<DateTime()> source);  // empty = the real clock
DateTime real_time_now();

int year_of(DateTime t);
int month_of(DateTime t);
int day_of(DateTime t);
int hour_of(DateTime t);
int minute_of(DateTime t);
int second_of(DateTime t);
// The same day at 00:00:00.
DateTime date_of(DateTime t);
// Whole seconds from a to b, the fraction dropped.
long long time_diff(DateTime a, DateTime b);
DateTime time_add_ms(DateTime t, int64_t ms);

enum class TimePart { both, date, time };
// both: "2026-12-12 13:07:51"; date: "2026-12-12"; time: "13:07:51".
Text time_to_text(DateTime t, TimePart part = TimePart::both);
// A value at midnight is written as its date only, any other as date and time.
Text to_text(DateTime t);
// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; ok=false (and the epoch) otherwise.
DateTime text_to_time(const Text& t, bool* ok = nullptr);

}  // namespace hall
