#pragma once

#include <cstdint>
#include <string>

namespace Tarn {

// The RFC 1321 message digest: initialise, append any number of times, finish.
struct Md5State {
    std::uint32_t count[2]; // bit count, low word first
    std::uint32_t abcd[4];  // chaining words A, B, C, D
    std::uint8_t buffer[64];
};

void md5Init(Md5State& state);
void md5Append(Md5State& state, const void* bytes, std::size_t count);
void md5Finish(Md5State& state, std::uint8_t digest[16]);
void md5Process(Md5State& state, const std::uint8_t* block);

// The digest of a byte string as 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& bytes);

} // namespace Tarn
