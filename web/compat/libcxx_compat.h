// What the browser build's C++ library (libc++ 13) lacks of C++20 and the game uses: std::bit_cast
// and the floating point to_chars / from_chars. Included before every source of that build only.
#pragma once
#ifdef __cplusplus
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
// Equal sizes and trivially copyable types are required because the bytes are taken over as they
// are, with no conversion.
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace sg_compat {

// The shortest text that reads back as the same value, in fixed or scientific notation, whichever
// is shorter (fixed on a tie): what the standard's to_chars(first, last, value) writes.
template <class T>
to_chars_result shortest(char* first, char* last, T value) {
  // Room enough because the fixed form is taken only when it is no longer than the scientific one,
  // which needs at most 24 characters for a double.
  char out[64];
  int n = 0;
  // NaN has to be sorted out first: it equals nothing, so the round-trip loop below would never
  // find a match.
  if (std::isnan(value)) {
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    // Both zeros compare equal to 0, so only the sign bit tells -0 apart.
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    // 9 significant digits for a float and 17 for a double are enough to read back any value
    // exactly.
    constexpr int maxDigits = sizeof(T) == 4 ? 9 : 17;
    char sci[48];
    // p counts significant digits, and the first count that reads back equal is the shortest. 0.1
    // stops at p = 1 with "1e-01".
    int p = 1;
    for (; p <= maxDigits; ++p) {
      std::snprintf(sci, sizeof sci, "%.*e", p - 1, static_cast<double>(value));
      const T back = sizeof(T) == 4 ? static_cast<T>(std::strtof(sci, nullptr)) : static_cast<T>(std::strtod(sci, nullptr));
      if (back == value) break;
    }
    // sci is [-]d[.ddd]e[+-]XX
    const bool neg = sci[0] == '-';
    const char* s = sci + (neg ? 1 : 0);
    char digits[24];
    int nd = 0;
    // Collects the digits without the point and stops on the 'e', so the exponent starts at s + 1.
    // "1.5e+03" gives digits 15 and exp 3.
    for (; *s && *s != 'e'; ++s)
      if (*s != '.') digits[nd++] = *s;
    const int exp = std::atoi(s + 1);
    // The scientific form as to_chars writes it: at least two exponent digits.
    char sciOut[48];
    int ns = 0;
    if (neg) sciOut[ns++] = '-';
    sciOut[ns++] = digits[0];
    if (nd > 1) {
      sciOut[ns++] = '.';
      for (int k = 1; k < nd; ++k) sciOut[ns++] = digits[k];
    }
    ns += std::snprintf(sciOut + ns, sizeof sciOut - ns, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    // Sized for the extremes of double, whose fixed form runs to over 300 characters before the
    // shorter form is chosen.
    char fixOut[400];
    int nf = 0;
    if (neg) fixOut[nf++] = '-';
    // A whole number: digits 15 with exp 3 get two zeros and become "1500".
    if (exp >= nd - 1) {
      for (int k = 0; k < nd; ++k) fixOut[nf++] = digits[k];
      for (int k = 0; k < exp - (nd - 1); ++k) fixOut[nf++] = '0';
    } else if (exp < 0) {
      // Below 1, -exp - 1 zeros follow the point: digits 15 with exp -2 become "0.015".
      fixOut[nf++] = '0';
      fixOut[nf++] = '.';
      for (int k = 0; k < -exp - 1; ++k) fixOut[nf++] = '0';
      for (int k = 0; k < nd; ++k) fixOut[nf++] = digits[k];
    } else {
      for (int k = 0; k < nd; ++k) {
        fixOut[nf++] = digits[k];
        // The point falls after the digit at index exp: digits 125 with exp 1 become "12.5".
        if (k == exp && k != nd - 1) fixOut[nf++] = '.';
      }
    }
    // 10000 ties with "1e+04" at five characters and stays fixed; 100000 is longer than "1e+05"
    // and turns scientific.
    const bool fixed = nf <= ns;
    std::memcpy(out, fixed ? fixOut : sciOut, static_cast<std::size_t>(fixed ? nf : ns));
    n = fixed ? nf : ns;
  }
  // Checked before copying, so a buffer that is too small is left untouched. No terminating null
  // is written on success either.
  if (last - first < n) return {last, errc::value_too_large};
  std::memcpy(first, out, static_cast<std::size_t>(n));
  return {first + n, errc()};
}

// A decimal number as from_chars reads it in the general format: [-]digits[.digits][e[+-]digits],
// or inf, infinity, nan; no blanks, no plus sign, no hex.
template <class T>
from_chars_result parse(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  // Matches a lower-case word at p regardless of the input's case and returns the position after
  // it, or null if the input differs or ends early.
  auto word = [&](const char* w) {
    const char* q = p;
    for (; *w; ++w, ++q)
      if (q == last || lower(*q) != *w) return static_cast<const char*>(nullptr);
    return q;
  };
  const char* end = nullptr;
  // The longer word goes first; otherwise "infinity" would match "inf" and leave "inity" unread.
  if (const char* q = word("infinity")) {
    end = q;
  } else if (const char* q2 = word("inf")) {
    end = q2;
  } else if (const char* q3 = word("nan")) {
    end = q3;
  } else {
    const char* q = p;
    // Counts digits on both sides of the point, so "5." and ".5" pass while a lone "." or "-" is
    // invalid.
    int digits = 0;
    while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
    if (q != last && *q == '.') {
      ++q;
      while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
    }
    if (digits == 0) return {first, errc::invalid_argument};
    if (q != last && (*q == 'e' || *q == 'E')) {
      const char* r = q + 1;
      if (r != last && (*r == '+' || *r == '-')) ++r;
      // The exponent is taken only if it has a digit; "1e+" reads as 1 and the returned pointer
      // stays on the 'e'.
      if (r != last && *r >= '0' && *r <= '9') {
        while (r != last && *r >= '0' && *r <= '9') ++r;
        q = r;
      }
    }
    end = q;
  }
  // strtof and strtod need a terminated string, which the range need not be. Copying just the
  // checked span also keeps them from reading further, such as the hex in "0x1", which here reads
  // as 0 and ends at the 'x'.
  char buf[512];
  const auto len = static_cast<std::size_t>(end - first);
  if (len >= sizeof buf) return {first, errc::invalid_argument};
  std::memcpy(buf, first, len);
  buf[len] = '\0';
  // The conversions set errno on an error but do not clear it, so an old ERANGE would be mistaken
  // for a new one.
  errno = 0;
  const T v = sizeof(T) == 4 ? static_cast<T>(std::strtof(buf, nullptr)) : static_cast<T>(std::strtod(buf, nullptr));
  // Only overflow to infinity or underflow to zero is an error; a tiny nonzero result is kept even
  // with ERANGE. On error value stays unchanged, though the pointer is already past the number.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, errc::result_out_of_range};
  value = v;
  return {end, errc()};
}

}  // namespace sg_compat

// Plain overloads beside the library's integer ones, so callers use the same std::to_chars for
// either kind of number.
inline to_chars_result to_chars(char* first, char* last, float value) { return sg_compat::shortest(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return sg_compat::shortest(first, last, value); }
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return sg_compat::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return sg_compat::parse(first, last, value);
}

}  // namespace std
#endif
