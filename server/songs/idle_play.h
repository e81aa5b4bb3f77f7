#pragma once
// Idle play: songs of the server's own choice while nobody asks for one,
// and the idle-play list 超级列表框5 with its file edb\edb.dat.
namespace hall {

class HallServer;

void choose_idle_play_source(HallServer& s);  // 组合框2 changed
void add_idle_songs(HallServer& s);           // 菜单五 添加, 超级按钮21
void delete_idle_songs(HallServer& s);        // 菜单五 删除选中歌曲, 超级按钮22

void wire_idle_play(HallServer& s);

}  // namespace hall
