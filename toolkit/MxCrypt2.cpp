/*
 * Enciphers and deciphers single lines of printable ASCII, leaving the outcome in result_.
 * Encoding adds a shift, substitutes through the forward table, puts the shift and the padding
 * count in front, fills up to whole blocks of nine and then rearranges the characters; decoding
 * undoes these steps in reverse order. Shift and fillers come from the generator, so the same text
 * can encode differently each time, yet any object holding the same table can decode it. The
 * forward and inverse tables are replaced together, and only by a checked permutation.
 */
#include "toolkit/MxCrypt2.h"

#include "framework/PersistenceLayer.h"
#include "platform/RegularFile.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

constexpr int kAlphabet = MxCrypt2::kAlphabet;
constexpr int kFirst = 32;
constexpr int kBlock = 9;
// Shifts run from 0 to 59, so the character that carries the shift has a code from 32 to 91.
constexpr int kShifts = 60;
constexpr int kFillers = 90; // filler characters are codes 32 to 121

// Every writer and reader of the game's enciphered files that is given no table of its own
// shares this table: changing it makes every file written with the old one unreadable.
constexpr MxCrypt2::Table kForward = {
    20, 47, 49, 28, 7,  24, 65, 42, 57, 19, 44, 37, 41, 67, 30, 58, 70, 10, 6,  64, 1,  54, 72, 35,
    14, 62, 15, 74, 18, 12, 85, 33, 23, 45, 76, 56, 46, 87, 69, 50, 25, 94, 21, 34, 88, 93, 27, 0,
    13, 68, 89, 79, 9,  60, 80, 11, 51, 4,  53, 43, 92, 31, 38, 91, 26, 71, 48, 2,  81, 52, 40, 17,
    55, 84, 29, 63, 32, 77, 8,  66, 75, 59, 90, 39, 61, 78, 22, 16, 3,  5,  73, 83, 82, 86, 36};

// If forward maps 3 to 50, the inverse maps 50 back to 3. The table must be a permutation: a
// repeated entry would overwrite one inverse position and leave another at 0.
constexpr MxCrypt2::Table inverseOf(const MxCrypt2::Table& forward) {
    MxCrypt2::Table inverse{};
    for (int k = 0; k < kAlphabet; ++k) {
        inverse[forward[k]] = static_cast<unsigned char>(k);
    }
    return inverse;
}

constexpr MxCrypt2::Table kInverse = inverseOf(kForward);

// With as many entries as the alphabet has characters, all in range and none repeated, each value
// must occur exactly once. The range test comes first because the entry then indexes seen.
constexpr bool isPermutation(const MxCrypt2::Table& forward) {
    std::array<bool, kAlphabet> seen{};
    for (const unsigned char entry : forward) {
        if (entry >= kAlphabet || seen[entry]) {
            return false;
        }
        seen[entry] = true;
    }
    return true;
}
static_assert(isPermutation(kForward), "the cipher table must hold each of 0 to 94 once");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool inAlphabet(int code) {
    return code >= kFirst && code < kFirst + kAlphabet;
}

// Position in the output of position i of the work line, for a line of the given block count.
int outputIndex(int i, int blocks) {
    // Blocks are written in reverse order, and within each the nine characters are transposed as a
    // 3 by 3 square. With 2 blocks, i = 5 is block 0, row 1, column 2 and goes to 9 * 1 + 3 * 2 +
    // 1 = 16. No two positions share a target, so the step can be undone.
    const int block = i / kBlock;
    const int row = (i % kBlock) / 3;
    const int column = i % 3;
    return kBlock * (blocks - 1 - block) + 3 * column + row;
}

std::uint32_t clockSeed() {
    return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

} // namespace

MxCrypt2::MxCrypt2() : MxCrypt2(clockSeed()) {}

MxCrypt2::MxCrypt2(std::uint32_t seed) : generator_(seed), forward_(kForward), inverse_(kInverse) {}

// The table is checked before anything changes, so a refused one leaves the current pair in use.
bool MxCrypt2::useTable(const Table& forward) {
    if (!isPermutation(forward)) {
        return false;
    }
    forward_ = forward;
    inverse_ = inverseOf(forward);
    return true;
}

void MxCrypt2::useBuiltInTable() {
    forward_ = kForward;
    inverse_ = kInverse;
}

// Compares contents, so a table passed to useTable that equals the built-in one counts as built
// in.
bool MxCrypt2::usesBuiltInTable() const {
    return forward_ == kForward;
}

const MxCrypt2::Table& MxCrypt2::builtInTable() {
    return kForward;
}

// Reads comma-separated decimal numbers, with blanks allowed around each. The caller's table is
// written only once the whole line has proved valid.
bool MxCrypt2::parseTable(std::string_view line, Table& table) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    Table parsed{};
    int count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        std::string_view field = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!field.empty() && isBlank(field.front())) {
            field.remove_prefix(1);
        }
        while (!field.empty() && isBlank(field.back())) {
            field.remove_suffix(1);
        }
        // An empty field refuses an empty line, a doubled comma and a trailing comma. The count
        // test stops a surplus value before it would be stored past the end of parsed.
        if (field.empty() || count == kAlphabet) {
            return false;
        }
        int value = 0;
        for (const char c : field) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
            // Testing after each digit keeps value from overflowing on a long run of digits: it
            // can reach at most 94 * 10 + 9 = 949. Leading zeros pass.
            if (value >= kAlphabet) {
                return false;
            }
        }
        parsed[static_cast<std::size_t>(count++)] = static_cast<unsigned char>(value);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != kAlphabet || !isPermutation(parsed)) {
        return false;
    }
    table = parsed;
    return true;
}

MxCrypt2::TableFile MxCrypt2::readTableFile(const std::string& path, Table& table,
                                            std::string& reason) {
    std::string content;
    switch (platform::readWholeFile(path, content, reason, Tarn::kRecordFileLimit)) {
    case platform::WholeFile::Missing:
        return TableFile::Missing;
    case platform::WholeFile::Unreadable:
        return TableFile::Unreadable;
    case platform::WholeFile::Read:
        break;
    }
    // Only the first line counts; without a newline the whole content is taken. The view points
    // into content, which outlives the parse.
    const std::string_view line = std::string_view(content).substr(0, content.find('\n'));
    return parseTable(line, table) ? TableFile::Read : TableFile::Invalid;
}

// Shared exit for refused input: no result of an earlier call survives, and the message just
// printed is flushed.
bool MxCrypt2::fail() {
    result_.clear();
    std::fflush(stdout);
    return false;
}

bool MxCrypt2::encode(const char* text, int length) {
    // A negative length would turn into a huge size in the cast below.
    if (length < 0) {
        result_.clear();
        return false;
    }
    return encode(std::string_view(text, static_cast<std::size_t>(length)));
}

bool MxCrypt2::encode(std::string_view text) {
    // The whole text is checked before the generator is used, so a refused line draws no random
    // numbers.
    for (const char c : text) {
        const int code = static_cast<unsigned char>(c);
        if (!inAlphabet(code)) {
            std::printf("MxCrypt2::encode:  character out of range: %d\n", code);
            return fail();
        }
    }
    const int length = static_cast<int>(text.size());
    const int shift = static_cast<int>(generator_() % kShifts);
    // The 2 counts the shift and padding characters. There is always at least one filler: length 6
    // gives 1 block and pad 1, while length 7 gives 2 blocks and pad 9.
    const int blocks = (length + 2) / kBlock + 1;
    const int total = kBlock * blocks;
    const int pad = total - (length + 2);

    std::string work(static_cast<std::size_t>(total), ' ');
    // Fills the entire line first; the header and text then overwrite the front, and the last pad
    // characters remain as fillers.
    for (char& c : work) {
        c = static_cast<char>(kFirst + static_cast<int>(generator_() % kFillers));
    }
    work[0] = static_cast<char>(kFirst + shift);
    work[1] = static_cast<char>(kFirst + pad);
    for (int i = 0; i < length; ++i) {
        // One subtraction is enough to wrap: the largest sum is 94 + 59 = 153, which becomes 58.
        int k = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) - kFirst + shift;
        if (k >= kAlphabet) {
            k -= kAlphabet;
        }
        work[static_cast<std::size_t>(2 + i)] =
            static_cast<char>(kFirst + forward_[static_cast<std::size_t>(k)]);
    }

    // result_ is overwritten only after text has been copied into work, so text may be a view of
    // the previous result.
    result_.assign(static_cast<std::size_t>(total), ' ');
    for (int i = 0; i < total; ++i) {
        result_[static_cast<std::size_t>(outputIndex(i, blocks))] =
            work[static_cast<std::size_t>(i)];
    }
    return true;
}

bool MxCrypt2::decode(const char* text, int length) {
    if (length < 0) {
        result_.clear();
        return false;
    }
    return decode(std::string_view(text, static_cast<std::size_t>(length)));
}

bool MxCrypt2::decode(std::string_view text) {
    const int total = static_cast<int>(text.size());
    if (total % kBlock != 0) {
        std::printf("MxCrypt::decode: Input is not a valid size.\n");
        return fail();
    }
    // Must precede the header reads, which need at least one block. Encoding never yields an empty
    // line, since even empty text fills one block.
    if (total == 0) {
        result_.clear();
        return true;
    }
    const int blocks = total / kBlock;
    std::string work(static_cast<std::size_t>(total), ' ');
    for (int i = 0; i < total; ++i) {
        // Reading from the index that encode wrote to undoes the rearrangement with the same
        // function.
        work[static_cast<std::size_t>(i)] = text[static_cast<std::size_t>(outputIndex(i, blocks))];
    }

    const int shiftCode = static_cast<unsigned char>(work[0]);
    if (!inAlphabet(shiftCode)) {
        std::printf("MxCrypt2::decode:  illegal shift\n");
        return fail();
    }
    const int shift = shiftCode - kFirst;
    const int pad = static_cast<unsigned char>(work[1]) - kFirst;
    // The last test matters for a single block: pad 8 in 9 characters would make the length 9 - 8
    // - 2 = -1.
    if (pad < 0 || pad > 9 || pad > total - 2) {
        std::printf("MxCrypt2::decode:  padding out of range: %d\n", pad);
        return fail();
    }
    // Fillers are checked too, as they also lie in the alphabet. The check keeps the inverse_
    // index below in range.
    for (int i = 2; i < total; ++i) {
        const int code = static_cast<unsigned char>(work[static_cast<std::size_t>(i)]);
        if (!inAlphabet(code)) {
            std::printf("MxCrypt2::decode:  character out of range: %d\n", code);
            return fail();
        }
    }

    const int length = total - pad - 2;
    result_.assign(static_cast<std::size_t>(length), ' ');
    for (int i = 0; i < length; ++i) {
        // Undoes the substitution first, then the shift. With shift 59, a looked-up 58 gives -1,
        // which wraps to 94, the value that encode started from.
        int k = inverse_[static_cast<std::size_t>(
                    static_cast<unsigned char>(work[static_cast<std::size_t>(2 + i)]) - kFirst)] -
                shift;
        if (k < 0) {
            k += kAlphabet;
        }
        result_[static_cast<std::size_t>(i)] = static_cast<char>(kFirst + k);
    }
    return true;
}
