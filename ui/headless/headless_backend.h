#pragma once
// Peers of the headless backend (internal to ui/headless).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/headless/edit_buffer.h"

namespace rs::ui::headless {

class HeadlessFormPeer;

class HeadlessControlPeer : public ControlPeer {
 public:
  HeadlessControlPeer(Control& c, HeadlessFormPeer& form);
  void changed(Aspect aspect) override;
  void setFocus() override;
  bool hasFocus() const override;
  Rect screenRect() const override;
  std::string text() const override;
  void setText(const std::string& utf8) override;
  TextSelection selection() const override { return buffer_.selection(); }
  void setSelection(TextSelection s) override { buffer_.setSelection(s); }
  int editLeftMargin() const override { return kEditLeftMargin; }

  Control& control() const { return control_; }
  EditBuffer& buffer() { return buffer_; }
  EditBuffer::Options editOptions() const;
  int repaints() const { return repaints_; }

  // The headless edit box's own left margin, in pixels.
  static constexpr int kEditLeftMargin = 2;

 private:
  Control& control_;
  HeadlessFormPeer& form_;
  EditBuffer buffer_;
  int repaints_ = 0;
};

class HeadlessFormPeer : public FormPeer {
 public:
  explicit HeadlessFormPeer(Form& f);
  ~HeadlessFormPeer() override;
  void changed(FormAspect) override {}
  std::unique_ptr<ControlPeer> createPeer(Control& control) override;
  void show(Form* ownerForm) override;
  void hide() override;
  bool windowAlive() const override { return alive_; }
  void focusForm() override;
  void refocus(Control& control) override { focused_ = &control; }
  Point clientOrigin() const override;

  Form& form() const { return form_; }
  // The control that has the native focus (null: the form itself).
  Control* focused() const { return focused_; }
  void setFocused(Control* c) { focused_ = c; }
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // "host", "hidden" or the owning form's name.
  const std::string& owner() const { return owner_; }
  // The window is destroyed with its owner.
  void destroyed();

 private:
  Form& form_;
  Control* focused_ = nullptr;
  bool visible_ = false;
  bool enabled_ = true;
  bool alive_ = true;
  std::string owner_ = "hidden";
};

// The message queue: a character made from a key waits there (before the
// key-down is handled) until delivered, in order, by the next message
// processing or deliverQueuedChars.
void queueChar(std::function<void()> deliver);
void deliverQueuedChars();

// The peers of the forms whose windows exist.
const std::vector<HeadlessFormPeer*>& formPeers();

// The peer of a control while its form is shown; null otherwise.
HeadlessControlPeer* peerOf(const Control& c);

}  // namespace rs::ui::headless
