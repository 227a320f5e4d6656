#include "framework/provider_flags.h"

namespace rs::framework {

TProviderFlags providerFlags(const db::Column& field) {
  const db::FieldFlags& f = field.flags;
  return TProviderFlags::fromBits(uint8_t((f.inKey ? pfInKey : 0) | (f.inUpdate ? pfInUpdate : 0) |
                                          (f.inWhere ? pfInWhere : 0) | (f.hidden ? pfHidden : 0)));
}

void setProviderFlags(db::Column& field, TProviderFlags flags) {
  db::FieldFlags& f = field.flags;
  f.inKey = flags.contains(pfInKey);
  f.inUpdate = flags.contains(pfInUpdate);
  f.inWhere = flags.contains(pfInWhere);
  f.hidden = flags.contains(pfHidden);
}

}  // namespace rs::framework
