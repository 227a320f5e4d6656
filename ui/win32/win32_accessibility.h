#pragma once
// A control's name and role as screen readers read them, given to the
// system by dynamic annotation (IAccPropServices, direct annotation of the
// window): the names of edits and check boxes that carry none on them,
// and the role of the windows that draw themselves, which the system would
// otherwise announce as a plain client area. Best effort: a system without
// the service (or a COM that refuses) leaves the defaults.
#include <windows.h>

#include <string_view>

#include "ui/control.h"

namespace rs::ui::win32 {

// Annotates `h` with `name` (a '&' mnemonic dropped, as the system drops it
// from captions) and, with `withRole`, with `role`.
void announceToScreenReaders(HWND h, std::string_view name, AccessibleRole role, bool withRole) noexcept;

}  // namespace rs::ui::win32
