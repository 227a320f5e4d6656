#pragma once
// Plain value types of the widget layer. Geometry is in pixels at 96 dots per
// inch; a backend scales it to the screen's resolution. Colours are either an
// RGB value or one of the system's colours, resolved by the backend when it
// paints, so that a window follows the user's colour scheme.
#include <cstdint>
#include <string>

namespace rs::ui {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  static constexpr Rect xywh(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Grows (positive d) or shrinks (negative d) every side by d.
  constexpr Rect inflated(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour: an RGB triple, or a system colour that the backend looks up.
class Color {
 public:
  enum class System : uint8_t {
    None,  // the RGB value applies
    BtnFace,
    BtnShadow,
    BtnHighlight,
    Window,
    WindowText,
    WindowFrame,
    GrayText,
    Highlight,
    HighlightText,
    InfoBk,
  };

  constexpr Color() = default;
  static constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16), System::None); }
  static constexpr Color system(System s) { return Color(0, s); }

  constexpr bool isSystem() const { return sys_ != System::None; }
  constexpr System systemColor() const { return sys_; }
  // 0x00BBGGRR, as GDI's COLORREF; meaningful for RGB colours only.
  constexpr uint32_t bgr() const { return value_; }
  constexpr uint8_t red() const { return uint8_t(value_); }
  constexpr uint8_t green() const { return uint8_t(value_ >> 8); }
  constexpr uint8_t blue() const { return uint8_t(value_ >> 16); }
  friend constexpr bool operator==(const Color&, const Color&) = default;

 private:
  constexpr Color(uint32_t v, System s) : value_(v), sys_(s) {}
  uint32_t value_ = 0;
  System sys_ = System::None;
};

namespace colors {
inline constexpr Color black = Color::rgb(0, 0, 0);
inline constexpr Color white = Color::rgb(255, 255, 255);
inline constexpr Color navy = Color::rgb(0, 0, 128);
inline constexpr Color red = Color::rgb(255, 0, 0);
inline constexpr Color btnFace = Color::system(Color::System::BtnFace);
inline constexpr Color btnShadow = Color::system(Color::System::BtnShadow);
inline constexpr Color btnHighlight = Color::system(Color::System::BtnHighlight);
inline constexpr Color window = Color::system(Color::System::Window);
inline constexpr Color windowText = Color::system(Color::System::WindowText);
inline constexpr Color windowFrame = Color::system(Color::System::WindowFrame);
inline constexpr Color grayText = Color::system(Color::System::GrayText);
inline constexpr Color highlight = Color::system(Color::System::Highlight);
inline constexpr Color highlightText = Color::system(Color::System::HighlightText);
}  // namespace colors

// A font as the windows ask for it. The backend falls back to the system's
// dialog font when the face is not installed.
struct Font {
  std::string name = "MS Sans Serif";
  int pointSize = 8;
  bool bold = false;
  bool underline = false;
  Color color = colors::black;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Alignment : uint8_t { LeftJustify, RightJustify, Center };

// Docking of a control inside its parent, applied in creation order.
enum class Align : uint8_t { None, Top, Bottom, Left, Right, Client };

enum class BorderStyle : uint8_t { None, Single };

enum class MouseButton : uint8_t { Left, Right, Middle };

// How a modal showing ended. 0 means it has not ended.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class MessageKind : uint8_t { Information, Warning, Error };

}  // namespace rs::ui
