// Writing the bigram model file format (.bpr): a 34-byte header with the magic "bpr_ver" and the count
// of first characters, then each first-character record followed by its pair records, little-endian.
// Codes are stored as the model's language keeps them (JIS X 0208 for Japanese, the Korean code page's
// two-byte code for Korean); a probability p is stored as round(log(p) x 100000).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvabigrm {

struct ModelPair {
    uint16_t code;
    int64_t scaledLog;
};
struct ModelFirst {
    uint16_t code;
    int64_t scaledLog;
    std::vector<ModelPair> pairs;
};

inline void putLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The bytes of a model file; at most 65535 first characters and 65535 pairs each are representable.
inline std::string modelFileBytes(const std::vector<ModelFirst>& firsts, int64_t headerA = 0,
                                  int64_t headerB = 0) {
    std::string out("QVBIGRAM", 8);
    out += "bpr_ver";
    out.push_back('\0');
    putLittleEndian(out, firsts.size(), 2);
    putLittleEndian(out, static_cast<uint64_t>(headerA), 8);
    putLittleEndian(out, static_cast<uint64_t>(headerB), 8);
    for (const ModelFirst& f : firsts) {
        putLittleEndian(out, f.code, 2);
        putLittleEndian(out, static_cast<uint64_t>(f.scaledLog), 8);
        putLittleEndian(out, f.pairs.size(), 2);
        for (const ModelPair& p : f.pairs) {
            putLittleEndian(out, p.code, 2);
            putLittleEndian(out, static_cast<uint64_t>(p.scaledLog), 8);
        }
    }
    return out;
}

} // namespace kelvabigrm
