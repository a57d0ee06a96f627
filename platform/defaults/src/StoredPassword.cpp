#include "qv/defaults/StoredPassword.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/keychain/SuiteSecret.h"

#include <openssl/evp.h>

#include <QByteArray>

#include <memory>

namespace qv {

QString storedPasswordKey() {
    return Defaults(QLatin1String(kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .value(QStringLiteral("StoredPasswordKey"))
        .toString();
}

std::optional<QString> aes256Decrypt(const QString& hexText, const QString& key) {
    const QByteArray keyBytes = key.toUtf8().left(32);
    const QByteArray data = QByteArray::fromHex(hexText.toLatin1());
    if (keyBytes.size() != 32 || data.isEmpty()) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(keyBytes.constData()), nullptr) != 1)
        return std::nullopt;
    QByteArray out(data.size() + 32, '\0');
    int n = 0;
    int tail = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return std::nullopt;
    out.truncate(n + tail);
    if (out.isEmpty()) return std::nullopt;
    return QString::fromUtf8(out);
}

std::optional<QString> aes256Encrypt(const QString& text, const QString& key) {
    const QByteArray keyBytes = key.toUtf8().left(32);
    const QByteArray data = text.toUtf8();
    if (keyBytes.size() != 32 || data.isEmpty()) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(keyBytes.constData()), nullptr) != 1)
        return std::nullopt;
    QByteArray out(data.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return std::nullopt;
    out.truncate(n + tail);
    if (out.isEmpty()) return std::nullopt;
    return QString::fromLatin1(out.toHex());
}

std::optional<QString> openStoredPassword(const QString& stored, const QString& legacyKey) {
    const std::string text = stored.toStdString();
    if (!qv::keychain::isSealedSuiteSecret(text)) return aes256Decrypt(stored, legacyKey);
    const std::optional<std::string> clear = qv::keychain::openSuiteSecret(text);
    if (!clear || clear->empty()) return std::nullopt;
    return QString::fromStdString(*clear);
}

} // namespace qv
