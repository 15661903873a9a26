#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn {

// Lines and blanks of the game's plain-text files, read whole first.

// The line of the text that starts at `at`: up to its line feed or the text's end, without the
// carriage return that ends it in a CR LF file. `at` moves past the line feed; the text is read
// to its end while at < text.size(), so a text that ends in a line feed has no empty line after
// it, and a last line without one counts.
std::string_view nextLine(std::string_view text, std::size_t& at);
// Every line of the text, as nextLine gives them.
std::vector<std::string> linesOf(std::string_view text);

// The text without the blanks and tabs at its ends.
std::string_view withoutBlankEnds(std::string_view text);

// The text's fields, split at its commas, as they stand: a text without a comma is one field, an
// empty text one empty field.
std::vector<std::string> fieldsOf(std::string_view text);

} // namespace Tarn
