// rastreabilidade-db: creates and administers embedded ERP databases for the
// demo, development and tests.
//
//   rastreabilidade-db create <file> --user U [--password P] [--role-password R]
//   rastreabilidade-db set-clock <file> (--fixed "yyyy-mm-dd hh:mm:ss" | --offset-hours H | --system)
//   rastreabilidade-db demo <file> [--lots N] [--seed S] [--user U [--password P] [--role-password R]]
//   rastreabilidade-db run <file> <script.sql> --user U [--password P] [--role-password R]
//   rastreabilidade-db kill-sessions <file>
//
// demo fills a database made by create with a generated plant (or creates
// the database first when given the user); a new database is made under a
// temporary name and takes its own only when complete; run sends a script
// of Oracle statements through the embedded server's dialect, as the ERP's
// session would, each statement committed on its own; kill-sessions kills
// every session open on the database, as a DBA would (their next call fails
// with ORA-00028, every later one with ORA-01012, until they connect again).
//
// Passwords come from the environment variables RASTREABILIDADE_PASSWORD and
// RASTREABILIDADE_ROLE_PASSWORD, or are asked on the terminal; --password
// and --role-password are taken with a warning (a command line can be read
// by other users of the machine) and wiped from the process's arguments.
// Exit codes: 0 done, 1 failed, 2 bad usage.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>

#include "base/clock.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "db/connection.h"
#include "db/embedded/dialect.h"
#include "db/embedded/embedded_database.h"
#include "db/oracle_names.h"
#include "db/query.h"
#include "reporting/output_file.h"
#include "session/bmp_codec.h"
#include "session/module_config.h"
#include "tools/command_line.h"
#include "tools/secret_input.h"
#include "tools/demo_data.h"
#include "tools/demo_logo.h"
#include "tools/process_hardening.h"

namespace {

using rs::tools::CommandLine;
using rs::tools::UsageError;

constexpr const char* kUsage =
    "usage:\n"
    "  rastreabilidade-db create <file> --user U [--password P] [--role-password R]\n"
    "      passwords from RASTREABILIDADE_PASSWORD and RASTREABILIDADE_ROLE_PASSWORD, or asked\n"
    "  rastreabilidade-db set-clock <file> (--fixed \"yyyy-mm-dd hh:mm:ss\" | --offset-hours H | --system)\n"
    "      H within three years either way (-26304 to 26304)\n"
    "  rastreabilidade-db demo <file> [--lots N] [--seed S] [--user U [--password P] [--role-password R]]\n"
    "      fills a database made by create with a generated plant of N entry lots (100 to 1000000,\n"
    "      default 10000; seed default 1); with --user it creates the database first\n"
    "  rastreabilidade-db run <file> <script.sql> --user U [--password P] [--role-password R]\n"
    "      runs the script's Oracle INSERT / UPDATE / DELETE statements, each committed on its own\n"
    "  rastreabilidade-db kill-sessions <file>\n"
    "      kills every session open on the database now: its next call fails with ORA-00028\n";

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss", every field with all its digits:
// no sign, no blank inside a field.
rs::TDateTime parseTimestamp(const std::string& text) {
  const bool withTime = text.size() == 19;
  const std::string_view shape = withTime ? "0000-00-00 00:00:00" : "0000-00-00";
  bool matches = text.size() == shape.size();
  for (size_t i = 0; matches && i < shape.size(); ++i)
    matches = shape[i] == '0' ? text[i] >= '0' && text[i] <= '9' : text[i] == shape[i];
  if (!matches) throw UsageError("'" + text + "' is not a date-time of the form yyyy-mm-dd hh:mm:ss");
  const auto field = [&](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
  rs::DateParts parts{field(0, 4), field(5, 2), field(8, 2), 0, 0, 0, 0};
  if (withTime) {
    parts.hour = field(11, 2);
    parts.minute = field(14, 2);
    parts.second = field(17, 2);
  }
  if (parts.hour > 23 || parts.minute > 59 || parts.second > 59)
    throw UsageError("'" + text + "' is not a valid date-time");
  rs::TDateTime moment;
  try {
    moment = rs::TDateTime::fromParts(parts);
  } catch (const rs::Error&) {
    throw UsageError("'" + text + "' is not a valid date-time");
  }
  // The report's dates cannot hold a server clock near either end of the calendar.
  if (moment.days() < rs::TDateTime::fromParts(rs::db::embedded::kEarliestServerClock).days() ||
      moment.days() > rs::TDateTime::fromParts(rs::db::embedded::kLatestServerClock).days())
    throw UsageError("the server clock must lie between 1900-01-01 00:00:00 and 9998-12-31 23:59:59");
  return moment;
}

// The database as create makes it: the user with the role, company 1 with
// its logo, permitted to the user.
rs::db::embedded::EmbeddedAdmin createDatabase(const CommandLine& cl, const std::string& file) {
  const std::string user = cl.required("--user");
  if (!rs::db::embedded::isValidUserName(user))
    throw UsageError("the user name must start with a letter and hold only letters, digits, '_', '$' or '#' "
                     "(at most 128 characters)");
  const std::string password = rs::tools::secretOption(cl, "--password", "RASTREABILIDADE_PASSWORD",
                                                        "Password for " + user + ": ", std::cerr);
  if (password.empty()) throw UsageError("the user's password must not be empty: nobody could log on");
  const std::string role = rs::tools::secretOption(cl, "--role-password", rs::session::kRolePasswordVariable,
                                                    "Role password: ", std::cerr);
  if (!rs::db::isValidRolePassword(role))
    throw UsageError(std::string("the role password must ") + rs::db::kRolePasswordRule);
  auto admin = rs::db::embedded::EmbeddedAdmin::create({file, user, password, role});
  rs::db::embedded::Company company;
  company.code = 1;
  company.name = "FRIGORÍFICO DEMONSTRAÇÃO LTDA";
  company.city = "CAMPO GRANDE";
  company.state = "MS";
  company.sif = "4507";
  company.logo = rs::session::encodeBmp(rs::tools::demoLogo());
  admin.addCompany(company);
  admin.permitCompany(user, company.code);
  return admin;
}

// Makes a new database under a temporary name beside `file` (the output
// files' naming), lets `fill` add to it, closes it and only then gives it
// its name: a report started meanwhile finds no database at all rather
// than a half-made one.
void makeDatabase(const CommandLine& cl, const std::string& file,
                  const std::function<void(rs::db::embedded::EmbeddedAdmin&)>& fill) {
  const std::filesystem::path target = rs::utf8ToPath(file);
  if (std::filesystem::exists(std::filesystem::symlink_status(target)))
    throw rs::Error("'" + file + "' exists already; choose a new file");
  rs::reporting::OutputFile made(target);
  if (made.writesDirectly()) throw rs::Error("'" + file + "' is a device or a FIFO, not a database file");
  // The name is ours and unique; SQLite makes the file anew there.
  std::filesystem::remove(made.tempPath());
  {
    auto admin = createDatabase(cl, rs::pathToUtf8(made.tempPath()));
    fill(admin);
  }  // closed: SQLite has folded its -wal file into the database and removed it
  made.commit();
}

int create(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("create takes one file name");
  const std::string file = cl.positional()[1];
  makeDatabase(cl, file, [](rs::db::embedded::EmbeddedAdmin&) {});
  std::cout << "created " << file << ": user " << cl.required("--user") << ", company 1 with its logo\n";
  return 0;
}

int64_t wholeNumberOption(const CommandLine& cl, const std::string& option, int64_t defaultValue) {
  auto text = cl.value(option);
  if (!text) return defaultValue;
  return rs::tools::wholeNumber(option, *text, 0);
}

int demo(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("demo takes one file name");
  const std::string file = cl.positional()[1];
  rs::tools::DemoOptions options;
  options.lots = wholeNumberOption(cl, "--lots", 10000);
  options.seed = static_cast<uint64_t>(wholeNumberOption(cl, "--seed", 1));
  options.today = rs::localNow().dateOnly();
  if (options.lots < rs::tools::kMinDemoLots || options.lots > rs::tools::kMaxDemoLots)
    throw UsageError("--lots must lie between 100 and 1000000");
  const bool exists = std::filesystem::exists(rs::utf8ToPath(file));
  if (!exists && !cl.value("--user"))
    throw UsageError("'" + file + "' does not exist: create it first, or give --user to create it");
  if (exists && cl.value("--user")) throw UsageError("'" + file + "' exists already; --user is for a new database");
  const auto started = std::chrono::steady_clock::now();
  rs::tools::DemoCounts counts;
  const auto fill = [&](rs::db::embedded::EmbeddedAdmin& admin) {
    counts = rs::tools::generateDemoData(admin.handle(), options);
  };
  if (exists) {
    auto admin = rs::db::embedded::EmbeddedAdmin::open(file);
    fill(admin);
  } else {
    makeDatabase(cl, file, fill);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "demo plant in " << file << " (seed " << options.seed << "):\n";
  for (const auto& [table, rows] : counts) std::cout << "  " << table << ": " << rows << "\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", seconds);
  std::cout << "done in " << buf << " s\n";
  return 0;
}

// A script is read statement by statement, but a statement is held whole:
// a device such as /dev/zero, a FIFO fed without end, or a file of
// gigabytes would grow it until memory runs out. Only a regular file of at
// most kMaxScriptBytes is run.
constexpr std::uintmax_t kMaxScriptBytes = 256ull << 20;

std::ifstream openScript(const std::string& scriptFile) {
  const std::filesystem::path path = rs::utf8ToPath(scriptFile);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw rs::Error("the script '" + scriptFile + "' is not a regular file (a device, a FIFO or a folder is not run)");
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) > kMaxScriptBytes)
    throw rs::Error("the script '" + scriptFile + "' is larger than the " + std::to_string(kMaxScriptBytes >> 20) +
                    " MB a script may hold: split it into smaller scripts");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rs::Error("cannot read the script '" + scriptFile + "'");
  return in;
}

// Runs each statement of the script on one session with the role enabled.
// The first failing statement stops the run; those before it stay
// committed.
int run(const CommandLine& cl) {
  if (cl.positional().size() != 3) throw UsageError("run takes a database file and a script file");
  const std::string file = cl.positional()[1];
  const std::string scriptFile = cl.positional()[2];
  const std::string user = cl.required("--user");
  if (!rs::db::embedded::isValidUserName(user))
    throw UsageError("the user name must start with a letter and hold only letters, digits, '_', '$' or '#' "
                     "(at most 128 characters)");
  std::ifstream in = openScript(scriptFile);
  const std::string password = rs::tools::secretOption(cl, "--password", "RASTREABILIDADE_PASSWORD",
                                                        "Password for " + user + ": ", std::cerr);
  const std::string role = rs::tools::secretOption(cl, "--role-password", rs::session::kRolePasswordVariable,
                                                    "Role password: ", std::cerr);
  // Checked before it goes into the statement text.
  if (!rs::db::isValidRolePassword(role))
    throw UsageError(std::string("the role password must ") + rs::db::kRolePasswordRule);

  rs::db::Connection connection("rastreabilidade-db");
  connection.setDatabase("embedded:" + file);
  connection.setUserName(user);
  connection.setPassword(password);
  rs::db::Query q(connection);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY " + role);
  q.execSQL();
  q.setSql({"BEGIN VORNA.SET_NLS_PARAMETERS; END;"});
  q.execSQL();
  // The script is read and run statement by statement: a large extract
  // needs no more memory than its longest statement.
  size_t ran = 0;
  auto lastReport = std::chrono::steady_clock::now();
  try {
    rs::db::embedded::splitScript(in, [&](const rs::db::embedded::ScriptStatement& statement) {
      q.setSql({statement.text});
      try {
        q.execSQL();
      } catch (const std::exception& e) {
        throw rs::Error(scriptFile + ":" + std::to_string(statement.line) + ": " + e.what());
      }
      ++ran;
      if (std::chrono::steady_clock::now() - lastReport > std::chrono::seconds(5)) {
        lastReport = std::chrono::steady_clock::now();
        std::cerr << "ran " << ran << " statement(s), up to line " << statement.line << " of " << scriptFile << "\n";
      }
    });
  } catch (const rs::db::embedded::SqlSyntaxError& e) {
    throw rs::Error(scriptFile + ": " + e.what() + " (the " + std::to_string(ran) + " statement(s) before it ran)");
  }
  std::cout << "ran " << ran << " statement(s) of " << scriptFile << "\n";
  return 0;
}

int setClock(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("set-clock takes one file name");
  const int chosen = (cl.value("--fixed") ? 1 : 0) + (cl.value("--offset-hours") ? 1 : 0) + (cl.flag("--system") ? 1 : 0);
  if (chosen != 1) throw UsageError("set-clock takes exactly one of --fixed, --offset-hours, --system");
  auto admin = rs::db::embedded::EmbeddedAdmin::open(cl.positional()[1]);
  if (auto fixed = cl.value("--fixed")) {
    admin.setServerClock(parseTimestamp(*fixed), 0);
    std::cout << "server clock fixed at " << *fixed << "\n";
  } else if (auto hours = cl.value("--offset-hours")) {
    auto h = rs::tryStrToFloat(*hours, rs::FormatSettings{.decimalSeparator = '.'});
    if (!h) throw UsageError("'" + *hours + "' is not a number of hours");
    const int maxHours = static_cast<int>(rs::db::embedded::kMaxServerClockOffsetDays * 24);
    if (!(*h >= -maxHours && *h <= maxHours))
      throw UsageError("--offset-hours must lie between -" + std::to_string(maxHours) + " and " +
                       std::to_string(maxHours) + " (three years either way)");
    admin.setServerClock(std::nullopt, *h / 24.0);
    std::cout << "server clock: local clock " << (*h >= 0 ? "+" : "") << *hours << " h\n";
  } else {
    admin.setServerClock(std::nullopt, 0);
    std::cout << "server clock: local clock\n";
  }
  return 0;
}

int killSessions(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("kill-sessions takes one file name");
  const std::string file = cl.positional()[1];
  rs::db::embedded::EmbeddedAdmin::open(file).killSessions();
  std::cout << "killed the sessions open on " << file << ": their next call fails with ORA-00028\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  rs::tools::keepSecretsOutOfCoreDumps();
  try {
    CommandLine cl(argc, argv,
                   {"--user", "--password", "--role-password", "--fixed", "--offset-hours", "--lots", "--seed"},
                   {"--system", "--help"});
    rs::tools::wipeOptionValue(argc, argv, "--password");
    rs::tools::wipeOptionValue(argc, argv, "--role-password");
    if (cl.flag("--help")) {
      std::cout << kUsage;
      return 0;
    }
    if (cl.positional().empty()) throw UsageError("no command given");
    const std::string& command = cl.positional()[0];
    if (command == "create") return create(cl);
    if (command == "set-clock") return setClock(cl);
    if (command == "demo") return demo(cl);
    if (command == "run") return run(cl);
    if (command == "kill-sessions") return killSessions(cl);
    throw UsageError("unknown command '" + command + "'");
  } catch (const UsageError& e) {
    std::cerr << "rastreabilidade-db: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "rastreabilidade-db: " << e.what() << "\n";
    return 1;
  }
}
