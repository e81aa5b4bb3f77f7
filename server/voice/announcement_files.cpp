// Announcement files on 媒体播放2: the fixed announcements, the previews
// and the scheduled prompts. While a file plays the song is paused at the
// call volume; 时钟10 gives the song back once the file is over.
#include "platform/audio/media_player.h"
#include "platform/files/files.h"
#include "server/core/hall_server.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

Text announcement_path(const Text& name) {
  return program_dir() + "\\sound\\定时播音\\"_gbk + name + ".wav"_gbk;
}

// Everything but closing the file that may still play: a scheduled prompt
// opens its file in place of the old one.
void start_file(HallServer& s, const Text& name) {
  s.song_player.media_pause();
  apply_call_volume(s);
  s.file_player.media_open(native_path(announcement_path(name)));  // a missing file plays nothing
  s.file_player.media_play(s.file_player.media_position());
  s.timer("时钟10").set_interval(1000);
}

// What 时钟10 does once no spoken announcement sounds.
void resume_after_file(HallServer& s) {
  if (s.file_player.media_state() == kMediaPlaying) return;
  // Whatever the song's state: an ended or closed song stays silent, a
  // paused one (by this file or by the pause button) plays on.
  s.song_player.media_play(s.song_player.media_position());
  s.file_player.media_close();
  s.timer("时钟10").set_interval(0);
  apply_song_volume(s);
}

}  // namespace

// A file starts after a spoken announcement that is sounding, never over it.
void play_announcement_file(HallServer& s, const Text& name) {
  HallServer* p = &s;
  after_announcements(s, "", [p, name] {
    p->file_player.media_close();
    start_file(*p, name);
  });
}

void play_scheduled_prompt(HallServer& s) {
  HallServer* p = &s;
  after_announcements(s, "", [p, name = s.g.scheduled_prompt_name] { start_file(*p, name); });
}

void resume_after_announcement(HallServer& s) {
  // The song comes back after a spoken announcement, not in its middle.
  HallServer* p = &s;
  after_announcements(s, "时钟10", [p] { resume_after_file(*p); });
}

}  // namespace hall
