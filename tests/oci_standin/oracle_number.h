#pragma once
// Oracle's internal NUMBER bytes, as SQLT_NUM carries them and SQLT_VNU
// after its length byte, to and from the embedded engine's Decimal.
//
// The format (OCI Programmer's Guide, Data Types, External Data Types,
// "NUMBER" and "VARNUM"): an exponent byte, then 1 to 20 base-100 mantissa
// digits. For a positive number the exponent byte is the base-100 exponent
// plus 65, plus 128 (the sign bit), and each digit is stored plus 1. For a
// negative number the exponent byte is that value with its bits inverted,
// each digit is stored as 101 minus the digit, and a byte 102 follows the
// digits unless there are 20 of them. The mantissa is normalized: no leading
// zero digit. Zero is the single byte 128 (the "VARNUM Examples" table).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/embedded/oracle_formats.h"

namespace rs::oci_standin {

// The longest NUMBER: the exponent byte and 20 mantissa digits.
inline constexpr size_t kMaxNumberBytes = 21;
// A VARNUM: its length byte and the longest NUMBER.
inline constexpr size_t kVarnumBytes = 22;

// The NUMBER bytes of `d` (1 to 21 bytes). Throws DatabaseError ORA-01426
// "numeric overflow" when the magnitude is 1E126 or more (NUMBER holds
// positive and negative values below 1E126 in magnitude: SQL Language
// Reference, Data Types, "NUMBER Data Type"), and a plain rs::Error for
// what the format cannot hold without a rule we know: more than 40
// significant digits, or a magnitude below 1E-130.
std::vector<uint8_t> encodeOracleNumber(const rs::db::embedded::Decimal& d);

// The Decimal of NUMBER bytes. Throws rs::Error naming the fault for bytes
// that are not a NUMBER as the format above defines it (an empty value, a
// digit byte out of range, a leading zero digit). Oracle8i Concepts, "Internal
// Numeric Format", also names one-byte and two-byte forms of negative and
// positive infinity (from version 5 imports): without their bytes in the
// documentation, they fail here as bytes out of range.
rs::db::embedded::Decimal decodeOracleNumber(const uint8_t* bytes, size_t length);

}  // namespace rs::oci_standin
