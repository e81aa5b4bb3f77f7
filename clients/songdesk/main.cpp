/*
 * Runs the song desk: client_entry builds a SongDesk and runs it until exit.
 */
#include "clients/songdesk/song_desk.h"

int main(int argc, char** argv) {
  return hall::client::client_entry(argc, argv, "songdesk",
                                    [] { return std::make_unique<hall::songdesk::SongDesk>(); });
}
