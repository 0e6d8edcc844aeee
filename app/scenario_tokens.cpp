/*
 * Cuts script text into lines, a line into tokens, and reads a token as a double. The functions
 * share no state; the tokenizer does not count "\n" as a blank, so it relies on being given one
 * line at a time.
 */
#include "app/scenario_tokens.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace app {

std::vector<std::string> splitScenarioLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\n' && text[k] != '\r') continue;
    lines.push_back(text.substr(start, k - start));
    // Skips the second half of "\r\n"; otherwise each such line end would add an empty line and
    // shift the numbers.
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> tokenizeScenarioLine(const std::string& line) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < line.size()) {
    const char ch = line[k];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++k;
      continue;
    }
    // Only reached between tokens, so "a#b" stays one token.
    if (ch == '#') break;
    std::string tok;
    if (ch == '"') {
      ++k;
      bool closed = false;
      while (k < line.size()) {
        if (line[k] == '\\' && k + 1 < line.size() && (line[k + 1] == '"' || line[k + 1] == '\\')) {
          tok += line[k + 1];
          k += 2;
        } else if (line[k] == '"') {
          ++k;
          closed = true;
          break;
        } else {
          tok += line[k++];
        }
      }
      if (!closed) throw std::runtime_error("unterminated quote");
    } else {
      while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') tok += line[k++];
    }
    out.push_back(std::move(tok));
  }
  return out;
}

bool isNumberText(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars refuses a leading plus, so it is dropped here; "+-5" must not then pass as -5.
  if (b != e && *b == '+') {
    ++b;
    if (b != e && *b == '-') return false;
  }
  double v = 0.0;
  const auto res = std::from_chars(b, e, v, std::chars_format::general);
  // The end check refuses "12abc", and isfinite refuses "inf" and "nan", which from_chars accepts.
  // On failure out keeps its old value.
  if (s.empty() || res.ec != std::errc() || res.ptr != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace app
