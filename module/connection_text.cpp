#include "module/connection_text.h"

#include <array>

#include "base/text_encoding.h"

namespace rs::module {

ConnectionText parseConnectionText(std::string_view text) {
  ConnectionText out;
  struct Slot {
    std::string_view name;
    std::string ConnectionText::*value;
    bool seen = false;
  };
  std::array<Slot, 4> slots{{{"SERVER NAME", &ConnectionText::serverName},
                             {"USER NAME", &ConnectionText::userName},
                             {"PASSWORD", &ConnectionText::password},
                             {"DEFAULT COMPANY", &ConnectionText::defaultCompany}}};
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (size_t eq = line.find('='); eq != std::string_view::npos) {
      const std::string_view name = line.substr(0, eq);
      for (Slot& slot : slots) {
        if (!slot.seen && equalsIgnoreAsciiCase(name, slot.name)) {
          out.*slot.value = std::string(line.substr(eq + 1));
          slot.seen = true;
        }
      }
    }
    if (end >= text.size()) break;
    // CR LF is one break; a lone CR or LF is one too.
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

}  // namespace rs::module
