#pragma once
// The files one run of the report tool writes, checked together before any
// of them is made: none may land on the embedded database or one of its
// companion files, and no two may land on one file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rs::tools {

struct OutputTarget {
  std::string option;  // "--pdf", "--csv", ... for messages
  std::filesystem::path path;
};

// Throws UsageError when a target is the database file or its -wal, -shm
// or -journal file (SQLite's names beside it, whether they exist now or
// not), or when two targets are one file. Paths are compared after
// resolving them (rs::reporting::resolvedTarget: folders and existing
// names through their links), against the database's names both beside
// the name given and beside the file that name links to; existing files
// are also compared by identity (hard links). `databaseFile` is empty for
// a server database. On Windows a target with a device name (NUL, CON,
// COM1, ...: reporting::isWindowsDeviceName) is refused too.
void checkOutputTargets(const std::optional<std::filesystem::path>& databaseFile,
                        const std::vector<OutputTarget>& targets);

}  // namespace rs::tools
