#pragma once

#include <span>
#include <string>

// Splitting and converting the values of the game's text files ("keyword:value" lines whose
// values hold fields separated by commas or colons).
//
// One rule for every function: a separator counts only from the second character of the
// remaining text on, so a value that begins with its separator has none there. Fields are
// taken in order, each converted as soon as it is split off; the last field is the whole
// remaining text (a name keeps any further separators, a number stops at them).
//
// When a separator is missing the function stops: names already split off keep their new
// text, later names keep their old contents, and every numeric output of the call is set to 0,
// also those converted before the missing separator.
//
// Integers convert like atoi and reals like atof (leading blanks skipped, the longest numeric
// prefix taken, 0 when there is none), except that a number out of range is clamped to the
// largest value of its type.

// Colon separated.
void splitKeyValue(const std::string& text, std::string& key, std::string& value);
void parseNameIntRest(const std::string& text, std::string& name, int& number, std::string& rest);
void splitColon3(const std::string& text, std::string& first, std::string& second,
                 std::string& rest);
void splitColon5(const std::string& text, std::string& first, std::string& second,
                 std::string& third, std::string& fourth, std::string& rest);

// Comma separated.
void splitComma(const std::string& text, std::string& first, std::string& rest);
void parseStrIntInt(const std::string& text, std::string& name, int& a, int& b);
void parseStrDblDbl(const std::string& text, std::string& name, double& a, double& b);
void parseStrDbl3Int(const std::string& text, std::string& name, double& value, int& a, int& b,
                     int& c);
void parseStrDbl3IntTwice(const std::string& text, std::string& name1, double& value1, int& a1,
                          int& b1, int& c1, std::string& name2, double& value2, int& a2, int& b2,
                          int& c2);
void parseStrDblDblStrDbl(const std::string& text, std::string& name1, double& a, double& b,
                          std::string& name2, double& c);
void parseStrDblDblStrDbl3(const std::string& text, std::string& name1, double& a, double& b,
                           std::string& name2, double& c, double& d, double& e);
void parse2Dbl(const std::string& text, double& a, double& b);
void parse3Dbl(const std::string& text, double& a, double& b, double& c);
void parse4Dbl(const std::string& text, double& a, double& b, double& c, double& d);
void parseDblIntInt(const std::string& text, double& value, int& a, int& b);
void parseDbl4Int(const std::string& text, double& value, int& a, int& b, int& c, int& d);
void parse3Dbl4Int(const std::string& text, double& x, double& y, double& z, int& a, int& b, int& c,
                   int& d);
void parseIntDblDbl(const std::string& text, int& number, double& a, double& b);
void parse2Int(const std::string& text, int& a, int& b);
void parse3Int(const std::string& text, int& a, int& b, int& c);
void parse2Int4DblInt(const std::string& text, int& a, int& b, double& w, double& x, double& y,
                      double& z, int& c);
void parseIntStrDblDbl(const std::string& text, int& number, std::string& name, double& a,
                       double& b);

// Reads a comma list of reals into values and answers how many it wrote. An item made of an
// upper-case R and an index k stands for drawn[k]; an index outside drawn prints
// "ERROR: random index out of range: " with k and gives 0. An empty item gives 0. Items beyond
// the room in values are ignored, so the answer is at most values.size().
int parseNumList(const std::string& text, std::span<double> values,
                 std::span<const double> drawn = {});
