#include "reporting/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <streambuf>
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

std::string quoted(const std::filesystem::path& p) {
  // Appended, not "\"" + text: GCC 12 warns falsely (-Wrestrict) on the latter.
  std::string text(1, '"');
  text += pathToUtf8(p);
  text += '"';
  return text;
}

std::string systemMessage(int code) { return std::system_category().message(code); }

// The longest file name the file systems take (NAME_MAX on Linux; 255
// UTF-16 units on NTFS), in the native string's units.
constexpr size_t kMaxNameUnits = 255;
// What a temporary name adds to the target's name: ".", "." + 8 hex digits, ".tmp".
constexpr size_t kTemporaryAddition = 1 + 9 + 4;

// The start of the temporary names for `targetName`: a dot and the name,
// cut short (at a character's start) where the whole would not fit.
std::filesystem::path::string_type temporaryStem(const std::filesystem::path& targetName) {
  using Text = std::filesystem::path::string_type;
  Text name = targetName.native();
  if (name.size() + kTemporaryAddition > kMaxNameUnits) {
    size_t keep = kMaxNameUnits - kTemporaryAddition;
#ifdef _WIN32
    while (keep > 0 && name[keep] >= 0xDC00 && name[keep] <= 0xDFFF) --keep;  // a surrogate pair's second half
#else
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // inside a UTF-8 sequence
#endif
    name.resize(keep);
  }
  return std::filesystem::path(u8".").native() + name;
}

// ".<name>.<8 hex digits>.tmp" beside the target (the name cut short for a
// long one): hidden on POSIX, and recognisably ours should a crash ever
// leave one behind.
std::filesystem::path tempCandidate(const std::filesystem::path& target) {
  static std::random_device device;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(device()));
  std::filesystem::path name(temporaryStem(target.filename()));
  name += suffix;
  return target.parent_path() / name;
}

// Whether `name` is one of tempCandidate's names for `target`: the stem, a
// dot, 8 lowercase hex digits, ".tmp".
bool isTemporaryNameOf(const std::filesystem::path& name, const std::filesystem::path& target) {
  using Text = std::filesystem::path::string_type;
  const Text& n = name.native();
  const Text prefix = temporaryStem(target) + Text(1, '.');
  const Text suffix = std::filesystem::path(".tmp").native();
  if (n.size() != prefix.size() + 8 + suffix.size()) return false;
  if (n.compare(0, prefix.size(), prefix) != 0 || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'a' && n[i] <= 'f'))) return false;
  return true;
}

#ifdef _WIN32

// Whether `path` is a file such as createNew makes: a regular file (no
// link or junction), with one name.
bool madeByThisUser(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return false;
  return std::filesystem::hard_link_count(path, ec) == 1 && !ec;
}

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

// Whether `path` is a file such as createNew makes: a regular file (not a
// link), with one name, owned by the user this process runs as.
bool madeByThisUser(const std::filesystem::path& path) {
  struct stat s{};
  return ::lstat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && s.st_nlink == 1 && s.st_uid == ::geteuid();
}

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

// A stream buffer over a C file that keeps the system's error of its first
// failed write, which a file stream would lose.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(std::FILE* file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const size_t n = static_cast<size_t>(pptr() - pbase());
    if (error_ == 0 && n > 0 && std::fwrite(pbase(), 1, n, file_) != n) error_ = errno ? errno : EIO;
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }
  std::FILE* file_;
  int error_ = 0;
  char buffer_[64 * 1024];
};

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

void writeOutput(OutputFile& out, const std::function<void(std::ostream&)>& content) {
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openForWriting(out.tempPath()), &std::fclose);
  if (!file) throw IoError("Cannot create file " + quoted(out.target()) + ": " + systemMessage(errno ? errno : EIO));
  const auto buffer = std::make_unique<FileBuffer>(file.get());
  std::ostream stream(buffer.get());
  content(stream);
  stream.flush();
  int error = buffer->error();
  if (error == 0 && std::fflush(file.get()) != 0) error = errno ? errno : EIO;
  if (std::fclose(file.release()) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) throw IoError("Cannot write file " + quoted(out.target()) + ": " + systemMessage(error));
}

TargetKind targetKind(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status s = std::filesystem::status(path, ec);
  switch (s.type()) {
    case std::filesystem::file_type::regular: return TargetKind::RegularFile;
    case std::filesystem::file_type::directory: return TargetKind::Folder;
    case std::filesystem::file_type::character: return TargetKind::Device;
    case std::filesystem::file_type::fifo: return TargetKind::Fifo;
    case std::filesystem::file_type::socket: return TargetKind::Socket;
    case std::filesystem::file_type::block: return TargetKind::BlockDevice;
    // Missing, or not reachable (a folder on the way refuses): making the
    // file then fails with the system's reason.
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none: return TargetKind::None;
    default: return TargetKind::Other;
  }
}

std::filesystem::path withResolvedFolder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), ec);
  if (ec) folder = absolute.parent_path().lexically_normal();
  return folder / absolute.filename();
}

std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) return real;
    // A link that points nowhere (OutputFile refuses it): its own name.
  }
  return withResolvedFolder(target);
}

bool isWindowsDeviceName(const std::filesystem::path& path) {
  const std::string text = pathToUtf8(path);
  if (text.starts_with("\\\\.\\") || text.starts_with("//./")) return true;
  for (const std::filesystem::path& component : path) {
    std::string name = pathToUtf8(component);
    name = name.substr(0, name.find('.'));  // "nul.pdf" is NUL too
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
      return true;
    if (name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '0' && name[3] <= '9')
      return true;
  }
  return false;
}

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)), written_(target_) {
  std::error_code ec;
  if (target_.empty() || !target_.has_filename()) throw IoError("No output file name in " + quoted(target_));
#ifdef _WIN32
  if (isWindowsDeviceName(target_))
    throw IoError("Cannot write file " + quoted(target_) +
                  ": it is a Windows device name (NUL, CON, PRN, AUX, COMn, LPTn), not a file; choose a file name");
#endif
  const TargetKind kind = targetKind(target_);  // through links, also the system's (/dev/stdout to a pipe)
  if (kind != TargetKind::Device && kind != TargetKind::Fifo &&
      std::filesystem::is_symlink(std::filesystem::symlink_status(target_, ec))) {
    // Followed: the file it points to is replaced, and the link stays.
    written_ = std::filesystem::canonical(target_, ec);
    if (ec == std::errc::too_many_symbolic_link_levels)
      throw IoError("Cannot write file " + quoted(target_) +
                    ": it is a symbolic link in a loop of links that never reaches a file");
    if (ec)
      throw IoError("Cannot write file " + quoted(target_) + ": it is a symbolic link to " +
                    quoted(std::filesystem::read_symlink(target_, ec)) + ", which does not exist");
  }
  switch (kind) {
    case TargetKind::None:
    case TargetKind::RegularFile: break;
    case TargetKind::Device:
    case TargetKind::Fifo:
#ifndef _WIN32
      if (::access(written_.c_str(), W_OK) != 0)
        throw IoError("Cannot write file " + quoted(target_) + ": " + systemMessage(errno));
#endif
      temp_ = written_;
      direct_ = true;
      return;
    case TargetKind::Folder: throw IoError("Cannot write file " + quoted(target_) + ": it is a folder");
    case TargetKind::Socket: throw IoError("Cannot write file " + quoted(target_) + ": it is a socket, not a file");
    case TargetKind::BlockDevice:
      throw IoError("Cannot write file " + quoted(target_) + ": it is a block device (a disk), not a file");
    case TargetKind::Other: throw IoError("Cannot write file " + quoted(target_) + ": it is not a regular file");
  }
  const std::filesystem::path folder =
      written_.parent_path().empty() ? std::filesystem::path(".") : written_.parent_path();
  if (!std::filesystem::is_directory(folder, ec))
    throw IoError("Cannot write file " + quoted(target_) + ": the folder " + quoted(folder) + " does not exist");
  // Read-only by its permissions, also for a user (root) whom the system
  // would let write anyway: the owner marked it so.
  constexpr auto kWriteBits =
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;
  const std::filesystem::file_status existing = std::filesystem::status(written_, ec);
  if (std::filesystem::is_regular_file(existing) && (existing.permissions() & kWriteBits) == std::filesystem::perms::none)
    throw IoError("Cannot write file " + quoted(target_) + ": the file is read-only");
#ifndef _WIN32  // on Windows a folder's read-only attribute does not protect its files
  if ((std::filesystem::status(folder, ec).permissions() & kWriteBits) == std::filesystem::perms::none)
    throw IoError("Cannot write file " + quoted(target_) + ": the folder " + quoted(folder) + " is read-only");
#endif
  removeStaleTemporaries(written_);
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    temp_ = tempCandidate(written_);
    error = createNew(temp_);
  }
  if (error != 0) {
    temp_.clear();
    throw IoError("Cannot write file " + quoted(target_) + ": " + systemMessage(error));
  }
}

OutputFile::~OutputFile() {
  if (committed_ || direct_ || temp_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void OutputFile::commit() {
  if (committed_) return;
  if (!direct_) {
    flushToDisk(temp_);
    replace(temp_, written_);
  }
  committed_ = true;
}

int removeStaleTemporaries(const std::filesystem::path& target, std::chrono::seconds age) {
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::error_code ec;
  const auto before = std::filesystem::file_time_type::clock::now() - age;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& found = it->path();
    if (!isTemporaryNameOf(found.filename(), target.filename()) || !madeByThisUser(found)) continue;
    std::error_code fileError;
    const auto written = std::filesystem::last_write_time(found, fileError);
    if (fileError || written >= before) continue;
    if (std::filesystem::remove(found, fileError)) ++removed;
  }
  return removed;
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
