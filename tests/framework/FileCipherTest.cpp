/*
 * Checks AES-192 encryption against published vectors, from the single block up to a whole file
 * read from disk. The hex constants are decoded where they are used, and the CBC, buffer and file
 * tests share one vector, adapted to a zero initialisation vector. Each layer is checked with the
 * same known answers as the one beneath it, so the first test to fail points to the layer that
 * changed. The later tests cover what the buffer and file routines add: zero padding, key length,
 * a size limit and the reason for a refusal.
 */
#include "framework/FileCipher.h"

#include "support/Capture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes two digits per byte, so "dda9" gives 0xdd and 0xa9. The condition i + 1 < size drops an
// unpaired last digit and also handles empty text, while std::stoi throws on a pair that does not
// start with a hex digit.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

Bytes fromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// FIPS-197, Appendix C.2 (AES-192).
const char* const kFipsKey = "000102030405060708090a0b0c0d0e0f1011121314151617";
const char* const kFipsPlain = "00112233445566778899aabbccddeeff";
const char* const kFipsCipher = "dda97ca4864cdfe06eaf70a0ec0d7191";

// NIST SP 800-38A, F.2.3 and F.2.4 (CBC-AES192).
const char* const kCbcKey = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char* const kCbcIv = "000102030405060708090a0b0c0d0e0f";
const char* const kCbcPlain = "6bc1bee22e409f96e93d7e117393172a"
                              "ae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52ef"
                              "f69f2445df4f9b17ad2b417be66c3710";
const char* const kCbcCipher = "4f021db243bc633d7178183a9fa071e8"
                               "b4d9ada9ad7dedf4e5e738763f69145a"
                               "571b242012fb7ae07fa9baac3df102e0"
                               "08b0e27988598881d920a9e64f5615cd";

// The published CBC vectors use a non-zero initialisation vector. With a zero vector the
// first cipher block is E(P1 xor 0), so XORing the published vector into the first plain
// block gives the same cipher text.
Bytes cbcPlainForZeroIv() {
    Bytes plain = fromHex(kCbcPlain);
    const Bytes iv = fromHex(kCbcIv);
    for (std::size_t i = 0; i < iv.size(); ++i) {
        // Only the first 16 of the 64 bytes change, because later blocks are chained to the cipher
        // block before them, not to the vector. The second byte, for instance, goes from c1 to c1
        // xor 01 = c0.
        plain[i] ^= iv[i];
    }
    return plain;
}

TEST(FileCipherTest, BlockCipherMatchesTheFipsKnownAnswer) {
    const Bytes key = fromHex(kFipsKey);
    unsigned char out[16];

    Tarn::AesContext encrypt;
    Tarn::aesEncryptKeySchedule(key.data(), encrypt);
    // The temporary from fromHex lives until the end of the full expression, so its data() stays
    // valid for the whole call.
    Tarn::aesEncryptBlock(encrypt, fromHex(kFipsPlain).data(), out);
    EXPECT_EQ(Bytes(out, out + 16), fromHex(kFipsCipher));

    Tarn::AesContext decrypt;
    // Decryption has its own key schedule, made from the same key, so a context set up for
    // encrypting is not reused here.
    Tarn::aesDecryptKeySchedule(key.data(), decrypt);
    Tarn::aesDecryptBlock(decrypt, fromHex(kFipsCipher).data(), out);
    EXPECT_EQ(Bytes(out, out + 16), fromHex(kFipsPlain));
}

TEST(FileCipherTest, CbcMatchesThePublishedVectorsInPlace) {
    const Bytes key = fromHex(kCbcKey);
    Tarn::AesContext encrypt;
    Tarn::aesEncryptKeySchedule(key.data(), encrypt);
    Bytes data = cbcPlainForZeroIv();
    // Input and output are the same buffer, and the last argument counts blocks, not bytes: 4 x 16
    // = 64.
    Tarn::aesEncryptCbc(encrypt, data.data(), data.data(), 4);
    EXPECT_EQ(data, fromHex(kCbcCipher));

    Tarn::AesContext decrypt;
    Tarn::aesDecryptKeySchedule(key.data(), decrypt);
    // The data still holds the cipher text from above. In place, each cipher block has to be kept
    // before it is overwritten, since the next block is XORed with it.
    Tarn::aesDecryptCbc(decrypt, data.data(), data.data(), 4);
    EXPECT_EQ(data, cbcPlainForZeroIv());
}

TEST(FileCipherTest, BufferRoutinesWithAKeyUseTheFirst24BytesOfTheKeyText) {
    const Bytes rawKey = fromHex(kCbcKey);
    // The published key has no zero byte, so it can stand as key text; bytes after the 24th
    // are not part of the key.
    const std::string keyText = std::string(rawKey.begin(), rawKey.end()) + "ignored";
    const Bytes plain = cbcPlainForZeroIv();

    Bytes cipher;
    // The size is in bytes here. 64 is already a multiple of 16, so no padding is added and the
    // result can equal the published cipher text.
    ASSERT_TRUE(Tarn::encryptBuffer(plain.data(), plain.size(), keyText.c_str(), cipher));
    EXPECT_EQ(cipher, fromHex(kCbcCipher));
    Bytes back;
    ASSERT_TRUE(Tarn::decryptBuffer(cipher.data(), cipher.size(), keyText.c_str(), back));
    EXPECT_EQ(back, plain);

    // 17 bytes are padded to two blocks before enciphering; deciphering keeps the padding.
    const Bytes text = fromText("seventeen bytes!!");
    // Both output vectors still hold 64 bytes from the first round, so the size of 32 below also
    // shows that a result replaces the old contents.
    ASSERT_TRUE(Tarn::encryptBuffer(text.data(), text.size(), keyText.c_str(), cipher));
    ASSERT_EQ(cipher.size(), 32u);
    ASSERT_TRUE(Tarn::decryptBuffer(cipher.data(), cipher.size(), keyText.c_str(), back));
    // The expected text is the 17 bytes followed by 15 zero bytes.
    Bytes padded = text;
    padded.resize(32, 0);
    EXPECT_EQ(back, padded);
}

TEST(FileCipherTest, WithoutAKeyTheBufferRoutinesOnlyPad) {
    struct Case {
        std::size_t length;
        std::size_t padded;
    };
    // Lengths round up to the next multiple of 16. An exact multiple gains no extra block, and
    // empty input stays empty.
    const Case cases[] = {{17, 32}, {16, 16}, {1, 16}, {0, 0}};
    const Bytes source = fromText("0123456789abcdefghij");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes expected(source.begin(), source.begin() + static_cast<long>(c.length));
        expected.resize(c.padded, 0);
        // The output starts with three bytes so that leftovers would show, above all for length 0,
        // where it must end up empty.
        Bytes out{1, 2, 3};
        ASSERT_TRUE(Tarn::encryptBuffer(source.data(), c.length, nullptr, out));
        EXPECT_EQ(out, expected);
        // The source is passed again, not the padded output, so this checks that the decrypting
        // side pads by itself.
        ASSERT_TRUE(Tarn::decryptBuffer(source.data(), c.length, nullptr, out));
        EXPECT_EQ(out, expected);
    }
}

TEST(FileCipherTest, AShortKeyIsRefusedWithoutReadingPastItsEnd) {
    // Exactly as long as its text, so reading 24 bytes of it would overrun the allocation.
    const std::string text = "too short";
    auto key = std::make_unique<char[]>(text.size() + 1);
    // std::string::copy writes no terminator of its own, so it is set separately on the next line.
    text.copy(key.get(), text.size());
    key[text.size()] = '\0';

    const Bytes data = fromText("data");
    Bytes out;
    // Capturing begins before both calls, so the comparison below covers the two messages, their
    // order and the routine each one names.
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(Tarn::encryptBuffer(data.data(), data.size(), key.get(), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Tarn::decryptBuffer(data.data(), data.size(), key.get(), out));
    EXPECT_EQ(capture.text(), "encryptBuffer: cipher key shorter than 24 bytes, refused.\n"
                              "decryptBuffer: cipher key shorter than 24 bytes, refused.\n");
}

TEST(FileCipherTest, ReadFileDecrypted) {
    zeltest::TempDir folder;
    const std::string plainFile = folder.write("plain.bin", "seventeen bytes!!");
    Bytes out;
    std::string reason;
    // The limit is inclusive: a file of 17 bytes passes a limit of 17, and the same file is
    // refused below with a limit of 16.
    ASSERT_TRUE(Tarn::readFileDecrypted(plainFile.c_str(), nullptr, 17, out, reason));
    // The buffer routines would have padded these 17 bytes to 32.
    EXPECT_EQ(out, fromText("seventeen bytes!!")); // without a key: exactly as read

    const Bytes rawKey = fromHex(kCbcKey);
    // This key text has exactly 24 characters, the shortest length that is accepted.
    const std::string keyText(rawKey.begin(), rawKey.end());
    const Bytes cipher = fromHex(kCbcCipher);
    const std::string cipherFile =
        folder.write("cipher.bin", std::string(cipher.begin(), cipher.end()));
    ASSERT_TRUE(Tarn::readFileDecrypted(cipherFile.c_str(), keyText.c_str(), 1024, out, reason));
    EXPECT_EQ(out, cbcPlainForZeroIv());

    // What is not read says why, unless nothing is there.
    struct Refused {
        std::string path;
        std::size_t limit;
        std::string reason;
    };
    const Refused refused[] = {
        {folder.file("missing.bin"), 1024, ""},
        {folder.path().string(), 1024, "it is a folder"},
        {plainFile, 16, "it holds 17 bytes, more than the 16 such a file may hold"},
    };
    // On entry the output holds the 64 bytes deciphered above, so the check for an empty result
    // shows that a refusal clears it.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path);
        EXPECT_FALSE(Tarn::readFileDecrypted(r.path.c_str(), nullptr, r.limit, out, reason));
        EXPECT_EQ(reason, r.reason);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
