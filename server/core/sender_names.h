#pragma once
// The computer name each client connection last announced ("机名",
// "呼叫机名"), kept per connection so that a request or call is booked under
// its own sender's name however clients interleave their two messages.
#include <unordered_map>

#include "platform/text/text.h"

namespace hall {

class SenderNames {
 public:
  void remember(const Text& peer, const Text& name) { names_[peer] = {name, false}; }
  // The connection announced a name no machine can have: what it asks next
  // is refused, never booked under a name it gave before.
  void refuse(const Text& peer) { names_[peer] = {Text{}, true}; }
  bool refused(const Text& peer) const {
    auto it = names_.find(peer);
    return it != names_.end() && it->second.refused;
  }
  // The empty text for a connection that never said its name.
  Text name_of(const Text& peer) const {
    auto it = names_.find(peer);
    return it == names_.end() ? Text{} : it->second.name;
  }
  // A closed connection's address may come back as another client's.
  void forget(const Text& peer) { names_.erase(peer); }
  size_t size() const { return names_.size(); }

 private:
  struct Said {
    Text name;
    bool refused;
  };
  std::unordered_map<Text, Said> names_;  // peer "ip:port" -> what it said
};

}  // namespace hall
