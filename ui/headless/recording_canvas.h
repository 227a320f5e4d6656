#pragma once
// A canvas that records what a control draws, with simple fixed text
// metrics so that tests can compute where text lands: every character is
// kCharWidth pixels wide (kBoldCharWidth in bold), lines are kLineHeight high.
#include <string>
#include <vector>

#include "ui/canvas.h"

namespace rs::ui::headless {

struct DrawOp {
  enum class Kind { Fill, Frame, Line, Text, TextRect, CheckBox };
  Kind kind;
  Rect rect;      // Fill, Frame, TextRect, CheckBox; the clip of Text
  Point at;       // Text origin; Line start
  Point to;       // Line end
  std::string text;
  Color color;
  Font font;
  bool checked = false;
};

class RecordingCanvas : public Canvas {
 public:
  static constexpr int kCharWidth = 6, kBoldCharWidth = 7, kLineHeight = 13;

  explicit RecordingCanvas(Rect client) : client_(client) {}
  Rect clientRect() const override { return client_; }
  void fillRect(const Rect& r, Color c) override;
  void frameRect(const Rect& r, Color c) override;
  void line(Point from, Point to, Color c) override;
  void setFont(const Font& f) override { font_ = f; }
  int textWidth(std::string_view utf8) override;
  int textHeight() override { return kLineHeight; }
  void textOut(int x, int y, std::string_view utf8, Color c, const Rect& clip) override;
  void textRect(const Rect& r, std::string_view utf8, Color c, Alignment align, bool vcenter, bool prefix) override;
  void checkBox(const Rect& r, bool checked) override;

  const std::vector<DrawOp>& ops() const { return ops_; }
  // The text drawn by textOut calls, in order.
  std::vector<const DrawOp*> texts() const;

 private:
  Rect client_;
  Font font_;
  std::vector<DrawOp> ops_;
};

}  // namespace rs::ui::headless
