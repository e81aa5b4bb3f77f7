#pragma once
// One Qt application object for the whole test program.
#include <QCoreApplication>

inline QCoreApplication& test_app() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}
