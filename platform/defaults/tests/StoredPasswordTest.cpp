/*
 * Checks the text cipher against OpenSSL called directly with AES-256 in ECB mode and written as
 * lower-case hex. peerEncrypt makes the reference value, which the tests compare with the result
 * of aes256Encrypt or hand to aes256Decrypt. The cases cover lengths around a block boundary,
 * inputs and keys that must yield no value, and a key shorter than 32 bytes.
 */
#include "qv/defaults/StoredPassword.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

using qv::aes256Crypto;
using qv::aes256Decrypt;
using qv::aes256Encrypt;

namespace {

const QString kKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The same text enciphered by OpenSSL directly, as the suite's other programs store it.
QString peerEncrypt(const QByteArray& clear, const QByteArray& key32) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // OpenSSL reads 32 bytes from the key pointer whatever the array's size, so key32 must hold at
    // least that many.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key32.constData()), nullptr);
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough for any length.
    QByteArray out(clear.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(clear.constData()), int(clear.size()));
    // The padded last block goes after the n bytes already written: 17 bytes of text give n = 16
    // and tail = 16.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    return QString::fromLatin1(out.toHex());
}

} // namespace

TEST(StoredPasswordCipher, HexLengthFollowsTheBlocksAndTextsComeBack) {
    struct Case {
        QString text;
        int digits;
    };
    // Two digits per byte of (bytes / 16 + 1) * 16: 15 bytes give 32 digits, 16 bytes give 64.
    const Case cases[] = {{"a", 32},
                          {QString::fromUtf8("パスワード"), 32}, // 15 UTF-8 bytes
                          {"0123456789abcde", 32},
                          {"0123456789abcdef", 64}, // a whole block of padding
                          {"0123456789abcdefg", 64}};
    for (const Case& c : cases) {
        const std::optional<QString> hex = aes256Encrypt(c.text, kKey);
        ASSERT_TRUE(hex) << c.text.toStdString();
        EXPECT_EQ(hex->size(), c.digits) << c.text.toStdString();
        EXPECT_EQ(*hex, hex->toLower());
        EXPECT_EQ(*hex, *aes256Encrypt(c.text, kKey)) << "no initialisation vector";
        EXPECT_EQ(aes256Decrypt(*hex, kKey), c.text);
        EXPECT_EQ(aes256Decrypt(hex->toUpper(), kKey), c.text) << "upper-case digits read";
        EXPECT_EQ(*hex, peerEncrypt(c.text.toUtf8(), kKey.toUtf8())) << "the other programs' form";
    }
}

TEST(StoredPasswordCipher, RefusalsGiveNothing) {
    // The empty text enciphers to one block of padding that never deciphers to a text.
    const std::optional<QString> empty = aes256Encrypt(QString(), kKey);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 32);
    EXPECT_FALSE(aes256Decrypt(*empty, kKey));

    const QString hex = *aes256Encrypt("secret", kKey);
    EXPECT_FALSE(aes256Decrypt(hex, QStringLiteral("FEDCBA9876543210FEDCBA9876543210")));
    // 30 digits are 15 bytes, less than one cipher block.
    EXPECT_FALSE(aes256Decrypt(hex.left(30), kKey)) << "damaged input";
    EXPECT_FALSE(aes256Decrypt(QString(), kKey));

    const QString longKey = kKey + "0";
    EXPECT_FALSE(aes256Encrypt("secret", longKey));
    EXPECT_FALSE(aes256Decrypt(hex, longKey));
    EXPECT_FALSE(aes256Crypto(false, "secret", longKey));
    EXPECT_FALSE(aes256Crypto(false, "secret", QString())) << "no key setting";
}

TEST(StoredPasswordCipher, ShortKeysArePaddedWithZeros) {
    QByteArray padded("short");
    // Five letters and 27 zero bytes make the 32 the cipher needs.
    padded.append(QByteArray(32 - 5, '\0'));
    const QString hex = peerEncrypt("pw", padded);
    EXPECT_EQ(aes256Encrypt("pw", "short"), hex);
    EXPECT_EQ(aes256Decrypt(hex + "7", "short"), QString("pw")) << "a last odd digit is ignored";
}
