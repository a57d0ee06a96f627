#pragma once

// PDF passwords stored with scans are kept enciphered; every program that reads them deciphers them
// with the one key the suite's shared settings hold.

#include "qv/defaults/Defaults.h"

#include <QString>

#include <optional>

namespace qv {

// The key stored passwords are enciphered with: the setting "StoredPasswordKey" of the suite's shared
// domain; "" while it is not set.
QV_DEFAULTS_EXPORT QString storedPasswordKey();

// Hexadecimal AES-256 (ECB, PKCS#7) text deciphered with the key's first 32 characters as the key
// bytes; absent when it cannot be or deciphers to nothing.
QV_DEFAULTS_EXPORT std::optional<QString> aes256Decrypt(const QString& hexText, const QString& key);

// The reverse: the text's UTF-8 bytes enciphered the same way, written as lower-case hexadecimal;
// absent for an empty text or a key whose UTF-8 form is not 32 bytes long.
QV_DEFAULTS_EXPORT std::optional<QString> aes256Encrypt(const QString& text, const QString& key);

// A stored password in either of its forms: sealed with the suite's secret ("v2:…", as the profile
// windows save it now) or the older hexadecimal form deciphered with `legacyKey`; absent when it
// cannot be opened.
QV_DEFAULTS_EXPORT std::optional<QString> openStoredPassword(const QString& stored, const QString& legacyKey);

} // namespace qv
