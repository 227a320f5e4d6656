// TGlobal_Library::SaveLog: the dated notification files in "LogPDV".
#include <cstdio>
#include <fstream>

#include "base/clock.h"
#include "base/errors.h"
#include "base/format_settings.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "session/global_library.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rs::session {

namespace {

std::filesystem::path executableFolder() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path();
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
#endif
}

// A name that would take the file out of the log folder is refused.
void checkLogName(const std::string& nome) {
  if (nome.find('/') != std::string::npos || nome.find('\\') != std::string::npos ||
      nome.find(':') != std::string::npos || nome.find("..") != std::string::npos ||
      nome.find('\0') != std::string::npos)
    throw Error("Invalid log name '" + nome + "': it may not contain '/', '\\', ':' or '..'");
}

}  // namespace

std::filesystem::path TGlobal_Library::logFolder() const {
  return logFolder_.empty() ? executableFolder() / "LogPDV" : logFolder_;
}

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
  checkLogName(Nome);
  const FormatSettings& fs = moduleFormatSettings();
  const std::filesystem::path folder = logFolder();
  const std::string stamp = formatDateTime("yymmdd", localNow(), fs);
  const std::string fileName = (Nome.empty() ? std::string("Notificacoes_") : Nome) + stamp + ".txt";

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return;  // not creatable: nothing written, nothing said

  std::string text;
  if (msg.find("INICIO") != std::string::npos) {
    text = msg + "\r\n";
  } else if (msg.find("FIM") != std::string::npos) {
    text = msg + "\r\n\r\n";
  } else {
    text = formatDateTime("dd/mm/yyyy hh:nn:ss", localNow(), fs) + " - " + msg + "\r\n";
  }
  const std::filesystem::path file = folder / utf8ToPath(fileName);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) throw IoError("Cannot open the log file '" + pathToUtf8(file) + "'");
  out << utf8ToAnsi(text);
  out.close();
  if (!out) throw IoError("Cannot write the log file '" + pathToUtf8(file) + "'");
}

}  // namespace rs::session
