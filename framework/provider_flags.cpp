#include "framework/provider_flags.h"

#include <map>

namespace rs::framework {

namespace {

// pfInKey is FieldFlags::inKey. The other update flags have no member in
// FieldFlags yet; until they do (inUpdate, inWhere, hidden), they are kept
// here per field, keyed by the field's flags object. The templates switch to
// the members by themselves once they exist.
template <class Flags>
constexpr bool kFlagsHaveUpdateMembers = requires(Flags f) {
  f.inUpdate;
  f.inWhere;
  f.hidden;
};

std::map<const db::FieldFlags*, uint8_t>& keptFlags() {
  static std::map<const db::FieldFlags*, uint8_t> m;
  return m;
}

template <class Flags>
uint8_t readUpdateBits(const Flags& f) {
  if constexpr (kFlagsHaveUpdateMembers<Flags>) {
    return uint8_t((f.inUpdate ? pfInUpdate : 0) | (f.inWhere ? pfInWhere : 0) | (f.hidden ? pfHidden : 0));
  } else {
    auto it = keptFlags().find(&f);
    return it == keptFlags().end() ? uint8_t(pfInUpdate | pfInWhere) : uint8_t(it->second & ~pfInKey);
  }
}

template <class Flags>
void writeUpdateBits(Flags& f, TProviderFlags flags) {
  if constexpr (kFlagsHaveUpdateMembers<Flags>) {
    f.inUpdate = flags.contains(pfInUpdate);
    f.inWhere = flags.contains(pfInWhere);
    f.hidden = flags.contains(pfHidden);
  } else {
    keptFlags()[&f] = flags.bits();
  }
}

}  // namespace

TProviderFlags providerFlags(const db::Column& field) {
  return TProviderFlags::fromBits(uint8_t((field.flags.inKey ? pfInKey : 0) | readUpdateBits(field.flags)));
}

void setProviderFlags(db::Column& field, TProviderFlags flags) {
  field.flags.inKey = flags.contains(pfInKey);
  writeUpdateBits(field.flags, flags);
}

}  // namespace rs::framework
