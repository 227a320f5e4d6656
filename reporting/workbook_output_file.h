#pragma once
// Writes a file that a library creates by its path (libxlsxwriter) without
// ever leaving a half-written file at the target: the library writes a
// temporary file in the target's folder, which is renamed over the target
// only once it is complete. On any failure the temporary file is removed and
// a file already at the target stays as it was.
//
// Refused before anything is written, with the target named in the message:
// a target that is a folder, a folder that does not exist, a read-only
// target file and (outside Windows, where the attribute means nothing for
// folders) a folder without write permission.
#include <functional>
#include <string>

namespace rs::reporting {

// `write` receives the temporary file's path (UTF-8; the file exists, empty)
// and must have written the whole file when it returns. Throws rs::IoError
// for the checks above and for a failed rename; rethrows what `write` throws.
void writeFileReplacing(const std::string& targetUtf8, const std::function<void(const std::string& temporaryUtf8)>& write);

}  // namespace rs::reporting
