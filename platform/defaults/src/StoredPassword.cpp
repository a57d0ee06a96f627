#include "qv/defaults/StoredPassword.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/keychain/SuiteSecret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QByteArray>
#include <QStringDecoder>

#include <cstring>
#include <memory>

namespace qv {

QString storedPasswordKey() {
    return Defaults(QLatin1String(kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .value(QStringLiteral("StoredPasswordKey"))
        .toString();
}

std::optional<QByteArray> aes256Crypto(bool decipher, const QByteArray& data, const QString& key) {
    const QByteArray keyText = key.toUtf8();
    if (keyText.isEmpty() || keyText.size() > 32) return std::nullopt;
    unsigned char keyBytes[32] = {};
    std::memcpy(keyBytes, keyText.constData(), size_t(keyText.size()));
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const int enc = decipher ? 0 : 1;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr, enc) != 1) {
        OPENSSL_cleanse(keyBytes, sizeof keyBytes);
        return std::nullopt;
    }
    OPENSSL_cleanse(keyBytes, sizeof keyBytes);
    QByteArray out(data.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return std::nullopt;
    out.truncate(n + tail);
    return out;
}

std::optional<QString> aes256Encrypt(const QString& text, const QString& key) {
    const std::optional<QByteArray> cipher = aes256Crypto(false, text.toUtf8(), key);
    if (!cipher || cipher->isEmpty()) return std::nullopt;
    return QString::fromLatin1(cipher->toHex());
}

namespace {

int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> aes256Decrypt(const QString& hexText, const QString& key) {
    if (hexText.isEmpty()) return std::nullopt;
    QByteArray data;
    data.reserve(hexText.size() / 2);
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        // A pair is read as a number up to its first character that is not a digit.
        int value = 0;
        for (qsizetype k = i; k < i + 2; ++k) {
            const int d = hexDigit(hexText.at(k));
            if (d < 0) break;
            value = value * 16 + d;
        }
        data.append(char(value & 0xFF));
    }
    const std::optional<QByteArray> clear = aes256Crypto(true, data, key);
    if (!clear || clear->isEmpty()) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*clear);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> openStoredPassword(const QString& stored, const QString& legacyKey) {
    const std::string text = stored.toStdString();
    if (!qv::keychain::isSealedSuiteSecret(text)) return aes256Decrypt(stored, legacyKey);
    const std::optional<std::string> clear = qv::keychain::openSuiteSecret(text);
    if (!clear || clear->empty()) return std::nullopt;
    return QString::fromStdString(*clear);
}

} // namespace qv
