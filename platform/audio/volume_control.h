#pragma once
// The one output level for everything that sounds (songs, clips and
// announcement files). Levels run from 0 to 65535, the full scale.
namespace hall {

constexpr int kVolumeFullScale = 65535;

class VolumeControl {
 public:
  // `line` names the mixer line the program asks for (4104, wave-out); there
  // is one line here. False = "cannot open": no audio device could be opened
  // and output goes to a silent stand-in, so everything else still works.
  bool volume_open(int line = 4104);
  // The current level: full scale until a level is set.
  int volume_read_level();
  // One level for all output; with two different values the louder is used.
  void volume_set(int left, int right);
};

}  // namespace hall
