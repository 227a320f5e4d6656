#pragma once
// Event types of forms and controls. Handlers receive the sender, so one
// handler can serve several controls and tell them apart.
#include <functional>
#include <string>

#include "ui/keys.h"
#include "ui/types.h"

namespace rs::ui {

// Anything with a name that can send events: forms, controls, menu items.
class Component {
 public:
  explicit Component(std::string name) : name_(std::move(name)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

using NotifyEvent = std::function<void(Component& sender)>;
// `key` may be changed by the handler; setting it to 0 consumes it.
using KeyEvent = std::function<void(Component& sender, KeyCode& key, Shift shift)>;
// `key` may be replaced by the handler; setting it to 0 consumes it.
using KeyPressEvent = std::function<void(Component& sender, char32_t& key)>;
using MouseEvent = std::function<void(Component& sender, MouseButton button, Shift shift, Point at)>;

}  // namespace rs::ui
