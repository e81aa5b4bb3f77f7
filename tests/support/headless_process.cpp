/*
 * Copies the test's environment and adds offscreen Qt, SDL's dummy audio driver and a per-test
 * XDG_RUNTIME_DIR. It then starts the program with no arguments and waits up to 5 seconds for it
 * to start.
 */
#include "tests/support/headless_process.h"

#include <QProcessEnvironment>

namespace hall::testing {

bool start_headless(QProcess& p, const std::filesystem::path& program,
                    const std::filesystem::path& runtime_dir, QProcess::ProcessChannelMode channels) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SDL_AUDIODRIVER", "dummy");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_dir.string()));
  p.setProcessEnvironment(env);
  // The program folder is where the program is, not the working folder.
  p.setWorkingDirectory("/");
  p.setProcessChannelMode(channels);
  p.start(QString::fromStdString(program.string()), {});
  return p.waitForStarted(5000);
}

}  // namespace hall::testing
