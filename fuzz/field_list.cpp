// The field-list functions on any text: every splitter and converter, and the number list
// with and without values drawn beforehand.
#include "fuzz/FuzzSupport.h"
#include "toolkit/FieldList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A two-field splitter against what it must do: split at the first separator when it stands
// at position 1 or later, and otherwise leave both outputs alone.
void checkTwoFields(void (*split)(const std::string&, std::string&, std::string&),
                    const std::string& text, char separator, const char* what) {
    const std::string before = "old";
    std::string first = before;
    std::string rest = before;
    split(text, first, rest);
    const std::size_t at = text.find(separator);
    if (at == std::string::npos || at == 0) {
        zelfuzz::check(first == before && rest == before, what);
    } else {
        zelfuzz::check(first == text.substr(0, at) && rest == text.substr(at + 1), what);
    }
}

void splitters(const std::string& text) {
    checkTwoFields(&splitKeyValue, text, ':', "splitKeyValue splits at the first colon");
    checkTwoFields(&splitComma, text, ',', "splitComma splits at the first comma");

    std::string a, b, c, d, e;
    int number = 7;
    parseNameIntRest(text, a, number, b);
    splitColon3(text, a, b, c);
    splitColon5(text, a, b, c, d, e);
}

void converters(const std::string& text) {
    std::string name1, name2;
    double x = 1, y = 1, z = 1, w = 1, u = 1, v = 1, t = 1;
    int i = 1, j = 1, k = 1, l = 1, m = 1, n = 1, o = 1, p = 1;
    parseStrIntInt(text, name1, i, j);
    parseStrDblDbl(text, name1, x, y);
    parseStrDbl3Int(text, name1, x, i, j, k);
    parseStrDbl3IntTwice(text, name1, x, i, j, k, name2, y, l, m, n);
    parseStrDblDblStrDbl(text, name1, x, y, name2, z);
    parseStrDblDblStrDbl3(text, name1, x, y, name2, z, w, u);
    parse2Dbl(text, x, y);
    parse3Dbl(text, x, y, z);
    parse4Dbl(text, x, y, z, w);
    parseDblIntInt(text, x, i, j);
    parseDbl4Int(text, x, i, j, k, l);
    parse3Dbl4Int(text, x, y, z, i, j, k, l);
    parseIntDblDbl(text, i, x, y);
    parse2Int(text, i, j);
    parse3Int(text, i, j, k);
    parse2Int4DblInt(text, i, j, x, y, z, w, o);
    parseIntStrDblDbl(text, p, name1, v, t);
}

void numberLists(const std::string& text) {
    const std::array<double, 3> drawn = {0.25, 0.5, 0.75};
    // The craft model reader's callers have room for two values; a longer list must not
    // write past them.
    std::array<double, 2> two{};
    const int count = parseNumList(text, two, drawn);
    zelfuzz::check(count >= 1 && count <= 2, "parseNumList stays inside its room");

    std::array<double, 64> many{};
    const int all = parseNumList(text, many);
    zelfuzz::check(all >= 1 && all <= 64, "parseNumList stays inside its room");
    zelfuzz::check(parseNumList(text, std::span<double>()) == 0, "no room, no values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    splitters(text);
    converters(text);
    numberLists(text);
    return 0;
}
