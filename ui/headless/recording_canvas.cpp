#include "ui/headless/recording_canvas.h"

#include "ui/text_utf.h"

namespace rs::ui::headless {

void RecordingCanvas::fillRect(const Rect& r, Color c) { ops_.push_back({DrawOp::Kind::Fill, r, {}, {}, {}, c, font_}); }
void RecordingCanvas::frameRect(const Rect& r, Color c) { ops_.push_back({DrawOp::Kind::Frame, r, {}, {}, {}, c, font_}); }
void RecordingCanvas::line(Point from, Point to, Color c) { ops_.push_back({DrawOp::Kind::Line, {}, from, to, {}, c, font_}); }

int RecordingCanvas::textWidth(std::string_view utf8) {
  return int(utf8Length(utf8)) * (font_.bold ? kBoldCharWidth : kCharWidth);
}

void RecordingCanvas::textOut(int x, int y, std::string_view utf8, Color c, const Rect& clip) {
  ops_.push_back({DrawOp::Kind::Text, clip, {x, y}, {}, std::string(utf8), c, font_});
}

void RecordingCanvas::textRect(const Rect& r, std::string_view utf8, Color c, Alignment, bool, bool) {
  ops_.push_back({DrawOp::Kind::TextRect, r, {}, {}, std::string(utf8), c, font_});
}

void RecordingCanvas::checkBox(const Rect& r, bool checked) {
  DrawOp op{DrawOp::Kind::CheckBox, r, {}, {}, {}, {}, font_};
  op.checked = checked;
  ops_.push_back(op);
}

std::vector<const DrawOp*> RecordingCanvas::texts() const {
  std::vector<const DrawOp*> out;
  for (const auto& op : ops_)
    if (op.kind == DrawOp::Kind::Text) out.push_back(&op);
  return out;
}

}  // namespace rs::ui::headless
