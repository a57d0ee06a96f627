/*
 * Translates between the module's numeric types and the words used for them in text, and provides
 * the Base64, hex and AES-256 conversions. Most names sit in tables whose position is the numeric
 * value, read by nameOf() in one direction and indexOf() in the other. Unknown input ends in
 * nullopt or in a fixed default, depending on the function. The AES functions share crypt() and
 * differ in cipher mode, IV and text encoding; the last two take key and IV from the
 * configuration.
 */
#include "qv/cloud/QCConvert.h"

#include "QCInternal.h"

#include <openssl/evp.h>

#include <QStringDecoder>

#include <array>
#include <iterator>

namespace {

// A null slot marks a number without a name. The value is unsigned, so a negative number arrives
// as a huge one and fails the range check.
template <size_t N> std::optional<QString> nameOf(const std::array<const char*, N>& names, uint64_t value) {
    if (value >= N || !names[value]) return std::nullopt;
    return QString::fromLatin1(names[value]);
}

// Matches with regard to case and returns the lowest position, which matters when a name occurs
// twice.
template <size_t N>
std::optional<uint64_t> indexOf(const std::array<const char*, N>& names, const QString& text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] && text == QLatin1String(names[i])) return i;
    return std::nullopt;
}

// In this and the following tables the position is the number itself. Reordering entries changes
// the meaning of existing values in both directions.
const std::array<const char*, 4> kColorModes{"auto", "color", "gray", "monochrome"};
const std::array<const char*, 2> kPaperHandling{"both", "single"};
const std::array<const char*, 5> kQualities{"high", "uppermiddle", "middle", "lowermiddle", "low"};
const std::array<const char*, 4> kResolutions{"auto", "normal", "fine", "superfine"};
// Slot 0 has no name, so status 0 gives nullopt, and GetDocumentStatusWithString() uses 0 for
// unknown text.
const std::array<const char*, 11> kDocStatus{
    nullptr,    "complete",         "scan_error",   "image_process_error", "release_error", "releasing",
    "scanning", "image_processing", "release_wait", "release_hold",        "cancel"};
// "Robin" fills slots 0 and 1, so the reverse lookup starts at 1 instead of using indexOf().
const std::array<const char*, 13> kScannerTypes{"Robin",  "Robin",   "Raven",  "Falcon",  "Heroni",
                                                "Finch",  "Finchi",  "Osprey", "Kestrel", "Condor",
                                                "Plover", "Harrier", "Merlin"};
const std::array<const char*, 6> kCertificates{"domestic",      "overseas_us",      "overseas_eu",
                                               "domestic_eval", "overseas_eval_us", "overseas_eval_eu"};

// A text's leading (optionally signed) decimal integer after white space, 0 when it has none.
long long leadingInteger(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps to ASCII.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    // "12abc" gives 12 and "-3" gives -3. A lone sign, or a number too large for the type, makes
    // toLongLong() return 0.
    return t.left(end).toLongLong();
}

// AES-256 needs exactly 32 bytes. Shorter keys are filled up with zero bytes, so "abc" becomes 3
// bytes and 29 zeros; longer ones are refused through ok. The limit counts UTF-8 bytes, so a
// character such as "é" takes two.
std::array<unsigned char, 32> keyBytes(const QString& key, bool* ok) {
    std::array<unsigned char, 32> out{};
    const QByteArray bytes = key.toUtf8();
    *ok = bytes.size() <= 32;
    if (*ok) std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// Runs one complete encryption or decryption and gives nullopt if the key is too long or an
// OpenSSL step fails. OpenSSL's block padding stays on, so 15 bytes encrypt to 16 and 16 bytes to
// 32. The iv may be null only for a mode that uses none.
std::optional<QByteArray> crypt(const EVP_CIPHER* cipher, bool encrypt, const QByteArray& data,
                                const QString& key, const unsigned char* iv) {
    bool ok = false;
    const auto k = keyBytes(key, &ok);
    if (!ok) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return std::nullopt;
    // Padding adds at most one 16-byte block, so 32 spare bytes are enough. The buffer starts
    // uninitialized and is cut to the bytes really written at the end.
    QByteArray out(data.size() + 32, Qt::Uninitialized);
    int n = 0, tail = 0;
    // Each step runs only if the one before succeeded. The final step writes behind the first n
    // bytes and, when decrypting, checks the padding, which is where a wrong key usually shows.
    const bool done =
        EVP_CipherInit_ex(ctx, cipher, nullptr, k.data(), iv, encrypt ? 1 : 0) == 1 &&
        EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    // Freed before the result is looked at, so the failure path does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!done) return std::nullopt;
    out.truncate(n + tail);
    return out;
}

// Malformed UTF-8 gives nullopt instead of text with replacement characters.
std::optional<QString> utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Unlike a key, an IV that is too long is cut to 16 bytes and not refused; a short one is filled
// up with zeros.
std::array<unsigned char, 16> ivBytes(const QString& iv) {
    std::array<unsigned char, 16> out{};
    const QByteArray bytes = iv.toUtf8().left(16);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

} // namespace

std::optional<QString> GetColorModeString(QCColorModeType v) {
    return nameOf(kColorModes, v);
}
// Unknown text becomes 0, which is "auto".
QCColorModeType GetColorModeWithString(const QString& t) {
    return QCColorModeType(indexOf(kColorModes, t).value_or(0));
}
QString GetFileFormatString(QCFileFormat v) {
    return v == 0 ? QStringLiteral("jpeg") : QStringLiteral("pdf");
}
// Only the exact text "jpeg" gives 0; anything else counts as pdf.
QCFileFormat GetFileFormatWithString(const QString& t) {
    return QCFileFormat(t == QLatin1String("jpeg") ? 0 : 1);
}
std::optional<QString> GetPaperHandlingString(QCPaperHandlingType v) {
    return nameOf(kPaperHandling, v);
}
QCPaperHandlingType GetPaperHandlingWithString(const QString& t) {
    return QCPaperHandlingType(t == QLatin1String("single") ? 1 : 0);
}
// A number outside the table gives "high", the name of value 0, so this result is never missing.
QString GetIPSQualityString(QCIPSQualityType v) {
    return nameOf(kQualities, v).value_or(QStringLiteral("high"));
}
QCIPSQualityType GetIPSQualityWithString(const QString& t) {
    return QCIPSQualityType(indexOf(kQualities, t).value_or(0));
}
std::optional<QString> GetResolutionString(QCResolutionType v) {
    return nameOf(kResolutions, v);
}
QCResolutionType GetResolutionTypeWithString(const QString& t) {
    return QCResolutionType(indexOf(kResolutions, t).value_or(0));
}
QString GetImageFormatString(QCImageFormat v) {
    return v == 0 ? QStringLiteral("JPEG") : QStringLiteral("TIFF");
}
QCImageFormat GetImageFormatWithString(const QString& t) {
    return QCImageFormat(t == QLatin1String("JPEG") ? 0 : 1);
}

// The values are single bits. A combination such as 3 has no name and gives nullopt.
std::optional<QString> GetDocumentTypeStringValue(QCDocType v) {
    switch (uint64_t(v)) {
    case 1:
        return QStringLiteral("document");
    case 2:
        return QStringLiteral("card");
    case 4:
        return QStringLiteral("receipt");
    case 8:
        return QStringLiteral("photo");
    case 16:
        return QStringLiteral("unclassified");
    default:
        return std::nullopt;
    }
}

QCDocType GetDocumentTypeWithString(const QString& t) {
    // Tries each bit through the forward function, so the names are kept in one place. Unknown
    // text becomes 16, "unclassified".
    for (uint64_t bit : {1, 2, 4, 8, 16})
        if (GetDocumentTypeStringValue(QCDocType(bit)) == t) return QCDocType(bit);
    return QCDocType(16);
}

std::optional<QString> GetExDocumentTypeString(QCExDocType v) {
    if (int64_t(v) == -1) return QStringLiteral("multi");
    // 16 is left out on purpose of this list, so "unclassified" is not a name for this type.
    if (v == 1 || v == 2 || v == 4 || v == 8) return GetDocumentTypeStringValue(QCDocType(uint64_t(v)));
    return std::nullopt;
}

QCExDocType GetExDocumentTypeWithString(const QString& t) {
#if defined(QC_CLASSIC_BUILD)
    Q_UNUSED(t);
    return QCExDocType(1);
#else
    if (t.isNull()) return QCExDocType(1);
    int64_t bits = 0;
    // Each known name in the comma list sets its bit, in any order or case: "Card, receipt" gives
    // 2 | 4 = 6. Unknown pieces are skipped, and a list without a known name ends as 1, the
    // document bit.
    for (const QString& piece : t.toLower().split(QLatin1Char(','))) {
        QString p = piece;
        while (p.startsWith(QLatin1Char(' ')) || p.startsWith(QLatin1Char('\t')))
            p.remove(0, 1);
        while (p.endsWith(QLatin1Char(' ')) || p.endsWith(QLatin1Char('\t')))
            p.chop(1);
        if (p == QLatin1String("card")) bits |= 2;
        if (p == QLatin1String("document")) bits |= 1;
        if (p == QLatin1String("photo")) bits |= 8;
        if (p == QLatin1String("receipt")) bits |= 4;
    }
    return QCExDocType(bits ? bits : 1);
#endif
}

std::optional<QString> GetDocumentStatusString(QCDocStatus v) {
    return nameOf(kDocStatus, v);
}
QCDocStatus GetDocumentStatusWithString(const QString& t) {
    return QCDocStatus(indexOf(kDocStatus, t).value_or(0));
}
QString GetPDFSearchModeStringValue(QCPDFSearchMode v) {
    return v == 1 ? QStringLiteral("p_all") : QStringLiteral("p_1");
}
QCPDFSearchMode GetPDFSearchModeWithString(const QString& t) {
    return QCPDFSearchMode(t == QLatin1String("p_all") ? 1 : 0);
}

std::optional<QString> GetImageFaceStringValue(QCImageFaceType v) {
    return nameOf(std::array<const char*, 2>{"front", "back"}, v);
}

std::optional<QString> GetBatchListDirectionStringValue(QCRestDirectionType v) {
    return nameOf(std::array<const char*, 3>{nullptr, "newer", "older"}, v);
}

QString GetOrganizationListModeStringValue(QCOrganizationListMode v) {
    return v == 1 ? QStringLiteral("serial_no") : QStringLiteral("member");
}

std::optional<QString> GetScannerTypeString(QCScannerType v) {
    return nameOf(kScannerTypes, v);
}

QCScannerType GetScannerTypeWithString(const QString& t) {
    if (t.isNull()) return QCScannerType(0);
    // Types 1 to 10 must match exactly, while 11 and 12 ignore case: "harrier" gives 11 but
    // "robin" gives 0.
    for (uint64_t i = 1; i <= 10; ++i)
        if (t == QLatin1String(kScannerTypes[i])) return QCScannerType(i);
    if (t.compare(QLatin1String("Harrier"), Qt::CaseInsensitive) == 0) return QCScannerType(11);
    if (t.compare(QLatin1String("Merlin"), Qt::CaseInsensitive) == 0) return QCScannerType(12);
    return QCScannerType(0);
}

std::optional<QString> GetUseCertificateStringValue(QCRestUseCertificate v) {
    return nameOf(kCertificates, v);
}
QString GetAppTypeString(QCAppType v) {
    return v >= 1 && v <= 5 ? QString::number(uint64_t(v)) : QStringLiteral("0");
}
// The text is one higher than the number, so 0 gives "1" and 10 gives "11". Larger values give an
// empty text.
QString GetUrlTypeString(QCUrlType v) {
    return v <= 10 ? QString::number(uint64_t(v) + 1) : QString("");
}

// Values 0 to 4 keep their number and 5 to 26 move up by 5, so 5 gives "10" and 26 gives "31". The
// texts "5" to "9" are not produced.
QString GetOCRLangStringNumber(QCOCRLang v) {
    if (v <= 4) return QString::number(uint64_t(v));
    if (v <= 26) return QString::number(uint64_t(v) + 5);
    return QStringLiteral("0");
}

// Inverts the mapping by trying each value, so the shift is defined only above. "10" gives 5; an
// unassigned text such as "7" gives 0.
QCOCRLang GetOCRLaugWithStringNumber(const QString& t) {
    for (uint64_t v = 0; v <= 26; ++v)
        if (GetOCRLangStringNumber(QCOCRLang(v)) == t) return QCOCRLang(v);
    return QCOCRLang(0);
}

// The text counts from 1 and the table from 0: "3" reads slot 2 and gives 2, "5" reads slot 4 and
// gives 3. Numbers outside 1 to 7, and text without a number, give 5.
int64_t GetDestinationInfoWithString(const QString& t) {
    static const int64_t map[] = {0, 1, 2, 5, 3, 5, 4};
    const long long n = leadingInteger(t);
    return n >= 1 && n <= 7 ? map[n - 1] : 5;
}

uint64_t convertImageQualityToSelectionIndex(uint64_t dpi) {
    return dpi == 150 ? 1 : dpi == 200 ? 2 : dpi == 300 ? 3 : 0;
}

// Reverses the function above for 150, 200 and 300. Any index from 3 up gives 300, and 0 stays 0.
uint64_t convertSelectionIndexToImageQuality(uint64_t index) {
    return index == 0 ? 0 : index == 1 ? 150 : index == 2 ? 200 : 300;
}

// True for "true" in any case or for a leading number above zero, so "1" and " 2x" count; "yes",
// "0" and "-1" do not.
bool QCStringBooleanValue(const QString& text) {
    if (text.isNull()) return false;
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || leadingInteger(t) > 0;
}

QString QCDeleteCharsInString(const QString& text, const QString& characters) {
    QString out = text;
    for (QChar c : characters)
        out.remove(c);
    return out;
}

QString QCStringInnerValue(const QVariant& value) {
    // Handled apart because QVariant would turn a boolean into "true" or "false".
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QString QCBooleanString(const QVariant& number) {
    const bool b =
        number.typeId() == QMetaType::QString ? QCStringBooleanValue(number.toString()) : number.toBool();
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Empty text gives nullopt here, where the function of the same name in qc returns an empty
// string.
std::optional<QString> encodeBase64String(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<QString> decodeBase64String(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QByteArray kept;
    // Line breaks and other characters outside the Base64 alphabet are dropped before decoding, so
    // wrapped text is accepted.
    for (char c : text.toLatin1())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
            c == '/' || c == '=')
            kept += c;
    const QByteArray bytes = QByteArray::fromBase64(kept);
    if (bytes.isEmpty()) return std::nullopt;
    return utf8(bytes);
}

// ECB mode uses no IV, hence the null pointer. The result is raw bytes; the string version below
// turns them into hex.
std::optional<QByteArray> QCDataAes256Encrypt(const QByteArray& data, const QString& key) {
    return crypt(EVP_aes_256_ecb(), true, data, key, nullptr);
}

std::optional<QByteArray> QCDataAes256Decrypt(const QByteArray& data, const QString& key) {
    return crypt(EVP_aes_256_ecb(), false, data, key, nullptr);
}

// Even an empty text produces one padding block, that is 32 hex digits.
std::optional<QString> QCStringAes256Encrypt(const QString& text, const QString& key) {
    const auto out = QCDataAes256Encrypt(text.toUtf8(), key);
    if (!out || out->isEmpty()) return std::nullopt;
    return QString::fromLatin1(out->toHex());
}

std::optional<QString> QCStringAes256Decrypt(const QString& hex, const QString& key) {
    QByteArray digits = hex.toLatin1();
    // Two digits make one byte, so an odd last digit is dropped. Decrypted data that is empty or
    // not UTF-8 gives nullopt.
    if (digits.size() % 2) digits.chop(1);
    const auto out = QCDataAes256Decrypt(QByteArray::fromHex(digits), key);
    if (!out || out->isEmpty()) return std::nullopt;
    return utf8(*out);
}

std::optional<QString> AES256EncryptWithString(const QString& text, const QString& key, const QString& iv) {
    const auto i = ivBytes(iv);
    const auto out = crypt(EVP_aes_256_cbc(), true, text.toUtf8(), key, i.data());
    if (!out) return std::nullopt;
    const QByteArray b64 = out->toBase64();
    QByteArray lines;
    // Breaks the Base64 into lines of 64 characters with CRLF between them and none at the end. A
    // text of 50 bytes is padded to 64, encoded as 88 characters and split into 64 and 24.
    for (qsizetype at = 0; at < b64.size(); at += 64) {
        if (at) lines += "\r\n";
        lines += b64.mid(at, 64);
    }
    return QString::fromLatin1(lines);
}

// Takes wrapped or unwrapped Base64. Failures give an empty text, so a caller cannot tell them
// from an encrypted empty text.
QString AES256DecryptWithString(const QString& text, const QString& key, const QString& iv) {
    QByteArray kept;
    for (char c : text.toLatin1())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
            c == '/' || c == '=')
            kept += c;
    const auto i = ivBytes(iv);
    const auto out = crypt(EVP_aes_256_cbc(), false, QByteArray::fromBase64(kept), key, i.data());
    if (!out) return QString("");
    return utf8(*out).value_or(QString(""));
}

// Reads the configured key and IV anew on each call and gives nullopt if either is empty.
std::optional<QString> aes256EncryptWithKeyAndIV(const QString& text) {
    const auto [key, iv] = qc::settingsCipher();
    if (key.isEmpty() || iv.isEmpty()) return std::nullopt;
    return AES256EncryptWithString(text, key, iv);
}

// Needs the same configured pair that was used to encrypt. A missing key or IV gives an empty
// text, like a failed decryption.
QString aes256DecryptWithKeyAndIV(const QString& text) {
    const auto [key, iv] = qc::settingsCipher();
    if (key.isEmpty() || iv.isEmpty()) return QString("");
    return AES256DecryptWithString(text, key, iv);
}
