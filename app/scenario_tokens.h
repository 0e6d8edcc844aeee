#pragma once
// The scenario script's words: how a line splits into tokens and how a token reads as a number.
#include <string>
#include <vector>

namespace app {

// Splits a script into its lines. A line ends at "\n", "\r\n" or a bare "\r" (the line end of
// old Mac editors), so that line numbers in messages are the ones an editor shows.
std::vector<std::string> splitScenarioLines(const std::string& text);

// Splits a line into tokens: blanks separate, "double quotes" make one token (\" and \\ inside),
// # starts a comment outside quotes. Throws std::runtime_error on an unterminated quote.
std::vector<std::string> tokenizeScenarioLine(const std::string& line);

// The expected side of a comparison, read as a double: a whole number up to 2^53 stays exact, so
// `expect pref.int:TotalCoins == 2147483647` compares the very number and not its float neighbour.
// False for anything that is not a finite number written out in full.
bool isNumberText(const std::string& s, double& out);

}  // namespace app
