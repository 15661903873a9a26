#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// The line cipher of the game's data files. One line of printable text (codes 32 to 126)
// becomes a line of printable characters whose length is a multiple of 9, and back; the
// enciphered line holds no line end, so it is written and read as an ordinary text line.
//
// Before its blocks are laid out, an enciphered line W is: the shift s plus 32, the pad count p
// plus 32, the text with each character moved s places round the alphabet and then through a
// fixed permutation, and p filler characters. W is cut into blocks of 9; the output holds them
// last block first, each block (a 3 x 3 grid filled row by row) written column by column.
//
// The permutation is the built-in table unless the object is given one of its own (a setting
// of the course, so that its records read only with its table).
//
// The object holds the result of its last call. A failed call leaves an empty result and says
// so, so a reader never mistakes a damaged line for the line before it.
class MxCrypt2 {
public:
    static constexpr int kAlphabet = 95; // the printable characters, codes 32 to 126
    // A permutation of 0 to 94: entry k is where a character k places past the blank goes.
    using Table = std::array<unsigned char, kAlphabet>;

    // What reading a table setting found.
    enum class TableFile {
        Missing,
        Read,
        Unreadable, // something is there but cannot be read (reason says why)
        Invalid,    // its first line is no table
    };

    // Seeds the generator of shifts and filler from the clock.
    MxCrypt2();
    // A fixed seed, for reproducible output.
    explicit MxCrypt2(std::uint32_t seed);

    // Enciphers the text. A character outside the alphabet is refused with a message and an
    // empty result.
    bool encode(std::string_view text);
    bool encode(const char* text, int length);

    // Deciphers one stored line (without its line end). A line that is not a whole number of
    // blocks, has a bad shift or pad count, or holds a character outside the alphabet is
    // refused with a message and an empty result. An empty line deciphers to the empty text.
    bool decode(std::string_view text);
    bool decode(const char* text, int length);

    // Uses the table from now on, in place of the one in use. A table that does not hold each
    // of 0 to 94 once is refused (false) and the table in use is kept.
    bool useTable(const Table& forward);
    // Goes back to the built-in table.
    void useBuiltInTable();
    // Whether the object uses the built-in table.
    bool usesBuiltInTable() const;

    // The first line of a table setting: the 95 numbers of the table in order, separated by
    // commas, blanks around a number allowed and a trailing carriage return dropped. Anything
    // else (fewer or more numbers, a number outside 0 to 94 or twice, other text) is refused.
    static bool parseTable(std::string_view line, Table& table);
    // Reads the setting file (whole, at most Tarn::kRecordFileLimit bytes; its line holds a
    // few hundred): Missing when there is no such file, Read with the table from its first line
    // (later lines are not read), Unreadable with the reason when it cannot be read (a folder in
    // its place, a file too large), Invalid when its first line is refused.
    static TableFile readTableFile(const std::string& path, Table& table, std::string& reason);
    // The built-in table.
    static const Table& builtInTable();

    // A copy of the last result; the empty text when there is none.
    std::string getResult() const { return result_; }
    int getResultLength() const { return static_cast<int>(result_.size()); }

private:
    bool fail();

    std::minstd_rand generator_;
    std::string result_;
    Table forward_;
    Table inverse_;
};
