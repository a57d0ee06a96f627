// Definitions of the extraction tests: a data definition of value patterns and item definitions
// of keywords, each releasing the occurrences the extraction appended to it.
#pragma once

#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/extractword/ExtData.h"
#include "glyphread/Memory.h"

namespace formstest {

// A data definition of digit parts ("*" a run of digits), patterns given in UTF-8.
struct Definition {
    // d points into parts, and the parts point into patterns and digits, so none of these vectors
    // may grow after construction.
    EXT_DATA_DEF d{};
    std::vector<std::string> patterns;
    std::vector<EXT_REGULAR_EXP> parts;
    std::vector<uint8_t> digits{1};
    // A maximum of 0 sets no upper limit on the length of a run: a four-digit year passes with it
    // and is refused with 3.
    Definition(const std::vector<std::string>& utf8, int32_t maximum = 0) {
        for (const auto& u : utf8)
            patterns.push_back(sjis(u));
        // A second loop, because adding to patterns can move the strings and would leave earlier
        // data() pointers dangling.
        for (auto& p : patterns) {
            EXT_REGULAR_EXP e{};
            e.pattern = p.data();
            e.categories = digits.data();
            e.categoryCount = 1;
            e.minimum = 1;
            e.maximum = maximum;
            parts.push_back(e);
        }
        d.parts = parts.data();
        d.partCount = uint32_t(parts.size());
    }
    ~Definition() {
        for (uint32_t e = 0; e < d.extractCount; ++e) {
            // In modes other than 0 the characters are copies that belong to the occurrence. In
            // mode 0 they are left to the page. The mode must therefore not change between
            // extraction and destruction.
            if (d.mode != 0)
                for (uint32_t i = 0; i < d.extracts[e].num; ++i)
                    GR_FREE(d.extracts[e].chars[i]);
            GR_FREE(d.extracts[e].chars);
            GR_FREE(d.extracts[e].cand);
            GR_FREE(d.extracts[e].k_pat);
            GR_FREE(d.extracts[e].r_pat);
        }
        GR_FREE(d.extracts);
    }
};

// Frees the arrays of each occurrence but not the characters in them, which belong to the page.
// Pointer and count are reset, so a second call does nothing.
inline void releaseOccurrences(EXT_EXTRACT_INFO*& extracts, uint32_t& count) {
    for (uint32_t e = 0; e < count && extracts; ++e) {
        GR_FREE(extracts[e].chars);
        GR_FREE(extracts[e].cand);
        GR_FREE(extracts[e].k_pat);
        GR_FREE(extracts[e].r_pat);
    }
    GR_FREE(extracts);
    extracts = nullptr;
    count = 0;
}

// Item definitions of keywords given in UTF-8 (or as Shift-JIS codes).
struct Items {
    std::vector<std::string> texts;
    std::vector<EXT_ITEM_DEF> defs;
    explicit Items(const std::vector<std::string>& utf8, int32_t ratio = 1000) {
        for (const auto& u : utf8)
            texts.push_back(sjis(u));
        fill(ratio);
    }
    explicit Items(const std::vector<std::vector<uint16_t>>& codes, int32_t ratio = 1000) {
        for (const auto& c : codes) {
            std::string s;
            for (uint16_t x : c) {
                // Two-byte codes are written high byte first, single-byte codes as they are.
                if (x > 0xFF) s.push_back(char(x >> 8));
                s.push_back(char(x & 0xFF));
            }
            texts.push_back(s);
        }
        fill(ratio);
    }
    ~Items() {
        for (auto& d : defs)
            releaseOccurrences(d.extracts, d.extractCount);
    }
    // A copy would share the extracts and release them twice, and its keywords would point into
    // the other object's texts.
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;
    EXT_ITEM_DEF& operator[](size_t i) { return defs[i]; }

private:
    void fill(int32_t ratio) {
        // Runs after texts is complete, since each keyword points into its string.
        defs.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            defs[i] = EXT_ITEM_DEF{};
            defs[i].keyword = texts[i].data();
            defs[i].clique_rate = ratio;
            defs[i].answer_rate = ratio;
        }
    }
};

} // namespace formstest
