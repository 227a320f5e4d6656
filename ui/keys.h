#pragma once
// Keys, modifier states and menu shortcuts. Key codes use the Windows
// virtual-key numbering on every backend, so handlers compare with the same
// constants everywhere (F3 is 114 whatever the system).
#include <cstdint>
#include <string>
#include <string_view>

namespace rs::ui {

using KeyCode = uint16_t;

namespace vk {
inline constexpr KeyCode Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                         Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
                         Down = 40, Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116,
                         F10 = 121, F12 = 123, OemComma = 188, OemMinus = 189, OemPeriod = 190, Subtract = 109,
                         Decimal = 110;
// Letters and digits are their upper-case ASCII codes: 'A'..'Z', '0'..'9'.
}  // namespace vk

// Modifier keys held with a key, as a small bit set.
enum class Shift : uint8_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
using ShiftState = Shift;
constexpr Shift operator|(Shift a, Shift b) { return Shift(uint8_t(a) | uint8_t(b)); }
constexpr Shift operator&(Shift a, Shift b) { return Shift(uint8_t(a) & uint8_t(b)); }
constexpr bool has(Shift set, Shift bit) { return (uint8_t(set) & uint8_t(bit)) != 0; }

// Character codes that typing produces for control keys.
namespace chars {
inline constexpr char32_t CtrlC = 3, Backspace = 8, Tab = 9, Enter = 13, CtrlV = 22, CtrlX = 24, Escape = 27;
}

struct ShortCut {
  KeyCode key = 0;
  Shift shift = Shift::None;
  constexpr bool empty() const { return key == 0; }
  friend constexpr bool operator==(const ShortCut&, const ShortCut&) = default;
};

constexpr ShortCut ctrl(KeyCode key) { return {key, Shift::Ctrl}; }

// "Ctrl+I", "Ctrl+F4", "Esc": the text shown beside a menu entry.
std::string shortCutText(ShortCut s);

// The Alt accelerator of a caption: the character after a single '&',
// lower-cased for ASCII letters; 0 when the caption has none ("&&" is a
// literal ampersand).
char32_t acceleratorOf(std::string_view caption);

// The caption without its accelerator marks ("&Sair" -> "Sair", "&&" -> "&").
std::string stripAccelerator(std::string_view caption);

}  // namespace rs::ui
