/*
 * Seals and opens short texts through OpenSSL's EVP interface. Both directions get the key from
 * the default store through suiteKey(), but only sealing may make one. Opening cuts the decoded
 * bytes apart by the same sizes sealing used to join them, so a change to the prefix, the sizes or
 * the order must be made on both sides and leaves existing texts unreadable.
 */
#include "qv/keychain/SuiteSecret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>

namespace qv::keychain {

namespace {

constexpr char kPrefix[] = "v2:";
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;
Ctx newCtx() {
    return Ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes digits of either case, two per byte: "7f" gives 7 << 4 | 15 = 127. An odd length or a
// foreign character fails the whole text. An empty text gives an empty result, which the size
// check in suiteKey() turns down.
std::optional<std::string> fromHex(const std::string& hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi << 4 | lo);
    }
    return out;
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the zero EVP_EncodeBlock
    // writes at the end: 28 bytes need 4 * 10 + 1 = 41, and the resize leaves 40.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

std::optional<std::string> unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4) return std::nullopt;
    std::string out(3 * text.size() / 4 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // For example, 40 characters ending in two '=' decode to 30 bytes, of which 28 are real.
    size_t size = size_t(n);
    // DecodeBlock counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --size;
    out.resize(size);
    return out;
}

// Held across both the lookup and the save, so that two threads sealing for the first time cannot
// each make a key and leave one text under a key that was overwritten.
std::mutex g_keyMutex;

// The suite's key: read from the keyring, or made and saved there when it has none.
std::optional<std::string> suiteKey(bool create) {
    std::lock_guard lock(g_keyMutex);
    Store& store = defaultStore();
    std::string hex;
    if (store.find(suiteSecretKeyItem(), &hex) == kSuccess) {
        auto key = fromHex(hex);
        if (key && key->size() == kKeySize) return key;
        return std::nullopt; // a damaged key is never replaced: texts sealed under it stay readable later
    }
    // Opening stops here: a fresh key could not open anything sealed before it.
    if (!create) return std::nullopt;
    std::string key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(kKeySize)) != 1) return std::nullopt;
    // A key that could not be saved is not used, because nothing sealed under it could be opened
    // once this call's copy is gone.
    if (store.save(suiteSecretKeyItem(), toHex(key)) != kSuccess) return std::nullopt;
    return key;
}

} // namespace

// The key is found again by these exact attributes. Changing one makes suiteKey() miss the stored
// key, and the texts sealed under it stop opening.
Attributes suiteSecretKeyItem() {
    return Attributes{"Quvindra stored secrets", "suite", "Stored secrets key",
                      "jp.co.quelt.Quvindra.Secrets"};
}

bool isSealedSuiteSecret(const std::string& text) {
    // Searching backwards from position 0 can match only at the start. "v2:" alone passes here and
    // fails later in unbase64().
    return text.rfind(kPrefix, 0) == 0;
}

std::optional<std::string> sealSuiteSecret(const std::string& clear) {
    const auto key = suiteKey(true);
    if (!key) return std::nullopt;
    // GCM must not see the same nonce twice under one key, so each call draws a new one.
    std::string nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(kNonceSize)) != 1) return std::nullopt;
    Ctx ctx = newCtx();
    std::string out(clear.size() + kTagSize, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The cipher is set first without key or nonce, because the nonce length has to be known
    // before the nonce is given.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(clear.data()),
                          int(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + n, &tail) != 1)
        return std::nullopt;
    out.resize(size_t(n + tail));
    std::string tag(kTagSize, '\0');
    // The tag is complete only after EVP_EncryptFinal_ex, so it is read last.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag.data()) != 1)
        return std::nullopt;
    return std::string(kPrefix) + base64(nonce + out + tag);
}

std::optional<std::string> openSuiteSecret(const std::string& sealed) {
    if (!isSealedSuiteSecret(sealed)) return std::nullopt;
    // sizeof counts the closing zero, so 4 - 1 = 3 characters are skipped.
    const auto bytes = unbase64(sealed.substr(sizeof kPrefix - 1));
    // 28 bytes is the sealed form of an empty text; "v2:AAAA" decodes to 3 and stops here, before
    // the keyring is asked.
    if (!bytes || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
    const auto key = suiteKey(false);
    if (!key) return std::nullopt;
    const std::string nonce = bytes->substr(0, kNonceSize);
    const std::string body = bytes->substr(kNonceSize, bytes->size() - kNonceSize - kTagSize);
    std::string tag = bytes->substr(bytes->size() - kTagSize);
    Ctx ctx = newCtx();
    std::string out(body.size() + kTagSize, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // EVP_DecryptUpdate writes clear bytes before they are verified. Only EVP_DecryptFinal_ex
    // checks the tag, which must be set by then, so the output is dropped if that step fails.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(body.data()),
                          int(body.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + n, &tail) != 1)
        return std::nullopt;
    out.resize(size_t(n + tail));
    return out;
}

} // namespace qv::keychain
