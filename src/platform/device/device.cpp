#include "platform/device/device.h"

#include <ctime>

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
  // Exactly YYYY-MM-DD, a real calendar date.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto digits = [&](std::size_t from, std::size_t n, int& v) {
    v = 0;
    for (std::size_t k = from; k < from + n; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      v = v * 10 + (text[k] - '0');
    }
    return true;
  };
  LocalDate d;
  if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day)) return false;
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
