#pragma once
// The connection text the host hands to DBSyncXE: name=value lines separated
// by CR LF, a lone CR or a lone LF. A name is the text before the line's
// first "=", compared without regard to letter case but otherwise exactly
// (blanks count); the first line with a name counts; other lines are ignored.
#include <string>
#include <string_view>

namespace rs::module {

struct ConnectionText {
  std::string serverName;      // "SERVER NAME"
  std::string userName;        // "USER NAME"
  std::string password;        // "PASSWORD"
  std::string defaultCompany;  // "DEFAULT COMPANY"
};

// `text` is UTF-8 (the export converts from the ANSI code page first).
ConnectionText parseConnectionText(std::string_view text);

}  // namespace rs::module
