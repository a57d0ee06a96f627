/*
 * Checks passwords against a PDF's Standard encryption dictionary, derives the file key, and
 * ciphers strings and streams with it. For an existing file init() must come first; authenticate()
 * then takes the MD5 and RC4 path for revisions 2 to 4, or the SHA-2 and AES path for 5 and 6, and
 * stores the file key on success. For a new file setUpNewEncryption() replaces both steps. After
 * that cipher() does the work, with a key per object where the method asks for one; while there is
 * no file key it hands data back unchanged.
 */
#include "Crypt.h"

#include <cstring>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qv::pdf {

namespace {

// Fills short passwords up to 32 bytes, and is also the known text from which U is built in
// revisions 2 to 4.
const unsigned char kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string digest(const EVP_MD* md, const std::string& in) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(in.data(), in.size(), out, &len, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), len);
}

// The result is exactly 32 bytes: a 6-byte password is followed by the first 26 bytes of kPad, an
// empty one becomes kPad itself, and a longer one is cut.
std::string padPassword(const std::string& pw) {
    std::string p = pw.substr(0, 32);
    p.append(reinterpret_cast<const char*>(kPad), 32 - p.size());
    return p;
}

// AES-CBC; with iv empty, a zero IV. pad: PKCS#7 padding handling.
bool aesCbc(bool enc, const std::string& key, const std::string& iv, const std::string& in, std::string& out,
            bool pad) {
    // A key of any length but 32 is used as AES-128, so it must hold at least 16 bytes.
    const EVP_CIPHER* c = key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    unsigned char zero[16] = {};
    bool ok =
        EVP_CipherInit_ex(ctx, c, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          iv.empty() ? zero : reinterpret_cast<const unsigned char*>(iv.data()), enc) == 1;
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    // Padding can add a whole 16-byte block, so the buffer starts larger than the input and is cut
    // to n1 + n2 at the end. Without padding the input must be a multiple of 16 bytes, or the
    // final call fails.
    out.resize(in.size() + 32);
    int n1 = 0, n2 = 0;
    ok = ok && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                                reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size())) == 1;
    ok = ok && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return false;
    out.resize(static_cast<size_t>(n1 + n2));
    return true;
}

// Password hash for revisions 5 and 6. Revision 5 stops after one SHA-256; revision 6 adds rounds
// of AES and SHA-2, each fed by the one before. `udata` is empty for the user entries and the
// 48-byte U for the owner entries. The 32-byte result serves either as a check value or as an
// AES-256 key.
std::string hashR6(const std::string& pw, const std::string& salt, const std::string& udata, int r) {
    std::string k = digest(EVP_sha256(), pw + salt + udata);
    if (r < 6) return k;
    for (int round = 0;; ++round) {
        std::string k1;
        std::string unit = pw + k + udata;
        k1.reserve(unit.size() * 64);
        // 64 copies make the length a multiple of 16 whatever the unit's length, so AES can run
        // without padding.
        for (int i = 0; i < 64; ++i)
            k1 += unit;
        std::string e;
        aesCbc(true, k.substr(0, 16), k.substr(16, 16), k1, e, false);
        // 256 leaves remainder 1 when divided by 3, so the byte sum has the same remainder as the
        // 128-bit number the bytes form. A sum of 1000 leaves 1 and picks SHA-384.
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i)
            sum += static_cast<unsigned char>(e[i]);
        const EVP_MD* md = sum % 3 == 0 ? EVP_sha256() : (sum % 3 == 1 ? EVP_sha384() : EVP_sha512());
        k = digest(md, e);
        // At least 64 rounds run, then the last byte of `e` decides: after round 64 a value of 32
        // stops the loop, while 40 calls for another round. A byte is at most 255, so round 287 is
        // the latest possible end.
        if (round + 1 >= 64 && static_cast<int>(static_cast<unsigned char>(e.back())) <= round + 1 - 32)
            break;
    }
    return k.substr(0, 32);
}

// Looks up the named crypt filter in CF. A CFM value not listed here gives None, and cipher() then
// passes the data through unchanged.
CryptMethod methodOf(const Object& encrypt, const std::string& filterName, int v) {
    if (v < 4) return CryptMethod::RC4;
    if (filterName.empty() || filterName == "Identity") return CryptMethod::None;
    Object cf = encrypt.get("CF");
    Object f = cf.get(filterName);
    Object cfm = f.get("CFM");
    if (cfm.isName("AESV2")) return CryptMethod::AESV2;
    if (cfm.isName("AESV3")) return CryptMethod::AESV3;
    if (cfm.isName("V2")) return CryptMethod::RC4;
    return CryptMethod::None;
}

} // namespace

// Works in place. The key shuffles the table, and the table's output is XORed into the data, so
// the same call both encrypts and decrypts. An empty key leaves the data as they are.
void rc4(const std::string& key, std::string& data) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    if (key.empty()) return;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    int i = 0, j = 0;
    for (auto& c : data) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        c = static_cast<char>(c ^ s[(s[i] + s[j]) & 255]);
    }
}

bool SecurityHandler::init(const Object& enc, const std::string& id0) {
    if (!enc.get("Filter").isName("Standard")) return false;
    v_ = static_cast<int>(enc.get("V").number());
    r_ = static_cast<int>(enc.get("R").number());
    // Going through 64 bits keeps the bit pattern of a P written as an unsigned number: 4294967292
    // becomes -4.
    p_ = static_cast<int32_t>(static_cast<int64_t>(enc.get("P").number()));
    o_ = enc.get("O").str;
    u_ = enc.get("U").str;
    oe_ = enc.get("OE").str;
    ue_ = enc.get("UE").str;
    id0_ = id0;
    Object em = enc.get("EncryptMetadata");
    // Only an explicit false turns this off; a missing entry counts as true.
    encryptMetadata_ = em.type != ObjType::Bool || em.b;
    int lenBits = enc.find("Length") ? static_cast<int>(enc.get("Length").number()) : 40;
    // Length counts bits, so 128 gives 16 bytes. A result outside 5 to 16 is replaced: in revision
    // 3 a Length of 16 would give 2 bytes, and 16 bytes are used instead.
    keyLen_ = r_ == 2 ? 5 : lenBits / 8;
    if (keyLen_ < 5 || keyLen_ > 16) keyLen_ = r_ >= 5 ? 32 : 16;
    // Below V 4 both methods keep their RC4 defaults.
    if (v_ >= 4) {
        stmMethod_ = methodOf(enc, enc.get("StmF").str, v_);
        strMethod_ = methodOf(enc, enc.get("StrF").str, v_);
        if (stmMethod_ == CryptMethod::AESV2 || strMethod_ == CryptMethod::AESV2) keyLen_ = 16;
    }
    if (r_ >= 5) keyLen_ = 32;
    // Later code cuts O and U at fixed offsets and relies on these sizes. A short U in revisions 2
    // to 4 needs no test here, as it simply fails the comparison in checkUserR4().
    if (r_ < 2 || r_ > 6 || (r_ < 5 && o_.size() < 32) || (r_ >= 5 && (u_.size() < 48 || o_.size() < 48)))
        return false;
    return true;
}

// MD5 over the padded password, O, P with its low byte first (-4 adds FC FF FF FF) and the file's
// ID. From revision 3 on, the first keyLen_ bytes are hashed 50 more times, so another key length
// gives an entirely different key, not just a shorter one.
std::string SecurityHandler::computeKeyR4(const std::string& padded) const {
    std::string in = padded + o_.substr(0, 32);
    uint32_t p = static_cast<uint32_t>(p_);
    for (int k = 0; k < 4; ++k)
        in += static_cast<char>((p >> (8 * k)) & 0xff);
    in += id0_;
    if (r_ >= 4 && !encryptMetadata_) in += std::string(4, '\xff');
    std::string h = digest(EVP_md5(), in);
    if (r_ >= 3)
        for (int k = 0; k < 50; ++k)
            h = digest(EVP_md5(), h.substr(0, static_cast<size_t>(keyLen_)));
    return h.substr(0, static_cast<size_t>(keyLen_));
}

// Rebuilds U from the candidate key and compares it with the stored one. key_ is set only on a
// match, so a failed try leaves an earlier key in place.
bool SecurityHandler::checkUserR4(const std::string& pw) {
    std::string key = computeKeyR4(padPassword(pw));
    if (r_ == 2) {
        std::string t(reinterpret_cast<const char*>(kPad), 32);
        rc4(key, t);
        if (u_.substr(0, 32) != t) return false;
    } else {
        // From revision 3 on, 20 RC4 passes run over an MD5 hash, the first with the key itself
        // and pass i with every key byte XORed with i. The hash has 16 bytes, so only that much of
        // U is compared.
        std::string t = digest(EVP_md5(), std::string(reinterpret_cast<const char*>(kPad), 32) + id0_);
        rc4(key, t);
        for (int i = 1; i <= 19; ++i) {
            std::string k2 = key;
            for (auto& c : k2)
                c = static_cast<char>(c ^ i);
            rc4(k2, t);
        }
        if (u_.substr(0, 16) != t.substr(0, 16)) return false;
    }
    key_ = key;
    return true;
}

// O holds the padded user password, encrypted under a key made from the owner password. Decrypting
// it gives 32 bytes that padPassword() leaves unchanged, so checkUserR4() can verify them and set
// key_. A wrong owner password yields bytes that fail there.
bool SecurityHandler::checkOwnerR4(const std::string& pw) {
    std::string h = digest(EVP_md5(), padPassword(pw));
    // Here the full 16-byte hash goes into each round, unlike computeKeyR4(), which cuts it to
    // keyLen_.
    if (r_ >= 3)
        for (int k = 0; k < 50; ++k)
            h = digest(EVP_md5(), h);
    std::string rk = h.substr(0, static_cast<size_t>(keyLen_));
    std::string userPw = o_.substr(0, 32);
    if (r_ == 2)
        rc4(rk, userPw);
    else
        for (int i = 19; i >= 0; --i) {
            std::string k2 = rk;
            for (auto& c : k2)
                c = static_cast<char>(c ^ i);
            rc4(k2, userPw);
        }
    return checkUserR4(userPw);
}

std::string SecurityHandler::usedPassword(const std::string& password) const {
    return password.substr(0, r_ >= 5 ? 127 : 32);
}

// U and O each hold a 32-byte hash, a validation salt at 32 and a key salt at 40. The first salt
// serves to prove the password, the second to make the key that unwraps the file key from UE or
// OE.
bool SecurityHandler::checkR6(const std::string& pwIn) {
    std::string pw = usedPassword(pwIn);
    // Owner first needs U; test the user password, then the owner password.
    if (hashR6(pw, u_.substr(32, 8), "", r_) == u_.substr(0, 32)) {
        std::string k = hashR6(pw, u_.substr(40, 8), "", r_);
        std::string out;
        if (ue_.size() < 32 || !aesCbc(false, k, "", ue_.substr(0, 32), out, false)) return false;
        key_ = out;
        return true;
    }
    // Owner hashes also cover all 48 bytes of U, so an O entry matches only together with its own
    // U.
    std::string u48 = u_.substr(0, 48);
    if (hashR6(pw, o_.substr(32, 8), u48, r_) == o_.substr(0, 32)) {
        std::string k = hashR6(pw, o_.substr(40, 8), u48, r_);
        std::string out;
        if (oe_.size() < 32 || !aesCbc(false, k, "", oe_.substr(0, 32), out, false)) return false;
        key_ = out;
        return true;
    }
    return false;
}

bool SecurityHandler::setUpNewEncryption(const std::string& password, int32_t permissions, Object& encrypt) {
    r_ = 6;
    v_ = 5;
    keyLen_ = 32;
    p_ = permissions;
    encryptMetadata_ = true;
    stmMethod_ = strMethod_ = CryptMethod::AESV3;
    const std::string pw = usedPassword(password);
    // One draw of 68 bytes: the file key at 0, four 8-byte salts from 32 to 63, and four bytes at
    // 64 for the permissions block.
    std::string random(32 + 4 * 8 + 4, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), int(random.size())) != 1) return false;
    key_ = random.substr(0, 32);
    const std::string userValidation = random.substr(32, 8), userKeySalt = random.substr(40, 8);
    const std::string ownerValidation = random.substr(48, 8), ownerKeySalt = random.substr(56, 8);
    // U must be finished before O, because the owner hashes take it as input.
    u_ = hashR6(pw, userValidation, "", r_) + userValidation + userKeySalt;
    o_ = hashR6(pw, ownerValidation, u_, r_) + ownerValidation + ownerKeySalt;
    if (!aesCbc(true, hashR6(pw, userKeySalt, "", r_), "", key_, ue_, false) ||
        !aesCbc(true, hashR6(pw, ownerKeySalt, u_, r_), "", key_, oe_, false))
        return false;
    // The permissions block: P (little-endian, widened with ones), "T" for encrypted metadata, "adb",
    // four random bytes; one AES-256 block under the file key.
    std::string perms;
    for (int k = 0; k < 4; ++k)
        perms += static_cast<char>((static_cast<uint32_t>(permissions) >> (8 * k)) & 0xff);
    perms += std::string(4, '\xff');
    perms += "Tadb";
    perms += random.substr(64, 4);
    std::string permsOut;
    // The block is exactly 16 bytes, so no padding is needed, and CBC with a zero vector equals
    // plain ECB here.
    if (!aesCbc(true, key_, "", perms, permsOut, false)) return false;
    // Assigned only after the last step that can fail, so the caller's object is untouched on a
    // false return; the handler's own fields have changed by then.
    encrypt = Object::dictionary();
    encrypt.set("Filter", Object::name("Standard"));
    encrypt.set("V", Object::integer(5));
    encrypt.set("R", Object::integer(6));
    encrypt.set("Length", Object::integer(256));
    encrypt.set("P", Object::integer(permissions));
    encrypt.set("O", Object::string(o_, true));
    encrypt.set("U", Object::string(u_, true));
    encrypt.set("OE", Object::string(oe_, true));
    encrypt.set("UE", Object::string(ue_, true));
    encrypt.set("Perms", Object::string(permsOut, true));
    Object filter = Object::dictionary();
    filter.set("CFM", Object::name("AESV3"));
    filter.set("AuthEvent", Object::name("DocOpen"));
    filter.set("Length", Object::integer(32));
    Object filters = Object::dictionary();
    filters.set("StdCF", filter);
    encrypt.set("CF", filters);
    encrypt.set("StmF", Object::name("StdCF"));
    encrypt.set("StrF", Object::name("StdCF"));
    return true;
}

bool SecurityHandler::authenticate(const std::string& password) {
    if (r_ >= 5) return checkR6(password);
    if (checkUserR4(password) || checkOwnerR4(password)) return true;
    // Revisions 3 and 4 take the key length from /Length, which some writers give wrongly (in
    // bytes, not a multiple of 8, or missing). The password check proves the key, so every length
    // the revision allows is tried before the password is refused.
    if (r_ < 3) return false;
    const int declared = keyLen_;
    // Both checks read keyLen_, so the length that worked stays in place. If none does, the
    // declared one is put back.
    for (int len = 16; len >= 5; --len) {
        if (len == declared) continue;
        keyLen_ = len;
        if (checkUserR4(password) || checkOwnerR4(password)) return true;
    }
    keyLen_ = declared;
    return false;
}

// AESV3 uses the file key directly. The other methods hash it with the low three bytes of the
// object number and the low two of the generation, and keep five bytes more than the file key, at
// most 16: a 5-byte key gives 10, a 16-byte key 16.
std::string SecurityHandler::objectKey(uint32_t num, uint32_t gen, CryptMethod m) const {
    if (m == CryptMethod::AESV3) return key_;
    std::string in = key_;
    in += static_cast<char>(num & 0xff);
    in += static_cast<char>((num >> 8) & 0xff);
    in += static_cast<char>((num >> 16) & 0xff);
    in += static_cast<char>(gen & 0xff);
    in += static_cast<char>((gen >> 8) & 0xff);
    if (m == CryptMethod::AESV2) in += "sAlT";
    std::string h = digest(EVP_md5(), in);
    return h.substr(0, std::min<size_t>(key_.size() + 5, 16));
}

std::string SecurityHandler::cipher(bool encrypting, const std::string& s, uint32_t num, uint32_t gen,
                                    CryptMethod m) const {
    if (m == CryptMethod::None || key_.empty()) return s;
    std::string k = objectKey(num, gen, m);
    if (m == CryptMethod::RC4) {
        std::string out = s;
        rc4(k, out);
        return out;
    }
    std::string out;
    // Data shorter than the vector, or with bad padding, come back as an empty string, which looks
    // the same as decrypted empty text.
    if (!encrypting) {
        // The initialisation vector comes first.
        if (s.size() < 16 || !aesCbc(false, k, s.substr(0, 16), s.substr(16), out, true)) return {};
        return out;
    }
    // The vector is stored in front of the data, where decryption looks for it. With padding, 20
    // bytes of text become 16 + 32 = 48.
    std::string iv(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16) != 1 ||
        !aesCbc(true, k, iv, s, out, true))
        return {};
    return iv + out;
}

} // namespace qv::pdf
