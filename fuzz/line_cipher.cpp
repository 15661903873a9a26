// The line cipher on any line: deciphering it as a stored line, and enciphering it as a plain
// one. Whatever deciphers is printable text that enciphers and deciphers back to itself.
#include "fuzz/FuzzSupport.h"
#include "toolkit/MxCrypt2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool printable(std::string_view text) {
    for (const char c : text) {
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

// Enciphers the plain text and checks that it comes back.
void roundTrip(MxCrypt2& cipher, const std::string& plain) {
    zelfuzz::check(cipher.encode(plain), "printable text enciphers");
    const std::string stored = cipher.getResult();
    const std::size_t blocks = (plain.size() + 2) / 9 + 1;
    zelfuzz::check(stored.size() == 9 * blocks, "a stored line is a whole number of blocks");
    zelfuzz::check(printable(stored), "a stored line is printable");
    zelfuzz::check(cipher.decode(stored), "a stored line deciphers");
    zelfuzz::check(cipher.getResult() == plain, "deciphering gives the text back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    // A fixed seed, so that a finding reproduces.
    MxCrypt2 cipher(static_cast<std::uint32_t>(size));

    if (cipher.decode(line)) {
        const std::string plain = cipher.getResult();
        zelfuzz::check(plain.size() + 2 <= size || size == 0, "the plain text is shorter");
        zelfuzz::check(printable(plain), "deciphered text is printable");
        roundTrip(cipher, plain);
    } else {
        zelfuzz::check(cipher.getResult().empty(), "a refused line leaves an empty result");
    }

    if (printable(line)) {
        roundTrip(cipher, line);
    } else {
        zelfuzz::check(!cipher.encode(line) && cipher.getResult().empty(),
                       "text outside the alphabet is refused");
    }
    return 0;
}
