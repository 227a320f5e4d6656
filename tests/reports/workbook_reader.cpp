#include "workbook_reader.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace rs::test {

namespace {

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      out.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char n = line[++i];
      out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out.back() += c;
    }
  }
  return out;
}

double toNumber(const std::string& s) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return (s.empty() || *end) ? std::nan("") : v;
}

}  // namespace

double ReadCell::number() const { return toNumber(value); }
double ReadCell::cachedNumber() const { return toNumber(cached); }

const ReadCell* ReadSheet::cell(int row, int col) const {
  auto it = cells.find({row, col});
  return it == cells.end() ? nullptr : &it->second;
}

int ReadSheet::lastRow() const { return cells.empty() ? 0 : cells.rbegin()->first.first; }

ReadWorkbook readWorkbook(const std::string& path) {
  ReadWorkbook wb;
  const std::string command = std::string(RS_PYTHON3) + " " + RS_WORKBOOK_READER + " '" + path + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    wb.error = "cannot run " + command;
    return wb;
  }
  std::string text;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  const int status = pclose(p);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    wb.error = text.empty() ? "the reader failed" : text;
    return wb;
  }
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = fields(line);
    if (f[0] == "P" && f.size() >= 4) {
      wb.title = f[1], wb.creator = f[2], wb.created = f[3];
    } else if (f[0] == "S" && f.size() >= 4) {
      wb.sheetNames.push_back(f[1]);
      wb.sheets[f[1]].freezePanes = f[2];
      wb.sheets[f[1]].autoFilter = f[3];
    } else if (f[0] == "C" && f.size() >= 9) {
      ReadCell c;
      c.type = f[4].empty() ? 0 : f[4][0];
      c.value = f[5];
      c.cached = f[6];
      c.numberFormat = f[7];
      c.bold = f[8] == "1";
      wb.sheets[f[1]].cells[{std::stoi(f[2]), std::stoi(f[3])}] = c;
    } else if (f[0] == "V" && f.size() >= 5) {
      wb.sheets[f[1]].cells[{std::stoi(f[2]), std::stoi(f[3])}].written = f[4];
    } else if (f[0] == "L" && f.size() >= 4) {
      wb.sheets[f[1]].outlineLevels[std::stoi(f[2])] = std::stoi(f[3]);
    } else if (f[0] == "W" && f.size() >= 4) {
      wb.sheets[f[1]].widths[f[2]] = toNumber(f[3]);
    } else {
      wb.error = "unexpected line from the reader: " + line;
    }
  }
  return wb;
}

}  // namespace rs::test
