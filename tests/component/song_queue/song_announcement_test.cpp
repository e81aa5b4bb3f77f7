// What a song request says, for each scheme and dedication.
#include <gtest/gtest.h>

#include <string>

#include "server/voice/song_announcement.h"

namespace hall {
namespace {

// "下面播放 1500, 1 400, ..."; a silent slot is "- wait".
std::string said(const char* requester, const char* target, AnnouncementScheme scheme) {
  // Builds one line of clip names and waits from song_request_clips, joined by ", ".
  std::string out;
  for (const ClipStep& c : song_request_clips(Text::from_utf8(requester), Text::from_utf8(target), scheme)) {
    // An empty clip is a silent slot and prints as "-".
    std::string clip = c.clip.empty() ? "-" : c.clip.to_utf8();
    // Drops a trailing ".wav" so the table can name clips bare.
    if (clip.size() > 4 && clip.substr(clip.size() - 4) == ".wav") clip.resize(clip.size() - 4);
    out += (out.empty() ? "" : ", ") + clip + " " + std::to_string(c.wait_ms);
  }
  return out;
}

TEST(SongAnnouncement, ClipsForEachSchemeAndDedication) {
  using S = AnnouncementScheme;
  struct Case { const char* requester; const char* target; S scheme; const char* clips; };
  // Each row pairs requester, target and scheme with the clips expected. A target with no digits,
  // like "abc", ends in a silent 1500 ms with no 点播的歌曲. A requester like "abc" yields no clips at
  // all. by_byte reads each character of kl132 on its own.
  const Case cases[] = {
      {"kl132", "", S::as_number, "下面播放 1500, 1 400, 百 400, 3 400, 十 400, 2 400, 点播的歌曲 1500"},
      {"kl132", "kl205", S::as_number,
       "下面播放 1500, 1 400, 百 400, 3 400, 十 400, 2 400, - 400, 为 600, 2 400, 百 400, 0 400, "
       "5 400, - 200, 点播的歌曲 1400, 请欣赏 1500, - 1500"},
      {"kl132", "pc7", S::as_number,
       "下面播放 1500, 1 400, 百 400, 3 400, 十 400, 2 400, - 400, 为 600, 7 400, 点播的歌曲 1400, "
       "请欣赏 1500, - 1500"},
      {"kl132", "abc", S::as_number, "下面播放 1500, 1 400, 百 400, 3 400, 十 400, 2 400, - 1500"},
      {"abc", "kl205", S::as_number, ""},
      {"", "", S::by_byte, ""},
      {"kl132", "kl205", S::by_byte,
       "下面播放 1500, k 400, l 400, 1 400, 3 400, 2 400, - 400, 为 600, k 400, l 400, 2 400, 0 400, "
       "5 400, - 200, 点播的歌曲 1400, 请欣赏 1500, - 1500"},
      {"kl132", "5pc", S::zone_and_number,
       "下面播放 1500, k 400, 区 500, 1 400, 百 400, 3 400, 十 400, 2 400, - 400, 为 600, 5 400, "
       "点播的歌曲 1400, 请欣赏 1500, - 1500"},
      {"5pc", "kl205", S::zone_and_number,
       "下面播放 1500, 5 400, - 400, 为 600, 2 400, 百 400, 0 400, 5 400, - 200, 点播的歌曲 1400, "
       "请欣赏 1500, - 1500"},
  };
  for (const Case& c : cases) {
    // The trace names the failing case as requester -> target.
    SCOPED_TRACE(std::string(c.requester) + " -> " + c.target);
    EXPECT_EQ(said(c.requester, c.target, c.scheme), c.clips);
  }
}

}  // namespace
}  // namespace hall
