/*
 * Holds an expression against a length and a nesting bound before the recursive parser sees it. A
 * refusal has the same form as a parse error, a position and a message, so callers handle both
 * alike; the console variant adds a caret report.
 */
#include "equations/ExpressionBounds.h"

#include <fparser.hh>
#include <ostream>

ExpressionBound expressionBeyondBounds(const std::string& expression) {
    // The result carries a bare pointer into these strings, so they are static and outlive the
    // call.
    static const std::string tooLong =
        "Expression longer than " + std::to_string(kMaxExpressionLength) + " characters";
    static const std::string tooDeep =
        "Parentheses nested deeper than " + std::to_string(kMaxExpressionDepth) + " levels";
    int depth = 0;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        if (i == kMaxExpressionLength) {
            return {static_cast<int>(i), tooLong.c_str()};
        }
        if (expression[i] == '(') {
            if (++depth > kMaxExpressionDepth) {
                return {static_cast<int>(i), tooDeep.c_str()};
            }
        } else if (expression[i] == ')' && depth > 0) {
            // Only an open level is closed: were depth to fall below 0, later openings could pass
            // the bound uncounted.
            --depth;
        }
    }
    return {};
}

int parseWithinBounds(FunctionParser& parser, const std::string& expression,
                      const std::string& variables, std::string& message) {
    const ExpressionBound bound = expressionBeyondBounds(expression);
    if (bound.at >= 0) {
        message = bound.message;
        return bound.at;
    }
    const int at = parser.Parse(expression, variables);
    message = at >= 0 ? parser.ErrorMsg() : "";
    return at;
}

bool parseReportingOnConsole(FunctionParser& parser, const std::string& expression,
                             const std::string& variables, std::ostream& console) {
    std::string message;
    const int at = parseWithinBounds(parser, expression, variables, message);
    if (at < 0) {
        return true;
    }
    // With at = 3, three spaces put the caret under the fourth character.
    console << expression << '\n'
            << std::string(static_cast<std::size_t>(at), ' ') << "^\n"
            << message << std::endl;
    return false;
}
