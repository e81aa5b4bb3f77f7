#pragma once
// Client PCs: the numbered list that songdesk offers as dedication targets,
// and the blacklist.
namespace hall {

class HallServer;

void load_client_pc_list(HallServer& s);  // sg.edb -> client_pc_list
void load_blacklist(HallServer& s);       // edb.edb -> 超级列表框3

}  // namespace hall
