#pragma once

// PDF passwords stored with scans are kept enciphered; every program that reads them deciphers them
// with the one key the suite's shared settings hold.

#include "qv/defaults/Defaults.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qv {

// The key stored passwords are enciphered with: the setting "StoredPasswordKey" of the suite's shared
// domain; "" while it is not set.
QV_DEFAULTS_EXPORT QString storedPasswordKey();

// AES-256 in electronic-codebook mode with PKCS#7 padding over bytes: `decipher` false enciphers,
// true deciphers. The key text's UTF-8 bytes fill a zeroed 32-byte key; an empty key (the setting is
// not set) or one longer than 32 bytes is refused. Absent on any failure (a wrong key fails the
// padding check).
QV_DEFAULTS_EXPORT std::optional<QByteArray> aes256Crypto(bool decipher, const QByteArray& data,
                                                          const QString& key);

// The stored form of a password: its UTF-8 bytes enciphered and written as lower-case hexadecimal
// digits. Absent when it cannot be enciphered.
QV_DEFAULTS_EXPORT std::optional<QString> aes256Encrypt(const QString& text, const QString& key);

// A stored form read back: pairs of hexadecimal digits (either case; a pair is read up to its first
// non-digit, a last odd character is ignored) deciphered to UTF-8 text; absent when it cannot be or
// deciphers to nothing.
QV_DEFAULTS_EXPORT std::optional<QString> aes256Decrypt(const QString& hexText, const QString& key);

// A stored password in either of its forms: sealed with the suite's secret ("v2:…", as the profile
// windows save it now) or the older hexadecimal form deciphered with `legacyKey`; absent when it
// cannot be opened.
QV_DEFAULTS_EXPORT std::optional<QString> openStoredPassword(const QString& stored, const QString& legacyKey);

} // namespace qv
