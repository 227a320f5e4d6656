#pragma once
// The module uses nothing of a JSON library but its three shared constant
// values, false, true and null, which exist from load to unload. This is that much and no more: an immutable literal value. The
// three shared instances are owned by the correlation tables' lifetime object
// (correlation_tables.h), so they are created and freed with the tables.
#include <cstddef>
#include <string_view>

namespace rs::integration {

enum class JsonLiteralKind { False, True, Null };

class JsonLiteral {
 public:
  explicit JsonLiteral(JsonLiteralKind kind) noexcept;
  ~JsonLiteral();

  JsonLiteral(const JsonLiteral&) = delete;
  JsonLiteral& operator=(const JsonLiteral&) = delete;

  JsonLiteralKind kind() const noexcept { return kind_; }
  // The value's JSON text: "false", "true" or "null".
  std::string_view toJSON() const noexcept;

  // How many JsonLiteral objects exist right now.
  static std::size_t liveCount() noexcept;

 private:
  JsonLiteralKind kind_;
};

// The three shared constants, created together and freed together.
struct JsonConstants {
  JsonLiteral False{JsonLiteralKind::False};
  JsonLiteral True{JsonLiteralKind::True};
  JsonLiteral Null{JsonLiteralKind::Null};
};

}  // namespace rs::integration
