#pragma once
// The Oracle client's integer types and the external data type codes the
// stand-in client accepts, declared here for the stand-in's own sources.
//
// Sizes: OCI Programmer's Guide, OCI Programming Basics, "OCI Data Types"
// (ub1/sb1 8 bits, ub2/sb2 16 bits, ub4/sb4 32 bits, sword a signed int).
// Codes: OCI Programmer's Guide, Data Types, External Data Types, table
// "External Data Types and Codes"; the values match those ODPI-C declares
// in src/dpiImpl.h (DPI_SQLT_*), except SQLT_STR, which ODPI-C does not use
// and which that table lists as "null-terminated STRING", code 5.
#include <cstdint>

namespace rs::oci_standin {

using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using ub8 = std::uint64_t;
using sb8 = std::int64_t;
using sword = int;

inline constexpr ub2 SQLT_CHR = 1;       // VARCHAR2: characters, with a length
inline constexpr ub2 SQLT_NUM = 2;       // NUMBER: Oracle's internal number bytes (1 to 21)
inline constexpr ub2 SQLT_INT = 3;       // signed integer, 1, 2, 4 or 8 bytes
inline constexpr ub2 SQLT_FLT = 4;       // host floating point, 4 or 8 bytes
inline constexpr ub2 SQLT_STR = 5;       // null-terminated string
inline constexpr ub2 SQLT_VNU = 6;       // VARNUM: a length byte, then NUMBER bytes (22 in all)
inline constexpr ub2 SQLT_LNG = 8;       // LONG: characters
inline constexpr ub2 SQLT_VCS = 9;       // VARCHAR: a 2-byte length, then characters
inline constexpr ub2 SQLT_DAT = 12;      // DATE: 7 bytes
inline constexpr ub2 SQLT_BFLOAT = 21;   // native float
inline constexpr ub2 SQLT_BDOUBLE = 22;  // native double
inline constexpr ub2 SQLT_BIN = 23;      // RAW: bytes
inline constexpr ub2 SQLT_LBI = 24;      // LONG RAW: bytes
inline constexpr ub2 SQLT_UIN = 68;      // unsigned integer
inline constexpr ub2 SQLT_AFC = 96;      // CHAR: blank-padded characters
inline constexpr ub2 SQLT_BLOB = 113;    // a BLOB locator

// The name of an external type code for messages ("SQLT_CHR"); "code N"
// for a code not listed above.
const char* sqltName(ub2 dty);

}  // namespace rs::oci_standin
