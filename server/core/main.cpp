#include "server/core/hall_server.h"

int main(int argc, char** argv) { return hall::program_entry(argc, argv); }
