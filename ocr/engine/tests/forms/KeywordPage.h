// A small hand-made page for the keyword tests: characters with their candidates, rows, and
// tables of cells under the page cell.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace formstest {

struct KeywordPage {
    std::deque<tagCharColor> charStore;
    std::deque<tagRowColor> rowStore;
    std::deque<tagCellColor> cellStore;
    std::deque<tagDomainColor> domainStore;
    std::deque<std::vector<tagCellColor*>> cellLists;
    std::deque<std::vector<tagDomainColor*>> domainLists;
    std::deque<std::vector<tagCharColor*>> rowChars;
    std::vector<tagCharColor*> chars;
    tagCellColor root{};
    VUMOOCR_LAYOUT_STRUCTURE layout{};

    KeywordPage() { root.area = {0, 0, 4000, 4000}; }

    // One character; the second and third candidates optional.
    int add(const std::string& utf8, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
            const std::string& second = "", const std::string& third = "") {
        tagCharColor c = charAt(code(utf8), left, top, right, bottom, second.empty() ? 0 : code(second));
        if (!third.empty()) c.moreCands[1].code = code(third);
        c.real = 1;
        c.recogArea = c.imageArea;
        charStore.push_back(c);
        chars.push_back(&charStore.back());
        sync();
        return int(chars.size()) - 1;
    }
    // Characters of a text, width w, gap g, from x on one line.
    std::vector<int> line(const std::string& utf8, int x, int top, int w = 40, int g = 10, int h = 40) {
        std::vector<int> out;
        for (uint16_t c : qv::formgen::toShiftJis(utf8)) {
            tagCharColor ch = charAt(c, uint16_t(x), uint16_t(top), uint16_t(x + w), uint16_t(top + h));
            ch.real = 1;
            ch.recogArea = ch.imageArea;
            charStore.push_back(ch);
            chars.push_back(&charStore.back());
            out.push_back(int(chars.size()) - 1);
            x += w + g;
        }
        sync();
        return out;
    }
    // A row holding the given characters.
    void row(const std::vector<int>& members, uint8_t orientation = 0) {
        rowStore.push_back(tagRowColor{});
        tagRowColor* r = &rowStore.back();
        r->orientation = orientation;
        rowChars.emplace_back();
        for (int i : members) {
            rowChars.back().push_back(chars[size_t(i)]);
            chars[size_t(i)]->row = r;
        }
        r->chars = rowChars.back().data();
        r->charCount = uint32_t(members.size());
    }
    // A table of the given cell rectangles inside owner (the page cell when null).
    std::vector<tagCellColor*> table(const std::vector<VUMOOCR_AREA>& cells, tagCellColor* owner = nullptr) {
        if (!owner) owner = &root;
        domainStore.push_back(tagDomainColor{});
        tagDomainColor* d = &domainStore.back();
        d->kind = 1;
        d->owner = owner;
        cellLists.emplace_back();
        for (const VUMOOCR_AREA& a : cells) {
            cellStore.push_back(tagCellColor{});
            cellStore.back().area = a;
            cellStore.back().owner = d;
            cellLists.back().push_back(&cellStore.back());
        }
        d->cells = cellLists.back().data();
        d->cellCount = uint32_t(cells.size());
        domainLists.emplace_back();
        for (uint32_t i = 0; i < owner->domainCount; ++i)
            domainLists.back().push_back(owner->domains[i]);
        domainLists.back().push_back(d);
        owner->domains = domainLists.back().data();
        owner->domainCount = uint32_t(domainLists.back().size());
        return cellLists.back();
    }
    // Cell numbers of every character (0 outside tables).
    std::vector<int32_t> cellNumbers(int32_t* cells = nullptr) {
        std::vector<int32_t> no(chars.size() + 1, 0);
        int32_t counter = 0;
        SetCellNo(&layout, &root, no.data(), &counter);
        if (cells) *cells = counter;
        no.resize(chars.size());
        return no;
    }
    void sync() {
        layout.root = &root;
        layout.chars = chars.data();
        layout.charCount = uint32_t(chars.size());
    }
};

// Gives a match record the codes of a text ("*" a wildcard position).
inline void setCodes(KW_MATCH_INFO& w, const std::string& utf8) {
    const auto codes = qv::formgen::toShiftJis(utf8);
    w.pos_no = int32_t(codes.size());
    if (codes.empty()) return;
    w.pos = static_cast<KW_MATCH_POSITION*>(GR_CALLOC(codes.size(), sizeof(KW_MATCH_POSITION)));
    for (size_t i = 0; i < codes.size(); ++i)
        w.pos[i].code = int16_t(codes[i] == '*' ? 0 : HalfToFull(codes[i]));
}

// A keyword match record of a text; released on scope exit.
struct Word {
    KW_MATCH_INFO w{};
    explicit Word(const std::string& utf8) { setCodes(w, utf8); }
    ~Word() { kw_FreeMatchInfo(&w); }
    Word(const Word&) = delete;
    // The chosen labels of an answer, position by position.
    std::vector<int> chosen(int32_t answer) const {
        std::vector<int> out;
        for (int32_t p = 0; p < w.pos_no; ++p)
            out.push_back(w.pos[p].chosen_label[answer]);
        return out;
    }
    std::vector<int> matches(int32_t p) const { return {w.pos[p].label, w.pos[p].label + w.pos[p].label_no}; }
};

// A keyword list of one keyword with the given segmentation words; released by FreeKeyWord.
struct OneKeyword {
    KW_KEYWORD_LIST list{};
    explicit OneKeyword(const std::vector<std::string>& words) {
        list.count = 1;
        list.keywords = static_cast<KW_KEYWORD*>(GR_CALLOC(1, sizeof(KW_KEYWORD)));
        list.segments = static_cast<KW_SEGMENT_TABLE*>(GR_CALLOC(1, sizeof(KW_SEGMENT_TABLE)));
        seg().words = static_cast<KW_MATCH_INFO*>(GR_CALLOC(words.size() + 1, sizeof(KW_MATCH_INFO)));
        seg().word_count = int32_t(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            setCodes(seg().words[i], words[i]);
        keyword().flags[KW_CLASS_NUM][1] = 1;
    }
    ~OneKeyword() { FreeKeyWord(&list); }
    KW_KEYWORD& keyword() { return list.keywords[0]; }
    KW_SEGMENT_TABLE& seg() { return list.segments[0]; }
    // The live answers as (word, answer) pairs.
    std::vector<std::pair<int, int>> live() {
        std::vector<std::pair<int, int>> out;
        for (int32_t w = 0; w < seg().word_count; ++w)
            for (int32_t a = 0; a < seg().words[w].cand_no; ++a)
                if (seg().words[w].cand_score[a] > 0) out.push_back({int(w), int(a)});
        return out;
    }
};

} // namespace formstest
