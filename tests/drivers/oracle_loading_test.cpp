// The Oracle driver's arithmetic and wording that need no client: sizes
// checked against a 32-bit size_t, how an array execute is cut into round
// trips, which client versions are taken, which files are tried and how a
// failed load reads (the Windows wording included, checked here too).
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>

#include "base/errors.h"
#include "db/oracle/array_plan.h"
#include "db/oracle/client_loading.h"

namespace rs::db::oracle {
namespace {

constexpr uint64_t k32BitSizeMax = 0xFFFFFFFFu;
constexpr uint64_t k64BitSizeMax = UINT64_MAX;

struct SizeCase {
  const char* what;
  uint64_t a, b;
  uint64_t limit;
  std::optional<uint64_t> product;
};

TEST(OracleArraySizes, ProductsThatWrapA32BitSizeAreRefused) {
  const std::vector<SizeCase> cases = {
      // The widest array element (65,535 bytes, a length that still fits
      // the client's ub2) times rows: 65,537 rows are the most a 32-bit
      // size_t holds, exactly 2^32 - 1 bytes.
      {"widest element, most rows that fit", 65535, 65537, k32BitSizeMax, 4294967295u},
      // One more row wraps to 65,533 bytes: the allocation the unchecked
      // product made before the out-of-bounds writes.
      {"one row more", 65535, 65538, k32BitSizeMax, std::nullopt},
      // Past this platform's own size_t, whatever the limit asked for.
      {"the same on a 64-bit size", 65535, 65538, k64BitSizeMax,
       sizeof(size_t) == 8 ? std::optional<uint64_t>(4295032830u) : std::nullopt},
      {"8-byte numbers, 2^29 rows", 8, uint64_t{1} << 29, k32BitSizeMax, std::nullopt},
      {"8-byte numbers, a full execute", 8, kMaxRowsPerExecute, k32BitSizeMax, 262136},
      {"nothing to hold", 0, UINT64_MAX, k32BitSizeMax, 0},
      {"a factor past the limit itself", uint64_t{1} << 32, 1, k32BitSizeMax, std::nullopt},
  };
  for (const SizeCase& c : cases) {
    const auto got = checkedProduct(c.a, c.b, c.limit);
    EXPECT_EQ(got.has_value(), c.product.has_value()) << c.what;
    if (got && c.product) {
      EXPECT_EQ(*got, *c.product) << c.what;
    }
  }
  EXPECT_EQ(checkedSum(k32BitSizeMax - 1, 1, k32BitSizeMax), std::optional<size_t>(k32BitSizeMax));
  EXPECT_FALSE(checkedSum(k32BitSizeMax, 1, k32BitSizeMax));
  EXPECT_FALSE(checkedSum(1, k32BitSizeMax, k32BitSizeMax));
}

struct PlanCase {
  const char* what;
  size_t rows;
  size_t rowBytes;
  std::vector<size_t> executes;  // rows of each execute, in order
};

TEST(OracleArrayPlan, CutsRowsByCountAndBytesAndCommitsOnlyWithTheLast) {
  constexpr size_t kFilterRow = 16;  // CHAVE and NUMERO, 8 bytes each
  std::vector<size_t> million(30, 32767);
  million.push_back(1000000 - 30 * 32767);  // 16,990
  const std::vector<PlanCase> cases = {
      {"no rows: nothing sent", 0, kFilterRow, {}},
      {"one row", 1, kFilterRow, {1}},
      {"a full execute", 32767, kFilterRow, {32767}},
      {"one row past it", 32768, kFilterRow, {32767, 1}},
      {"a million numbers", 1000000, 8, million},
      // Rows of the widest text (65,535 + 8 bytes): 32 MiB / 65,543 is 511.
      {"wide rows go by bytes", 5000, 65543, {511, 511, 511, 511, 511, 511, 511, 511, 511, 401}},
      // A row wider than the whole budget still goes, one per execute.
      {"a row over the budget", 3, 40u << 20, {1, 1, 1}},
      {"rows of no bytes count as one byte", 40000, 0, {32767, 7233}},
  };
  for (const PlanCase& c : cases) {
    const std::vector<ArrayExecute> plan = planArrayExecutes(c.rows, c.rowBytes);
    std::vector<size_t> sizes;
    size_t next = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
      sizes.push_back(plan[i].rows);
      EXPECT_EQ(plan[i].firstRow, next) << c.what << ", execute " << i;
      EXPECT_EQ(plan[i].commit, i + 1 == plan.size()) << c.what << ", execute " << i;
      EXPECT_LE(plan[i].rows, kMaxRowsPerExecute) << c.what;
      next += plan[i].rows;
    }
    EXPECT_EQ(sizes, c.executes) << c.what;
    EXPECT_EQ(next, c.rows) << c.what;
  }
}

struct VersionCase {
  ClientVersion version;
  bool taken;
};

TEST(OracleClientVersion, TakesElevenTwoAndLaterAndSaysWhyNot) {
  const std::vector<VersionCase> cases = {
      {{9, 2, 0, 8, 0}, false},  {{10, 2, 0, 5, 0}, false}, {{11, 1, 0, 7, 0}, false},
      {{11, 2, 0, 4, 0}, true},  {{12, 1, 0, 2, 0}, true},  {{19, 24, 0, 0, 0}, true},
      {{23, 4, 0, 24, 5}, true},
  };
  for (const VersionCase& c : cases) {
    const std::string why = versionRefusal(c.version, "/opt/oracle/libclntsh.so");
    EXPECT_EQ(why.empty(), c.taken) << versionText(c.version);
    if (!c.taken) {
      EXPECT_NE(why.find("/opt/oracle/libclntsh.so"), std::string::npos) << why;
      EXPECT_NE(why.find("version " + versionText(c.version)), std::string::npos) << why;
      EXPECT_NE(why.find("11.2 or later"), std::string::npos) << why;
    }
  }
  EXPECT_EQ(versionText({19, 24, 0, 1, 2}), "19.24.0.1.2");
}

TEST(OracleClientNames, AConfiguredFileIsTriedAloneOtherwiseEveryInstantClientName) {
  EXPECT_EQ(clientLibraryNames("/opt/oracle/ic/libclntsh.so.19.1"),
            std::vector<std::string>{"/opt/oracle/ic/libclntsh.so.19.1"});
  const std::vector<std::string> names = clientLibraryNames("");
#ifdef _WIN32
  EXPECT_EQ(names, std::vector<std::string>{"oci.dll"});
#else
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "libclntsh.so");
  for (const char* versioned : {"libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1", "libclntsh.so.18.1",
                                "libclntsh.so.12.1", "libclntsh.so.11.1"})
    EXPECT_NE(std::find(names.begin(), names.end(), versioned), names.end()) << versioned;
#endif
}

TEST(OracleLoadFailure, TheMessageNamesEveryFileAndItsReason) {
  const std::vector<LoadAttempt> attempts = {
      {"libclntsh.so", "libclntsh.so: cannot open shared object file: No such file or directory"},
      {"libclntsh.so.19.1", "the Oracle client 'libclntsh.so.19.1' is version 10.2.0.5.0; ..."},
  };
  const std::string searched = loadFailureMessage(attempts, false);
  for (const LoadAttempt& a : attempts) {
    EXPECT_NE(searched.find("'" + a.file + "': " + a.reason), std::string::npos) << searched;
  }
  EXPECT_NE(searched.find(kClientLibraryVariable), std::string::npos) << searched;
  const std::string configured = loadFailureMessage({attempts[0]}, true);
  EXPECT_NE(configured.find("comes from " + std::string(kClientLibraryVariable)), std::string::npos) << configured;
}

struct WindowsCase {
  unsigned long code;
  const char* systemText;
  int moduleBits;
  std::vector<std::string> saying;
};

TEST(OracleLoadFailure, WindowsReasonsAreExplainedInWords) {
  const std::vector<WindowsCase> cases = {
      // The 32-bit ERP on a machine whose PATH leads to a 64-bit client.
      {193,
       "%1 is not a valid Win32 application.\r\n",
       32,
       {"oci.dll is not a valid Win32 application", "(error 193)", "32-bit program",
        "only use the 32-bit Oracle client", "a 64-bit client"}},
      {193, "%1 is not a valid Win32 application.\r\n", 64, {"64-bit program", "a 32-bit client"}},
      {126, "The specified module could not be found.\r\n", 32, {"(error 126)", "Visual C++ run-time"}},
      {5, "Access is denied.\r\n", 32, {"Access is denied (error 5)", "may not read"}},
      {1234, "", 32, {"system error (error 1234)"}},
  };
  for (const WindowsCase& c : cases) {
    const std::string why = windowsLoadFailureReason(c.code, c.systemText, "oci.dll", c.moduleBits);
    for (const std::string& part : c.saying) EXPECT_NE(why.find(part), std::string::npos) << why;
    EXPECT_EQ(why.find("%1"), std::string::npos) << why;
    EXPECT_EQ(why.find('\r'), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace rs::db::oracle
