// Small bigram model files written by the tests.
#pragma once

#include "qv/testing/TestEnv.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace glyphread::testing {

struct ModelSuccessor {
    uint16_t code;
    int32_t stored; // natural logarithm x 100000
};
struct ModelEntry {
    uint16_t code;
    int32_t stored;
    std::vector<ModelSuccessor> successors;
};

inline int32_t scaledLog(double p) {
    return static_cast<int32_t>(std::lround(std::log(p) * 100000.0));
}

inline void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The bytes of a model file holding the entries in the given order.
inline std::string modelBytes(const std::vector<ModelEntry>& entries) {
    std::string out;
    putLe(out, 0x01020304, 4);
    out += "bpr_ver";
    out.push_back(1);
    putLe(out, static_cast<uint32_t>(entries.size()), 2);
    putLe(out, static_cast<uint32_t>(scaledLog(0.5)), 4);
    putLe(out, static_cast<uint32_t>(scaledLog(0.25)), 4);
    for (const ModelEntry& e : entries) {
        putLe(out, e.code, 2);
        putLe(out, static_cast<uint32_t>(e.stored), 4);
        putLe(out, static_cast<uint32_t>(e.successors.size()), 2);
        for (const ModelSuccessor& s : e.successors) {
            putLe(out, s.code, 2);
            putLe(out, static_cast<uint32_t>(s.stored), 4);
        }
    }
    return out;
}

// Writes the bytes to a file of the test's own temporary folder and returns its path.
inline std::string writeModel(const std::string& name, const std::string& bytes) {
    static const std::string folder = qv::testing::makeTempDir("bigram");
    const std::string path = folder + "/" + name + ".bpr";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace glyphread::testing
