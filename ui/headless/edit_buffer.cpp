#include "ui/headless/edit_buffer.h"

#include <algorithm>

namespace rs::ui::headless {

void EditBuffer::setText(std::u32string t) {
  text_ = std::move(t);
  sel_ = {};
  anchor_ = 0;
}

void EditBuffer::setSelection(TextSelection s) {
  int n = int(text_.size());
  s.start = std::clamp(s.start, 0, n);
  s.length = std::clamp(s.length, 0, n - s.start);
  sel_ = s;
  anchor_ = s.start;
}

void EditBuffer::replaceSelection(const std::u32string& with) {
  text_.replace(size_t(sel_.start), size_t(sel_.length), with);
  sel_ = {sel_.start + int(with.size()), 0};
  anchor_ = sel_.start;
}

bool EditBuffer::typeChar(char32_t ch, const Options& o, std::u32string& clipboard) {
  using namespace chars;
  if (ch == CtrlC) {
    if (sel_.length) clipboard = text_.substr(size_t(sel_.start), size_t(sel_.length));
    return true;
  }
  if (o.readOnly) return true;
  if (ch == CtrlX) {
    if (sel_.length) {
      clipboard = text_.substr(size_t(sel_.start), size_t(sel_.length));
      replaceSelection({});
    }
    return true;
  }
  if (ch == CtrlV) {
    std::u32string paste = clipboard;
    if (!o.multiLine) {
      size_t nl = paste.find_first_of(U"\r\n");
      if (nl != std::u32string::npos) paste.resize(nl);
    }
    if (o.maxLength > 0) {
      int room = o.maxLength - (int(text_.size()) - sel_.length);
      if (room < int(paste.size())) paste.resize(size_t(std::max(room, 0)));
    }
    replaceSelection(paste);
    return true;
  }
  if (ch == Backspace) {
    if (sel_.length == 0 && sel_.start > 0) {
      int from = sel_.start - 1;
      // A line break is one step back.
      if (from > 0 && text_[size_t(from)] == U'\n' && text_[size_t(from - 1)] == U'\r') --from;
      sel_ = {from, sel_.start - from};
    }
    replaceSelection({});
    return true;
  }
  if (ch == Enter) {
    if (!o.multiLine) return false;
    replaceSelection(U"\r\n");
    return true;
  }
  if (ch == Tab) {
    if (o.multiLine && o.wantTabs) replaceSelection(U"\t");
    return true;
  }
  if (ch < 32) return true;  // other control characters do nothing
  if (o.maxLength > 0 && int(text_.size()) - sel_.length >= o.maxLength) return false;
  replaceSelection(std::u32string(1, ch));
  return true;
}

void EditBuffer::keyDown(KeyCode key, Shift shift, const Options& o) {
  int n = int(text_.size());
  int caret = (sel_.length > 0 && anchor_ == sel_.start) ? sel_.start + sel_.length : sel_.start;
  int target = caret;
  switch (key) {
    case vk::Left: target = (sel_.length && !has(shift, Shift::Shift)) ? sel_.start : std::max(caret - 1, 0); break;
    case vk::Right:
      target = (sel_.length && !has(shift, Shift::Shift)) ? sel_.start + sel_.length : std::min(caret + 1, n);
      break;
    case vk::Home: target = 0; break;
    case vk::End: target = n; break;
    case vk::Delete:
      if (o.readOnly) return;
      if (sel_.length == 0 && sel_.start < n) sel_.length = 1;
      replaceSelection({});
      return;
    default:
      return;
  }
  if (has(shift, Shift::Shift)) {
    int a = anchor_;
    if (sel_.length == 0) a = caret;
    sel_ = {std::min(a, target), std::abs(target - a)};
    anchor_ = a;
  } else {
    sel_ = {target, 0};
    anchor_ = target;
  }
}

}  // namespace rs::ui::headless
