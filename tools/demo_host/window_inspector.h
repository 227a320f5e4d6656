#pragma once
// What a script needs to drive the host's windows with real input: the
// windows of the user-interface thread with their screen rectangles, named
// as a user would point at them. Written to a file, replaced whole each
// time the picture changes, for the e2e tests and the scripted demo.
//
//   WINDOW <visible 0|1> <x> <y> <w> <h> <caption>        every top-level window
//   LAYOUT <window>/<control> <x> <y> <w> <h>              visible controls
//   TEXT <window>/<control> <text>                         edits and lists
//   PAINTED <window>/<control> <w> <h> <window text>       controls that draw
//                                                          themselves (not panels
//                                                          holding other controls)
//
// <window> is the caption, <control> the hint the control shows, else its
// caption, else its kind and number among its kind in that window (EDIT#2,
// MEMO#1, COMBOBOX#1, BUTTON#3, LIST#1; a list's rows as LIST#1.row0 ...).
// Blanks become '_'; a text's line breaks become '|'.
#include <windows.h>

#include <string>

namespace rs::demo_host {

// The picture of the thread's windows now.
std::string describeWindows();

class WindowInspector {
 public:
  explicit WindowInspector(std::wstring path) : path_(std::move(path)) {}
  // Writes the picture when it changed since the last write.
  void refresh();

 private:
  std::wstring path_;
  std::string last_;
};

}  // namespace rs::demo_host
