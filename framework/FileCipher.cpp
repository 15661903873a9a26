/*
 * Enciphers and deciphers buffers and file contents. A request checks the key text, copies the
 * data into a padded buffer, expands the key into round keys and runs the chain over that buffer
 * in place; without a key, a buffer is only padded. Both directions share one buffer routine and
 * one block routine, told apart by the schedule, tables and column step passed in. The lookup
 * tables are shared by all contexts and are built when a key schedule is made, so a schedule must
 * come before any block.
 */
#include "framework/FileCipher.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace Tarn {

namespace {

// The S-box and its inverse, the round constants, and the round tables that fold SubBytes,
// ShiftRows and MixColumns (Te) or their inverses (Td) into four lookups per column. Te0[x]
// is the column (2s, s, s, 3s) for s = S(x), Td0[x] the column (14s, 9s, 13s, 11s) for
// s = S^-1(x), as big-endian words; tables 1 to 3 are the same columns rotated a byte each.
struct AesTables {
    std::uint8_t sbox[256];
    std::uint8_t inverseSbox[256];
    std::uint32_t rcon[10];
    // The first index is the row: te[k] and td[k] take byte k of a column, counted from the top.
    std::uint32_t te[4][256];
    std::uint32_t td[4][256];
};

// Written only by buildTables and read without a lock, so a reader must first have passed through
// aesInitTables.
AesTables tables;
std::once_flag tablesBuilt;

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
std::uint8_t xtime(std::uint8_t a) {
    // When bit 7 is shifted out, 0x1b, the low byte of the modulus, folds it back in: 0x40 gives
    // 0x80, and 0x80 gives 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

// XORs together the doublings of a that match the set bits of b: for b = 14 (binary 1110) the
// result is 2a ^ 4a ^ 8a.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = xtime(a);
        b = static_cast<std::uint8_t>(b >> 1);
    }
    return product;
}

std::uint8_t rotateByteLeft(std::uint8_t a, int bits) {
    return static_cast<std::uint8_t>((a << bits) | (a >> (8 - bits)));
}

// The count must be 1 to 31, as a shift by 32 is undefined; the table builder therefore handles k
// = 0 apart.
std::uint32_t rotateWordRight(std::uint32_t w, int bits) {
    return (w >> bits) | (w << (32 - bits));
}

std::uint32_t word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) |
           std::uint32_t{b3};
}

// Index 0 is the most significant byte, the same order in which word packs them.
std::uint8_t byteOf(std::uint32_t w, int index) {
    return static_cast<std::uint8_t>(w >> (24 - 8 * index));
}

void buildTables() {
    // Powers of the generator 3 give every non-zero element; the multiplicative inverse of
    // 3^i is 3^(255-i).
    std::uint8_t power[255];
    // Zero has no logarithm; its entry stays 0 and the inversion below must not use it.
    std::uint8_t logarithm[256] = {};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = static_cast<std::uint8_t>(i);
        // x ^ xtime(x) is 3x, so the powers run 1, 3, 5, 15 and onward.
        x = static_cast<std::uint8_t>(x ^ xtime(x));
    }
    for (int a = 0; a < 256; ++a) {
        // For a = 1 the logarithm is 0 and the index would be 255, one past the end; the remainder
        // brings it to 0. Zero is its own inverse by convention.
        const std::uint8_t inverse = a == 0 ? 0 : power[(255 - logarithm[a]) % 255];
        // The affine step of the S-box: a = 0 gives 0x63, and a = 1 gives 0x1f ^ 0x63 = 0x7c, the
        // two values checked at the end.
        const std::uint8_t s = static_cast<std::uint8_t>(
            inverse ^ rotateByteLeft(inverse, 1) ^ rotateByteLeft(inverse, 2) ^
            rotateByteLeft(inverse, 3) ^ rotateByteLeft(inverse, 4) ^ 0x63);
        tables.sbox[a] = s;
        tables.inverseSbox[s] = static_cast<std::uint8_t>(a);
    }
    std::uint8_t r = 1;
    for (std::uint32_t& constant : tables.rcon) {
        constant = std::uint32_t{r} << 24;
        r = xtime(r);
    }
    // This needs a second pass, because inverseSbox is filled in the order of s and is complete
    // only after the loop above.
    for (int a = 0; a < 256; ++a) {
        const std::uint8_t s = tables.sbox[a];
        const std::uint8_t t = tables.inverseSbox[a];
        const std::uint32_t te = word(multiply(s, 2), s, s, multiply(s, 3));
        const std::uint32_t td =
            word(multiply(t, 14), multiply(t, 9), multiply(t, 13), multiply(t, 11));
        for (int k = 0; k < 4; ++k) {
            tables.te[k][a] = k == 0 ? te : rotateWordRight(te, 8 * k);
            tables.td[k][a] = k == 0 ? td : rotateWordRight(td, 8 * k);
        }
    }
    // The S-box must be a permutation with its fixed first entries.
    bool sound = tables.sbox[0] == 0x63 && tables.sbox[1] == 0x7c;
    for (int a = 0; a < 256 && sound; ++a) {
        sound = tables.inverseSbox[tables.sbox[a]] == a;
    }
    if (!sound) {
        throw std::runtime_error("Tables failed to initialize");
    }
}

std::uint32_t load(const unsigned char* bytes) {
    return word(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void store(std::uint32_t w, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = byteOf(w, i);
    }
}

std::uint32_t subWord(std::uint32_t w) {
    return word(tables.sbox[byteOf(w, 0)], tables.sbox[byteOf(w, 1)], tables.sbox[byteOf(w, 2)],
                tables.sbox[byteOf(w, 3)]);
}

// One middle round: the column j of the result takes row i from column j + i (ShiftRows,
// or j - i for the inverse).
std::uint32_t roundColumn(const std::uint32_t (&t)[4][256], std::uint32_t a, std::uint32_t b,
                          std::uint32_t c, std::uint32_t d, std::uint32_t key) {
    return t[0][byteOf(a, 0)] ^ t[1][byteOf(b, 1)] ^ t[2][byteOf(c, 2)] ^ t[3][byteOf(d, 3)] ^ key;
}

// The last round mixes no columns, so it substitutes through the plain box instead of the round
// tables.
std::uint32_t lastColumn(const std::uint8_t (&box)[256], std::uint32_t a, std::uint32_t b,
                         std::uint32_t c, std::uint32_t d, std::uint32_t key) {
    return word(box[byteOf(a, 0)], box[byteOf(b, 1)], box[byteOf(c, 2)], box[byteOf(d, 3)]) ^ key;
}

// One block through the rounds. Column j of each round takes row i from column j + i * step
// (mod 4): step 1 is ShiftRows, step 3 (that is, -1) its inverse.
void cipherBlock(const AesContext& context, const std::uint32_t (&round)[4][256],
                 const std::uint8_t (&last)[256], int step, const unsigned char in[16],
                 unsigned char out[16]) {
    const std::uint32_t* k = context.roundKeys.data();
    // With step 3, row 1 of column 0 comes from column 3; with step 1 it comes from column 1.
    const auto from = [step](int j, int i) { return (j + i * step) % 4; };
    std::uint32_t s[4];
    // All 16 input bytes are loaded before anything is stored, so in and out may be the same
    // block.
    for (int j = 0; j < 4; ++j) {
        s[j] = load(in + 4 * j) ^ k[j];
    }
    // Eleven middle rounds use key words 4 to 47, which leaves words 48 to 51 for the last round.
    for (int r = 1; r < AesContext::kRounds; ++r) {
        k += 4;
        // Each new column reads all four old ones, so the results wait in t until the round is
        // complete.
        std::uint32_t t[4];
        for (int j = 0; j < 4; ++j) {
            t[j] = roundColumn(round, s[j], s[from(j, 1)], s[from(j, 2)], s[from(j, 3)], k[j]);
        }
        std::copy(t, t + 4, s);
    }
    k += 4;
    for (int j = 0; j < 4; ++j) {
        store(lastColumn(last, s[j], s[from(j, 1)], s[from(j, 2)], s[from(j, 3)], k[j]),
              out + 4 * j);
    }
}

// A null key means no cipher and passes. The length check stops at 24 bytes, so longer text is
// accepted, while a zero byte among the first 24 refuses the key.
bool keyAccepted(const char* key, const char* routine) {
    if (key == nullptr || strnlen(key, kCipherKeyBytes) == kCipherKeyBytes) {
        return true;
    }
    std::printf("%s: cipher key shorter than %d bytes, refused.\n", routine,
                static_cast<int>(kCipherKeyBytes));
    std::fflush(stdout);
    return false;
}

// Rounds the length up to whole blocks: 0 stays 0, 16 stays 16 and 17 becomes 32. The tail keeps
// the zeros from assign.
void padInto(const void* data, std::size_t length, std::vector<unsigned char>& out) {
    const std::size_t padded =
        (length + kCipherBlockBytes - 1) / kCipherBlockBytes * kCipherBlockBytes;
    out.assign(padded, 0);
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (length > 0) {
        std::memcpy(out.data(), data, length);
    }
}

const unsigned char* keyBytes(const char* key) {
    return reinterpret_cast<const unsigned char*>(key);
}

// Pads the data into out and, with a key, runs it through the cipher in one direction; the
// routine names the caller in the message of a refused key.
bool cipherBuffer(const void* data, std::size_t length, const char* key,
                  std::vector<unsigned char>& out, const char* routine,
                  void (*schedule)(const unsigned char*, AesContext&),
                  void (*chain)(const AesContext&, const unsigned char*, unsigned char*,
                                std::size_t)) {
    // This happens before data is read, so data must not point into out. It also leaves out empty
    // when the key is refused.
    out.clear();
    if (!keyAccepted(key, routine)) {
        return false;
    }
    padInto(data, length, out);
    if (key != nullptr) {
        AesContext context;
        schedule(keyBytes(key), context);
        // The padded size is a multiple of 16, so the division is exact; empty data gives no
        // blocks.
        chain(context, out.data(), out.data(), out.size() / kCipherBlockBytes);
    }
    return true;
}

} // namespace

void aesInitTables() {
    // If buildTables throws, the flag stays unset and the next call tries again.
    std::call_once(tablesBuilt, buildTables);
}

void aesEncryptKeySchedule(const unsigned char key[kCipherKeyBytes], AesContext& context) {
    aesInitTables();
    auto& w = context.roundKeys;
    constexpr int nk = AesContext::kKeyWords;
    for (int i = 0; i < nk; ++i) {
        w[static_cast<std::size_t>(i)] = load(key + 4 * i);
    }
    // Fills words 6 to 51, each from the word before it and the word six places back.
    for (std::size_t i = nk; i < w.size(); ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            // Every sixth word is rotated left by a byte, substituted and given a round constant:
            // i = 6 uses rcon[0], i = 48 uses rcon[7].
            temp = subWord((temp << 8) | (temp >> 24)) ^ tables.rcon[i / nk - 1];
        }
        w[i] = w[i - nk] ^ temp;
    }
}

void aesDecryptKeySchedule(const unsigned char key[kCipherKeyBytes], AesContext& context) {
    AesContext forward;
    aesEncryptKeySchedule(key, forward);
    constexpr int nb = AesContext::kBlockWords;
    constexpr int rounds = AesContext::kRounds;
    // Round 0 of the result takes words 48 to 51 of the encryption keys, and round 12 takes words
    // 0 to 3.
    for (int r = 0; r <= rounds; ++r) {
        for (int j = 0; j < nb; ++j) {
            context.roundKeys[static_cast<std::size_t>(nb * r + j)] =
                forward.roundKeys[static_cast<std::size_t>(nb * (rounds - r) + j)];
        }
    }
    // InvMixColumns of a word: Td applied to S(b) undoes the inverse S-box folded into Td.
    for (std::size_t i = nb; i < static_cast<std::size_t>(nb * rounds); ++i) {
        // Only words 4 to 47 are converted: the first and last round keys are added where no
        // column mixing takes place, so they stay as copied.
        const std::uint32_t w = context.roundKeys[i];
        context.roundKeys[i] =
            tables.td[0][tables.sbox[byteOf(w, 0)]] ^ tables.td[1][tables.sbox[byteOf(w, 1)]] ^
            tables.td[2][tables.sbox[byteOf(w, 2)]] ^ tables.td[3][tables.sbox[byteOf(w, 3)]];
    }
}

// The context must come from aesEncryptKeySchedule; decryption keys have another order and form.
void aesEncryptBlock(const AesContext& context, const unsigned char in[16], unsigned char out[16]) {
    cipherBlock(context, tables.te, tables.sbox, 1, in, out);
}

// The context must come from aesDecryptKeySchedule, whose converted inner keys fit the td tables.
void aesDecryptBlock(const AesContext& context, const unsigned char in[16], unsigned char out[16]) {
    cipherBlock(context, tables.td, tables.inverseSbox, 3, in, out);
}

void aesEncryptCbc(const AesContext& context, const unsigned char* input, unsigned char* output,
                   std::size_t blocks) {
    unsigned char chain[16] = {};
    for (std::size_t b = 0; b < blocks; ++b) {
        unsigned char mixed[16];
        for (int i = 0; i < 16; ++i) {
            mixed[i] = static_cast<unsigned char>(input[16 * b + i] ^ chain[i]);
        }
        // The result goes straight into chain, because each enciphered block is mixed into the
        // next plain one.
        aesEncryptBlock(context, mixed, chain);
        std::memcpy(output + 16 * b, chain, 16);
    }
}

void aesDecryptCbc(const AesContext& context, const unsigned char* input, unsigned char* output,
                   std::size_t blocks) {
    unsigned char chain[16] = {};
    for (std::size_t b = 0; b < blocks; ++b) {
        unsigned char cipherBlock[16];
        // Kept aside because writing the output may overwrite this input block, and the next block
        // still needs it for chaining.
        std::memcpy(cipherBlock, input + 16 * b, 16);
        unsigned char plain[16];
        aesDecryptBlock(context, cipherBlock, plain);
        for (int i = 0; i < 16; ++i) {
            output[16 * b + i] = static_cast<unsigned char>(plain[i] ^ chain[i]);
        }
        std::memcpy(chain, cipherBlock, 16);
    }
}

bool encryptBuffer(const void* data, std::size_t length, const char* key,
                   std::vector<unsigned char>& out) {
    return cipherBuffer(data, length, key, out, "encryptBuffer", aesEncryptKeySchedule,
                        aesEncryptCbc);
}

// Input that ends inside a block is padded before deciphering too, so 20 bytes give 32 bytes out.
bool decryptBuffer(const void* data, std::size_t length, const char* key,
                   std::vector<unsigned char>& out) {
    return cipherBuffer(data, length, key, out, "decryptBuffer", aesDecryptKeySchedule,
                        aesDecryptCbc);
}

bool readFileDecrypted(const char* path, const char* key, std::size_t limit,
                       std::vector<unsigned char>& out, std::string& reason) {
    out.clear();
    reason.clear();
    // A null path fails with an empty reason, as both results were cleared above.
    if (path == nullptr) {
        return false;
    }
    std::string content;
    if (platform::readWholeFile(path, content, reason, limit) != platform::WholeFile::Read) {
        return false;
    }
    // Skips decryptBuffer, which would pad even without a key: a 20-byte file stays 20 bytes here.
    if (key == nullptr) {
        out.assign(content.begin(), content.end());
        return true;
    }
    // The key is checked only now, so a file that can't be read fails before a short key is
    // noticed.
    return decryptBuffer(content.data(), content.size(), key, out);
}

} // namespace Tarn
