#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

class FunctionParser;

// The expression parser reads a text by recursion, a level deeper for each parenthesis, on the
// stack of the thread that parses: a line nested some thousands deep overflows that stack and
// ends the program. Every text the game hands the parser is held against these bounds first.
// They lie far above any equation a student writes and far below what the stack can take.
constexpr std::size_t kMaxExpressionLength = 4096; // characters
constexpr int kMaxExpressionDepth = 256;           // parentheses open at once

// Where an expression first goes past a bound: the position of the first character beyond it
// (the one after the 4096th, or the parenthesis that opens the 257th level) and a message that
// names the bound. A text within both bounds gives -1 and no message.
struct ExpressionBound {
    int at = -1;
    const char* message = nullptr;
};
ExpressionBound expressionBeyondBounds(const std::string& expression);

// Parses the expression over the comma-separated variables unless it goes past a bound, and
// answers as the parser does: -1 on success, else the error's position. On an error, message
// is the parser's own or the bound's.
int parseWithinBounds(FunctionParser& parser, const std::string& expression,
                      const std::string& variables, std::string& message);

// The older equation files (Sling's triggers and displays, the docking world's displays) report
// a parse error on the console: the expression, a caret under the error's position and the
// message, each on a line of its own. Answers whether the expression parsed.
bool parseReportingOnConsole(FunctionParser& parser, const std::string& expression,
                             const std::string& variables, std::ostream& console);
