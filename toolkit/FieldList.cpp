/*
 * Cuts a line of text into typed fields for a family of thin parse functions. Each of them passes
 * its separator and outputs to splitFields, which walks a FieldCursor over the text and lets the
 * output's type choose the conversion. parseNumList drives the same cursor itself, because its
 * item count is known only at run time. Nothing is reported back on a missing separator; a caller
 * sees just zeroed numbers and unchanged names.
 */
#include "toolkit/FieldList.h"

#include "framework/TextNumbers.h"

#include <cstdio>

namespace {

using Tarn::toInt;
using Tarn::toReal;

// Walks a text field by field.
class FieldCursor {
public:
    // Works on its own copy of the text, so an output may be the very string that is being parsed.
    FieldCursor(const std::string& text, char separator) : rest_(text), separator_(separator) {}

    // Splits off the next field; false when the separator is missing. A separator in the first
    // position of the remaining text does not count.
    bool split(std::string& field) {
        const std::size_t at = rest_.find(separator_);
        // The cursor stays where it was on failure, so takeRest can still read the whole
        // remainder.
        if (at == std::string::npos || at == 0) {
            return false;
        }
        field = rest_.substr(0, at);
        // Drops the separator along with the field: "a,b,c" leaves "b,c".
        rest_.erase(0, at + 1);
        return true;
    }

    bool take(std::string& name) { return split(name); }
    // The number is written after a successful split, so a failed take leaves it untouched.
    bool take(int& number) {
        std::string field;
        if (!split(field)) {
            return false;
        }
        number = toInt(field);
        return true;
    }
    bool take(double& number) {
        std::string field;
        if (!split(field)) {
            return false;
        }
        number = toReal(field);
        return true;
    }

    bool takeRest(std::string& name) {
        name = rest_;
        return true;
    }
    // Converts the numeric prefix, so a remainder of "12,9" gives 12. It reports success even for
    // an empty text, which lets splitFields treat both kinds of call alike.
    bool takeRest(int& number) {
        number = toInt(rest_);
        return true;
    }
    bool takeRest(double& number) {
        number = toReal(rest_);
        return true;
    }

private:
    std::string rest_;
    char separator_;
};

// Names are deliberately left as they are; this overload lets splitFields clear a mixed list of
// outputs.
void clearNumber(std::string&) {}
void clearNumber(int& number) {
    number = 0;
}
void clearNumber(double& number) {
    number = 0.0;
}

// Takes the outputs' fields in order, the last one being the remaining text; on a missing
// separator stops and clears every numeric output.
template <typename... Out> void splitFields(const std::string& text, char separator, Out&... out) {
    FieldCursor cursor(text, separator);
    constexpr std::size_t count = sizeof...(Out);
    std::size_t index = 0;
    // The fold runs left to right and && stops it at the first failure, so later outputs are not
    // touched. index reaches count at the last output, which takes the remainder. With "a,5" for a
    // name and two ints, the name becomes "a", the first int finds no comma, and both ints end up
    // 0.
    const bool complete = ((++index == count ? cursor.takeRest(out) : cursor.take(out)) && ...);
    if (!complete) {
        (clearNumber(out), ...);
    }
}

} // namespace

// "a:b:c" gives key "a" and value "b:c"; without a usable colon both strings keep their old
// contents.
void splitKeyValue(const std::string& text, std::string& key, std::string& value) {
    splitFields(text, ':', key, value);
}

void parseNameIntRest(const std::string& text, std::string& name, int& number, std::string& rest) {
    splitFields(text, ':', name, number, rest);
}

void splitColon3(const std::string& text, std::string& first, std::string& second,
                 std::string& rest) {
    splitFields(text, ':', first, second, rest);
}

void splitColon5(const std::string& text, std::string& first, std::string& second,
                 std::string& third, std::string& fourth, std::string& rest) {
    splitFields(text, ':', first, second, third, fourth, rest);
}

void splitComma(const std::string& text, std::string& first, std::string& rest) {
    splitFields(text, ',', first, rest);
}

void parseStrIntInt(const std::string& text, std::string& name, int& a, int& b) {
    splitFields(text, ',', name, a, b);
}

void parseStrDblDbl(const std::string& text, std::string& name, double& a, double& b) {
    splitFields(text, ',', name, a, b);
}

void parseStrDbl3Int(const std::string& text, std::string& name, double& value, int& a, int& b,
                     int& c) {
    splitFields(text, ',', name, value, a, b, c);
}

// Needs nine commas. If one is missing in the second half, the numbers of the first half are
// zeroed too, while name1 keeps its new text.
void parseStrDbl3IntTwice(const std::string& text, std::string& name1, double& value1, int& a1,
                          int& b1, int& c1, std::string& name2, double& value2, int& a2, int& b2,
                          int& c2) {
    splitFields(text, ',', name1, value1, a1, b1, c1, name2, value2, a2, b2, c2);
}

void parseStrDblDblStrDbl(const std::string& text, std::string& name1, double& a, double& b,
                          std::string& name2, double& c) {
    splitFields(text, ',', name1, a, b, name2, c);
}

void parseStrDblDblStrDbl3(const std::string& text, std::string& name1, double& a, double& b,
                           std::string& name2, double& c, double& d, double& e) {
    splitFields(text, ',', name1, a, b, name2, c, d, e);
}

void parse2Dbl(const std::string& text, double& a, double& b) {
    splitFields(text, ',', a, b);
}

void parse3Dbl(const std::string& text, double& a, double& b, double& c) {
    splitFields(text, ',', a, b, c);
}

void parse4Dbl(const std::string& text, double& a, double& b, double& c, double& d) {
    splitFields(text, ',', a, b, c, d);
}

void parseDblIntInt(const std::string& text, double& value, int& a, int& b) {
    splitFields(text, ',', value, a, b);
}

void parseDbl4Int(const std::string& text, double& value, int& a, int& b, int& c, int& d) {
    splitFields(text, ',', value, a, b, c, d);
}

void parse3Dbl4Int(const std::string& text, double& x, double& y, double& z, int& a, int& b, int& c,
                   int& d) {
    splitFields(text, ',', x, y, z, a, b, c, d);
}

void parseIntDblDbl(const std::string& text, int& number, double& a, double& b) {
    splitFields(text, ',', number, a, b);
}

// "5" alone gives 0 and 0, not 5 and 0, because the missing comma clears both.
void parse2Int(const std::string& text, int& a, int& b) {
    splitFields(text, ',', a, b);
}

void parse3Int(const std::string& text, int& a, int& b, int& c) {
    splitFields(text, ',', a, b, c);
}

void parse2Int4DblInt(const std::string& text, int& a, int& b, double& w, double& x, double& y,
                      double& z, int& c) {
    splitFields(text, ',', a, b, w, x, y, z, c);
}

void parseIntStrDblDbl(const std::string& text, int& number, std::string& name, double& a,
                       double& b) {
    splitFields(text, ',', number, name, a, b);
}

int parseNumList(const std::string& text, std::span<double> values, std::span<const double> drawn) {
    FieldCursor cursor(text, ',');
    std::size_t count = 0;
    bool last = false;
    while (!last && count < values.size()) {
        std::string field;
        // A failed split means this is the last item. It also fails when the remainder begins with
        // a comma, so an empty item ends the list: "1,,3" gives the two values 1 and 0.
        if (!cursor.split(field)) {
            cursor.takeRest(field);
            last = true;
        }
        double value = 0.0;
        // The R must be the item's first character; with a blank before it the item is read as a
        // number and gives 0.
        if (!field.empty() && field[0] == 'R') {
            const int index = toInt(field.substr(1));
            if (index >= 0 && static_cast<std::size_t>(index) < drawn.size()) {
                value = drawn[static_cast<std::size_t>(index)];
            } else {
                std::printf("ERROR: random index out of range: %d\n", index);
                std::fflush(stdout);
            }
        } else {
            value = toReal(field);
        }
        values[count++] = value;
    }
    return static_cast<int>(count);
}
