/*
 * Runs the settings program: client_entry builds a ClientSetup and runs it until exit.
 */
#include "clients/clientsetup/client_setup.h"

int main(int argc, char** argv) {
  return hall::client::client_entry(argc, argv, "clientsetup",
                                    [] { return std::make_unique<hall::clientsetup::ClientSetup>(); });
}
