#include "tools/output_targets.h"

#include "base/path_text.h"
#include "reporting/output_file.h"
#include "tools/command_line.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rs::tools {

namespace {

// Resolved paths name one file: on Windows regardless of case, as its file
// systems compare names.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
#else
  return a == b;
#endif
}

struct ProtectedFile {
  std::filesystem::path path;  // as resolved
  std::filesystem::path given;  // for the identity test of an existing file
  std::string what;
};

// The database file and SQLite's companions, beside the name given and
// beside the file it links to (SQLite puts them beside the real file;
// both, whatever its version does).
std::vector<ProtectedFile> protectedFiles(const std::filesystem::path& database) {
  const std::filesystem::path bases[] = {reporting::resolvedTarget(database),
                                         reporting::withResolvedFolder(database)};
  std::vector<ProtectedFile> files;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string what = *suffix ? std::string("the database's ") + suffix + " file" : "the database file";
    std::filesystem::path given = database;
    given += suffix;
    for (const std::filesystem::path& base : bases) {
      std::filesystem::path name = base;
      name += suffix;
      files.push_back({name, given, what});
    }
  }
  return files;
}

}  // namespace

void checkOutputTargets(const std::optional<std::filesystem::path>& databaseFile,
                        const std::vector<OutputTarget>& targets) {
  const std::vector<ProtectedFile> database = databaseFile ? protectedFiles(*databaseFile) : std::vector<ProtectedFile>{};
  std::vector<std::filesystem::path> resolved;
  for (const OutputTarget& target : targets) {
    const std::filesystem::path where = reporting::resolvedTarget(target.path);
    const std::string named = target.option + " '" + pathToUtf8(target.path) + "'";
#ifdef _WIN32
    // Refused before any work: NUL, CON, COM1 are devices, not files (see
    // reporting::isWindowsDeviceName).
    if (reporting::isWindowsDeviceName(target.path))
      throw UsageError(named + " is a Windows device name (NUL, CON, PRN, AUX, COMn, LPTn), not a file; "
                               "choose a file name");
#endif
    for (const ProtectedFile& p : database)
      if (samePath(where, p.path) || reporting::sameFile(target.path, p.given))
        throw UsageError(named + " is " + p.what + "; choose another output file");
    for (size_t j = 0; j < resolved.size(); ++j)
      if (samePath(where, resolved[j]) || reporting::sameFile(target.path, targets[j].path))
        throw UsageError(named + " is also written by " + targets[j].option);
    resolved.push_back(where);
  }
}

}  // namespace rs::tools
