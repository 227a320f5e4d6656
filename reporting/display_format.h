#pragma once
// Display formats of report fields, written in the notation of the ERP's
// platform. One pattern means different things for different values, as it
// does there:
//
// - numbers: a number pattern of up to three sections "positive;negative;zero"
//   made of '0' (a digit always shown), '#' (a digit shown when significant),
//   '.' (the decimal mark), ',' (thousands grouping) and literal text
//   (anything else, or quoted with ' or "): "#,0;-#,0", "#,0.000;-#,0.000".
//   The value is rounded half away from zero at the pattern's decimals. A
//   negative value uses the second section with its absolute value (the
//   section writes its own sign), or the first section with a leading '-'
//   when there is no second one; a value that rounds to zero uses the third
//   section when there is one, else the first, and never shows a sign.
// - dates: a date pattern "dd/mm/yyyy" (see rs::formatDateTime; '/' is the
//   locale's date separator).
// - text: an edit mask "mask;save;blank". In the mask '0' '9' '#' 'L' 'l'
//   'A' 'a' 'C' 'c' are places for characters of the value, '\' takes the
//   next character literally, '/' and ':' are the locale's date and time
//   separators, '_' is a blank, '!' '<' '>' are accepted and ignored, and
//   anything else is literal. "save" 0 means the value holds only the
//   characters of the places (literals are not saved in the data); any other
//   value, or none, means the value holds the literals as well, character for
//   character. "blank" is the character printed in places the value does not
//   reach: the field's first character, a blank when the field is empty, '_'
//   when there is no such field. Formatting never rejects a value: a shorter
//   value leaves its missing places blank with every literal still printed, a
//   longer one has its extra characters appended unchanged, and an empty
//   value prints nothing.
//
// With no pattern a field prints as plain text: whole numbers in full,
// decimals with up to 15 significant digits and the locale's decimal mark,
// dates in the short date format (with the time when there is one). A null
// field prints nothing.
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/format_settings.h"

namespace rs::db {
class Field;
}

namespace rs::reporting {

class DisplayFormat {
 public:
  DisplayFormat() = default;
  explicit DisplayFormat(std::string_view pattern);

  const std::string& pattern() const { return pattern_; }
  bool empty() const { return pattern_.empty(); }

  std::string formatNumber(double value, const FormatSettings& fs) const;
  std::string formatDate(TDateTime value, const FormatSettings& fs) const;
  std::string formatText(std::string_view value, const FormatSettings& fs) const;
  // By the field's type (numbers, dates, text). Throws ConversionError when
  // a date is outside the valid range.
  std::string formatField(const db::Field& field, const FormatSettings& fs) const;

 private:
  struct NumberSection {
    std::string prefix, suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool empty = true;
  };
  enum class MaskKind : char { Place, Literal, DateSeparator, TimeSeparator };
  struct MaskItem {
    MaskKind kind;
    char literal;
  };

  void parseNumber();
  void parseMask();
  std::string formatSection(const NumberSection& s, double absValue, const FormatSettings& fs) const;

  std::string pattern_;
  std::vector<NumberSection> sections_;
  std::vector<MaskItem> mask_;
  bool maskSavesLiterals_ = true;
  char maskBlank_ = '_';
};

// Plain text of a number without a pattern: whole numbers in full, others
// with up to 15 significant digits and `fs.decimalSeparator`.
std::string plainNumberText(double value, const FormatSettings& fs);

}  // namespace rs::reporting
