/*
 * Runs the shop menu: client_entry builds a ShopMenu and runs it until exit.
 */
#include "clients/shopmenu/shop_menu.h"

int main(int argc, char** argv) {
  return hall::client::client_entry(argc, argv, "shopmenu",
                                    [] { return std::make_unique<hall::shopmenu::ShopMenu>(); });
}
