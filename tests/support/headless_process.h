#pragma once
// Starts one of the real programs as a child process the way tests run
// them: offscreen, on SDL's silent driver, with its own runtime folder.
#include <QProcess>
#include <filesystem>

namespace hall::testing {

// Starts `program` with `runtime_dir` as XDG_RUNTIME_DIR; true once started.
// Its stdout and stderr are the caller's to choose (`channels`).
bool start_headless(QProcess& p, const std::filesystem::path& program,
                    const std::filesystem::path& runtime_dir,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);

}  // namespace hall::testing
