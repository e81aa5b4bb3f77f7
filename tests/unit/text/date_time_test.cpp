/*
 * Checks DateTime's text forms, its hour and minute fields, its differences in whole seconds and
 * its parsing back from text. It also checks that time_now reads from a source that
 * set_time_source can replace and then drop.
 */
#include "platform/text/date_time.h"

#include <gtest/gtest.h>

namespace hall {
namespace {

TEST(DateTime, TextFormsSortAsText) {
  DateTime t = DateTime::from_local(2026, 12, 12, 13, 7, 51);
  EXPECT_EQ(time_to_text(t), "2026-12-12 13:07:51"_gbk);
  EXPECT_EQ(time_to_text(t, TimePart::date), "2026-12-12"_gbk);
  EXPECT_EQ(to_text(t), "2026-12-12 13:07:51"_gbk);
  EXPECT_EQ(to_text(date_of(t)), "2026-12-12"_gbk);
  // Zero-padded fields make "2026-09-30" sort before "2026-10-01" as text.
  EXPECT_LT(time_to_text(DateTime::from_local(2026, 9, 30)), time_to_text(DateTime::from_local(2026, 10, 1)));
}

TEST(DateTime, FieldsDiffAndParse) {
  DateTime a = DateTime::from_local(2026, 1, 2, 23, 59, 59);
  EXPECT_EQ(hour_of(a), 23);
  EXPECT_EQ(minute_of(a), 59);
  // The difference counts whole seconds and drops the rest: 5999 ms gives 5.
  EXPECT_EQ(time_diff(a, time_add_ms(a, 5999)), 5);
  EXPECT_EQ(time_diff(a, time_add_ms(a, 2000)), 2);
  bool ok = false;
  EXPECT_EQ(text_to_time("2026-01-02 23:59:59"_gbk, &ok), a);
  EXPECT_TRUE(ok);
  // Date-only text parses to that day's midnight, which equals date_of(a).
  EXPECT_EQ(text_to_time("2026-01-02"_gbk, &ok), date_of(a));
  EXPECT_TRUE(ok);
  text_to_time("yesterday"_gbk, &ok);
  EXPECT_FALSE(ok);
}

TEST(DateTime, SourceCanBeReplaced) {
  DateTime fixed = DateTime::from_local(2026, 12, 12, 0, 0, 1);
  set_time_source([fixed] { return fixed; });
  EXPECT_EQ(time_now(), fixed);
  // An empty function drops the fixed source, so time_now stops returning it.
  set_time_source({});
  EXPECT_NE(time_now(), fixed);
}

}  // namespace
}  // namespace hall
