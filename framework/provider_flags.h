#pragma once
// The update flags of a row set's fields, for windows that save rows through
// generated statements: pfInUpdate (written by UPDATE/INSERT), pfInWhere
// (compared in the WHERE clause when all or changed fields are compared),
// pfInKey (compared there when only key fields are), pfHidden.
#include <cstdint>

#include "db/row_set.h"

namespace rs::framework {

enum TProviderFlag : uint8_t { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

class TProviderFlags {
 public:
  constexpr TProviderFlags() = default;
  constexpr TProviderFlags(TProviderFlag f) : bits_(f) {}
  constexpr TProviderFlags(std::initializer_list<TProviderFlag> fs) {
    for (auto f : fs) bits_ |= f;
  }
  constexpr bool contains(TProviderFlag f) const { return (bits_ & f) != 0; }
  constexpr TProviderFlags without(TProviderFlag f) const { return fromBits(uint8_t(bits_ & ~f)); }
  constexpr uint8_t bits() const { return bits_; }
  static constexpr TProviderFlags fromBits(uint8_t b) {
    TProviderFlags p;
    p.bits_ = b;
    return p;
  }
  friend constexpr bool operator==(TProviderFlags, TProviderFlags) = default;

 private:
  uint8_t bits_ = 0;
};

// A field's update flags (fields start with pfInUpdate and pfInWhere).
TProviderFlags providerFlags(const db::Column& field);
void setProviderFlags(db::Column& field, TProviderFlags flags);

}  // namespace rs::framework
