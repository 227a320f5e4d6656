#pragma once
// Flat toolbar buttons with a picture: the preview's page buttons (picture
// only) and its "&Sair" and "&Imprime" (picture above the caption), and the
// report window's picker buttons (a magnifying glass), and the lookup
// dialog's marking buttons (boxes, picture left of the caption on a wide
// button). The pictures are drawn with lines, so they need no resource and
// scale with the button.
#include "ui/toolbar.h"

namespace rs::framework {

enum class Glyph : unsigned char { First, Prior, Next, Last, Exit, Print, Search, MarkAll, ClearAll, InvertMarks };

class TGlyphButton : public ui::FlatButton {
 public:
  TGlyphButton(ui::Form& form, ui::Control* parent, std::string name, Glyph glyph, std::string caption = {});
  Glyph glyph() const { return glyph_; }
  void paint(ui::Canvas& canvas) override;

 private:
  Glyph glyph_;
};

}  // namespace rs::framework
