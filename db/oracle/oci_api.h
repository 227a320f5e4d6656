#pragma once
// The few Oracle Call Interface (OCI) functions and constants the driver
// uses, declared here from the interface's published description (function
// signatures, type codes, handle and attribute numbers) and resolved by name
// from the client library at run time. Nothing else of the interface is
// declared; nothing is taken from Oracle's own headers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rs::db::oracle::oci {

// The interface's scalar types: "sword" is a C int, "ub4"/"sb4" 32 bits on
// every platform the module runs on, "oraub8" 64 bits.
using sword = int;
using ub1 = uint8_t;
using sb1 = int8_t;
using ub2 = uint16_t;
using sb2 = int16_t;
using ub4 = uint32_t;
using sb4 = int32_t;
using oraub8 = uint64_t;
using OraText = unsigned char;

// Handles and descriptors are opaque: only pointers to them travel.
struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;
struct OCILobLocator;

// On 32-bit Windows the client's functions use the C compiler's default
// convention (cdecl): Oracle's Windows build notes ask for no special
// option when calling oci.dll. Spelled out so that a project-wide default
// of another convention can never change how we call them. Elsewhere there
// is one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define RS_OCI_CALL __cdecl
#else
#define RS_OCI_CALL
#endif

// Return codes.
inline constexpr sword OCI_SUCCESS = 0;
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_STILL_EXECUTING = -3123;

// Modes and flags.
inline constexpr ub4 OCI_DEFAULT = 0x00;
inline constexpr ub4 OCI_THREADED = 0x01;
inline constexpr ub4 OCI_CRED_RDBMS = 1;     // user name and password
inline constexpr ub4 OCI_STMT_CACHE = 0x40;  // session begin: keep a statement cache
inline constexpr ub4 OCI_NTV_SYNTAX = 1;     // the server's native SQL syntax
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
inline constexpr ub2 OCI_FETCH_NEXT = 0x02;
inline constexpr ub1 OCI_ONE_PIECE = 0;
inline constexpr ub1 SQLCS_IMPLICIT = 1;
// Statement release: drop the statement from the session's cache instead of
// keeping it there for the next prepare of the same text.
inline constexpr ub4 OCI_STRLS_CACHE_DELETE = 0x0010;

// Handle types (OCIHandleAlloc, OCIAttrGet/Set, OCIErrorGet).
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
// Descriptor types (OCIDescriptorAlloc).
inline constexpr ub4 OCI_DTYPE_LOB = 50;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;

// Attributes.
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;  // ub2, bytes
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;  // ub2, the server's type code
inline constexpr ub4 OCI_ATTR_NAME = 4;       // OraText*, with its length
inline constexpr ub4 OCI_ATTR_PRECISION = 5;  // sb2 for select-list items
inline constexpr ub4 OCI_ATTR_SCALE = 6;      // sb1
inline constexpr ub4 OCI_ATTR_SERVER = 6;     // on a service context
inline constexpr ub4 OCI_ATTR_SESSION = 7;    // on a service context
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;  // ub4, select-list items
inline constexpr ub4 OCI_ATTR_USERNAME = 22;
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;  // ub2
// ub4 on a server handle: OCI_SERVER_NORMAL while the connection is up.
inline constexpr ub4 OCI_ATTR_SERVER_STATUS = 143;
inline constexpr ub4 OCI_SERVER_NORMAL = 1;
inline constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;
inline constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;  // ub2, characters
// ub4 milliseconds on a server handle, 0 none: the longest the client waits
// for the network to take what it sends, and for the server's answer
// (clients 11.1 and later; on 11.2 and later a receive that times out
// fails with ORA-12609).
inline constexpr ub4 OCI_ATTR_SEND_TIMEOUT = 435;
inline constexpr ub4 OCI_ATTR_RECEIVE_TIMEOUT = 436;
// ub4 milliseconds on a service context: the longest one round trip may
// take before the client gives it up (clients 18.1 and later).
inline constexpr ub4 OCI_ATTR_CALL_TIMEOUT = 531;

// Statement types (OCI_ATTR_STMT_TYPE).
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 OCI_STMT_UPDATE = 2;
inline constexpr ub2 OCI_STMT_DELETE = 3;
inline constexpr ub2 OCI_STMT_INSERT = 4;
inline constexpr ub2 OCI_STMT_BEGIN = 8;
inline constexpr ub2 OCI_STMT_DECLARE = 9;
inline constexpr ub2 OCI_STMT_MERGE = 16;

// External data type codes for binds and defines.
inline constexpr ub2 SQLT_CHR = 1;   // text, with a length
inline constexpr ub2 SQLT_INT = 3;   // signed integer, 1, 2, 4 or 8 bytes
inline constexpr ub2 SQLT_FLT = 4;   // binary floating point, 4 or 8 bytes
inline constexpr ub2 SQLT_DAT = 12;  // the 7-byte DATE
inline constexpr ub2 SQLT_BIN = 23;  // bytes (RAW)
inline constexpr ub2 SQLT_LBI = 24;  // bytes, long (LONG RAW); also binds to a BLOB
inline constexpr ub2 SQLT_BLOB = 113;  // a LOB locator

// Server type codes that describing a select list reports.
inline constexpr ub2 TYPE_VARCHAR2 = 1;
inline constexpr ub2 TYPE_NUMBER = 2;
inline constexpr ub2 TYPE_LONG = 8;
inline constexpr ub2 TYPE_ROWID = 11;
inline constexpr ub2 TYPE_DATE = 12;
inline constexpr ub2 TYPE_RAW = 23;
inline constexpr ub2 TYPE_LONG_RAW = 24;
inline constexpr ub2 TYPE_CHAR = 96;
inline constexpr ub2 TYPE_BINARY_FLOAT = 100;
inline constexpr ub2 TYPE_BINARY_DOUBLE = 101;
inline constexpr ub2 TYPE_UROWID_EXTERNAL = 104;
inline constexpr ub2 TYPE_CLOB = 112;
inline constexpr ub2 TYPE_BLOB = 113;
inline constexpr ub2 TYPE_TIMESTAMP = 180;
inline constexpr ub2 TYPE_TIMESTAMP_TZ = 181;
inline constexpr ub2 TYPE_TIMESTAMP_EXTERNAL = 187;
inline constexpr ub2 TYPE_TIMESTAMP_TZ_EXTERNAL = 188;
inline constexpr ub2 TYPE_UROWID = 208;
inline constexpr ub2 TYPE_TIMESTAMP_LTZ = 231;
inline constexpr ub2 TYPE_TIMESTAMP_LTZ_EXTERNAL = 232;

// Character set id of UTF-8 (AL32UTF8): every text crosses the client in it.
inline constexpr ub2 kAl32Utf8 = 873;

// The functions, as pointers resolved from the loaded client.
struct Functions {
  sword(RS_OCI_CALL* EnvNlsCreate)(OCIEnv** envp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                                   void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                   size_t xtramem_sz, void** usrmempp, ub2 charset, ub2 ncharset);
  sword(RS_OCI_CALL* HandleAlloc)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp);
  sword(RS_OCI_CALL* HandleFree)(void* hndlp, ub4 type);
  sword(RS_OCI_CALL* DescriptorAlloc)(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz,
                                      void** usrmempp);
  sword(RS_OCI_CALL* DescriptorFree)(void* descp, ub4 type);
  sword(RS_OCI_CALL* ErrorGet)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz,
                               ub4 type);
  sword(RS_OCI_CALL* ServerAttach)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode);
  sword(RS_OCI_CALL* ServerDetach)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
  sword(RS_OCI_CALL* SessionBegin)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
  sword(RS_OCI_CALL* SessionEnd)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
  sword(RS_OCI_CALL* AttrSet)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype,
                              OCIError* errhp);
  sword(RS_OCI_CALL* AttrGet)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype,
                              OCIError* errhp);
  sword(RS_OCI_CALL* StmtPrepare2)(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* stmttext,
                                   ub4 stmt_len, const OraText* key, ub4 keylen, ub4 language, ub4 mode);
  sword(RS_OCI_CALL* StmtRelease)(OCIStmt* stmthp, OCIError* errhp, const OraText* key, ub4 keylen, ub4 mode);
  sword(RS_OCI_CALL* BindByName)(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                                 sb4 placeh_len, void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                                 ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode);
  sword(RS_OCI_CALL* DefineByPos)(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
  sword(RS_OCI_CALL* StmtExecute)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                  const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode);
  sword(RS_OCI_CALL* StmtFetch2)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset,
                                 ub4 mode);
  sword(RS_OCI_CALL* ParamGet)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);
  sword(RS_OCI_CALL* TransRollback)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
  // Interrupts the call running on the service context (from another
  // thread); in blocking mode the call returns ORA-01013 and the session
  // takes the next call as it is. A break sent while no call runs is met
  // by the next call instead. (OCIReset belongs to non-blocking mode and
  // is not used.)
  sword(RS_OCI_CALL* Break)(void* hndlp, OCIError* errhp);
  // One round trip that does nothing; meets a break still on its way.
  sword(RS_OCI_CALL* Ping)(OCISvcCtx* svchp, OCIError* errhp, ub4 mode);
  sword(RS_OCI_CALL* LobGetLength2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* lenp);
  sword(RS_OCI_CALL* LobRead2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp,
                               oraub8* char_amtp, oraub8 offset, void* bufp, oraub8 bufl, ub1 piece, void* ctxp,
                               void* cbfp, ub2 csid, ub1 csfrm);
  // Whether a locator holds a temporary LOB (one the server made for a
  // computed value), which lives until freed or the session ends; and its
  // freeing (a round trip). Freeing the locator frees no temporary LOB.
  sword(RS_OCI_CALL* LobIsTemporary)(OCIEnv* envhp, OCIError* errhp, OCILobLocator* locp, int* is_temporary);
  sword(RS_OCI_CALL* LobFreeTemporary)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
  // The client's own version (not the server's); since 10.2.
  void(RS_OCI_CALL* ClientVersion)(sword* major_version, sword* minor_version, sword* update_num, sword* patch_num,
                                   sword* port_update_num);
};

// Resolves every function by its exported name through `lookup` (null for
// a name the library lacks). Returns the names that were missing, in the
// order above; empty when the library has them all.
std::vector<std::string> resolve(const std::function<void*(const char*)>& lookup, Functions& out);

}  // namespace rs::db::oracle::oci
