#include "base/locale_date_format.h"

#include <vector>

namespace rs {

namespace {

// One piece of a pattern: a date field with its width, or literal text.
struct Piece {
  char field = 0;  // 'd', 'm', 'y', or 0 for literal text
  int width = 0;   // d, m: 1 or 2; y: 2 or 4
  std::string text;
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A separator the module can use: one printable ASCII character that is no
// letter or digit (as the regional separators).
bool usableSeparator(const std::string& s) {
  return s.size() == 1 && s[0] > ' ' && s[0] < 0x7F && !isAsciiLetter(s[0]) && !(s[0] >= '0' && s[0] <= '9');
}

void literal(std::vector<Piece>& pieces, std::string_view text) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().field == 0)
    pieces.back().text += text;
  else
    pieces.push_back({0, 0, std::string(text)});
}

// The pieces in the module's terms: each of day, month and year once, the
// first literal between two fields taken as the date separator.
std::optional<ShortDateFormat> assemble(const std::vector<Piece>& pieces) {
  ShortDateFormat out;
  bool d = false, m = false, y = false, separatorFound = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.field == 0) {
      const bool between = i > 0 && i + 1 < pieces.size();
      if (between && !separatorFound && usableSeparator(p.text)) {
        out.separator = p.text[0];
        separatorFound = true;
      }
      for (char c : p.text) {
        if (separatorFound && c == out.separator) {
          out.format += '/';
        } else if (isAsciiLetter(c) || c == '/' || c == ':') {
          // A letter would read as a field, '/' and ':' as separators.
          continue;
        } else {
          out.format += c;
        }
      }
      continue;
    }
    bool& seen = p.field == 'd' ? d : p.field == 'm' ? m : y;
    if (seen) return std::nullopt;
    seen = true;
    out.format.append(static_cast<size_t>(p.width), p.field);
  }
  if (!d || !m || !y) return std::nullopt;
  return out;
}

}  // namespace

std::optional<ShortDateFormat> shortDateFromPosix(std::string_view f) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      literal(pieces, f.substr(i, 1));
      continue;
    }
    if (++i >= f.size()) return std::nullopt;
    // GNU flags: '-' (no padding), '_' and '0' (padding), '^' and '#' (case).
    bool unpadded = false;
    while (i < f.size() && (f[i] == '-' || f[i] == '_' || f[i] == '0' || f[i] == '^' || f[i] == '#')) {
      unpadded = unpadded || f[i] == '-';
      ++i;
    }
    if (i >= f.size()) return std::nullopt;
    switch (f[i]) {
      case 'd': pieces.push_back({'d', unpadded ? 1 : 2, {}}); break;
      case 'e': pieces.push_back({'d', 1, {}}); break;
      case 'm': pieces.push_back({'m', unpadded ? 1 : 2, {}}); break;
      case 'b': case 'B': case 'h': pieces.push_back({'m', 2, {}}); break;
      case 'Y': pieces.push_back({'y', 4, {}}); break;
      case 'y': pieces.push_back({'y', 2, {}}); break;
      case 'D':
        pieces.push_back({'m', 2, {}});
        literal(pieces, "/");
        pieces.push_back({'d', 2, {}});
        literal(pieces, "/");
        pieces.push_back({'y', 2, {}});
        break;
      case 'F':
        pieces.push_back({'y', 4, {}});
        literal(pieces, "-");
        pieces.push_back({'m', 2, {}});
        literal(pieces, "-");
        pieces.push_back({'d', 2, {}});
        break;
      case 'a': case 'A': break;  // the weekday is left out
      case '%': literal(pieces, "%"); break;
      default: return std::nullopt;
    }
  }
  // A weekday left out leaves its separator at an end: "%a %d/%m/%Y".
  while (!pieces.empty() && pieces.front().field == 0) pieces.erase(pieces.begin());
  while (!pieces.empty() && pieces.back().field == 0) pieces.pop_back();
  return assemble(pieces);
}

std::optional<ShortDateFormat> shortDateFromWindows(std::string_view f) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '\'') {
      // Quoted text; '' inside is one quote.
      std::string text;
      ++i;
      while (i < f.size()) {
        if (f[i] == '\'') {
          if (i + 1 < f.size() && f[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += f[i++];
      }
      literal(pieces, text);
      continue;
    }
    size_t run = 1;
    while (i + run < f.size() && f[i + run] == c) ++run;
    switch (c) {
      case 'd':
        if (run <= 2) pieces.push_back({'d', static_cast<int>(run), {}});
        break;  // ddd, dddd: the weekday is left out
      case 'M': pieces.push_back({'m', run == 1 ? 1 : 2, {}}); break;
      case 'y': pieces.push_back({'y', run <= 2 ? 2 : 4, {}}); break;
      case 'g': break;  // the era is left out
      default:
        if (isAsciiLetter(c)) return std::nullopt;
        literal(pieces, f.substr(i, run));
        break;
    }
    i += run;
  }
  while (!pieces.empty() && pieces.front().field == 0) pieces.erase(pieces.begin());
  while (!pieces.empty() && pieces.back().field == 0) pieces.pop_back();
  return assemble(pieces);
}

}  // namespace rs
