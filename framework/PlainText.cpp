/*
 * Splits text into lines, trims blanks and cuts fields at commas. The string_view results point
 * into the caller's text, which must outlive them; the vectors hold copies.
 */
#include "framework/PlainText.h"

namespace Tarn {

std::string_view nextLine(std::string_view text, std::size_t& at) {
    const std::size_t from = at;
    const std::size_t feed = text.find('\n', from);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    // After a last line without a feed this is one past text.size(), so callers must test at <
    // text.size() before the next call, or substr throws.
    at = end + 1;
    if (end > from && text[end - 1] == '\r') {
        --end;
    }
    return text.substr(from, end - from);
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        lines.emplace_back(nextLine(text, at));
    }
    return lines;
}

std::string_view withoutBlankEnds(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> fieldsOf(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',', from)) {
        fields.emplace_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    // The rest after the last comma is always a field, so "a," gives "a" and an empty one.
    fields.emplace_back(text.substr(from));
    return fields;
}

} // namespace Tarn
