// Scoring of a page's lines as date and title candidates.
#include "ExtractTitle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>

namespace {

int width(const _ItemLineResults* l) {
    return l->line.rect.right - l->line.rect.left;
}
int height(const _ItemLineResults* l) {
    return l->line.rect.bottom - l->line.rect.top;
}

void sortByScore(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(
        list.begin(), list.begin() + static_cast<long>(count),
        [](const _ItemLineResults* a, const _ItemLineResults* b) { return a->titleScore > b->titleScore; });
}
void sortByDate(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(
        list.begin(), list.begin() + static_cast<long>(count),
        [](const _ItemLineResults* a, const _ItemLineResults* b) { return a->dateScore > b->dateScore; });
}
void sortByTop(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(list.begin(), list.begin() + static_cast<long>(count),
                     [](const _ItemLineResults* a, const _ItemLineResults* b) {
                         return static_cast<uint32_t>(a->line.rect.top) <
                                static_cast<uint32_t>(b->line.rect.top);
                     });
}

size_t top(int n, size_t k) {
    return n > 0 ? std::min(static_cast<size_t>(n), k) : 0;
}

wchar_t* dupText(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy != nullptr) std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The share of a line's characters that pass a test, in whole percent; the count goes to count.
int percentOf(const _ItemLineResults* l, bool (*test)(const _OcrCharResults&), int& count) {
    count = 0;
    if (l->line.charCount <= 0 || l->line.arrayCharResults == nullptr) return 0;
    for (int c = 0; c < l->line.charCount; ++c)
        count += test(l->line.arrayCharResults[c]) ? 1 : 0;
    return static_cast<int>(static_cast<double>(count) / l->line.charCount * 100);
}

} // namespace

int CExtractTitle::addWeighted(int score, double feature, double weight) const {
    return static_cast<int>(score + feature * weight * m_geta);
}

int CExtractTitle::matchDate(ItemList& list, int count) {
    int matches = 0;
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        _ItemLineResults* l = list[static_cast<size_t>(i)];
        int32_t date[3] = {};
        if (l->pstrTitle != nullptr && MatchingDate(l->pstrTitle, date) == 1) {
            l->dateScore += 50;
            l->year = date[0];
            l->month = date[1];
            l->day = date[2];
            ++matches;
        } else {
            l->dateScore = 0;
            l->year = l->month = l->day = 0;
        }
        l->dateZero = 0;
    }
    return matches;
}

int CExtractTitle::calcScoreDate(const _KELVAIMG* /*image*/, KELVATITLERES* result) {
    if (result == nullptr) return -1;
    ItemList list;
    for (int i = 0; i < result->itemLineCount; ++i)
        list.push_back(&result->arrayItemLineResults[i]);
    int n = static_cast<int>(list.size());
    for (_ItemLineResults* l : list) {
        const int w = width(l), h = height(l);
        // A line without a height or with negative sizes cannot be measured: it is no date line.
        if (h < 12 || w < 0 || static_cast<double>(w) / h < 3) {
            l->dateScore = -1;
            --n;
        }
    }
    sortByDate(list, list.size());
    sortByTop(list, static_cast<size_t>(std::max(n, 0)));
    static const int kBonus[5] = {50, 40, 30, 20, 10};
    for (size_t i = 0; i < top(n, 5); ++i)
        list[i]->dateScore += kBonus[i];
    sortByDate(list, list.size());
    if (matchDate(list, n) < 0) return -1;
    sortByDate(list, list.size());
    for (size_t i = 0; i < top(n, 3); ++i) {
        const _ItemLineResults* l = list[i];
        if (l->dateScore < 1) break;
        auto* copy = static_cast<_ItemLineResults*>(std::calloc(1, sizeof(_ItemLineResults)));
        if (copy == nullptr) return -1;
        *copy = *l;
        std::memset(&copy->line, 0, sizeof(copy->line));
        copy->line.rect = l->line.rect;
        copy->block = nullptr;
        copy->pstrTitle = nullptr;
        result->dateCandidates[i] = copy;
        if (l->pstrTitle != nullptr && (copy->pstrTitle = dupText(l->pstrTitle)) == nullptr) return -1;
    }
    return 0;
}

int CExtractTitle::RectangleSameLineForCJK(ItemList& list, int& n, KELVATITLERES* /*result*/) {
    while (n > 0 && list[0]->titleScore != -1) {
        _ItemLineResults* first = list[0];
        const int middle = first->line.rect.top + (first->line.rect.bottom - first->line.rect.top) / 2;
        std::vector<_ItemLineResults*> same;
        for (_ItemLineResults* l : list)
            if (l != first && l->line.rect.top <= middle && middle <= l->line.rect.bottom) same.push_back(l);
        if (static_cast<int>(same.size()) < m_sameLineCount) break;
        first->titleScore = -1;
        --n;
        for (_ItemLineResults* l : same) {
            if (l->titleScore != -1) --n;
            l->titleScore = -1;
        }
        n = std::max(n, 0);
        sortByScore(list, list.size());
    }
    return 0;
}

int CExtractTitle::calcScoreTitle(const _KELVAIMG* image, KELVATITLERES* result,
                                  std::map<std::string, std::string>* /*tables*/,
                                  ANALYZEIMAGETABLE* analysis) {
    if (result == nullptr) return -1;
    const int N = result->itemLineCount;
    ItemList list;
    for (int i = 0; i < N; ++i)
        list.push_back(&result->arrayItemLineResults[i]);
    const int W = image != nullptr ? image->nWidth : 0;
    const int Hi = image != nullptr ? image->nHeight : 0;
    int n = N;

    // Prefilter: lines too small, too narrow, without text, outside the title band or holding a date.
    int heightSum = 0, wideCount = 0;
    for (_ItemLineResults* l : list) {
        const int w = width(l), h = height(l);
        bool excluded = w < 0 || h <= 0;
        if (!excluded && (h < 16 || w <= 100)) {
            excluded = h <= 14;
        } else if (!excluded && static_cast<double>(w) / h > 7) {
            heightSum += h;
            ++wideCount;
        }
        if (!excluded) {
            const int y = l->line.rect.top;
            excluded = static_cast<double>(w) / h < 2.5 || l->pstrTitle == nullptr || l->pstrTitle[0] == 0 ||
                       (Hi > 0 && (y < Hi * m_bandTop / 100 || y > Hi * m_bandBottom / 100)) ||
                       l->dateScore > 45;
        }
        if (excluded) {
            l->titleScore = -1;
            --n;
        }
    }
    const int H = wideCount > 10 ? heightSum / wideCount : 40;
    result->wideLineHeightSum = heightSum;
    result->wideLineCount = wideCount;
    result->averageCharHeight = H;
    sortByScore(list, list.size());

    if (isCJK()) {
        for (_ItemLineResults* l : list) {
            const int h = std::max(height(l), 0);
            l->charHeight = std::min(((h * 100 / H) * 80) / (3 * H), 150);
        }
        for (size_t i = 0; i < top(n, list.size()); ++i)
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->charHeight, m_charHeight);
        sortByTop(list, top(n, list.size()));
        for (_ItemLineResults* l : list)
            l->posX =
                W > 1 ? 80 - (std::abs(W - (l->line.rect.left + l->line.rect.right)) * 80) / (W / 2) : 0;
        for (size_t i = 0; i < top(n, 10); ++i) {
            list[i]->posY = 80 - 8 * static_cast<int>(i);
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->posY, m_posY);
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->posX, m_posX);
        }
        sortByScore(list, list.size());
    }

    // Boldness: the stroke measure is not taken here, so every thickness is 0.
    for (size_t i = 0; i < top(n, list.size()); ++i) {
        _ItemLineResults* l = list[i];
        l->titleScore = addWeighted(l->titleScore, std::max(l->thicknessV, l->thicknessH), m_bold);
    }
    sortByScore(list, list.size());
    for (size_t i = 10; i < top(n, list.size()); ++i)
        list[i]->titleScore = -1;

    if (!isCJK()) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            int count = 0;
            percentOf(
                l, [](const _OcrCharResults& c) { return isAllSymbolCustom(static_cast<wchar_t>(c.code)); },
                count);
            l->symbolCount = count;
            if (l->line.charCount > 0 && count * 100 > l->line.charCount * 15 && l->line.confidence < 35.0)
                l->titleScore = -1;
        }
    }
    int pairs = 0, known = 0;

    if (m_confidence != 0) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            if (l->titleScore == -1) continue;
            int count = 0;
            const int p = percentOf(
                l, [](const _OcrCharResults& c) { return c.confidence < 500; }, count);
            l->lowConfidence = -p;
            l->lowConfidenceCount = count;
            l->titleScore = std::max(static_cast<int>(l->titleScore - p * m_confidence * m_geta), 0);
        }
    }
    if (m_symble != 0) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            if (l->titleScore == -1) continue;
            int count = 0;
            const int p = percentOf(
                l, [](const _OcrCharResults& c) { return isAllSymbol(static_cast<wchar_t>(c.code)); }, count);
            l->symbol = -p;
            l->symbolCount = count;
            l->titleScore = std::max(static_cast<int>(l->titleScore - p * m_symble * m_geta), 0);
        }
    }
    if (n >= 1) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            if (l->titleScore == -1) continue;
            double s = l->titleScore + l->line.fontsize * m_fontSize * m_geta;
            s = static_cast<int>(s);
            s = static_cast<int>(s + m_geta * m_intercept);
            l->titleScore = static_cast<int>(100000.0 / (std::exp(-s / m_geta) + 1));
        }
        sortByScore(list, top(n, 10));
    }
    if (isCJK()) RectangleSameLineForCJK(list, n, result);
    if (analysis != nullptr) {
        analysis->bigramPairs = pairs;
        analysis->bigramKnown = known;
        analysis->language = m_language;
    }

    // One candidate per block: the best line of a block of several lines stands for the whole block.
    if (result->itemBlockCount != N) {
        std::map<int, std::wstring> blockText;
        std::map<int, int> blockLines;
        for (int i = 0; i < N; ++i) {
            const _ItemLineResults& l = result->arrayItemLineResults[i];
            std::wstring& text = blockText[l.blockIndex];
            if (blockLines[l.blockIndex]++ > 0) text.push_back(L' ');
            if (l.pstrTitle != nullptr) text += l.pstrTitle;
        }
        const int entries = static_cast<int>(blockLines.size());
        auto* merged = static_cast<_ItemLineResults*>(
            std::calloc(static_cast<size_t>(std::max(entries, 1)), sizeof(_ItemLineResults)));
        if (merged == nullptr) return -1;
        std::map<int, _ItemLineResults*> taken;
        ItemList mergedList;
        for (_ItemLineResults* l : list) {
            if (taken.count(l->blockIndex) != 0) {
                std::free(l->line.text);
                std::free(l->line.arrayCharResults);
                std::free(l->pstrTitle);
                continue;
            }
            _ItemLineResults* entry = &merged[mergedList.size()];
            *entry = *l;
            entry->index = l->blockIndex;
            taken[l->blockIndex] = entry;
            mergedList.push_back(entry);
            if (blockLines[l->blockIndex] > 1) {
                std::free(entry->pstrTitle);
                entry->pstrTitle = dupText(blockText[l->blockIndex]);
                if (l->block != nullptr) entry->line.rect = l->block->rect;
                std::free(entry->line.text);
                std::free(entry->line.arrayCharResults);
                entry->line.text = nullptr;
                entry->line.arrayCharResults = nullptr;
                entry->line.charCount = 0;
                if (entry->pstrTitle == nullptr) {
                    std::free(result->arrayItemLineResults);
                    result->arrayItemLineResults = merged;
                    result->itemLineCount = static_cast<int>(mergedList.size());
                    return -1;
                }
            }
        }
        std::free(result->arrayItemLineResults);
        result->arrayItemLineResults = merged;
        result->itemLineCount = entries;
        list = mergedList;
        n = std::min(n, entries);
        sortByScore(list, top(n, 10));
    }
    const long threshold = static_cast<long>(g_iniTitleScoreThresshold) * 1000;
    for (size_t i = 0; i < top(n, 10); ++i) {
        if (list[i]->titleScore < threshold) break;
        result->titleCandidates[i] = list[i];
    }
    return 0;
}
