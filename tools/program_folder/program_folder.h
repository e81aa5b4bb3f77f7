#pragma once
// Assembles a complete program folder: settings files from the templates in
// assets/, the record files created empty, the data files and folders the
// programs expect, the shipped assets and, when built, the five programs.
//
// Re-running refreshes only the programs and the shipped assets. Settings
// files, record files and data files that exist are a café's own data and
// are never touched, nor is anything the café added.
#include <filesystem>
#include <string>
#include <vector>

namespace hall {

struct AssemblyReport {
  std::vector<std::string> errors;    // the folder is incomplete
  std::vector<std::string> warnings;  // complete, but worth a look
  bool ok() const { return errors.empty(); }
};

// `source_root` holds assets/; `build_dir` is searched for the programs
// (empty: no programs are copied).
AssemblyReport assemble_program_folder(const std::filesystem::path& source_root,
                                       const std::filesystem::path& build_dir,
                                       const std::filesystem::path& dest);

// Makes, in `dest`, only the files that belong to a café and never to a
// package: the settings files from the templates, the record and data files,
// the song, upload and picture folders and the announcement folder, into
// which the shipped announcement files of assets/sound/定时播音/ are copied
// where missing. Existing files are never touched.
AssemblyReport assemble_cafe_files(const std::filesystem::path& source_root,
                                   const std::filesystem::path& dest);

// The programs a complete folder holds.
const std::vector<std::string>& program_names();
// The folders a complete folder holds (UTF-8, relative).
const std::vector<std::string>& program_subfolders();

}  // namespace hall
