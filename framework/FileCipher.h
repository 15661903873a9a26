#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

// The buffer cipher of the framework's files: data padded with zero bytes to whole 16-byte
// blocks and, when a key is given, enciphered with AES-192 in CBC mode with an all-zero
// initialisation vector. No length or padding marker is stored: deciphered text keeps its
// padding zeros, and the readers stop at them.

// The key is the first 24 bytes of the key text, taken as raw bytes.
constexpr std::size_t kCipherKeyBytes = 24;
constexpr std::size_t kCipherBlockBytes = 16;

// Pads the data and, with a key, enciphers it into out (0 bytes stay 0). False, with a
// message, when the key text is shorter than kCipherKeyBytes; out is then empty.
bool encryptBuffer(const void* data, std::size_t length, const char* key,
                   std::vector<unsigned char>& out);
// Pads the data and, with a key, deciphers it into out; false as encryptBuffer.
bool decryptBuffer(const void* data, std::size_t length, const char* key,
                   std::vector<unsigned char>& out);
// Reads a whole file (bypassing the storage; platform::readWholeFile, at most limit bytes)
// into out: with a key, deciphered and padded; without one, the bytes exactly as read. False
// when it can't be read or the key is refused; reason then says why the file was not read (empty
// when it is missing or the key was refused).
bool readFileDecrypted(const char* path, const char* key, std::size_t limit,
                       std::vector<unsigned char>& out, std::string& reason);

// AES as FIPS-197 defines it, for 192-bit keys, table-driven. The tables are built once,
// the first time a key schedule is made, and shared by every thread afterwards.
struct AesContext {
    static constexpr int kBlockWords = 4;
    static constexpr int kKeyWords = 6;
    static constexpr int kRounds = 12;
    // Round keys as big-endian words, four per round plus the initial one.
    std::array<std::uint32_t, kBlockWords*(kRounds + 1)> roundKeys{};
};

// Builds the shared tables when they are not built yet; throws std::runtime_error carrying
// "Tables failed to initialize" if they fail their own check.
void aesInitTables();
void aesEncryptKeySchedule(const unsigned char key[kCipherKeyBytes], AesContext& context);
// The round keys of the equivalent inverse cipher: the encryption keys in reverse round
// order, the inner ones passed through the inverse column mixing.
void aesDecryptKeySchedule(const unsigned char key[kCipherKeyBytes], AesContext& context);
void aesEncryptBlock(const AesContext& context, const unsigned char in[16], unsigned char out[16]);
void aesDecryptBlock(const AesContext& context, const unsigned char in[16], unsigned char out[16]);
// CBC chaining with an all-zero initialisation vector over whole blocks; input and output
// may be the same buffer.
void aesEncryptCbc(const AesContext& context, const unsigned char* input, unsigned char* output,
                   std::size_t blocks);
void aesDecryptCbc(const AesContext& context, const unsigned char* input, unsigned char* output,
                   std::size_t blocks);

} // namespace Tarn
