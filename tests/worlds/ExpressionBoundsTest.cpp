// Expressions too long or too deeply nested for the expression parser's stack, refused by every
// reader that hands text to the parser: the parse file, Sling's trigger file and the docking
// world's display file. Each reports the refusal as it reports any parse error, the caret under
// the first character past the bound.
#include "equations/ExpressionBounds.h"

#include "equations/EvalFixture.h"
#include "equations/SimpleItf.h"
#include "support/TempDir.h"
#include "worlds/wBrachiate.h"
#include "worlds/wFFall.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eqntest;
using zeltest::linesOf;

// What a reader made of one expression: whether it parsed, and else its report's three parts.
struct Outcome {
    bool parsed = false;
    std::string expression;
    std::string caret;
    std::string message;
};

// The older files' report: the expression, the caret line, the message.
Outcome consoleReport(bool parsed, const std::string& console) {
    Outcome o;
    o.parsed = parsed;
    const std::vector<std::string> lines = linesOf(console);
    if (!parsed && lines.size() >= 3) {
        o.expression = lines[lines.size() - 3];
        o.caret = lines[lines.size() - 2];
        o.message = lines[lines.size() - 1];
    }
    return o;
}

Outcome slingTrigger(const std::string& expression) {
    zeltest::TempDir dir;
    brachiate::ParseFile file;
    std::ostringstream console;
    file.read(
        platform::readWholeFile(dir.write("parseSling.txt", "Trigger:HR:B1:P:" + expression + "\n"),
                                SimpleItf::kParseFileLimit),
        console);
    return consoleReport(file.triggerCount == 1, console.str());
}

Outcome slingDisplay(const std::string& expression) {
    zeltest::TempDir dir;
    brachiate::ParseFile file;
    std::ostringstream console;
    file.read(platform::readWholeFile(dir.write("parseSling.txt", "Display:D:" + expression + "\n"),
                                      SimpleItf::kParseFileLimit),
              console);
    return consoleReport(file.displayCount == 1 && file.displays[0].kind == "Display",
                         console.str());
}

Outcome dockingDisplay(const std::string& expression) {
    freefall::DisplayTable table;
    std::istringstream in("Display:D:" + expression + "\n");
    std::ostringstream console;
    table.readText(in, console);
    return consoleReport(table.shown() == 1, console.str());
}

// Within the bound: repeated "+1" after "1" or "11", exactly `length` characters.
std::string longSum(std::size_t length) {
    std::string text = length % 2 == 1 ? "1" : "11";
    while (text.size() < length) {
        text += "+1";
    }
    return text;
}

std::string nested(int depth) {
    const auto d = static_cast<std::size_t>(depth);
    return std::string(d, '(') + "1" + std::string(d, ')');
}

class ExpressionBounds : public ParseTest {
protected:
    // The parse file with the expression as its one input script; the log's three-line report.
    Outcome parseFile(const std::string& expression) {
        Outcome o;
        o.parsed = parseText(withScript(expression));
        const std::vector<std::string> lines = linesOf(log());
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
            // The report names the script's line, the tenth, before the message.
            if (lines[i].rfind("PARSE ERROR: line 10: ", 0) == 0) {
                o.message = lines[i].substr(22);
                o.expression = lines[i + 1].substr(3);
                o.caret = lines[i + 2].substr(3);
            }
        }
        return o;
    }
};

TEST_F(ExpressionBounds, EveryReaderRefusesPastEitherBoundAtTheFirstCharacterBeyond) {
    const std::string tooLong = "Expression longer than 4096 characters";
    const std::string tooDeep = "Parentheses nested deeper than 256 levels";
    const struct {
        const char* what;
        std::string expression;
        int at; // -1: parses
        std::string message;
    } cases[] = {
        {"as long as the bound", longSum(4096), -1, ""},
        {"one character longer", longSum(4097), 4096, tooLong},
        {"as deep as the bound", nested(256), -1, ""},
        {"one level deeper", nested(257), 256, tooDeep},
        // Deep enough to overflow the parser's stack, were it handed over.
        {"far too deep", nested(50000), 256, tooDeep},
    };
    const struct {
        const char* name;
        std::function<Outcome(const std::string&)> read;
    } readers[] = {
        {"parse file", [this](const std::string& e) { return parseFile(e); }},
        {"Sling's trigger", slingTrigger},
        {"Sling's display", slingDisplay},
        {"the docking display", dockingDisplay},
    };
    for (const auto& reader : readers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.what);
            const Outcome o = reader.read(c.expression);
            EXPECT_EQ(o.parsed, c.at < 0);
            if (c.at < 0) {
                continue;
            }
            EXPECT_EQ(o.expression, c.expression);
            EXPECT_EQ(o.caret, std::string(static_cast<std::size_t>(c.at), ' ') + "^");
            EXPECT_EQ(o.message, c.message);
        }
    }
}

// A trigger's condition is held to the bounds as the expression it becomes, and the report
// shows that expression.
TEST_F(ExpressionBounds, ATriggerIsMeasuredAsItsRewrittenExpression) {
    itf.setTrigVars(1, "y");
    FileParts parts;
    parts.triggers = triggerSection({{1, "y<" + nested(255), {{0, 0}}}});
    EXPECT_TRUE(parseText(parts.text()));
    itf.clear();
    itf.setTrigVars(1, "y");
    parts.triggers = triggerSection({{1, "y<" + nested(256), {{0, 0}}}});
    EXPECT_FALSE(parseText(parts.text()));
    const std::vector<std::string> lines = linesOf(log());
    ASSERT_GE(lines.size(), 3u);
    const std::string rewritten = "y - (" + nested(256) + ")";
    EXPECT_EQ(lines[lines.size() - 3],
              "PARSE ERROR: line 15: Parentheses nested deeper than 256 levels");
    EXPECT_EQ(lines[lines.size() - 2], "   " + rewritten);
    EXPECT_EQ(lines[lines.size() - 1], "   " + std::string(rewritten.find('(') + 256, ' ') + "^");
}

} // namespace
