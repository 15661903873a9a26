/*
 * Computes the MD5 digest of bytes that arrive in pieces of any size. The state carries everything
 * between calls: md5Init sets it up, md5Append gathers bytes in a 64-byte buffer and runs
 * md5Process on each full block, and md5Finish pads the last block and writes the digest.
 * Finishing feeds the padding through the same state, so a state needs md5Init before it takes
 * another message.
 */
#include "framework/Md5.h"

#include <cstring>

namespace Tarn {

namespace {

constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// A row for each round of 16 steps; the four shifts of a row repeat, picked by step modulo 4.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined; the table above stays within 4 to
// 23.
std::uint32_t rotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

void md5Init(Md5State& state) {
    state.count[0] = state.count[1] = 0;
    state.abcd[0] = 0x67452301;
    state.abcd[1] = 0xefcdab89;
    state.abcd[2] = 0x98badcfe;
    state.abcd[3] = 0x10325476;
    std::memset(state.buffer, 0, sizeof state.buffer);
}

void md5Process(Md5State& state, const std::uint8_t* block) {
    // The words of the block, little-endian; copying also takes care of unaligned input.
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<std::uint32_t>(block[4 * i]) |
               static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    std::uint32_t a = state.abcd[0], b = state.abcd[1], c = state.abcd[2], d = state.abcd[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f = 0;
        int k = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        // Each round takes all 16 words once in its own order: here step 16 reads word 81 % 16 = 1
        // and step 17 word 86 % 16 = 6.
        case 1:
            f = (b & d) | (c & ~d);
            k = (1 + 5 * i) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (5 + 3 * i) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const std::uint32_t rotated = b + rotateLeft(a + f + x[k] + kT[i], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state.abcd[0] += a;
    state.abcd[1] += b;
    state.abcd[2] += c;
    state.abcd[3] += d;
}

void md5Append(Md5State& state, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // The low count word holds bits, so 800 bits are 100 bytes, of which 36 wait in the buffer.
    std::size_t offset = (state.count[0] >> 3) & 63;
    const auto bits = static_cast<std::uint64_t>(count) << 3;
    const std::uint32_t low = state.count[0] + static_cast<std::uint32_t>(bits);
    // The low word wrapped exactly when the sum is smaller than before; that carry goes into the
    // high word.
    state.count[1] += static_cast<std::uint32_t>(bits >> 32) + (low < state.count[0] ? 1 : 0);
    state.count[0] = low;

    while (count > 0) {
        const std::size_t take = count < 64 - offset ? count : 64 - offset;
        std::memcpy(state.buffer + offset, p, take);
        offset += take;
        p += take;
        count -= take;
        if (offset == 64) {
            md5Process(state, state.buffer);
            offset = 0;
        }
    }
}

void md5Finish(Md5State& state, std::uint8_t digest[16]) {
    // The length is taken before the padding, because md5Append counts the padding bytes too.
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(state.count[i >> 2] >> ((i & 3) << 3));
    }
    static const std::uint8_t pad[64] = {0x80};
    const std::size_t used = (state.count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes: 55 used bytes get 1 byte of
    // padding, 56 get 64 and so fill a further block.
    md5Append(state, pad, ((55 - used) & 63) + 1);
    md5Append(state, length, 8);
    for (int i = 0; i < 16; ++i) {
        digest[i] = static_cast<std::uint8_t>(state.abcd[i >> 2] >> ((i & 3) << 3));
    }
}

std::string md5Hex(const std::string& bytes) {
    Md5State state;
    md5Init(state);
    md5Append(state, bytes.data(), bytes.size());
    std::uint8_t digest[16];
    md5Finish(state, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : digest) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 15]);
    }
    return hex;
}

} // namespace Tarn
