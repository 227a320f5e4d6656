#include "ui/popup_menu.h"

namespace rs::ui {

MenuItem::MenuItem(std::string name, std::string caption, ShortCut shortCut)
    : Component(std::move(name)), caption_(std::move(caption)), shortCut_(shortCut) {}

void MenuItem::click() {
  if (enabled_ && OnClick) OnClick(*this);
}

PopupMenu::PopupMenu(Form& form, std::string name) : Component(std::move(name)), form_(form) {}

MenuItem* PopupMenu::add(std::string name, std::string caption, ShortCut shortCut) {
  items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption), shortCut));
  return items_.back().get();
}

MenuItem* PopupMenu::addSeparator() { return add("N" + std::to_string(items_.size() + 1), "-"); }

MenuItem* PopupMenu::find(std::string_view name) const {
  for (const auto& i : items_)
    if (i->name() == name) return i.get();
  return nullptr;
}

bool PopupMenu::dispatchShortCut(ShortCut s) {
  for (const auto& i : items_) {
    if (i->isSeparator() || i->shortCut().empty() || !(i->shortCut() == s)) continue;
    if (!i->visible() || !i->enabled()) continue;
    i->click();
    return true;
  }
  return false;
}

}  // namespace rs::ui
