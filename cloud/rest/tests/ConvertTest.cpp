/*
 * Checks the conversion helpers with fixed values: enumeration tables in both directions, boolean
 * and text readings, Base64 and two AES-256 schemes. The tables are probed inside and outside
 * their range, and two of them are also walked as round trips. The cipher test does not rest on a
 * round trip alone: opensslEnc runs the openssl command line tool, which must be found on the
 * machine, and its output is compared with that of the helpers.
 */
#include "qv/cloud/QCConvert.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace {

TEST(Convert, EnumerationsToTextAndBack) {
    EXPECT_EQ(GetColorModeString(QCColorModeType(3)), "monochrome");
    // Past the end of a table the functions differ: this one gives no value, GetUrlTypeString
    // gives an empty text and GetOCRLangStringNumber gives "0".
    EXPECT_EQ(GetColorModeString(QCColorModeType(4)), std::nullopt);
    EXPECT_EQ(GetColorModeWithString("gray"), 2u);
    // The match depends on letter case, and text that does not match gives 0.
    EXPECT_EQ(GetColorModeWithString("Gray"), 0u);
    EXPECT_EQ(GetIPSQualityString(QCIPSQualityType(9)), "high");
    EXPECT_EQ(GetUrlTypeString(QCUrlType(0)), "1");
    EXPECT_EQ(GetUrlTypeString(QCUrlType(11)), "");
    EXPECT_EQ(GetAppTypeString(QCAppType(0)), "0");
    EXPECT_EQ(GetOCRLangStringNumber(QCOCRLang(5)), "10");
    EXPECT_EQ(GetOCRLangStringNumber(QCOCRLang(27)), "0");
    // The number in the text is not the enumeration value: "31" is value 26, while value 5 is
    // written "10".
    EXPECT_EQ(GetOCRLaugWithStringNumber("31"), 26u);
    EXPECT_EQ(GetOCRLaugWithStringNumber("5"), 0u);
    EXPECT_EQ(GetExDocumentTypeWithString("Receipt, card"), 6);
    EXPECT_EQ(GetExDocumentTypeWithString(""), 1);
    EXPECT_EQ(GetExDocumentTypeWithString(QString()), 1);
    // Types 0 and 3 have no text although -1 has one, so a caller must be ready for a missing
    // value.
    EXPECT_EQ(GetExDocumentTypeString(QCExDocType(0)), std::nullopt);
    EXPECT_EQ(GetExDocumentTypeString(QCExDocType(3)), std::nullopt);
    EXPECT_EQ(GetExDocumentTypeString(QCExDocType(-1)), "multi");
    EXPECT_EQ(GetScannerTypeWithString("merlin"), 12u);
    EXPECT_EQ(GetScannerTypeWithString("robin"), 0u);
    EXPECT_EQ(GetScannerTypeString(QCScannerType(0)), "Robin");
    EXPECT_EQ(GetScannerTypeString(QCScannerType(13)), std::nullopt);
    // The texts "4", "0" and "8" all give 5, so a result of 5 does not tell which text was read.
    EXPECT_EQ(GetDestinationInfoWithString("4"), 5);
    EXPECT_EQ(GetDestinationInfoWithString("7"), 4);
    EXPECT_EQ(GetDestinationInfoWithString("0"), 5);
    EXPECT_EQ(GetDestinationInfoWithString("8"), 5);
    EXPECT_EQ(GetDocumentStatusWithString("release_hold"), 9u);
    EXPECT_EQ(GetDocumentTypeWithString("unknown"), 16u);
    EXPECT_EQ(GetFileFormatWithString("JPEG"), 1u);
    EXPECT_EQ(convertImageQualityToSelectionIndex(200), 2u);
    EXPECT_EQ(convertSelectionIndexToImageQuality(7), 300u);
    // Every value of a table comes back.
    for (uint64_t v = 0; v <= 3; ++v)
        EXPECT_EQ(GetResolutionTypeWithString(*GetResolutionString(QCResolutionType(v))), v);
    // Text outside the table also reads as 0, so it is the values from 1 up that prove the
    // entries.
    for (uint64_t v = 0; v <= 26; ++v)
        EXPECT_EQ(GetOCRLaugWithStringNumber(GetOCRLangStringNumber(QCOCRLang(v))), v);
}

TEST(Convert, BooleanReadingsAndHelpers) {
    struct Case {
        QString text;
        bool value;
    };
    // Outer white space and letter case do not matter. Of the numbers here only 2, which is above
    // zero, reads as true; null text reads as false.
    for (const Case& c : {Case{" TRUE \n", true}, Case{"2", true}, Case{"0", false}, Case{"yes", false},
                          Case{QString(), false}, Case{"-3", false}})
        EXPECT_EQ(QCStringBooleanValue(c.text), c.value) << c.text.toStdString();
    // The second argument is a set of characters, not a sequence: "-_" does not occur in the text,
    // yet both signs are removed.
    EXPECT_EQ(QCDeleteCharsInString("a-b_c-d", "-_"), "abcd");
    EXPECT_EQ(QCDeleteCharsInString("abc", ""), "abc");
    EXPECT_EQ(QCStringInnerValue(QVariant(true)), "1");
    EXPECT_EQ(QCStringInnerValue(QVariant(42)), "42");
    EXPECT_EQ(QCBooleanString(QVariant(0)), "false");
    EXPECT_EQ(encodeBase64String("id:secret"), "aWQ6c2VjcmV0");
    EXPECT_EQ(encodeBase64String(""), std::nullopt);
    // The line break and the star are outside the Base64 alphabet, and the decoder skips them.
    EXPECT_EQ(decodeBase64String("aWQ6\nc2Vj*cmV0"), "id:secret");
    EXPECT_EQ(decodeBase64String("/w=="), std::nullopt); // not UTF-8
}

// The outside tool's cipher text of `plain` (hexadecimal key and vector).
QByteArray opensslEnc(const char* cipher, const QByteArray& plain, const QByteArray& keyHex,
                      const QByteArray& ivHex) {
    // With -K the tool takes the key as it is and derives nothing from a password, so its output
    // can be compared byte for byte.
    QStringList args{"enc", QString::fromLatin1(cipher), "-K", QString::fromLatin1(keyHex), "-nosalt"};
    if (!ivHex.isEmpty()) args << "-iv" << QString::fromLatin1(ivHex);
    QProcess p;
    p.start("openssl", args);
    p.write(plain);
    // This ends the tool's input; otherwise it would wait for more until the 60-second bound ran
    // out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

TEST(Convert, BothCipherSchemesAgreeWithTheOpensslTool) {
    const QString key = "TestKey0123456789"; // padded with zeros to 32 bytes
    QByteArray keyHex = key.toUtf8().toHex();
    // The key has 17 one-byte characters, which make 34 digits, so 30 zeros are added to reach 64
    // digits, or 32 bytes.
    keyHex.append(QByteArray(64 - keyHex.size(), '0'));
    const QString plain = QString::fromUtf8("pass wörd with a long tail to cross more than one block");

    const QString hex = *QCStringAes256Encrypt(plain, key);
    EXPECT_EQ(hex.toLatin1(), opensslEnc("-aes-256-ecb", plain.toUtf8(), keyHex, {}).toHex());
    EXPECT_EQ(QCStringAes256Decrypt(hex, key), plain);
    // A key of 33 bytes is refused, not cut to 32.
    EXPECT_EQ(QCDataAes256Encrypt("x", QString(33, 'k')), std::nullopt);

    const QString iv = "0123456789abcdefEXTRA"; // only the first 16 bytes count
    const QString b64 = *AES256EncryptWithString(plain, key, iv);
    const QByteArray expected =
        opensslEnc("-aes-256-cbc", plain.toUtf8(), keyHex, iv.toUtf8().left(16).toHex());
    QByteArray oneLine = b64.toLatin1();
    oneLine.replace("\r\n", "");
    EXPECT_EQ(QByteArray::fromBase64(oneLine), expected);
    EXPECT_TRUE(b64.contains("\r\n")) << "a line break after 64 characters";
    EXPECT_EQ(b64.indexOf("\r\n"), 64);
    EXPECT_EQ(AES256DecryptWithString(b64, key, iv), plain);
    // This text stands for 10 bytes, which is no multiple of the 16-byte AES block. The failure
    // comes back as an empty string that is not null, so isNull() does not detect it.
    const QString bad = AES256DecryptWithString("bm90IGNpcGhlcg==", key, iv);
    EXPECT_FALSE(bad.isNull());
    EXPECT_TRUE(bad.isEmpty());
    // Without the suite's key and vector configured, the settings helpers give nothing.
    EXPECT_EQ(aes256EncryptWithKeyAndIV("x"), std::nullopt);
}

} // namespace
