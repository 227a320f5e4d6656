#include "reporting/workbook_output_file.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/errors.h"
#include "base/path_text.h"

namespace rs::reporting {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

[[noreturn]] void refuse(const std::string& target, std::string_view reason) {
  throw IoError(formatMessage("Cannot create file \"%s\". %s", {target, reason}));
}

unsigned long processId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Creates a new empty file; false when the name is taken, the reason of
// any other failure in `error`.
bool createNew(const fs::path& p, std::string& error) {
#ifdef _WIN32
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return false;
    error = std::system_category().message(static_cast<int>(e));
    return false;
  }
  CloseHandle(h);
  return true;
#else
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST) error = std::generic_category().message(errno);
    return false;
  }
  ::close(fd);
  return true;
#endif
}

// Renames `from` over `to`; the reason of a failure, or empty.
std::string replace(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return std::system_category().message(static_cast<int>(GetLastError()));
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec ? ec.message() : std::string();
#endif
}

}  // namespace

void writeFileReplacing(const std::string& targetUtf8, const std::function<void(const std::string&)>& write) {
  const fs::path target = utf8ToPath(targetUtf8);
  if (!target.has_filename()) refuse(targetUtf8, "The name is a folder's.");
  std::error_code ec;
  const fs::file_status targetStatus = fs::status(target, ec);
  if (fs::is_directory(targetStatus)) refuse(targetUtf8, "A folder has that name.");
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::file_status folderStatus = fs::status(folder, ec);
  if (!fs::is_directory(folderStatus)) refuse(targetUtf8, "The folder does not exist.");
  if (fs::exists(targetStatus) && (targetStatus.permissions() & kWriteBits) == fs::perms::none)
    refuse(targetUtf8, "The file is read-only.");
#ifndef _WIN32
  if ((folderStatus.permissions() & kWriteBits) == fs::perms::none) refuse(targetUtf8, "The folder is read-only.");
#endif

  static std::atomic<unsigned> counter{0};
  fs::path temporary;
  std::string error;
  for (int attempt = 0;; ++attempt) {
    std::string name = "~";
    name += pathToUtf8(target.filename());
    name += '.';
    name += std::to_string(processId());
    name += '-';
    name += std::to_string(counter++);
    name += ".tmp";
    temporary = folder / utf8ToPath(name);
    if (createNew(temporary, error)) break;
    if (!error.empty() || attempt == 100) refuse(targetUtf8, error.empty() ? "No temporary name is free." : error);
  }

  try {
    write(pathToUtf8(temporary));
  } catch (...) {
    fs::remove(temporary, ec);
    throw;
  }
  if (const std::string reason = replace(temporary, target); !reason.empty()) {
    fs::remove(temporary, ec);
    refuse(targetUtf8, reason);
  }
}

}  // namespace rs::reporting
