// The recordings that ship in sound/: every clip an announcement chains and
// every fixed announcement file must be there, be IMA ADPCM WAV (the form the
// announcement player is built for), decode, and fit the time its
// announcement leaves before the next clip starts.
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hall {
namespace {

namespace fs = std::filesystem;

const fs::path kSoundDir = fs::path(HALL_SOURCE_DIR) / "assets" / "sound";
const fs::path kClipDir = kSoundDir / "真人语音";
const fs::path kAnnouncementDir = kSoundDir / "定时播音";

// A clip and the wait that follows it wherever it is played: the clip must
// end before the next one starts.
struct Clip {
  Text name;
  int slot_ms;
};

// Every clip the announcements play, by the name they ask for.
std::vector<Clip> announcement_clips() {
  std::vector<Clip> clips = {
      {"下面播放.wav"_gbk, 1500},       {"点播的歌曲.wav"_gbk, 1400},
      {"为.wav"_gbk, 600},              {"请欣赏.wav"_gbk, 1500},
      {"工作人员请注意.wav"_gbk, 1500}, {"购买商品.wav"_gbk, 2000},
      {"需要网管帮助.wav"_gbk, 2000},   {"需要服务员帮助.wav"_gbk, 2000},
      {"百.wav"_gbk, 400},              {"十.wav"_gbk, 400},
      {"区.wav"_gbk, 500},
  };
  for (char c = '0'; c <= '9'; ++c) clips.push_back({Text::from_gbk(std::string(1, c) + ".wav"), 400});
  for (char c = 'a'; c <= 'z'; ++c) clips.push_back({Text::from_gbk(std::string(1, c) + ".wav"), 400});
  return clips;
}

// The five files behind the console's fixed-announcement buttons.
std::vector<Text> fixed_announcement_files() {
  return {"促销网吧商品.wav"_gbk, "请网管到服务台.wav"_gbk, "请主管到服务台.wav"_gbk,
          "请清洁工到服务台.wav"_gbk, "向工作人员问好.wav"_gbk};
}

uint32_t le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

struct WavHeader {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t data_bytes = 0;
};

// Walks the RIFF chunks; nothing when the file is no RIFF WAVE with a fmt
// and a data chunk inside its bounds.
std::optional<WavHeader> read_wav_header(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
  WavHeader h;
  bool have_fmt = false, have_data = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = le32(b, at + 4);
    if (size > b.size() - at - 8) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      h.format_tag = le16(b, at + 8);
      h.channels = le16(b, at + 10);
      have_fmt = true;
    } else if (id == "data") {
      h.data_bytes = size;
      have_data = true;
    }
    at += 8 + size + (size & 1);
  }
  if (!have_fmt || !have_data) return std::nullopt;
  return h;
}

// Decodes the way the player loads a clip; the length in ms, or -1.
int decoded_length_ms(const fs::path& file) {
  SDL_AudioSpec spec;
  Uint8* pcm = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &pcm, &bytes)) return -1;
  SDL_FreeWAV(pcm);
  const int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  return int(int64_t(bytes) / frame * 1000 / spec.freq);
}

constexpr uint16_t kImaAdpcm = 0x11;

// Checks a shipped recording found under its GBK name; its length in ms.
int expect_shipped_recording(const fs::path& dir, const Text& name) {
  const fs::path file = dir / name.to_utf8();
  if (!fs::is_regular_file(file)) {
    ADD_FAILURE() << "missing: " << file;
    return -1;
  }
  const auto header = read_wav_header(testing::read_file(file));
  if (!header) {
    ADD_FAILURE() << "not a RIFF WAVE: " << file;
    return -1;
  }
  EXPECT_EQ(header->format_tag, kImaAdpcm) << file;
  EXPECT_EQ(header->channels, 1) << file;
  EXPECT_GT(header->data_bytes, 0u) << file;
  const int ms = decoded_length_ms(file);
  EXPECT_GT(ms, 0) << "does not decode: " << file << ": " << SDL_GetError();
  return ms;
}

TEST(VoiceClips, EveryAnnouncementClipShipsAndEndsBeforeTheNextStarts) {
  for (const Clip& clip : announcement_clips()) {
    SCOPED_TRACE(clip.name.to_utf8());
    const int ms = expect_shipped_recording(kClipDir, clip.name);
    if (ms < 0) continue;
    EXPECT_GE(ms, 150) << "too short to be heard";
    EXPECT_LE(ms, clip.slot_ms);
  }
}

TEST(VoiceClips, NoTwoClipNamesDifferOnlyInLetterCase) {
  // A name byte in upper case finds its clip by a case-blind match, which
  // must have exactly one candidate.
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::directory_iterator(kClipDir)) {
    const std::string name = entry.path().filename().string();
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto [it, fresh] = seen.emplace(folded, name);
    EXPECT_TRUE(fresh) << name << " and " << it->second;
  }
}

TEST(AnnouncementFiles, FixedAnnouncementsShipWhole) {
  for (const Text& name : fixed_announcement_files()) {
    SCOPED_TRACE(name.to_utf8());
    EXPECT_GE(expect_shipped_recording(kAnnouncementDir, name), 1000);
  }
}

TEST(AnnouncementFiles, SamplePromptsBesideTheFixedOnesArePlayable) {
  // Every .wav of the folder is offered as a prompt, so each must play.
  std::vector<std::string> fixed;
  for (const Text& name : fixed_announcement_files()) fixed.push_back(name.to_utf8());
  int prompts = 0;
  for (const auto& entry : fs::directory_iterator(kAnnouncementDir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(entry.path().extension(), ".wav");
    const Text gbk = Text::from_utf8(name);
    ASSERT_EQ(gbk.to_utf8(), name) << "name has no GBK form";
    EXPECT_GE(expect_shipped_recording(kAnnouncementDir, gbk), 1000);
    if (std::find(fixed.begin(), fixed.end(), name) == fixed.end()) ++prompts;
  }
  EXPECT_GE(prompts, 2);
}

}  // namespace
}  // namespace hall
