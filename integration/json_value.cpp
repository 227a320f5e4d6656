#include "integration/json_value.h"

#include <atomic>

namespace rs::integration {

namespace {
std::atomic<std::size_t> gLiveLiterals{0};
}  // namespace

JsonLiteral::JsonLiteral(JsonLiteralKind kind) noexcept : kind_(kind) {
  gLiveLiterals.fetch_add(1, std::memory_order_relaxed);
}

JsonLiteral::~JsonLiteral() { gLiveLiterals.fetch_sub(1, std::memory_order_relaxed); }

std::string_view JsonLiteral::toJSON() const noexcept {
  switch (kind_) {
    case JsonLiteralKind::False: return "false";
    case JsonLiteralKind::True: return "true";
    case JsonLiteralKind::Null: return "null";
  }
  return "null";
}

std::size_t JsonLiteral::liveCount() noexcept { return gLiveLiterals.load(std::memory_order_relaxed); }

}  // namespace rs::integration
