// rastreabilidade-db: creates and administers embedded ERP databases for the
// demo, development and tests.
//
//   rastreabilidade-db create <file> --user U [--password P] [--role-password R]
//   rastreabilidade-db set-clock <file> (--fixed "yyyy-mm-dd hh:mm:ss" | --offset-hours H | --system)
//
// Passwords come from the options or from the environment variables
// RASTREABILIDADE_PASSWORD and RASTREABILIDADE_ROLE_PASSWORD.
// Exit codes: 0 done, 1 failed, 2 bad usage.
#include <cstdio>
#include <iostream>

#include "base/number_text.h"
#include "db/embedded/embedded_database.h"
#include "session/bmp_codec.h"
#include "session/module_config.h"
#include "tools/command_line.h"
#include "tools/demo_logo.h"

namespace {

using rs::tools::CommandLine;
using rs::tools::UsageError;

constexpr const char* kUsage =
    "usage:\n"
    "  rastreabilidade-db create <file> --user U [--password P] [--role-password R]\n"
    "      passwords also from RASTREABILIDADE_PASSWORD and RASTREABILIDADE_ROLE_PASSWORD\n"
    "  rastreabilidade-db set-clock <file> (--fixed \"yyyy-mm-dd hh:mm:ss\" | --offset-hours H | --system)\n";

rs::TDateTime parseTimestamp(const std::string& text) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  char tail;
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (n != 3 && n != 6) throw UsageError("'" + text + "' is not a date-time of the form yyyy-mm-dd hh:mm:ss");
  try {
    return rs::TDateTime::fromParts({y, mo, d, h, mi, s, 0});
  } catch (const rs::Error&) {
    throw UsageError("'" + text + "' is not a valid date-time");
  }
}

int create(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("create takes one file name");
  const std::string file = cl.positional()[1];
  const std::string user = cl.required("--user");
  const std::string password = cl.required("--password", "RASTREABILIDADE_PASSWORD");
  const std::string role = cl.required("--role-password", rs::session::kRolePasswordVariable);
  if (!rs::session::isValidRolePassword(role))
    throw UsageError("the role password must consist of capital letters A-Z and digits only");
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
  std::cout << "created " << file << ": user " << user << ", company 1 with its logo\n";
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
    admin.setServerClock(std::nullopt, *h / 24.0);
    std::cout << "server clock: local clock " << (*h >= 0 ? "+" : "") << *hours << " h\n";
  } else {
    admin.setServerClock(std::nullopt, 0);
    std::cout << "server clock: local clock\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CommandLine cl(argc, argv, {"--user", "--password", "--role-password", "--fixed", "--offset-hours"},
                   {"--system", "--help"});
    if (cl.flag("--help")) {
      std::cout << kUsage;
      return 0;
    }
    if (cl.positional().empty()) throw UsageError("no command given");
    const std::string& command = cl.positional()[0];
    if (command == "create") return create(cl);
    if (command == "set-clock") return setClock(cl);
    throw UsageError("unknown command '" + command + "'");
  } catch (const UsageError& e) {
    std::cerr << "rastreabilidade-db: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "rastreabilidade-db: " << e.what() << "\n";
    return 1;
  }
}
