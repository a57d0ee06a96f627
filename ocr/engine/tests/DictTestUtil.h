// Small recognition dictionary sets written to a folder for the dictionary, matcher and MQDF tests.
#pragma once

#include "dict/DictionarySet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// One dictionary record in memory. write() puts it on disk as the code, then the coarse bytes,
// then the detail bytes, with no padding between them, so a change of order here must also be made
// there.
struct TestEntry {
    uint16_t code = 0;
    std::array<int8_t, kCoarseLength> coarse{};
    std::array<uint8_t, kFeatureLength> detail{};
};

// A detail feature whose bytes follow one seed; values stay below 58 like real features.
inline std::array<uint8_t, kFeatureLength> seededDetail(uint32_t seed) {
    std::array<uint8_t, kFeatureLength> d{};
    // Unsigned 32-bit arithmetic wraps by definition, so a seed yields the same bytes on every
    // platform.
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : d) {
        x = x * 1103515245u + 12345u;
        // The upper bits are taken because the low bits of such a generator repeat after short
        // periods. The remainder lies in 0 to 57 and so also fits the signed coarse bytes.
        b = static_cast<uint8_t>((x >> 16) % 58);
    }
    return d;
}

// Coarse element i is a copy of detail byte 18 i. The projection matrix that write() produces
// picks the same bytes, so both ways of getting a coarse feature agree.
inline TestEntry makeEntry(uint16_t code, uint32_t seed) {
    TestEntry e;
    e.code = code;
    e.detail = seededDetail(seed);
    for (int i = 0; i < kCoarseLength; ++i)
        e.coarse[i] = static_cast<int8_t>(e.detail[i * 18]);
    return e;
}

// The three dictionaries with their management lines and the optional files. Every field may be
// changed before write() to make a faulty set.
struct TestDictionarySet {
    std::vector<TestEntry> entries[3];
    std::vector<std::string> kanriLines[3]; // key lines after the header; empty: generated
    std::string kanriHeader[3] = {"BASICKANRIFILE", "USERKANRIFILE", "USERKANRIFILE"};
    std::string dicHeader[3] = {"BASICDICFILE", "USERDICFILE30", "USERDICFILE30"};
    long dicSizeChange[3] = {0, 0, 0}; // bytes added (positive) or cut (negative) at the end
    bool withFilter = true;
    bool withProjection = true;
    // Class numbers lie in 0 to 127, so the default of 255 admits every entry to every bitset and
    // the filter rejects nothing.
    int filterMargin = 255; // bitset k of a dimension admits entries within this many classes
    uint16_t filterStep = 2;
    int filterWordsChange = 0; // added to W of the last block
    long filterSizeChange = 0;
    long projectionSizeChange = 0;

    std::string dir;
    std::string paths[8];
    // These point into the strings of paths, so the object must outlive their use and must not be
    // copied or moved between write() and the load.
    const char* cpaths[8] = {};

    uint32_t total() const { return uint32_t(entries[0].size() + entries[1].size() + entries[2].size()); }

    // Ranges are half open: with 4 entries both lines read "0 4" and cover entries 0 to 3.
    std::vector<std::string> defaultKanri(int k) const {
        const size_t n = entries[k].size();
        return {"MOJI_NUM " + std::to_string(n), "YOKO_ALL 0 " + std::to_string(n),
                "TATE_ALL 0 " + std::to_string(n)};
    }

    // Low byte first: 0x82A0 is stored as A0 82.
    static void put16(std::string& s, uint16_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    }

    static void writeFile(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary).write(data.data(), long(data.size()));
    }

    // A cut must not be larger than the data, since the unsigned subtraction would wrap to a huge
    // size.
    static std::string resize(std::string data, long change) {
        if (change < 0)
            data.resize(data.size() - size_t(-change));
        else
            data.append(size_t(change), '\0');
        return data;
    }

    // The returned array holds the projection at 0, the filter at 1, and for dictionary k its
    // records at 2 + 2k and its management text at 3 + 2k. An optional file that is switched off
    // is passed as a null pointer, not as a path to a missing file.
    const char* const* write(const std::string& folder) {
        dir = folder;
        static const char* names[8] = {"evec.bin", "dist.bin",   "dic0.bin", "kanri0.txt",
                                       "dic1.bin", "kanri1.txt", "dic2.bin", "kanri2.txt"};
        for (int i = 0; i < 8; ++i)
            paths[i] = dir + "/" + names[i];
        for (int k = 0; k < 3; ++k) {
            std::string text = kanriHeader[k] + "\n";
            for (const auto& l : kanriLines[k].empty() ? defaultKanri(k) : kanriLines[k])
                text += l + "\n";
            writeFile(paths[3 + 2 * k], text);
            std::string dic(kDictionaryHeaderSize, '\0');
            std::memcpy(dic.data(), dicHeader[k].data(), std::min<size_t>(dicHeader[k].size(), 15));
            for (const auto& e : entries[k]) {
                put16(dic, e.code);
                dic.append(reinterpret_cast<const char*>(e.coarse.data()), kCoarseLength);
                dic.append(reinterpret_cast<const char*>(e.detail.data()), kFeatureLength);
            }
            writeFile(paths[2 + 2 * k], resize(dic, dicSizeChange[k]));
        }
        if (withProjection) {
            // Row i picks detail byte 18 i, so the coarse feature equals makeEntry's.
            std::string m;
            for (int i = 0; i < kCoarseLength; ++i)
                for (int j = 0; j < kFeatureLength; ++j) {
                    const uint16_t w = j == i * 18 ? 256 : 0;
                    // The weights go high byte first, unlike the numbers written by put16: 256
                    // becomes 01 00.
                    m.push_back(char(w >> 8));
                    m.push_back(char(w & 0xFF));
                }
            writeFile(paths[0], resize(m, projectionSizeChange));
        }
        if (withFilter) writeFile(paths[1], resize(filterData(), filterSizeChange));
        for (int i = 0; i < 8; ++i)
            cpaths[i] = paths[i].c_str();
        if (!withProjection) cpaths[0] = nullptr;
        if (!withFilter) cpaths[1] = nullptr;
        return cpaths;
    }

    // The order is basic, first user, second user, which is also the numbering of entries after a
    // load. The pointers go stale when an entries vector changes.
    std::vector<const TestEntry*> all() const {
        std::vector<const TestEntry*> v;
        for (const auto& d : entries)
            for (const auto& e : d)
                v.push_back(&e);
        return v;
    }

    std::string filterData() const {
        const auto list = all();
        // Six entries need (6 + 31) / 32 = 1 word; an empty set still gets one word.
        const int words = int((list.size() + 31) / 32) + (list.empty() ? 1 : 0);
        std::string out;
        for (int b = 0; b < kCoarseDimensions; ++b) {
            const int w = b == kCoarseDimensions - 1 ? words + filterWordsChange : words;
            put16(out, uint16_t(w));
            put16(out, filterStep);
            // A step of 2 gives 128 bitsets. Step 0 is written to the file as it is but counted as
            // 1 here, which avoids a division by zero.
            const int count = 256 / (filterStep ? filterStep : 1);
            for (int dir = 0; dir < 2; ++dir)
                for (int k = 0; k < count; ++k) {
                    std::vector<uint32_t> bits(size_t(w > 0 ? w : 0), 0);
                    // The second condition stops the loop at the last word present when
                    // filterWordsChange has made the block shorter than the entries need.
                    for (size_t e = 0; e < list.size() && e / 32 < bits.size(); ++e) {
                        // Halving a signed byte gives -64 to 63, and adding 64 moves that to 0 to
                        // 127. A coarse value of 57 falls in class 28 + 64 = 92.
                        const int cls = (list[e]->coarse[b] >> 1) + 64;
                        if (std::abs(cls - k) <= filterMargin) bits[e / 32] |= 1u << (e % 32);
                    }
                    out.append(reinterpret_cast<const char*>(bits.data()), bits.size() * 4);
                }
        }
        return out;
    }
};

// A heap-held, zeroed dictionary set (it is too large for the stack).
struct SetDeleter {
    // The tables go first because their pointers live inside the set. The set itself came from
    // calloc, hence free and not delete.
    void operator()(RecogDictionarySet* s) const {
        releaseRecogDictionarySet(s);
        releaseBayesTables(s);
        std::free(s);
    }
};
using SetPtr = std::unique_ptr<RecogDictionarySet, SetDeleter>;
inline SetPtr newSet() {
    return SetPtr(static_cast<RecogDictionarySet*>(std::calloc(1, sizeof(RecogDictionarySet))));
}
