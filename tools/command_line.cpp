#include "tools/command_line.h"

#include <cstdlib>

namespace rs::tools {

CommandLine::CommandLine(int argc, char** argv, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flags) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
        value = argv[++i];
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
    if (const char* env = std::getenv(environmentVariable); env && *env) return env;
  throw UsageError("missing " + option + (environmentVariable ? std::string(" (or the environment variable ") +
                                                                   environmentVariable + ")"
                                                             : std::string()));
}

}  // namespace rs::tools
