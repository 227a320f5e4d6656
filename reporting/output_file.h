#pragma once
// An output file written so that a failure never destroys what was there.
//
// The content goes to a new temporary file in the target's own folder
// (same file system, so the final rename is atomic); commit() makes the data
// durable and renames the temporary file over the target. Until then the
// previous target, if any, is untouched, and an OutputFile destroyed without
// commit() removes its temporary file: a failed or abandoned write leaves
// neither a half-written target nor a stray temporary file.
//
//   reporting::OutputFile out(target);        // throws if it cannot be made
//   writeSomething(out.tempPath());           // any writer that takes a path
//   out.commit();                             // the target now holds it
//
// What the target is decides how it is written (see TargetKind):
// - a regular file, or no file yet: through the temporary file, as above;
// - a symbolic link: followed; the file it points to is replaced as above,
//   through a temporary file beside that file (a link that points nowhere,
//   or into a loop of links, is refused: the write would make a file
//   wherever it points);
// - a character device (/dev/null, a terminal, a printer port) or a FIFO:
//   written directly, since there is nothing to keep and a rename would
//   put a regular file in the device's place. tempPath() is the target
//   itself, commit() only marks the write done and nothing is ever removed.
//   A FIFO's writer waits, when it opens it, for a reader;
// - a folder, a socket, a block device: refused; on Windows also a device
//   name such as NUL, CON or COM1 (see isWindowsDeviceName).
//
// Making the OutputFile early (before a long run) also proves that the
// target can be written: its folder exists and accepts a new file, and the
// target is no folder. It also removes stale temporary files of this naming
// for the same target (see removeStaleTemporaries).
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>

namespace rs::reporting {

enum class TargetKind {
  None,         // no file of that name: made through a temporary file
  RegularFile,  // replaced through a temporary file
  Device,       // a character device: written directly
  Fifo,         // a named pipe: written directly
  Folder,       // refused
  Socket,       // refused
  BlockDevice,  // refused: a disk or a partition
  Other,        // refused: a type this module does not know
};

// What `path` names, after following symbolic links (a link that points
// nowhere counts as None: OutputFile refuses it separately).
TargetKind targetKind(const std::filesystem::path& path);

// Where a write to `target` lands: absolute, with "." and ".." and every
// symbolic link resolved, in the folders and in the final name when that
// exists; a name that does not exist yet is kept as given, after its
// resolved folder. Two targets that resolve to one path are one file.
std::filesystem::path resolvedTarget(const std::filesystem::path& target);

// `path` made absolute with its folder resolved (".", ".." and links), its
// own name kept as given, a link not followed.
std::filesystem::path withResolvedFolder(const std::filesystem::path& path);

class OutputFile {
 public:
  // Creates the temporary file (empty) beside `target` (beside the file it
  // links to, for a symbolic link), or checks that a device or FIFO can be
  // opened for writing. Throws rs::IoError naming the target when the
  // folder is missing, read-only or refuses a new file, when the target is
  // a folder, a socket, a block device or a link that points nowhere, or
  // when it is a read-only file.
  explicit OutputFile(std::filesystem::path target);
  // Removes the temporary file unless commit() succeeded (never a target
  // written directly).
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The target as given (for messages).
  const std::filesystem::path& target() const { return target_; }
  // Where the writer writes; it may reopen and truncate it. The target
  // itself when writesDirectly().
  const std::filesystem::path& tempPath() const { return temp_; }
  // A device or FIFO: no temporary file, no rename.
  bool writesDirectly() const { return direct_; }

  // Flushes the temporary file to disk and renames it over the target
  // (rename(2); on Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING).
  // Throws rs::IoError on failure; the temporary file is then still removed
  // by the destructor and the previous target left as it was. A second call
  // does nothing. For a target written directly it only records that the
  // write is complete (the writer has reported its own write errors).
  void commit();
  bool committed() const { return committed_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path written_;  // the file replaced: the target, or where its link points
  std::filesystem::path temp_;
  bool direct_ = false;
  bool committed_ = false;
};

// Writes what `content` puts into the stream to out's temporary file (the
// target itself when written directly), from its start. Throws rs::IoError
// naming the target with the system's reason when a write fails ("No space
// left on device", "File too large"); committing is the caller's.
void writeOutput(OutputFile& out, const std::function<void(std::ostream&)>& content);

// Removes, beside `target`, the temporary files of OutputFile's naming for
// that target (".<name>.<8 lowercase hex digits>.tmp", the name cut short
// where the whole would pass 255 characters) that are files as OutputFile
// makes them (regular, with one name and, on POSIX, owned by this
// process's user) and were last written more than `age` ago: what a run killed before it could
// clean up (kill -9, a power cut) left. A younger one may belong to a run
// that is writing now and is left alone, as is every other file. Returns
// how many were removed; errors are ignored (cleaning is best effort).
int removeStaleTemporaries(const std::filesystem::path& target,
                           std::chrono::seconds age = std::chrono::hours(24));

// Whether a component of `path` is one of the names Windows keeps for its
// devices in every folder (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
// CONOUT$), ignoring case, an extension and trailing blanks or dots
// ("nul.pdf", "Com1 "), or the path is in the device namespace ("\\.\").
// On Windows OutputFile refuses such a target before anything is written:
// a report sent to NUL is nothing, and a console or port is no place for a
// PDF or a workbook (the writers also need a file they can seek in).
// Evaluated on every platform; only Windows refuses.
bool isWindowsDeviceName(const std::filesystem::path& path);

// Whether the two paths name one existing file (after following links):
// device and inode, or on Windows the volume serial number and file index.
// False when either does not exist.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace rs::reporting
