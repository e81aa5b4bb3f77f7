// The WAV reader that finds MP3 data in a WAV never trusts a length.
#include "platform/audio/audio_probe.h"

#include <gtest/gtest.h>

#include "tests/fixtures/audio/fixtures.h"

namespace hall {
namespace {

// Four little-endian bytes: 0x01020304 gives 04 03 02 01.
std::string le32(uint32_t v) {
  return {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
}

// claimed is written as the length independently of body, so a case can lie about the size. No pad
// byte is added, so an odd body must carry its own, as the "odd chunk padded" case does.
std::string chunk(const std::string& id, const std::string& body, uint32_t claimed) {
  return id + le32(claimed) + body;
}

// The RIFF size counts "WAVE" as well as the chunks, hence the +4.
std::string riff(const std::string& chunks) {
  return "RIFF" + le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// Two 16-byte fmt bodies that differ only in their first byte.
const std::string kFmtMp3 = std::string("\x55\x00\x01\x00", 4) + std::string(12, '\0');
const std::string kFmtPcm = std::string("\x01\x00\x01\x00", 4) + std::string(12, '\0');

// A data chunk claiming too much yields just the bytes present. Any other chunk claiming past the
// end, data that comes before fmt, or a short fmt body makes the whole file yield nothing.
TEST(WavMp3Payload, FindsTheDataOnlyOfAnMp3Wav) {
  struct Case {
    const char* what;
    std::string wav;
    std::optional<std::string> payload;
  } cases[] = {
      {"mp3 wav", riff(chunk("fmt ", kFmtMp3, 16) + chunk("data", "ABCD", 4)), "ABCD"},
      {"odd chunk padded",
       riff(chunk("fmt ", kFmtMp3, 16) + chunk("junk", std::string("x\0", 2), 1) +
            chunk("data", "AB", 2)),
       "AB"},
      {"data claims more than is there",
       riff(chunk("fmt ", kFmtMp3, 16) + chunk("data", "AB", 0xFFFFFFF0u)), "AB"},
      {"chunk claims past the end",
       riff(chunk("fmt ", kFmtMp3, 16) + chunk("LIST", "", 0xFFFFFFFFu)), std::nullopt},
      {"pcm wav", riff(chunk("fmt ", kFmtPcm, 16) + chunk("data", "ABCD", 4)), std::nullopt},
      {"data before fmt", riff(chunk("data", "ABCD", 4) + chunk("fmt ", kFmtMp3, 16)),
       std::nullopt},
      {"fmt cut short", riff(chunk("fmt ", "\x55", 16)), std::nullopt},
      {"not riff", "ID3\x03" + std::string(20, '\0'), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(audio_probe::wav_mp3_payload(c.wav), c.payload) << c.what;
}

TEST(AudioLength, WholeFilesAndBrokenOnes) {
  using testing::audio_fixture;
  EXPECT_EQ(audio_probe::file_length_ms(audio_fixture("song_vbr_xing.mp3")), 3000);
  EXPECT_EQ(audio_probe::file_length_ms(audio_fixture("ann_pcm.wav")), 1000);
  // Only the MP3-in-WAV length gets 160 ms of slack; the other two must be exact.
  EXPECT_NEAR(double(audio_probe::file_length_ms(audio_fixture("ann_mp3.wav"))), 1000.0, 160.0);
  EXPECT_LT(audio_probe::file_length_ms(audio_fixture("no_such.mp3")), 0);
  EXPECT_LT(audio_probe::file_length_ms(audio_fixture("")), 0);  // a folder
  // Broken files are measured from their bytes through length_ms, not by path.
  for (const auto& bad : testing::bad_audio_files())
    EXPECT_LT(audio_probe::length_ms(bad.bytes), 0) << bad.file;
}

}  // namespace
}  // namespace hall
