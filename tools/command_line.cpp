#include "tools/command_line.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "base/number_text.h"
#include "base/text_encoding.h"
#include "tools/secret_input.h"

namespace rs::tools {

std::vector<std::string> CommandLine::programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef _WIN32
  (void)argc, (void)argv;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(wide[i]));
    LocalFree(wide);
  }
#else
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif
  return arguments;
}

CommandLine::CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flags) {
  const size_t argc = arguments.size();
  for (size_t i = 0; i < argc; ++i) {
    std::string arg = arguments[i];
    if (!arg.starts_with("--")) {
      positional_.push_back(std::move(arg));
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (flags.count(name)) {
      if (inlineValue) throw UsageError("option " + name + " takes no value");
      flags_.insert(name);
    } else if (valueOptions.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= argc) throw UsageError("option " + name + " needs a value");
        value = arguments[++i];
      }
      if (values_.count(name)) throw UsageError("option " + name + " given twice");
      values_[name] = value;
    } else {
      throw UsageError("unknown option " + name);
    }
  }
}

std::optional<std::string> CommandLine::value(const std::string& option) const {
  auto it = values_.find(option);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string CommandLine::required(const std::string& option, const char* environmentVariable) const {
  if (auto v = value(option)) return *v;
  if (environmentVariable)
    if (auto env = environmentText(environmentVariable)) return *env;
  throw UsageError("missing " + option + (environmentVariable ? std::string(" (or the environment variable ") +
                                                                   environmentVariable + ")"
                                                             : std::string()));
}

namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int64_t wholeNumber(const std::string& option, const std::string& text, int64_t min, int64_t max) {
  const auto v = tryStrToInt64(trimBlanks(text));
  if (!v) throw UsageError(option + ": '" + text + "' is not a whole number");
  if (*v < min || *v > max)
    throw UsageError(option + ": " + std::to_string(*v) + " is out of range (" + std::to_string(min) + " to " +
                     std::to_string(max) + ")");
  return *v;
}

double decimalNumber(const std::string& option, const std::string& text) {
  const auto v = tryStrToFloat(text, FormatSettings{.decimalSeparator = '.'});
  if (!v) throw UsageError(option + ": '" + text + "' is not a number");
  return *v;
}

std::vector<int64_t> wholeNumberList(const std::string& option, const std::string& text, int64_t min, int64_t max) {
  std::vector<int64_t> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(",\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    if (!trimBlanks(item).empty()) out.push_back(wholeNumber(option, item, min, max));
    pos = end + 1;
  }
  return out;
}

}  // namespace rs::tools
