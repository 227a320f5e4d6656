#include "reporting/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rs::reporting {

namespace {

std::string quoted(const std::filesystem::path& p) { return "\"" + pathToUtf8(p) + "\""; }

std::string systemMessage(int code) { return std::system_category().message(code); }

// ".<name>.<8 hex digits>.tmp" beside the target: hidden on POSIX, and
// recognisably ours should a crash ever leave one behind.
std::filesystem::path tempCandidate(const std::filesystem::path& target) {
  static std::random_device device;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(device()));
  std::filesystem::path name = target.filename();
  name = std::filesystem::path(u8".") += name;
  name += suffix;
  return target.parent_path() / name;
}

#ifdef _WIN32

// Creates `path` if no file has that name. Returns 0, or the system's error.
int createNew(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? EEXIST : static_cast<int>(e);
  }
  CloseHandle(h);
  return 0;
}

void flushToDisk(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw IoError("Cannot write file " + quoted(path) + ": " + systemMessage(static_cast<int>(GetLastError())));
  const BOOL ok = FlushFileBuffers(h);
  const DWORD e = GetLastError();
  CloseHandle(h);
  if (!ok) throw IoError("Cannot write file " + quoted(path) + ": " + systemMessage(static_cast<int>(e)));
}

void replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw IoError("Cannot replace file " + quoted(to) + ": " + systemMessage(static_cast<int>(GetLastError())));
}

#else

int createNew(const std::filesystem::path& path) {
  // 0666 less the umask, as any new file of the user's.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

void flushToDisk(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoError("Cannot write file " + quoted(path) + ": " + systemMessage(errno));
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0) throw IoError("Cannot write file " + quoted(path) + ": " + systemMessage(e));
}

void replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw IoError("Cannot replace file " + quoted(to) + ": " + systemMessage(errno));
  // The rename itself on disk: best effort, the data are already there.
  const std::filesystem::path folder = to.parent_path().empty() ? std::filesystem::path(".") : to.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

#endif

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
  std::error_code ec;
  if (target_.empty() || !target_.has_filename()) throw IoError("No output file name in " + quoted(target_));
  if (std::filesystem::is_directory(target_, ec)) throw IoError("Cannot write file " + quoted(target_) + ": it is a folder");
  const std::filesystem::path folder = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
  if (!std::filesystem::is_directory(folder, ec))
    throw IoError("Cannot write file " + quoted(target_) + ": the folder " + quoted(folder) + " does not exist");
  // Read-only by its permissions, also for a user (root) whom the system
  // would let write anyway: the owner marked it so.
  constexpr auto kWriteBits =
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;
  const std::filesystem::file_status existing = std::filesystem::status(target_, ec);
  if (std::filesystem::is_regular_file(existing) && (existing.permissions() & kWriteBits) == std::filesystem::perms::none)
    throw IoError("Cannot write file " + quoted(target_) + ": the file is read-only");
#ifndef _WIN32  // on Windows a folder's read-only attribute does not protect its files
  if ((std::filesystem::status(folder, ec).permissions() & kWriteBits) == std::filesystem::perms::none)
    throw IoError("Cannot write file " + quoted(target_) + ": the folder " + quoted(folder) + " is read-only");
#endif
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    temp_ = tempCandidate(target_);
    error = createNew(temp_);
  }
  if (error != 0) {
    temp_.clear();
    throw IoError("Cannot write file " + quoted(target_) + ": " + systemMessage(error));
  }
}

OutputFile::~OutputFile() {
  if (committed_ || temp_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void OutputFile::commit() {
  if (committed_) return;
  flushToDisk(temp_);
  replace(temp_, target_);
  committed_ = true;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  struct Identity {
    bool valid = false;
    DWORD volume = 0, high = 0, low = 0;
  };
  auto identity = [](const std::filesystem::path& p) {
    Identity id;
    HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info)) {
      id.valid = true;
      id.volume = info.dwVolumeSerialNumber;
      id.high = info.nFileIndexHigh;
      id.low = info.nFileIndexLow;
    }
    CloseHandle(h);
    return id;
  };
  const Identity x = identity(a), y = identity(b);
  return x.valid && y.valid && x.volume == y.volume && x.high == y.high && x.low == y.low;
#else
  struct stat x{}, y{};
  if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

}  // namespace rs::reporting
