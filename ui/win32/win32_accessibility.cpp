#include "ui/win32/win32_accessibility.h"

#include <initguid.h>  // the annotation service's GUIDs are defined here
#include <objbase.h>
#include <oleacc.h>

#include <string>

#include "ui/win32/win32_common.h"

namespace rs::ui::win32 {

namespace {

// COM for the duration of a call, balanced: the host's thread keeps the
// apartment it had (a thread already in the multithreaded one is used as it
// is).
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

long systemRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Pane: return ROLE_SYSTEM_PANE;
    case AccessibleRole::ToolBar: return ROLE_SYSTEM_TOOLBAR;
    case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case AccessibleRole::EditableText: return ROLE_SYSTEM_TEXT;
    case AccessibleRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
    case AccessibleRole::Table: return ROLE_SYSTEM_TABLE;
    case AccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Separator: return ROLE_SYSTEM_SEPARATOR;
  }
  return ROLE_SYSTEM_CLIENT;
}

// "&Visualiza" reads "Visualiza"; "&&" is a real ampersand.
std::wstring spoken(std::string_view name) {
  std::wstring w = wide(name), out;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == L'&' && i + 1 < w.size()) ++i;
    out += w[i];
  }
  return out;
}

}  // namespace

void announceToScreenReaders(HWND h, std::string_view name, AccessibleRole role, bool withRole) noexcept {
  if (!h || (name.empty() && !withRole)) return;
  try {
    ComScope com;
    if (!com.usable()) return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))) ||
        !services)
      return;
    if (!name.empty()) services->SetHwndPropStr(h, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, spoken(name).c_str());
    if (withRole) {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_I4;
      v.lVal = systemRole(role);
      services->SetHwndProp(h, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, v);
    }
    services->Release();
  } catch (...) {
    // a name that cannot be converted: the defaults stay
  }
}

}  // namespace rs::ui::win32
