#include "ui/keys.h"

namespace rs::ui {

namespace {

std::string keyName(KeyCode key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= vk::F1 && key <= vk::F1 + 23) return "F" + std::to_string(key - vk::F1 + 1);
  switch (key) {
    case vk::Back: return "BkSp";
    case vk::Tab: return "Tab";
    case vk::Return: return "Enter";
    case vk::Escape: return "Esc";
    case vk::Space: return "Space";
    case vk::Prior: return "PgUp";
    case vk::Next: return "PgDn";
    case vk::End: return "End";
    case vk::Home: return "Home";
    case vk::Left: return "Left";
    case vk::Up: return "Up";
    case vk::Right: return "Right";
    case vk::Down: return "Down";
    case vk::Insert: return "Ins";
    case vk::Delete: return "Del";
    default: return "#" + std::to_string(key);
  }
}

}  // namespace

std::string shortCutText(ShortCut s) {
  if (s.empty()) return {};
  std::string text;
  if (has(s.shift, Shift::Shift)) text += "Shift+";
  if (has(s.shift, Shift::Ctrl)) text += "Ctrl+";
  if (has(s.shift, Shift::Alt)) text += "Alt+";
  return text + keyName(s.key);
}

char32_t acceleratorOf(std::string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    char c = caption[i + 1];
    if (c == '&') {
      ++i;  // literal ampersand
      continue;
    }
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return char32_t(static_cast<unsigned char>(c));
  }
  return 0;
}

std::string stripAccelerator(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

}  // namespace rs::ui
