// The DP matcher: the cheapest alignment of a pattern of literal and class nodes with a stretch of an
// OCR line, taking every character's candidates into account.
#include "ExtractTitle.h"
#include "Services.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace {

// Aligns formats, each a row of nodes between a header and a trailer, with a stretch of a
// recognised line, and reads a date or a keyword verdict from the cheapest path. A match takes
// fixed steps: prepare sizes the DpTable, then runFormat marks which characters can stand for
// which nodes, fills in the costs, picks the end cell and walks back to the start. dateMatch turns
// the runs of the path into year, month and day; titleMatch adds up confidences over the formats
// that match. The table class_def is shared by the process and must be filled before a class node
// is tested.
struct EPT_DP_CLASS {
    uint16_t count;
    int32_t codes[20];
};
// Indexed by the code of a type 2 node: 0 digits, 1 spaces, 2 the code 0, 3 the wildcard. The
// wildcard's list stays empty because isClassCode answers for it before looking here.
EPT_DP_CLASS class_def[4];

void initClassTable() {
    EPT_DP_CLASS& digit = class_def[0];
    digit.count = 20;
    // Each pass writes the full-width and ASCII forms of i and of i + 5, so five passes fill the
    // 20 slots. For i = 2 these are full-width 2, '2', full-width 7 and '7'.
    for (int i = 0; i < 5; ++i) {
        digit.codes[i] = 0xFF10 + i;
        digit.codes[5 + i] = '0' + i;
        digit.codes[10 + i] = 0xFF15 + i;
        digit.codes[15 + i] = '5' + i;
    }
    class_def[1].count = 2;
    class_def[1].codes[0] = 0x3000;
    class_def[1].codes[1] = 0x20;
    class_def[2].count = 1;
    class_def[2].codes[0] = 0;
    class_def[3].count = 0;
}

// These codes close a character's candidate list early. initDpTable also uses the test to decide
// whether the line ends right after the text.
bool endsCandidates(int32_t code) {
    return (code >= 10 && code <= 12) || (code >= 0xFFFD && code <= 0xFFFF);
}

// Type 1 compares with one literal code, type 2 asks the class table. Another type fits nothing,
// so a type 0 separator can't match a character.
bool fits(int32_t code, const EPT_DP_NODE* node) {
    if (node->type == 1) return code == node->code;
    if (node->type == 2) return isClassCode(code, node->code);
    return false;
}

// Gives the index of the first fitting candidate, not the best scored one, or -1 when none of the
// first limit candidates fits or an argument is null.
int matchCand(const _OcrCharResults* ch, const EPT_DP_NODE* node, int limit) {
    if (ch == nullptr || node == nullptr) return -1;
    // The wildcard is settled before the list is read, so it takes candidate 0 even when the list
    // opens with an end code.
    if (node->type == 2 && node->code == 3) return 0;
    for (int c = 0; c < limit; ++c) {
        if (fits(ch->candidates[c], node)) return c;
        // The fit is tested before this stop, so a candidate scored above 3000 can still be taken
        // itself and only bars those after it. With scores 200, 3500 and 400, candidates 0 and 1
        // are tested and 2 is not.
        if (endsCandidates(ch->candidates[c]) || ch->candidateScores[c] > 3000) break;
    }
    return -1;
}

// A lower score is a better match. A score outside 10 to 10000 is replaced by 1500, so a matched
// character costs at least 10 and a sum of them can't fall to 0, which marks an unreached cell.
int charCost(const _OcrCharResults* ch, int candidate) {
    const int d = ch->candidateScores[candidate];
    return d < 10 || d > 10000 ? 1500 : d;
}

// State of one node ending at one text position. initDpTable sets the fields down to category;
// searchDpTable sets the rest, and leaves their defaults where no path ends.
struct Cell {
    bool matched = false;
    int16_t candidate = -1;
    int32_t charCost = 0;
    int16_t semantic = -1, category = -1;
    int32_t cost = 0; // 0 unreached
    // Number of characters this node takes, the last of them at this row.
    int32_t run = 0;
    // Characters of the whole path up to here, the runs of earlier nodes included.
    int32_t matchedLength = 0;
    // Column of the node before this one on the path; -1 when the path starts with this node, -2
    // when no path ends here.
    int32_t back = -2;
};

// One alignment table of a text and a format: rows are text positions, columns the nodes, then the
// header and the trailer.
struct DpTable {
    // Text and format are borrowed from the caller and must outlive the table.
    const EPT_TEXT* text;
    const EPT_DP_FORMAT* format;
    int n, L;
    std::vector<Cell> cells;
    // Whether the surroundings of the text allow a match to begin at its first character (left) or
    // to end at its last (right).
    bool left = false, right = false;

    // Cells lie row by row with L + 2 columns: nodes at 0 to L - 1, the header at L, the trailer
    // at L + 1. The index isn't checked.
    Cell& at(int i, int k) { return cells[static_cast<size_t>(i) * (L + 2) + k]; }
    // Rows count from the start of the text, not of the line, hence the added text->start.
    const _OcrCharResults* ch(int i) const { return &text->line->arrayCharResults[text->start + i]; }
    const EPT_DP_NODE* node(int k) const {
        return k < L ? &format->nodes[k] : k == L ? &format->header : &format->trailer;
    }
};

void initDpTable(DpTable& t, int limit) {
    for (int i = 0; i < t.n; ++i)
        for (int k = 0; k < t.L + 2; ++k) {
            Cell& c = t.at(i, k);
            const int cand = matchCand(t.ch(i), t.node(k), limit);
            c.matched = cand >= 0;
            c.candidate = static_cast<int16_t>(cand);
            c.charCost = cand >= 0 ? charCost(t.ch(i), cand) : 0;
            if (k < t.L) {
                c.semantic = t.node(k)->semantic;
                c.category = t.node(k)->category;
            }
        }
    const EPT_DP_NODE& header = t.format->header;
    const EPT_DP_NODE& trailer = t.format->trailer;
    const _OcrLineResults* line = t.text->line;
    // The character before the text belongs to the line and may be tested directly. At the start
    // of the line there is none, so the header must have code 2 or 3 to accept the edge.
    if (t.text->start > 0)
        t.left = matchCand(&line->arrayCharResults[t.text->start - 1], &header, limit) >= 0;
    else
        t.left = header.code == 2 || header.code == 3;
    const uint32_t after = t.text->start + t.text->length;
    // The first test must come first, since it keeps the others from reading past the line's
    // characters. Codes 10, 11, 12 and 0xFFFE count as the end of the line here; 0xFFFD and 0xFFFF
    // are matched against the trailer like ordinary characters.
    if (after >= static_cast<uint32_t>(line->charCount) ||
        endsCandidates(line->arrayCharResults[after].code) && line->arrayCharResults[after].code != 0xFFFD &&
            line->arrayCharResults[after].code != 0xFFFF)
        t.right = trailer.code == 2 || trailer.code == 3;
    else
        t.right = matchCand(&line->arrayCharResults[after], &trailer, limit) >= 0;
}

// Fills each matched cell with the cheapest path whose last run ends there. A run of at least one
// character leads back to an earlier row, so going through the rows in ascending order guarantees
// that the cells it builds on are final.
void searchDpTable(DpTable& t) {
    for (int i = 0; i < t.n; ++i)
        for (int j = 0; j < t.L; ++j) {
            Cell& cell = t.at(i, j);
            if (!cell.matched) continue;
            const EPT_DP_NODE& nd = t.format->nodes[j];
            const int g = nd.max, d = nd.min;
            // Without a weight of its own a node gets the mean of its limits, rounded down: min 2
            // and max 4 give 3, min 0 and max 1 give 0.
            const int w = nd.weight != 0 ? nd.weight : (nd.min + nd.max) / 2;
            int f = 0, e = 0;
            // The first min - 1 characters, counted back from i, must match before a run length is
            // tried. With min 4 at i = 1 just two characters exist, f ends at 2 instead of 3 and
            // the cell stays unreached.
            if (d >= 2) {
                const int most = std::min(i, d - 2) + 1;
                while (f < most && t.at(i - f, j).matched) {
                    e += t.at(i - f, j).charCost;
                    ++f;
                }
                if (f != d - 1) continue;
            }
            // A path may start at node j only if the nodes before it are optional, that is, have
            // min 0.
            bool startable = true;
            for (int q = 0; q < j; ++q)
                if (t.format->nodes[q].min != 0) startable = false;
            int32_t best = 0, bestRun = 0, bestBack = -2, bestLength = 0;
            // The run grows backwards from i. The characters summed above are already in e, so the
            // first pass adds one more and reaches the node's min, or 1 when min is 0.
            for (int run = f + 1; run <= g && i - run + 1 >= 0 && t.at(i - run + 1, j).matched; ++run) {
                e += t.at(i - run + 1, j).charCost;
                auto consider = [&](int32_t cost, int32_t back, int32_t length) {
                    // A cost of 0 would read as unreached, so it is dropped. On equal costs the
                    // earlier find stays, which favours the shorter run.
                    if (cost == 0) return;
                    if (bestBack == -2 || cost < best) {
                        best = cost;
                        bestRun = run;
                        bestBack = back;
                        bestLength = length;
                    }
                };
                if (startable && (i - run + 1 > 0 || t.left)) {
                    // A starting run pays 1500 for each character it falls short of max: with w =
                    // 3, g = 4, run = 2 and e = 400 the cost is 3 * (2 * 1500 + 400) / 4 = 2550.
                    // For g = 1 the weight is left out; an unweighted node with min 0 and max 1
                    // has w = 0, and the product would give the unreached mark.
                    const int32_t cost = g == 1 ? e : w * ((g - run) * 1500 + e) / g;
                    consider(cost, -1, run);
                }
                if (j > 0 && i - run >= 0) {
                    // Looks back for the node before the run, passing over optional ones. After A
                    // and an optional B, node C can follow B or, because B has min 0, A directly;
                    // the first node that isn't optional ends the search.
                    for (int q = j - 1; q >= 0; --q) {
                        const Cell& p = t.at(i - run, q);
                        // A later run adds its mean character cost times the weight, so its length
                        // alone doesn't make it dearer: p.cost = 300, w = 3 and e = 600 over 3
                        // characters give 900.
                        if (p.cost != 0 && p.back != -2)
                            consider(p.cost + w * e / run, q, run + p.matchedLength);
                        if (t.format->nodes[q].min != 0) break;
                    }
                }
            }
            if (bestBack != -2) {
                cell.cost = best;
                cell.run = bestRun;
                cell.back = bestBack;
                cell.matchedLength = bestLength;
            }
        }
}

// The best end cell as (position, node); false when no cell ends a match.
bool getDpLastElm(DpTable& t, int& endI, int& endK) {
    bool found = false;
    for (int i = 0; i < t.n; ++i) {
        // The character after the end must match the trailer; for the last row, right holds the
        // answer found in the rest of the line.
        const bool context = i + 1 < t.n ? t.at(i + 1, t.L + 1).matched : t.right;
        if (!context) continue;
        // A match may end before the last node if the nodes left over are optional, so the columns
        // are tried from the right until one with min above 0 has been looked at.
        for (int k = t.L - 1; k >= 0; --k) {
            const Cell& c = t.at(i, k);
            if (c.cost != 0 && c.back != -2) {
                // Compares cost / (length + 2) by cross-multiplying in 64 bits, which avoids
                // division and overflow. Cost 1000 over 8 characters beats 900 over 4, since 1000
                // * 6 is less than 900 * 10. found is tested first because endI and endK have no
                // chosen cell before that.
                if (!found || int64_t(c.cost) * (t.at(endI, endK).matchedLength + 2) <
                                  int64_t(t.at(endI, endK).cost) * (c.matchedLength + 2)) {
                    endI = i;
                    endK = k;
                    found = true;
                }
            }
            if (t.format->nodes[k].min != 0) break;
        }
    }
    return found;
}

// Walks the path back from the end cell; writes the chosen candidates and gives the start cell.
bool getDpFirstElm(DpTable& t, int endI, int endK, uint16_t* candidates, int& startI, int& startK) {
    int i = endI, k = endK;
    while (true) {
        const Cell& c = t.at(i, k);
        if (i - c.run + 1 < 0) break;
        // The candidates are written by text position, so the array needs room for the whole text,
        // not just for the match.
        for (int p = i - c.run + 1; p <= i; ++p)
            if (candidates != nullptr) candidates[p] = static_cast<uint16_t>(t.at(p, k).candidate);
        // The start cell is the one where the first run ends; its first character lies run - 1
        // positions earlier, which runFormat works out.
        startI = i;
        startK = k;
        if (k == 0 || c.back < 0 || i - c.run < 0) break;
        const int nextI = i - c.run;
        k = c.back;
        i = nextI;
    }
    const Cell& s = t.at(startI, startK);
    return s.back != -2 && s.cost != 0;
}

// Maps the mean cost per character to 0 to 100: 500 or less gives 100, 2000 or more gives 0, and
// no length gives 0.
int confidenceOf(int32_t cost, uint32_t length) {
    if (length == 0) return 0;
    const int32_t q = cost / static_cast<int32_t>(length);
    if (q <= 500) return 100;
    if (q >= 2000) return 0;
    // 4370 / 65536 is close to 1 / 15, so the 1500 steps between the limits spread over 100
    // points. A mean of 1250 gives 750 * 4370 >> 16 = 50.
    return static_cast<int>((static_cast<uint32_t>(static_cast<uint16_t>(2000 - q)) * 4370) >> 16);
}

// One format's match: the end cell, the start cell and the span.
struct Match {
    bool found = false;
    bool valid = false;
    int endI = 0, endK = 0, startI = 0, startK = 0;
    uint32_t start = 0, length = 0;
    int32_t cost = 0;
};

// Expects a table that prepare has just filled with fresh cells, since the search relies on cost 0
// and back -2 for unreached cells. The caller's candidates are written only when an end cell was
// found.
Match runFormat(DpTable& t, uint16_t* candidates, int limit) {
    Match m;
    initDpTable(t, limit);
    searchDpTable(t);
    if (!getDpLastElm(t, m.endI, m.endK)) return m;
    m.found = true;
    m.cost = t.at(m.endI, m.endK).cost;
    std::vector<uint16_t> scratch(static_cast<size_t>(t.n), 0);
    m.valid = getDpFirstElm(t, m.endI, m.endK, scratch.data(), m.startI, m.startK);
    const int first = m.startI - t.at(m.startI, m.startK).run + 1;
    m.start = static_cast<uint32_t>(std::max(first, 0));
    m.length = static_cast<uint32_t>(m.endI - static_cast<int>(m.start) + 1);
    // Shifts the candidates so that entry 0 belongs to the first matched character, whereas
    // scratch is indexed by text position.
    if (candidates != nullptr)
        for (uint32_t p = 0; p < m.length; ++p)
            candidates[p] = scratch[m.start + p];
    return m;
}

bool prepare(DpTable& t, const EPT_TEXT* text, const EPT_DP_FORMAT* format) {
    t.text = text;
    t.format = format;
    t.n = static_cast<int>(text->length);
    t.L = static_cast<int>(format->count);
    // Running out of memory becomes a false return, which the callers pass on as 1. An empty text
    // gives no rows, so it later finds no match.
    try {
        t.cells.assign(static_cast<size_t>(t.n) * (t.L + 2), Cell{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// DpTable::ch reads the line's characters without a bounds check, so the span has to lie inside
// the line.
bool usableText(const EPT_TEXT* text) {
    return text != nullptr && text->line != nullptr && text->line->arrayCharResults != nullptr &&
           text->start + text->length <= static_cast<uint32_t>(text->line->charCount);
}

// The number the recognised codes of a run spell (getNumber), or the first digit candidates
// (getNumber2; 0 when a character has none).
int getNumberOf(DpTable& t, int from, int count, bool byCandidates) {
    std::wstring digits;
    for (int p = from; p < from + count; ++p) {
        int32_t code = byCandidates ? getCodeFromClass(t.ch(p), 0) : t.ch(p)->code;
        // One character without a digit candidate voids the whole number, rather than leaving a
        // shorter, wrong one.
        if (byCandidates && code == 0) return 0;
        // Full-width digits become ASCII ones so that wcstol reads both alike: 0xFF12 turns into
        // '2'.
        if (code >= 0xFF10 && code <= 0xFF19) code = code - 0xFF10 + '0';
        digits.push_back(static_cast<wchar_t>(code));
    }
    // Parsing stops at the first character that isn't a digit: the codes 1, O, 5 give 1.
    return static_cast<int>(std::wcstol(digits.c_str(), nullptr, 10));
}

struct DateValues {
    int year = 0, month = 0, day = 0;
};

// Reads year, month and day along a path, run by run from its end.
DateValues readDate(DpTable& t, const Match& m, int languageId, bool secondRule) {
    DateValues v;
    // These two rules start from day 1, so a date without a day run still has one; otherwise the
    // day stays 0 when none is read.
    if (languageId == 9 || secondRule) v.day = 1;
    int i = m.endI, k = m.endK;
    const int current = dateCurrentYear();
    // Runs are visited from last to first, so when two of them carry the same semantic, the one
    // nearer the start of the text decides.
    while (i >= 0) {
        const Cell& c = t.at(i, k);
        const int from = i - c.run + 1;
        if (from < 0) break;
        const int sem = t.format->nodes[k].semantic;
        if (languageId == 9 && !secondRule) {
            const int number = sem == 1 || sem == 4 || sem == 5 ? getNumberOf(t, from, c.run, false) : 0;
            // Numbers up to 998 are counted from 1911, so 113 gives 2024; larger ones are taken as
            // full years.
            if (sem == 1 && number <= 998)
                v.year = number + 1911;
            else if (sem == 1)
                v.year = number;
            else if (sem == 4)
                v.month = number;
            else if (sem == 5)
                v.day = number;
            else if (sem == 13)
                v.day = 1;
        } else {
            switch (sem) {
            case 1: {
                int y = getNumberOf(t, from, c.run, false);
                if (secondRule) {
                    // Tries three offsets in turn and takes the first that doesn't pass the
                    // current year. With current = 2024, 1 to 24 become 2001 to 2024, 25 to 36
                    // become 2013 to 2024, and 37 to 99 become 1962 to 2024. 0 ends up as 2000.
                    if (y > 0 && y <= current - 2000)
                        y += 2000;
                    else if (y > current - 2000 && y <= current - 1988)
                        y += 1988;
                    else if (y > current - 1988 && y <= current - 1925)
                        y += 1925;
                    else if (y < 100)
                        y += 2000;
                } else {
                    ept_ConvertJpnYear(&y, current);
                }
                v.year = y;
                break;
            }
            case 2:
                v.year = getNumberOf(t, from, c.run, true) + 1988;
                break;
            case 3:
                v.year = getNumberOf(t, from, c.run, true) + 1925;
                break;
            case 4:
                v.month = getNumberOf(t, from, c.run, true);
                break;
            case 5:
                v.day = getNumberOf(t, from, c.run, true);
                break;
            // The fixed years of semantics 12 and 15 equal the number 1 under semantics 2 and 14:
            // 1 + 1988 = 1989 and 1 + 2018 = 2019.
            case 12:
                v.year = 1989;
                break;
            case 13:
                v.day = 1;
                break;
            case 14:
                if (!secondRule) v.year = getNumberOf(t, from, c.run, true) + 2018;
                break;
            case 15:
                if (!secondRule) v.year = 2019;
                break;
            default:
                break;
            }
        }
        if (k == 0 || c.back < 0 || from == 0) break;
        k = c.back;
        i = from - 1;
    }
    return v;
}

// Writes the two-digit year table of the deepest log mode; once per process.
void logYearTable() {
    static bool written = false;
    // The mode is tested before written is set, so a call in a lower mode doesn't use up the
    // single run.
    if (written || g_iLogMode < 3) return;
    written = true;
    for (int now = 1900; now <= 2100; ++now)
        for (int value = 0; value <= 99; ++value) {
            int converted = value;
            ept_ConvertJpnYear(&converted, now);
            char line[96];
            std::snprintf(line, sizeof(line), ",NowYear = ,%d, year = ,%d, yearNew = ,%d", now, value,
                          converted);
            LogResult_DocTyp(__FILE__, __LINE__, line, 3);
        }
}

int dateMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates, int* confidence,
              int* year, int* month, int* day, const EPT_DP_FORMAT* formats, int formatCount, int languageId,
              bool secondRule) {
    initClassTable();
    // Outputs are cleared before the text is checked, so unusable input returns 0 with zeros in
    // them. The candidates aren't cleared and count only up to *length.
    if (start != nullptr) *start = 0;
    if (length != nullptr) *length = 0;
    if (confidence != nullptr) *confidence = 0;
    if (year != nullptr) *year = 0;
    if (month != nullptr) *month = 0;
    if (day != nullptr) *day = 0;
    if (!usableText(text) || formats == nullptr) return 0;
    bool any = false;
    int32_t bestCost = 0;
    for (int f = 0; f < formatCount; ++f) {
        DpTable t;
        if (!prepare(t, text, &formats[f])) return 1;
        std::vector<uint16_t> chosen(text->length, 0);
        // The second rule looks at the first 3 candidates of a character, the other at 10.
        const Match m = runFormat(t, chosen.data(), secondRule ? 3 : 10);
        // Formats compete by total cost, not by cost per character, and on a tie the earlier
        // format stays.
        if (!m.found || (any && m.cost >= bestCost)) continue;
        any = true;
        // The bar is lowered before the date is checked, so a format with a rejected date still
        // has to be undercut by later ones, and its span and confidence stay in the outputs.
        bestCost = m.cost;
        if (!secondRule && languageId != 9) logYearTable();
        if (start != nullptr) *start = m.start;
        if (length != nullptr) *length = m.length;
        if (candidates != nullptr) std::memcpy(candidates, chosen.data(), m.length * sizeof(uint16_t));
        if (confidence != nullptr) *confidence = confidenceOf(m.cost, m.length);
        if (!m.valid) continue;
        DateValues v = readDate(t, m, languageId, secondRule);
        if (secondRule) {
            if (year != nullptr) *year = v.year;
            if (month != nullptr) *month = v.month;
            if (day != nullptr) *day = v.day;
            continue;
        }
        // A date needs a month from 1 to 12 and at least a year or a day.
        if (v.month < 1 || v.month > 12 || (v.year <= 0 && v.day <= 0)) continue;
        // A day beyond the month's length rejects the date when no year was read; with a year just
        // the day is dropped. If getDayCount gives 28, day 30 in month 2 of 2023 leaves year 2023,
        // month 2, day 0.
        if (v.day != 0 && v.day > getDayCount(v.year, v.month)) {
            if (v.year <= 0) continue;
            v.day = 0;
        }
        if (year != nullptr) *year = v.year;
        if (month != nullptr) *month = v.month;
        if (day != nullptr) *day = v.day;
        // Outside the second rule the first acceptable date ends the search, so the order of the
        // formats matters.
        break;
    }
    return 0;
}

int titleMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
               EPT_KEYWORD_MATCHES* matches, int* balance, int* category, int* positiveSum, int* negativeSum,
               const EPT_DP_FORMAT* formats, int formatCount) {
    initClassTable();
    int pos = 0, neg = 0, cat = -1;
    if (start != nullptr) *start = 0;
    if (length != nullptr) *length = 0;
    // Resets the count without releasing codes, so a list that is used again must go through
    // ept_freeKeywordMatches first.
    if (matches != nullptr) matches->count = 0;
    if (usableText(text) && formats != nullptr)
        for (int f = 0; f < formatCount; ++f) {
            DpTable t;
            if (!prepare(t, text, &formats[f])) return 1;
            std::vector<uint16_t> chosen(text->length, 0);
            const Match m = runFormat(t, chosen.data(), 10);
            if (!m.found || !m.valid) continue;
            const int conf = confidenceOf(m.cost, m.length);
            const EPT_DP_NODE& header = formats[f].header;
            if (header.semantic == 8) pos += conf;
            if (header.semantic == 9) neg += conf;
            // Category 9 leaves the category of an earlier match in place; otherwise the last
            // matching format decides. With no match it stays -1.
            if (header.category != 9) cat = header.category;
            // Each match overwrites the span, so the caller gets that of the last matching format,
            // while the confidences add up over them.
            if (start != nullptr) *start = m.start;
            if (length != nullptr) *length = m.length;
            if (candidates != nullptr) std::memcpy(candidates, chosen.data(), m.length * sizeof(uint16_t));
            if (matches != nullptr && matches->count < matches->room && matches->entries != nullptr) {
                EPT_KEYWORD_MATCH& e = matches->entries[matches->count];
                e.codes = static_cast<int32_t*>(std::calloc(100, sizeof(int32_t)));
                if (e.codes == nullptr) return 1;
                int slot = 0;
                // Copies the literal codes and skips class nodes. Stopping at 99 of the 100 zeroed
                // slots leaves a closing 0.
                for (uint32_t k = 0; k < formats[f].count && slot < 99; ++k)
                    if (formats[f].nodes[k].type == 1) e.codes[slot++] = formats[f].nodes[k].code;
                e.confidence = conf;
                e.category = header.category;
                // Counted once the entry is complete, so the count doesn't cover one whose
                // allocation failed.
                ++matches->count;
            }
        }
    if (positiveSum != nullptr) *positiveSum = pos;
    if (negativeSum != nullptr) *negativeSum = neg;
    if (balance != nullptr) *balance = pos - neg;
    if (category != nullptr) *category = cat;
    return 0;
}

} // namespace

bool isClassCode(int32_t code, int32_t cls) {
    if (cls < 0 || cls > 3) return false;
    if (cls == 3) return true;
    // The lookups can be called before a match has filled the table; class 0 without codes shows
    // that this is still to be done.
    if (class_def[0].count == 0) initClassTable();
    for (int i = 0; i < class_def[cls].count; ++i)
        if (class_def[cls].codes[i] == code) return true;
    return false;
}

int32_t getCodeFromClass(const _OcrCharResults* character, int32_t cls) {
    if (character == nullptr) return 0;
    // Code 0 is skipped because 0 is the answer for "none"; class 2, which holds just 0, therefore
    // always gives 0.
    for (int c = 0; c < 10; ++c)
        if (character->candidates[c] != 0 && isClassCode(character->candidates[c], cls))
            return character->candidates[c];
    return 0;
}

int getMatchCand(const _OcrCharResults* character, const EPT_DP_NODE* node) {
    if (class_def[0].count == 0) initClassTable();
    return matchCand(character, node, 10);
}

// Same search as getMatchCand but over 3 candidates, the depth dateMatch uses for its second rule.
int getMatchCand2(const _OcrCharResults* character, const EPT_DP_NODE* node) {
    if (class_def[0].count == 0) initClassTable();
    return matchCand(character, node, 3);
}

// Cuts a flat node list into formats at type 0 nodes; nodes after the last separator are left out.
// On success the caller owns the array and releases it with ept_freeDpFormat. A list without a
// usable group returns 0 with a null array.
int ept_initTitleFormat(EPT_DP_FORMAT** formats, int* count, const EPT_DP_NODE* nodes, int nodeCount) {
    if (formats == nullptr || count == nullptr) return -1;
    *formats = nullptr;
    *count = 0;
    std::vector<EPT_DP_FORMAT> out;
    int s = 0;
    for (int j = 0; j < nodeCount && nodes != nullptr; ++j) {
        if (nodes[j].type != 0) continue;
        if (j - s <= 3) continue;
        EPT_DP_FORMAT f{};
        f.header = nodes[s];
        f.trailer = nodes[j - 1];
        // The first node of a group is the header and the last the trailer, the rest are inner
        // nodes: s = 0 and a separator at j = 5 give header 0, nodes 1 to 3 and trailer 4, so the
        // count is 3.
        f.count = static_cast<uint32_t>(j - 2 - s);
        f.nodes = static_cast<EPT_DP_NODE*>(std::malloc(sizeof(EPT_DP_NODE) * f.count));
        if (f.nodes == nullptr) {
            ept_freeDpFormat(out.empty() ? nullptr : out.data(), 0);
            for (EPT_DP_FORMAT& g : out)
                std::free(g.nodes);
            return -1;
        }
        std::memcpy(f.nodes, nodes + s + 1, sizeof(EPT_DP_NODE) * f.count);
        out.push_back(f);
        s = j + 1;
    }
    if (out.empty()) return 0;
    *formats = static_cast<EPT_DP_FORMAT*>(std::malloc(sizeof(EPT_DP_FORMAT) * out.size()));
    if (*formats == nullptr) {
        for (EPT_DP_FORMAT& g : out)
            std::free(g.nodes);
        return -1;
    }
    // Copies the structs with their node pointers, so ownership of the node arrays passes to the
    // caller's array.
    std::memcpy(*formats, out.data(), sizeof(EPT_DP_FORMAT) * out.size());
    *count = static_cast<int>(out.size());
    return 0;
}

// The count must be the one ept_initTitleFormat gave, or node arrays stay allocated.
void ept_freeDpFormat(EPT_DP_FORMAT* formats, int count) {
    if (formats == nullptr) return;
    for (int i = 0; i < count; ++i)
        std::free(formats[i].nodes);
    std::free(formats);
}

// Releases the code lists but leaves the entries array to its owner, ready for another match.
void ept_freeKeywordMatches(EPT_KEYWORD_MATCHES* matches) {
    if (matches == nullptr || matches->entries == nullptr) return;
    for (int i = 0; i < matches->count; ++i) {
        std::free(matches->entries[i].codes);
        matches->entries[i].codes = nullptr;
    }
    matches->count = 0;
}

int ept_getDpMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                   int* confidence, int* year, int* month, int* day, const EPT_DP_FORMAT* formats,
                   int formatCount, int languageId) {
    return dateMatch(text, start, length, candidates, confidence, year, month, day, formats, formatCount,
                     languageId, false);
}

int ept_getDpMatch2(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                    int* confidence, int* year, int* month, int* day, const EPT_DP_FORMAT* formats,
                    int formatCount) {
    return dateMatch(text, start, length, candidates, confidence, year, month, day, formats, formatCount, 0,
                     true);
}

int ept_getTitleDpMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                        int* balance, int* category, const EPT_DP_FORMAT* formats, int formatCount,
                        int* positiveSum, int* negativeSum) {
    return titleMatch(text, start, length, candidates, nullptr, balance, category, positiveSum, negativeSum,
                      formats, formatCount);
}

int ept_getKeywordDpMatch2(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                           EPT_KEYWORD_MATCHES* matches, int* balance, int* positiveSum, int* negativeSum,
                           const EPT_DP_FORMAT* formats, int formatCount) {
    return titleMatch(text, start, length, candidates, matches, balance, nullptr, positiveSum, negativeSum,
                      formats, formatCount);
}
