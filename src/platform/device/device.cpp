#include "platform/device/device.h"

#include <ctime>
#include <regex>

namespace sg {
namespace {
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : d[m - 1];
}
}  // namespace

int LocalDate::dayOfYear() const {
  int n = day;
  for (int m = 1; m < month; ++m) n += daysIn(year, m);
  return n;
}

bool parseLocalDate(const std::string& text, LocalDate& out) {
  static const std::regex re(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return false;
  const LocalDate d{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month)) return false;
  out = d;
  return true;
}

Device::Device() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date_ = LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace sg
