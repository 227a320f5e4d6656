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
// Making the OutputFile early (before a long run) also proves that the
// target can be written: its folder exists and accepts a new file, and the
// target is no folder.
#include <filesystem>

namespace rs::reporting {

class OutputFile {
 public:
  // Creates the temporary file (empty) beside `target`. Throws rs::IoError
  // naming the target when the folder is missing, read-only or refuses a new
  // file, when the target is a folder, or when it is a read-only file.
  explicit OutputFile(std::filesystem::path target);
  // Removes the temporary file unless commit() succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  // Where the writer writes; it may reopen and truncate it.
  const std::filesystem::path& tempPath() const { return temp_; }

  // Flushes the temporary file to disk and renames it over the target
  // (rename(2); on Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING).
  // Throws rs::IoError on failure; the temporary file is then still removed
  // by the destructor and the previous target left as it was. A second call
  // does nothing.
  void commit();
  bool committed() const { return committed_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

// Whether the two paths name one existing file (after following links):
// device and inode, or on Windows the volume serial number and file index.
// False when either does not exist.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace rs::reporting
