#pragma once
// The one wave-out level, switched between the song volume (滑块条2) and
// the call volume (滑块条3); both sliders are percentages of the level the
// volume control reported at start-up.
namespace hall {

class HallServer;

// base x position / 100, truncated toward zero.
int slider_level(int base_level, int position);

// on_position_changed of 滑块条2 and 滑块条3 (the operator moved them).
void save_song_volume(HallServer& s);
void save_call_volume(HallServer& s);

// Start-up: the two sliders from the settings, the volume control and its
// base level. Sets no level: the system's stays until the first announcement.
void load_volume_settings(HallServer& s);

}  // namespace hall
