/*
 * Table-driven checks of parsers that split colon- and comma-separated text into typed outputs,
 * and of a number list reader. Each layout lambda seeds its outputs, calls one parser and joins
 * the results with bars, so a table row needs only an input and one expected string. The seeds
 * make a skipped output as visible as a written one. The number list tests call the reader
 * directly, because its count, its messages on standard output and its limit on writes matter as
 * well as its values.
 */
#include "toolkit/FieldList.h"

#include "support/Capture.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Outputs start from these values, so the table shows which ones a call wrote, cleared or left.
const std::string kOld = "old";
constexpr int kOldInt = 7;
// Differs from kOldInt, so an untouched real reads 7.5 and an untouched integer 7. It is exact in
// binary and therefore prints without rounding digits.
constexpr double kOldDbl = 7.5;

// The three overloads must stay above show(): for int and double, a template finds only the
// overloads declared before it.
std::string shown(const std::string& s) {
    return s;
}
std::string shown(int n) {
    return std::to_string(n);
}
std::string shown(double d) {
    // The longest finite result takes 24 characters: sign, digit, point, 16 digits and an exponent
    // such as e+308. With the terminator that fits easily.
    char buffer[40];
    // Seventeen significant digits tell any two doubles apart, which the clamping rows rely on.
    // The price is that 0.1 would print as 0.10000000000000001, so rows for real fields use
    // fractions that are exact in binary, such as 0.25 or 1.5. Whole values print without a point:
    // 2.0 gives 2.
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

// The fold over the comma operator runs left to right, so the text follows argument order. A bar
// is added once the text is non-empty, so "a" followed by an empty string gives "a|", which is how
// an emptied output differs from one still reading "old".
template <typename... T> std::string show(const T&... outputs) {
    std::string text;
    ((text += (text.empty() ? "" : "|") + shown(outputs)), ...);
    return text;
}

using Layout = std::function<std::string(const std::string&)>;

// Wrapping the lambdas in one std::function type lets parsers with different signatures share a
// table column. The outputs are locals, so every call starts from fresh seeds.
const Layout keyValue = [](const std::string& t) {
    std::string k = kOld, v = kOld;
    splitKeyValue(t, k, v);
    return show(k, v);
};
// Mixes both behaviours on failure: for "key" the rows expect the strings to stay "old" but the
// integer to become 0.
const Layout nameIntRest = [](const std::string& t) {
    std::string k = kOld, r = kOld;
    int n = kOldInt;
    parseNameIntRest(t, k, n, r);
    return show(k, n, r);
};
const Layout colon3 = [](const std::string& t) {
    std::string a = kOld, b = kOld, c = kOld;
    splitColon3(t, a, b, c);
    return show(a, b, c);
};
const Layout colon5 = [](const std::string& t) {
    std::string a = kOld, b = kOld, c = kOld, d = kOld, e = kOld;
    splitColon5(t, a, b, c, d, e);
    return show(a, b, c, d, e);
};
const Layout comma = [](const std::string& t) {
    std::string a = kOld, b = kOld;
    splitComma(t, a, b);
    return show(a, b);
};
const Layout strIntInt = [](const std::string& t) {
    std::string s = kOld;
    int a = kOldInt, b = kOldInt;
    parseStrIntInt(t, s, a, b);
    return show(s, a, b);
};
const Layout strDblDbl = [](const std::string& t) {
    std::string s = kOld;
    double a = kOldDbl, b = kOldDbl;
    parseStrDblDbl(t, s, a, b);
    return show(s, a, b);
};
const Layout strDbl3Int = [](const std::string& t) {
    std::string s = kOld;
    double d = kOldDbl;
    int a = kOldInt, b = kOldInt, c = kOldInt;
    parseStrDbl3Int(t, s, d, a, b, c);
    return show(s, d, a, b, c);
};
// Two records of the same shape in one text. Showing all ten outputs lets a row prove that a cut
// in the second record also clears the numbers of the first.
const Layout strDbl3IntTwice = [](const std::string& t) {
    std::string s1 = kOld, s2 = kOld;
    double d1 = kOldDbl, d2 = kOldDbl;
    int a1 = kOldInt, b1 = kOldInt, c1 = kOldInt, a2 = kOldInt, b2 = kOldInt, c2 = kOldInt;
    parseStrDbl3IntTwice(t, s1, d1, a1, b1, c1, s2, d2, a2, b2, c2);
    return show(s1, d1, a1, b1, c1, s2, d2, a2, b2, c2);
};
// The second name counts only if a comma follows it: "a,1,2,b" leaves it "old" and zeroes the
// reals, while "a,1,2,b," stores b and reads the empty last field as 0.
const Layout strDblDblStrDbl = [](const std::string& t) {
    std::string s1 = kOld, s2 = kOld;
    double a = kOldDbl, b = kOldDbl, c = kOldDbl;
    parseStrDblDblStrDbl(t, s1, a, b, s2, c);
    return show(s1, a, b, s2, c);
};
const Layout strDblDblStrDbl3 = [](const std::string& t) {
    std::string s1 = kOld, s2 = kOld;
    double a = kOldDbl, b = kOldDbl, c = kOldDbl, d = kOldDbl, e = kOldDbl;
    parseStrDblDblStrDbl3(t, s1, a, b, s2, c, d, e);
    return show(s1, a, b, s2, c, d, e);
};
const Layout dbl2 = [](const std::string& t) {
    double a = kOldDbl, b = kOldDbl;
    parse2Dbl(t, a, b);
    return show(a, b);
};
const Layout dbl3 = [](const std::string& t) {
    double a = kOldDbl, b = kOldDbl, c = kOldDbl;
    parse3Dbl(t, a, b, c);
    return show(a, b, c);
};
const Layout dbl4 = [](const std::string& t) {
    double a = kOldDbl, b = kOldDbl, c = kOldDbl, d = kOldDbl;
    parse4Dbl(t, a, b, c, d);
    return show(a, b, c, d);
};
const Layout dblIntInt = [](const std::string& t) {
    double d = kOldDbl;
    int a = kOldInt, b = kOldInt;
    parseDblIntInt(t, d, a, b);
    return show(d, a, b);
};
const Layout dbl4Int = [](const std::string& t) {
    double d = kOldDbl;
    int a = kOldInt, b = kOldInt, c = kOldInt, e = kOldInt;
    parseDbl4Int(t, d, a, b, c, e);
    return show(d, a, b, c, e);
};
const Layout dbl3Int4 = [](const std::string& t) {
    double x = kOldDbl, y = kOldDbl, z = kOldDbl;
    int a = kOldInt, b = kOldInt, c = kOldInt, d = kOldInt;
    parse3Dbl4Int(t, x, y, z, a, b, c, d);
    return show(x, y, z, a, b, c, d);
};
const Layout intDblDbl = [](const std::string& t) {
    int n = kOldInt;
    double a = kOldDbl, b = kOldDbl;
    parseIntDblDbl(t, n, a, b);
    return show(n, a, b);
};
const Layout int2 = [](const std::string& t) {
    int a = kOldInt, b = kOldInt;
    parse2Int(t, a, b);
    return show(a, b);
};
const Layout int3 = [](const std::string& t) {
    int a = kOldInt, b = kOldInt, c = kOldInt;
    parse3Int(t, a, b, c);
    return show(a, b, c);
};
// The third integer comes after the four reals in the call and in show(), matching the text order:
// 1,2,0.5,1.5,2.5,3.5,9 ends with c = 9.
const Layout int2Dbl4Int = [](const std::string& t) {
    int a = kOldInt, b = kOldInt, c = kOldInt;
    double w = kOldDbl, x = kOldDbl, y = kOldDbl, z = kOldDbl;
    parse2Int4DblInt(t, a, b, w, x, y, z, c);
    return show(a, b, w, x, y, z, c);
};
const Layout intStrDblDbl = [](const std::string& t) {
    int n = kOldInt;
    std::string s = kOld;
    double a = kOldDbl, b = kOldDbl;
    parseIntStrDblDbl(t, n, s, a, b);
    return show(n, s, a, b);
};

TEST(FieldList, LayoutsSplitConvertAndClear) {
    struct Case {
        const char* name;
        // A reference, so it must name one of the constants above. A lambda written directly in a
        // row would become a temporary that dies before the loop runs.
        const Layout& layout;
        std::string text;
        std::string expected;
    };
    // The rows fix a shared pattern for incomplete text: numbers are cleared to 0, while strings
    // keep what they held unless their own field was already split off. For example "3,pad,1.5"
    // gives 0|pad|0|0: the name is stored, but the missing last comma clears the integer and both
    // reals.
    const std::vector<Case> cases = {
        // Colon splitters.
        {"key and value", keyValue, "nMasses:12", "nMasses|12"},
        {"no colon leaves both", keyValue, "nMasses 12", "old|old"},
        {"leading colon counts as missing", keyValue, ":12", "old|old"},
        {"value keeps further colons", keyValue, "a:b:c", "a|b:c"},
        {"empty value", keyValue, "a:", "a|"},
        {"names are not trimmed", keyValue, " Type : X", " Type | X"},
        {"name, integer, rest", nameIntRest, "key:5:rest:more", "key|5|rest:more"},
        {"integer reads its prefix", nameIntRest, "key: 12abc:r", "key|12|r"},
        {"no first colon", nameIntRest, "key", "old|0|old"},
        {"no second colon: key set, integer 0", nameIntRest, "key:5", "key|0|old"},
        {"three names", colon3, "a:b:c:d", "a|b|c:d"},
        {"second colon missing", colon3, "a:b", "a|old|old"},
        {"empty field counts as missing", colon3, "a::b", "a|old|old"},
        {"five names", colon5, "1:2:3:4:5:6", "1|2|3|4|5:6"},
        {"stored one by one", colon5, "1:2:3", "1|2|old|old|old"},
        // Comma layouts.
        {"comma split", comma, "a,b,c", "a|b,c"},
        {"comma missing", comma, "abc", "old|old"},
        {"name and integers", strIntInt, "n, 3, -4", "n|3|-4"},
        {"integers cleared", strIntInt, "n,3", "n|0|0"},
        {"name and reals", strDblDbl, "pad,1.5,-2e1", "pad|1.5|-20"},
        {"one comma: name written, reals 0", strDblDbl, "name,3", "name|0|0"},
        {"name, real, three integers", strDbl3Int, "m,0.25,1,2,3", "m|0.25|1|2|3"},
        {"missing last comma", strDbl3Int, "m,0.25,1,2", "m|0|0|0|0"},
        {"twice", strDbl3IntTwice, "a,1.5,1,2,3,b,2.5,4,5,6", "a|1.5|1|2|3|b|2.5|4|5|6"},
        {"twice cut in the second half clears the first", strDbl3IntTwice, "a,1.5,1,2,3,b,2.5",
         "a|0|0|0|0|b|0|0|0|0"},
        {"real pair and name", strDblDblStrDbl, "a,1,2,b,3", "a|1|2|b|3"},
        {"real pair and name, cut", strDblDblStrDbl, "a,1,2,b", "a|0|0|old|0"},
        {"empty last field reads 0", strDblDblStrDbl, "a,1,2,b,", "a|1|2|b|0"},
        {"real pair and three", strDblDblStrDbl3, "a,1,2,b,3,4,5", "a|1|2|b|3|4|5"},
        {"real pair and three, cut", strDblDblStrDbl3, "a,1,2", "a|0|0|old|0|0|0"},
        {"two reals", dbl2, "1.5,2", "1.5|2"},
        {"one real alone", dbl2, "1.5", "0|0"},
        {"trailing text ignored", dbl2, "1,2,3", "1|2"},
        {"leading comma counts as missing", dbl2, ",2", "0|0"},
        {"no number reads 0", dbl2, "abc, 2", "0|2"},
        {"blanks and exponents", dbl2, " 1e3 ,x", "1000|0"},
        {"three reals", dbl3, "1,2,3", "1|2|3"},
        {"three reals, cut", dbl3, "1,2", "0|0|0"},
        {"four reals", dbl4, "1,2,3,4", "1|2|3|4"},
        {"real and integers", dblIntInt, "0.5,1,2", "0.5|1|2"},
        {"real and four integers", dbl4Int, "0.5,1,2,3,4", "0.5|1|2|3|4"},
        {"three reals, four integers", dbl3Int4, "1,2,3,4,5,6,7", "1|2|3|4|5|6|7"},
        {"three reals, four integers, cut", dbl3Int4, "1,2,3,4,5,6", "0|0|0|0|0|0|0"},
        {"integer and reals", intDblDbl, "3,1.5,2.5", "3|1.5|2.5"},
        {"integer reads its whole part", intDblDbl, "3.9,1,2", "3|1|2"},
        {"two integers", int2, "-1,+2", "-1|2"},
        {"three integers", int3, "1,2,3", "1|2|3"},
        {"integers, four reals, integer", int2Dbl4Int, "1,2,0.5,1.5,2.5,3.5,9",
         "1|2|0.5|1.5|2.5|3.5|9"},
        {"integer, name, reals", intStrDblDbl, "3,pad,1.5,2.5", "3|pad|1.5|2.5"},
        {"integer, name, reals, cut", intStrDblDbl, "3,pad", "0|old|0|0"},
        {"integer, name, reals, cut after the name", intStrDblDbl, "3,pad,1.5", "0|pad|0|0"},
        // Out-of-range numbers are clamped, never undefined.
        {"integers clamped", int2, "99999999999,-99999999999", "2147483647|-2147483648"},
        {"reals clamped", dbl2, "1e999,-1e999", "1.7976931348623157e+308|-1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed EXPECT does not stop the loop, so one run reports every broken row, labelled by
        // the trace.
        EXPECT_EQ(c.layout(c.text), c.expected);
    }
}

TEST(FieldList, NumberListReadsValuesAndRandomReferences) {
    struct Case {
        const char* name;
        std::string text;
        // Its length doubles as the expected return count.
        std::vector<double> values;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"three values", "1,2,3", {1, 2, 3}, ""},
        {"empty text is one zero", "", {0}, ""},
        {"empty item ends the list", "1,,3", {1, 0}, ""},
        {"reference", "R1,5", {0.75, 5}, ""},
        {"reference out of range", "R2", {0}, "ERROR: random index out of range: 2\n"},
        {"negative reference", "R-1,4", {0, 4}, "ERROR: random index out of range: -1\n"},
        {"lower-case r is a real", "r1", {0}, ""},
        {"surplus items ignored", "1,2,3,4,5,R9", {1, 2, 3, 4}, ""},
    };
    // References count from zero: R1 yields 0.75, and R2 is the first index out of range. Such an
    // item is expected to read 0 and print one error line, and after R-1 the list still continues
    // with 4.
    const double drawn[] = {0.25, 0.75};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects -1, so a slot that is counted but never written shows up. The room of
        // four makes the surplus row stop before R9, which is why that row expects no error text.
        double values[4] = {-1, -1, -1, -1};
        // Must exist before the call to catch its messages, and is created per row so that each
        // output is compared alone.
        zeltest::StdoutCapture capture;
        const int count = parseNumList(c.text, values, drawn);
        EXPECT_EQ(capture.text(), c.output);
        // Only the counted items are compared, and vector equality also checks the length. The
        // count must lie between 0 and 4 for this range to be valid.
        EXPECT_EQ(std::vector<double>(values, values + count), c.values);
    }
}

TEST(FieldList, NumberListNeverWritesPastItsRoom) {
    // The third element lies outside the span passed below and acts as a guard: it must still be
    // -1 afterwards.
    double values[3] = {-1, -1, -1};
    EXPECT_EQ(parseNumList("1,2,3", std::span<double>(values, 2)), 2);
    EXPECT_EQ(values[2], -1);
    EXPECT_EQ(parseNumList("1,2,3", std::span<double>(values, 0)), 0);
    // The 1 was stored by the first call, so this shows that the call with no room wrote nothing.
    // It depends on the order of the two calls.
    EXPECT_EQ(values[0], 1);
}

} // namespace
