#pragma once
// A popup menu with entries, separators and shortcuts. A menu set as a
// form's (or a control's) popup menu opens on a right click, and its
// shortcuts work while the focus is anywhere in that form (or control).
#include <memory>
#include <string>
#include <vector>

#include "ui/events.h"
#include "ui/keys.h"

namespace rs::ui {

class Form;

class MenuItem : public Component {
 public:
  MenuItem(std::string name, std::string caption, ShortCut shortCut);
  const std::string& caption() const { return caption_; }
  bool isSeparator() const { return caption_ == "-"; }
  ShortCut shortCut() const { return shortCut_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Fires OnClick when the entry is enabled.
  void click();
  NotifyEvent OnClick;

 private:
  std::string caption_;
  ShortCut shortCut_;
  bool enabled_ = true;
  bool visible_ = true;
};

class PopupMenu : public Component {
 public:
  PopupMenu(Form& form, std::string name);
  Form& form() const { return form_; }
  // Adds an entry; the caption "-" makes a separator line.
  MenuItem* add(std::string name, std::string caption, ShortCut shortCut = {});
  MenuItem* addSeparator();
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  MenuItem* find(std::string_view name) const;
  // Clicks the visible, enabled entry with this shortcut; true if one did.
  bool dispatchShortCut(ShortCut s);

 private:
  Form& form_;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace rs::ui
