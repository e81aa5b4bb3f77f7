/*
 * Hands the command line to hall::program_entry and returns its result.
 */
#include "server/core/program_entry.h"

int main(int argc, char** argv) { return hall::program_entry(argc, argv); }
