/*
 * Runs the call bell: client_entry builds a CallBell and drives it until exit.
 */
#include "clients/callbell/call_bell.h"

int main(int argc, char** argv) {
  return hall::client::client_entry(argc, argv, "callbell",
                                    [] { return std::make_unique<hall::callbell::CallBell>(); });
}
