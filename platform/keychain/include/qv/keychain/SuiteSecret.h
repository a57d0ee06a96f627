#pragma once

// Short secrets the suite stores in its settings (PDF passwords, network-folder credentials), sealed
// with AES-256-GCM under one per-user 32-byte key. The key is made at random on first use and kept in
// the keyring (the default store), shared by every program of the suite. A sealed text is "v2:"
// followed by the Base64 of the 12-byte nonce, the ciphertext and the 16-byte tag.

#include "qv/keychain/Keychain.h"

#include <optional>
#include <string>

namespace qv::keychain {

// The keyring item that holds the suite's key (hexadecimal).
QV_KEYCHAIN_EXPORT Attributes suiteSecretKeyItem();

// The sealed text of `clear`; nothing when no key can be read or made, or the cipher fails.
QV_KEYCHAIN_EXPORT std::optional<std::string> sealSuiteSecret(const std::string& clear);
// The clear text of a sealed text; nothing for a text that is not sealed, a damaged one, or one sealed
// under another key.
QV_KEYCHAIN_EXPORT std::optional<std::string> openSuiteSecret(const std::string& sealed);
// Whether a text has the sealed form's prefix.
QV_KEYCHAIN_EXPORT bool isSealedSuiteSecret(const std::string& text);

} // namespace qv::keychain
