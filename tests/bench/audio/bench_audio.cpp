// Audio timing figures (prints them; never fails on a time):
//  - clip start latency: from sound_play to the clip's first mix;
//  - a chain of 20 clips started 400 ms apart as the announcements do
//    (sound_play, then a 400 ms wait): where each clip really starts in the
//    output against its schedule, and the drift from the first to the last;
//  - song position: what media_position reports against where the output
//    really is, found by matching the mixed output against the decoded file,
//    after play, pause/resume and seeks.
// Runs on SDL's dummy driver unless SDL_AUDIODRIVER says otherwise (the disk
// driver works as well); both consume audio at real speed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/media_player.h"
#include "platform/audio/sdl_backend.h"
#include "platform/audio/sound.h"

using namespace hall;

namespace {

std::string fixture(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "../../fixtures/audio" / name).string();
}

// Every mixed frame (left channel) and when each mix ran.
constexpr size_t kCapFrames = size_t(44100) * 120;
std::vector<int16_t> cap(kCapFrames);
std::atomic<size_t> cap_n{0};
struct MixTime {
  uint64_t ticks;
  size_t first_frame;
};
std::vector<MixTime> mix_times(200000);
std::atomic<size_t> mix_n{0};

void SDLCALL capture(int, void* stream, int len, void*) {
  auto* s = static_cast<int16_t*>(stream);
  size_t frames = size_t(len) / 4, n = cap_n.load();
  size_t m = mix_n.load();
  if (m < mix_times.size()) {
    mix_times[m] = {SDL_GetPerformanceCounter(), n};
    mix_n = m + 1;
  }
  for (size_t i = 0; i < frames && n + i < kCapFrames; i++) cap[n + i] = s[2 * i];
  cap_n = std::min(kCapFrames, n + frames);
}

double ticks_ms(uint64_t t) { return double(t) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

// Wall time (ms) when output frame f was mixed.
double frame_time_ms(size_t f, int rate) {
  size_t m = mix_n.load();
  for (size_t i = m; i-- > 0;)
    if (mix_times[i].first_frame <= f)
      return ticks_ms(mix_times[i].ticks) + double(f - mix_times[i].first_frame) * 1000.0 / rate;
  return 0;
}

struct Stats {
  double min = 1e9, max = -1e9, sum = 0;
  int n = 0;
  void add(double v) { min = std::min(min, v), max = std::max(max, v), sum += v, n++; }
};

void clip_chain(SdlAudioBackend& b) {
  // The device stays awake between the clips: the onsets are found in one
  // continuous output.
  auto awake = b.mixer_in_use();
  b.measure_clip_starts(true);
  std::string clip = fixture("clip.wav");
  sound_play(clip);  // decoded once here, as the first announcement would
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  size_t from_frame = cap_n.load();
  size_t first_start = b.clip_starts().size();

  std::vector<double> asked;
  for (int k = 0; k < 20; k++) {
    asked.push_back(ticks_ms(SDL_GetPerformanceCounter()));
    sound_play(clip);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  Stats latency;
  auto starts = b.clip_starts();
  for (size_t i = first_start; i < starts.size(); i++)
    latency.add(ticks_ms(starts[i].second) - ticks_ms(starts[i].first));
  std::printf(
      "clip start latency (sound_play -> first mix), %d clips: min %.2f ms, mean %.2f ms,"
      " max %.2f ms\n",
      latency.n, latency.min, latency.sum / latency.n, latency.max);

  // Onsets in the output: the first loud frame after a silence.
  std::vector<size_t> onsets;
  size_t end = cap_n.load();
  size_t quiet = 100000;
  for (size_t f = from_frame; f < end; f++) {
    if (std::abs(cap[f]) > 200) {
      if (quiet > 2000) onsets.push_back(f);
      quiet = 0;
    } else {
      quiet++;
    }
  }
  int rate = b.freq();
  std::printf("chain of 20 clips, 400 ms apart: %zu onsets found in the output\n", onsets.size());
  if (onsets.size() != 20) return;
  Stats err, spacing;
  double first_err = 0, last_err = 0;
  double sk = 0, se = 0, skk = 0, ske = 0;  // least squares of error against k
  for (int k = 0; k < 20; k++) {
    double scheduled = asked[0] + 400.0 * k;
    double e = frame_time_ms(onsets[k], rate) - scheduled;
    err.add(e);
    sk += k, se += e, skk += double(k) * k, ske += k * e;
    if (k == 0) first_err = e;
    if (k == 19) last_err = e;
    if (k > 0) spacing.add(double(onsets[k] - onsets[k - 1]) * 1000.0 / rate);
  }
  std::printf("  start against schedule (first ask + k*400 ms): min %.2f ms, max %.2f ms\n",
              err.min, err.max);
  std::printf(
      "  spacing in output frames (the driver's own pace): min %.2f ms, mean %.3f ms,"
      " max %.2f ms\n",
      spacing.min, spacing.sum / spacing.n, spacing.max);
  std::printf("  drift, clip 20 against clip 1: %+.2f ms; trend %+.3f ms per clip\n",
              last_err - first_err, (20 * ske - sk * se) / (20 * skk - sk * sk));
  std::printf("  sound_play calls against schedule: last call %+.2f ms late\n",
              asked[19] - (asked[0] + 400.0 * 19));
}

// The song decoded at its own rate (mono), as reference.
std::vector<float> decode(const std::string& path, long* rate) {
  std::vector<float> out;
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, 11025, MPG123_MONO, MPG123_ENC_SIGNED_16);
  mpg123_format(mh, 22050, MPG123_MONO, MPG123_ENC_SIGNED_16);
  mpg123_format(mh, 44100, MPG123_MONO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
    int ch, enc;
    mpg123_getformat(mh, rate, &ch, &enc);
    int16_t buf[4096];
    size_t got = 0;
    while (mpg123_read(mh, buf, sizeof buf, &got) == MPG123_OK || got > 0) {
      for (size_t i = 0; i < got / 2; i++) out.push_back(buf[i]);
      if (got == 0) break;
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return out;
}

// Where in the song the output was when `frames_mixed` frames had been mixed:
// the last 40 ms of output matched against the reference.
double actual_position_ms(const std::vector<float>& ref, long ref_rate, size_t frames_mixed,
                          int out_rate) {
  int step = out_rate / int(ref_rate);
  int win = int(ref_rate) / 25;
  std::vector<float> w(win);
  for (int i = 0; i < win; i++) w[i] = cap[frames_mixed - size_t(win - i) * step];
  double best = -2;
  int best_at = 0;
  for (size_t at = 0; at + win <= ref.size(); at++) {
    double xy = 0, xx = 0, yy = 0;
    for (int i = 0; i < win; i++) {
      xy += double(w[i]) * ref[at + i], xx += double(w[i]) * w[i],
          yy += double(ref[at + i]) * ref[at + i];
    }
    double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : -1;
    if (c > best) best = c, best_at = int(at);
  }
  return double(best_at + win) * 1000.0 / double(ref_rate);
}

void song_positions(SdlAudioBackend& b, const char* file) {
  long ref_rate = 0;
  std::vector<float> ref = decode(fixture(file), &ref_rate);
  MediaPlayer song;
  song.media_open(fixture(file));
  std::printf("song position (%s, %.0f ms; the noise half from 1500 ms is matched):\n", file,
              double(song.media_length_ms()));
  // `mixed`: output frames mixed when the position was taken (0: now).
  auto report = [&](const char* what, size_t mixed = 0) {
    int64_t reported = song.media_position();
    if (mixed == 0) mixed = cap_n.load();
    double actual = actual_position_ms(ref, ref_rate, mixed, b.freq());
    std::printf("  %-34s reported %5lld ms, output at %7.1f ms: error %+6.1f ms\n", what,
                (long long)reported, actual, double(reported) - actual);
  };
  auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  song.media_play(1600);
  sleep(250);
  report("play from 1600, +250 ms");
  song.media_pause();
  size_t at_pause = cap_n.load();
  sleep(300);
  report("paused 300 ms (output at the pause)", at_pause);
  song.media_play(song.media_position());
  sleep(200);
  report("resumed, +200 ms");
  song.media_play(2400);
  sleep(150);
  report("seek to 2400, +150 ms");
  song.media_pause();
  song.media_play(1800);
  sleep(200);
  report("paused, then played from 1800, +200");
  song.media_close();
}

// CPU time of the whole process, in ms.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// Context switches of every thread so far: each wake-up is one.
long long process_switches() {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    FILE* f = std::fopen((task.path() / "status").c_str(), "r");
    if (!f) continue;
    char line[256];
    long long v;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &v) == 1 ||
          std::sscanf(line, "nonvoluntary_ctxt_switches: %lld", &v) == 1)
        total += v;
    }
    std::fclose(f);
  }
  return total;
}

// Nothing playing for 5 s (after a clip, so the device is open): CPU and
// wake-ups of the process; then how soon clips start after such a rest.
void idle_cost(SdlAudioBackend& b) {
  b.measure_clip_starts(true);
  std::string clip = fixture("clip.wav");
  sound_play(clip);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  double cpu0 = process_cpu_ms();
  long long sw0 = process_switches();
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  double cpu = process_cpu_ms() - cpu0;
  long long sw = process_switches() - sw0;
  std::printf("idle 5 s, nothing playing: CPU %.3f %%, %.1f wake-ups/s\n", cpu / wall * 100,
              double(sw) * 1000 / wall);

  size_t first = b.clip_starts().size();
  for (int k = 0; k < 10; k++) {
    sound_play(clip);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // played out, asleep again
  }
  Stats latency;
  auto starts = b.clip_starts();
  for (size_t i = first; i < starts.size(); i++)
    latency.add(ticks_ms(starts[i].second) - ticks_ms(starts[i].first));
  std::printf("clip start after 1.5 s of silence, %d clips: min %.2f ms, mean %.2f ms, max %.2f ms\n",
              latency.n, latency.min, latency.sum / std::max(1, latency.n), latency.max);
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto backend = std::static_pointer_cast<SdlAudioBackend>(audio_backend());
  if (!backend->ensure_device()) return 1;
  std::printf("driver %s, %d Hz, mix period 512 frames (%.1f ms)\n", SDL_GetCurrentAudioDriver(),
              backend->freq(), 512.0 * 1000 / backend->freq());
  {
    auto in_use = backend->mixer_in_use();
    Mix_RegisterEffect(MIX_CHANNEL_POST, capture, nullptr, nullptr);
  }
  idle_cost(*backend);
  clip_chain(*backend);
  song_positions(*backend, "song_vbr_noxing.mp3");
  song_positions(*backend, "song_vbr_xing.mp3");
  // The capture buffers go away at exit while the audio thread still mixes.
  auto in_use = backend->mixer_in_use();
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  return 0;
}
