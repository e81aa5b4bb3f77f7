/*
 * Converts between millisecond time values and local calendar fields, and between those fields and
 * fixed ASCII text forms. Every field reader and text writer goes through local_tm, which turns
 * milliseconds into whole seconds and breaks them down with localtime_r. from_local goes the other
 * way through mktime. The current time comes from an installable source held behind a mutex, and
 * the system clock serves when none is set.
 */
#include "platform/text/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace hall {
namespace {

// Both statics live inside functions so they are built on first use, whatever order the program's
// globals start in.
std::mutex& source_mu() {
  static std::mutex m;
  return m;
}
std::function<DateTime()>& source() {
  static std::function<DateTime()> s;
  return s;
}

std::tm local_tm(DateTime t) {
  // Rounds toward minus infinity, so an instant just before the epoch falls in the earlier second:
  // ms -1 gives (-1000) / 1000 = -1, where plain division would give 0.
  std::time_t secs = static_cast<std::time_t>(t.ms >= 0 ? t.ms / 1000 : (t.ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

DateTime DateTime::from_local(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether summer time applies at that local moment.
  tm.tm_isdst = -1;
  return DateTime{static_cast<int64_t>(std::mktime(&tm)) * 1000};
}

DateTime real_time_now() {
  using namespace std::chrono;
  return DateTime{duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()};
}

DateTime time_now() {
  std::function<DateTime()> s;
  {
    std::lock_guard<std::mutex> l(source_mu());
    // The source is copied under the lock and called after the lock is released, so a slow source,
    // or one that calls back in here, never holds the mutex.
    s = source();
  }
  return s ? s() : real_time_now();
}

void set_time_source(std::function<DateTime()> s) {
  std::lock_guard<std::mutex> l(source_mu());
  source() = std::move(s);
}

int year_of(DateTime t) { return local_tm(t).tm_year + 1900; }
int month_of(DateTime t) { return local_tm(t).tm_mon + 1; }
int day_of(DateTime t) { return local_tm(t).tm_mday; }
int hour_of(DateTime t) { return local_tm(t).tm_hour; }
int minute_of(DateTime t) { return local_tm(t).tm_min; }
int second_of(DateTime t) { return local_tm(t).tm_sec; }

DateTime date_of(DateTime t) {
  std::tm tm = local_tm(t);
  return DateTime::from_local(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

long long time_diff(DateTime a, DateTime b) { return (b.ms - a.ms) / 1000; }
DateTime time_add_ms(DateTime t, int64_t ms) { return DateTime{t.ms + ms}; }

Text time_to_text(DateTime t, TimePart part) {
  std::tm tm = local_tm(t);
  char buf[40];
  switch (part) {
    case TimePart::date:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      break;
    case TimePart::time:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    case TimePart::both:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                    tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
  }
  return Text::from_gbk(buf);
}

Text to_text(DateTime t) {
  std::tm tm = local_tm(t);
  bool midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0;
  return time_to_text(t, midnight ? TimePart::date : TimePart::both);
}

DateTime text_to_time(const Text& t, bool* ok) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  const std::string& str = t.gbk();
  int n = std::sscanf(str.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  // Three fields pass only when the text is exactly ten bytes, a bare date. Six fields pass only
  // when nothing follows the seconds: any trailing byte, a blank included, fills tail and makes n
  // 7.
  bool good = (n == 3 && str.size() == 10) || n == 6;
  good = good && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 &&
         mi < 60 && s >= 0 && s < 60;
  if (ok) *ok = good;
  if (!good) return DateTime{};
  return DateTime::from_local(y, mo, d, h, mi, s);
}

}  // namespace hall
