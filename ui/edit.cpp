#include "ui/edit.h"

#include "ui/text_utf.h"

namespace rs::ui {

Edit::Edit(Form& form, Control* parent, std::string name) : Edit(form, parent, std::move(name), ControlKind::Edit) {}

Edit::Edit(Form& form, Control* parent, std::string name, ControlKind kind) : Control(form, parent, std::move(name), kind) {
  if (kind == ControlKind::Memo) autoSelect_ = false;
}

std::string Edit::text() const { return peer() ? peer()->text() : text_; }

void Edit::setText(const std::string& utf8) {
  if (peer()) {
    peer()->setText(utf8);  // the peer reports the change
    return;
  }
  if (utf8 == text_) return;
  text_ = utf8;
  sel_ = {};
  nativeChanged();
}

TextSelection Edit::selection() const { return peer() ? peer()->selection() : sel_; }

void Edit::setSelection(TextSelection s) {
  int n = textLength();
  if (s.start < 0) s.start = 0;
  if (s.start > n) s.start = n;
  if (s.length < 0) s.length = 0;
  if (s.start + s.length > n) s.length = n - s.start;
  if (peer())
    peer()->setSelection(s);
  else
    sel_ = s;
}

void Edit::selectAll() { setSelection({0, textLength()}); }

int Edit::textLength() const { return int(utf8Length(text())); }

void Edit::setMaxLength(int n) {
  maxLength_ = n;
  changed(Aspect::ReadOnly);
}

void Edit::setReadOnly(bool r) {
  readOnly_ = r;
  changed(Aspect::ReadOnly);
}

void Edit::setAlignment(Alignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  changed(Aspect::Style);
}

void Edit::setBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  changed(Aspect::Style);
}

void Edit::setCtl3D(bool c) {
  if (c == ctl3D_) return;
  ctl3D_ = c;
  changed(Aspect::Style);
}

void Edit::setAutoHScroll(bool a) {
  if (a == autoHScroll_) return;
  autoHScroll_ = a;
  changed(Aspect::Style);
}

void Edit::doEnter() {
  if (autoSelect_) selectAll();
  Control::doEnter();
}

void Edit::nativeChanged() { Control::nativeChanged(); }

Memo::Memo(Form& form, Control* parent, std::string name) : Edit(form, parent, std::move(name), ControlKind::Memo) {}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    size_t lineEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    out.push_back(text.substr(start, lineEnd - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

std::vector<std::string> Memo::lines() const { return splitLines(text()); }

void Memo::setLines(const std::vector<std::string>& lines) {
  std::string t;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) t += "\r\n";
    t += lines[i];
  }
  setText(t);
}

void Memo::addLine(const std::string& line) {
  std::string t = text();
  if (!t.empty() && t.back() != '\n') t += "\r\n";
  setText(t + line);
}

void Memo::setWordWrap(bool w) {
  if (w == wordWrap_) return;
  wordWrap_ = w;
  changed(Aspect::Style);
}

}  // namespace rs::ui
