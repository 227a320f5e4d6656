#pragma once
// The Oracle Call Interface's handle types, attributes, modes and return
// codes that the stand-in answers, with the values the interface publishes
// (as open-source OCI clients declare them: ODPI-C's dpiImpl.h and dpi.h).
// Declared here on their own, not shared with the driver, so that a wrong
// value on either side shows up as a failure instead of agreeing with
// itself.
#include "tests/oci_standin/oci_types.h"

namespace rs::oci_standin {

// Return codes.
inline constexpr sword kSuccess = 0;
inline constexpr sword kSuccessWithInfo = 1;
inline constexpr sword kNoData = 100;
inline constexpr sword kError = -1;
inline constexpr sword kInvalidHandle = -2;

// Handle and descriptor types.
inline constexpr ub4 kHtypeEnv = 1;
inline constexpr ub4 kHtypeError = 2;
inline constexpr ub4 kHtypeSvcCtx = 3;
inline constexpr ub4 kHtypeStmt = 4;
inline constexpr ub4 kHtypeBind = 5;
inline constexpr ub4 kHtypeDefine = 6;
inline constexpr ub4 kHtypeServer = 8;
inline constexpr ub4 kHtypeSession = 9;
inline constexpr ub4 kDtypeLob = 50;
inline constexpr ub4 kDtypeParam = 53;

// Attributes.
inline constexpr ub4 kAttrDataSize = 1;
inline constexpr ub4 kAttrDataType = 2;
inline constexpr ub4 kAttrName = 4;
inline constexpr ub4 kAttrPrecision = 5;
inline constexpr ub4 kAttrScale = 6;
inline constexpr ub4 kAttrServer = 6;   // on a service context
inline constexpr ub4 kAttrSession = 7;  // on a service context
inline constexpr ub4 kAttrIsNull = 7;   // on a parameter
inline constexpr ub4 kAttrRowCount = 9;
inline constexpr ub4 kAttrPrefetchRows = 11;
inline constexpr ub4 kAttrPrefetchMemory = 13;
inline constexpr ub4 kAttrParamCount = 18;
inline constexpr ub4 kAttrUserName = 22;
inline constexpr ub4 kAttrPassword = 23;
inline constexpr ub4 kAttrStmtType = 24;
inline constexpr ub4 kAttrServerStatus = 143;
inline constexpr ub4 kAttrRowsFetched = 197;
inline constexpr ub4 kAttrCharUsed = 285;
inline constexpr ub4 kAttrCharSize = 286;
inline constexpr ub4 kAttrSendTimeout = 435;
inline constexpr ub4 kAttrReceiveTimeout = 436;
inline constexpr ub4 kAttrCallTimeout = 531;

// OCI_ATTR_SERVER_STATUS values.
inline constexpr ub4 kServerNotConnected = 0;
inline constexpr ub4 kServerNormal = 1;

// Modes.
inline constexpr ub4 kDefault = 0;
inline constexpr ub4 kThreaded = 0x01;
inline constexpr ub4 kCredRdbms = 1;
inline constexpr ub4 kStmtCache = 0x40;            // OCISessionBegin
inline constexpr ub4 kDescribeOnly = 0x10;         // OCIStmtExecute
inline constexpr ub4 kCommitOnSuccess = 0x20;      // OCIStmtExecute
inline constexpr ub4 kBatchErrors = 0x80;          // OCIStmtExecute
inline constexpr ub4 kStrlsCacheDelete = 0x0010;   // OCIStmtRelease
inline constexpr ub2 kFetchNext = 0x02;            // OCIStmtFetch2 orientation
inline constexpr ub4 kNtvSyntax = 1;               // OCIStmtPrepare2 language
inline constexpr ub1 kOnePiece = 0;                // OCILobRead2 piece

// Statement types (OCI_ATTR_STMT_TYPE).
inline constexpr ub2 kStmtUnknown = 0;
inline constexpr ub2 kStmtSelect = 1;
inline constexpr ub2 kStmtUpdate = 2;
inline constexpr ub2 kStmtDelete = 3;
inline constexpr ub2 kStmtInsert = 4;
inline constexpr ub2 kStmtCreate = 5;
inline constexpr ub2 kStmtDrop = 6;
inline constexpr ub2 kStmtAlter = 7;
inline constexpr ub2 kStmtBegin = 8;
inline constexpr ub2 kStmtDeclare = 9;
inline constexpr ub2 kStmtCall = 10;
inline constexpr ub2 kStmtMerge = 16;

// Server type codes that describing a select list reports.
inline constexpr ub2 kTypeVarchar2 = 1;
inline constexpr ub2 kTypeNumber = 2;
inline constexpr ub2 kTypeDate = 12;
inline constexpr ub2 kTypeRaw = 23;
inline constexpr ub2 kTypeChar = 96;
inline constexpr ub2 kTypeBlob = 113;

// Character set ids: AL32UTF8.
inline constexpr ub2 kAl32Utf8 = 873;

}  // namespace rs::oci_standin
