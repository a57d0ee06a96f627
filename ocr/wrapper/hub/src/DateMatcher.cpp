// The date of a recognised CJK line, matched by dynamic programming against a set of date formats
// that know the Japanese era names: every format is a row of nodes (literals, digit runs, optional
// spaces, fillers), a cost table over (character, node) is filled from left to right, the cheapest end
// is traced back and the digit runs under the year, month and day nodes are read.
#include "Cards.h"

#include <ctime>
#include <vector>

namespace ocrhub {

namespace {

// Turns one recognised line into a year, month and day. MatchDateForCJK first reduces each
// character to one candidate, then takes the formats in table order and builds a DpTable for each.
// The table's constructor, search, last and walk must run in that order, as each reads what the
// step before left in the cells. The roles met while walking back say how a digit run becomes a
// date part. The first format to give a plausible date ends the loop, so table order decides
// between formats. The chosen format set survives between calls.
enum NodeKind : int16_t { kEnd = 0, kLiteral = 1, kClass = 2 };
enum ClassCode : int32_t { kDigit = 0, kSpace = 1, kBoundary = 2, kAny = 3 };
// Tells the traceback what a matched run means; space, boundary, literal and filler roles carry no
// date part and fall through its switch.
enum Role : int16_t {
    kYear = 1,
    kReiwa = 2,
    kHeisei = 3,
    kShowa = 4,
    kMonth = 5,
    kDay = 6,
    kSpaceRole = 7,
    kBoundaryRole = 8,
    kLiteralRole = 11,
    kFiller = 12,
    kReiwaFirst = 13,
    kHeiseiFirst = 14,
    kLuckyDay = 15,
};

// For kLiteral the code is the character itself, for kClass a ClassCode. A run under the node
// holds minimum to maximum characters, and a minimum of 0 lets a path skip the node. The weight
// scales the run's distance in the path cost.
struct EPT_DP_NODE {
    int16_t kind;
    int32_t code;
    uint16_t minimum, maximum, weight;
    int16_t role;
    int16_t attribute;
};

struct EPT_DP_FORMAT {
    std::vector<EPT_DP_NODE> nodes; // inner nodes
    EPT_DP_NODE begin, end;
};

// One character under one node: once it has a cost, the cell describes the cheapest path whose run
// for this node ends at this character. The run is that node's character count, the total counts
// the whole path, and the predecessor is the node index before it.
struct EPT_DP_ELEMENT {
    bool matched = false;
    int candidate = -1;
    int distance = 0;
    int16_t role = 0;
    int cost = 0; // 0: unreachable
    int run = 0;
    int total = 0;
    int predecessor = -2; // -1: the match starts here
};

// The format set chosen by the last call that named one (8: Japanese).
constinit int g_dateFormatSet = 0;

EPT_DP_NODE Literal(wchar_t c, int16_t role = kLiteralRole) {
    return {kLiteral, int32_t(c), 1, 1, 1, role, 9};
}
EPT_DP_NODE Class(int32_t cls, uint16_t mn, uint16_t mx, uint16_t w, int16_t role) {
    return {kClass, cls, mn, mx, w, role, 9};
}

// The Japanese set, written as its notation: a character is a literal; "_1" "_2" "_4" optional
// spaces; "Y" a year of one to four digits; "R" "H" "S" era years; "M" "D" month and day; "r" "h"
// the first years 元; "K" 吉 for the day; "3" "5" fillers.
std::vector<EPT_DP_FORMAT> JapaneseFormats() {
    // Order matters. Era formats stand before the plain year ones because 平成12年 must give 12 +
    // 1988 = 2000, while Y would find the bare 12 and could read it as 2012. Formats with a day
    // stand before their month-only variant, whose filler would otherwise swallow the day.
    static const wchar_t* const kFormats[] = {
        L"令_1和_2R_2年_4M_2月_4D_2日3",
        L"令_1和_2R_2年_4M_2月_4K_2日3",
        L"令_1和_1r_1年_4M_2月_4D_2日3",
        L"令_1和_1r_1年_4M_2月_4K_2日3",
        L"令_1和_2R_2年_4M_2月5",
        L"令_1和_1r_1年_4M_2月5",
        L"平_1成_2H_2年_4M_2月_4D_2日3",
        L"平_1成_2H_2年_4M_2月_4K_2日3",
        L"平_1成_1h_1年_4M_2月_4D_2日3",
        L"平_1成_1h_1年_4M_2月_4K_2日3",
        L"平_1成_2H_2年_4M_2月5",
        L"平_1成_1h_1年_4M_2月5",
        L"昭_1和_2S_2年_4M_2月_4D_2日3",
        L"昭_1和_2S_2年_4M_2月_4K_2日3",
        L"昭_1和_2S_2年_4M_2月5",
        L"Y_2年_4M_2月_4D_2日3",
        L"Y_2年_4M_2月_4K_2日3",
        L"Y_2年_4M_2月3",
        L"M_2月_4D_2日3",
        L"M_2月_4K_2日3",
        L"Y_2．_4M_2．_4D3",
        L"Y_2._4M_2._4D3",
        L"Y_2／_4M_2／_4D3",
        L"Y_2/_4M_2/_4D3",
    };
    std::vector<EPT_DP_FORMAT> formats;
    for (const wchar_t* f : kFormats) {
        EPT_DP_FORMAT format;
        format.begin = format.end = Class(kBoundary, 0, 0, 0, kBoundaryRole);
        for (const wchar_t* c = f; *c != 0; ++c) {
            switch (*c) {
            case L'_':
                // The underscore takes the next character as the largest number of spaces, so it
                // must be followed by a digit.
                ++c;
                format.nodes.push_back(Class(kSpace, 0, uint16_t(*c - L'0'), *c == L'4' ? 2 : 1, kSpaceRole));
                break;
            case L'Y':
                format.nodes.push_back(Class(kDigit, 1, 4, 3, kYear));
                break;
            case L'R':
                format.nodes.push_back(Class(kDigit, 1, 2, 2, kReiwa));
                break;
            case L'H':
                format.nodes.push_back(Class(kDigit, 1, 2, 2, kHeisei));
                break;
            case L'S':
                format.nodes.push_back(Class(kDigit, 1, 2, 2, kShowa));
                break;
            case L'M':
                format.nodes.push_back(Class(kDigit, 1, 2, 2, kMonth));
                break;
            case L'D':
                format.nodes.push_back(Class(kDigit, 1, 2, 2, kDay));
                break;
            case L'r':
                format.nodes.push_back(Literal(L'元', kReiwaFirst));
                break;
            case L'h':
                format.nodes.push_back(Literal(L'元', kHeiseiFirst));
                break;
            case L'K':
                format.nodes.push_back(Literal(L'吉', kLuckyDay));
                break;
            case L'3':
            case L'5':
                // A filler adds its average distance times its weight, however long it is. At 1000
                // per character, 2024年5月1日 costs 10000 over 9 characters; a filler of weight 3
                // makes that 13000 for up to ten more, which pays off in last() from four trailing
                // characters on.
                format.nodes.push_back(Class(kAny, 0, 10, uint16_t(*c - L'0'), kFiller));
                break;
            default:
                format.nodes.push_back(Literal(*c));
                break;
            }
        }
        for (EPT_DP_NODE& n : format.nodes)
            if (n.weight == 0) n.weight = uint16_t((n.minimum + n.maximum) / 2);
        formats.push_back(std::move(format));
    }
    return formats;
}

bool isClassCode(int32_t code, int32_t cls) {
    switch (cls) {
    case kDigit:
        return (code >= L'0' && code <= L'9') || (code >= 0xFF10 && code <= 0xFF19);
    case kSpace:
        return code == 0x3000 || code == 0x20;
    case kBoundary:
        return code == 0;
    default:
        return true;
    }
}

// The candidate of the character that the node matches, or -1.
int getMatchCand(const _OcrCharResults& c, const EPT_DP_NODE& node) {
    // Each slot is compared before the stop test, so a match still counts when its own score is
    // above 3000; only the slots behind it are ignored.
    for (int k = 0; k < 10; ++k) {
        const int32_t code = c.candidates[k];
        if (node.kind == kClass && node.code == kAny) return 0;
        if (node.kind == kLiteral ? code == node.code : isClassCode(code, node.code)) return k;
        if ((code >= 10 && code <= 12) || (code >= 0xFFFD && code <= 0xFFFF) || c.candidateScores[k] > 3000)
            break;
    }
    return -1;
}

int getDayCount(int year, int month) {
    if (month < 1 || month > 12) return -1;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month != 2) return 31;
    // Year 0 stands for a date printed without a year, so February 29 is accepted there.
    const bool leap = year == 0 || (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

// Reads `count` characters from `index` as a decimal number, half or full width, clipped at the
// line's end. One character without a digit candidate makes the whole result 0, not a partial
// number.
int getNumber2(const _OcrLineResults& line, int index, int count) {
    int value = 0;
    for (int i = index; i < index + count && i < line.charCount; ++i) {
        int digit = -1;
        for (int k = 0; k < 10 && digit < 0; ++k) {
            const int32_t code = line.arrayCharResults[i].candidates[k];
            if (code >= L'0' && code <= L'9') digit = code - L'0';
            if (code >= 0xFF10 && code <= 0xFF19) digit = code - 0xFF10;
        }
        if (digit < 0) return 0;
        value = value * 10 + digit;
    }
    return value;
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Columns 0 to inner - 1 are the format's nodes, followed by one column for begin and one for end.
// The line and the format are held by reference and must outlive the table.
class DpTable {
public:
    DpTable(const _OcrLineResults& line, const EPT_DP_FORMAT& format)
        : line_(line), format_(format), n_(line.charCount), width_(int(format.nodes.size()) + 2),
          elements_(size_t(n_) * size_t(width_)) {
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < width_; ++j) {
                const EPT_DP_NODE& node = nodeAt(j);
                EPT_DP_ELEMENT& e = at(i, j);
                e.candidate = getMatchCand(line.arrayCharResults[i], node);
                e.matched = e.candidate >= 0;
                if (e.matched) {
                    const int score = line.arrayCharResults[i].candidateScores[e.candidate];
                    // Scores outside 10 to 10000 count as 1500, the same charge search() makes for
                    // a missing character. This also keeps every matched distance above 0, which
                    // the cost field reserves for unreachable.
                    e.distance = score < 10 || score > 10000 ? 1500 : score;
                }
                e.role = node.role;
            }
        // No character stands before or after the whole line.
        beforeMatched_ = format.begin.code == kBoundary || format.begin.code == kAny;
        afterMatched_ = format.end.code == kBoundary || format.end.code == kAny;
    }

    // Fills the cells row by row. A path into character i only reads cells of earlier characters,
    // so those rows must be complete first.
    void search() {
        const int inner = int(format_.nodes.size());
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < inner; ++j) {
                EPT_DP_ELEMENT& e = at(i, j);
                e.cost = e.run = e.total = 0;
                e.predecessor = -2;
                if (!e.matched) continue;
                const EPT_DP_NODE& node = format_.nodes[size_t(j)];
                const int mn = node.minimum, mx = node.maximum, w = node.weight;
                int g = 0, f = 0;
                if (mn > 1) {
                    // Checks the mn - 1 characters ending at i in advance; the loop below then
                    // starts at the shortest permitted run, with their distances already summed in
                    // f.
                    const int look = std::min(i, mn - 2) + 1;
                    for (int p = i; p > i - look && at(p, j).matched; --p) {
                        ++g;
                        f += at(p, j).distance;
                    }
                    if (g != mn - 1) continue;
                }
                if (g > i || g >= mx) continue;
                bool startable = j == 0;
                if (!startable) {
                    startable = true;
                    // A path may also begin at a later node when each node before it is optional.
                    for (int l = 0; l < j; ++l)
                        startable = startable && format_.nodes[size_t(l)].minimum == 0;
                }
                int best = 0, bestRun = 0, bestPred = -2;
                for (int k = g;; ++k) {
                    const int q = i - k, r = k + 1;
                    if (!at(q, j).matched) break;
                    f += at(q, j).distance;
                    if (startable) {
                        if (q == 0 && !beforeMatched_) break;
                        // The opening node pays 1500 for each character short of its maximum, so
                        // longer runs win. A year at 1000 per digit costs 4000 * 3 / 4 = 3000 with
                        // four digits, but (3000 + 2000) * 3 / 4 = 3750 with two; otherwise 2024
                        // could lose its leading digits.
                        const int cost = mx == 1 ? f : ((mx - r) * 1500 + f) * w / mx;
                        if (cost != 0 && (best == 0 || cost < best)) {
                            best = cost;
                            bestPred = -1;
                            bestRun = r;
                        }
                    } else {
                        // A later node needs a character before its run to hold the predecessor.
                        if (q == 0) break;
                        for (int l = j - 1; l >= 0; --l) {
                            const int u = at(q - 1, l).cost;
                            if (u != 0) {
                                // Uses the average distance, so one and two digit months both add
                                // 2000 at 1000 per digit.
                                const int cost = u + f * w / r;
                                if (best == 0 || cost < best) {
                                    best = cost;
                                    bestPred = l;
                                    bestRun = r;
                                }
                            }
                            // Optional nodes can be stepped over, but the nearest mandatory one
                            // must be on the path, so the look back ends there.
                            if (format_.nodes[size_t(l)].minimum != 0) break;
                        }
                    }
                    if (k == i || k + 1 >= mx) break;
                }
                if (best != 0) {
                    e.cost = best;
                    e.run = bestRun;
                    e.predecessor = bestPred;
                    e.total = bestRun + (bestPred >= 0 ? at(i - bestRun, bestPred).total : 0);
                }
            }
    }

    // The element that ends the cheapest match per character, or nothing.
    std::optional<std::pair<int, int>> last() const {
        const int inner = int(format_.nodes.size());
        std::optional<std::pair<int, int>> best;
        for (int i = 0; i < n_; ++i) {
            // The match may end here only if the next character fits the end node; after the last
            // character the constructor's flag decides.
            const bool ends = i + 1 < n_ ? at(i + 1, inner + 1).matched : afterMatched_;
            if (!ends) continue;
            for (int l = inner - 1; l >= 0; --l) {
                const EPT_DP_ELEMENT& e = at(i, l);
                if (e.cost != 0) {
                    if (!best) {
                        best = {i, l};
                    } else {
                        const EPT_DP_ELEMENT& b = at(best->first, best->second);
                        // Compares cost / (total + 2) by cross multiplication, in 64 bits against
                        // overflow. 5000 over 5 characters beats 4000 over 3, since 5000 * 5 =
                        // 25000 is below 4000 * 7 = 28000. On a tie the earlier find stays.
                        if (int64_t(e.cost) * (b.total + 2) < int64_t(b.cost) * (e.total + 2)) best = {i, l};
                    }
                }
                if (format_.nodes[size_t(l)].minimum != 0) break;
            }
        }
        return best;
    }

    // Walks back from the end: false when the match has no proper start. `visit` sees each element.
    template <typename Visit> bool walk(std::pair<int, int> from, Visit visit) const {
        std::pair<int, int> cur = from;
        for (;;) {
            const EPT_DP_ELEMENT& e = at(cur.first, cur.second);
            if (e.run == 0 || e.cost == 0) return false;
            // The visitor gets the index of the run's last character, and the elements arrive from
            // the end of the date to its start.
            visit(cur.first, e);
            if (e.predecessor < 0) return e.predecessor != -2;
            cur = {cur.first - e.run, e.predecessor};
            if (cur.first < 0) return false;
        }
    }

    const EPT_DP_ELEMENT& element(int i, int j) const {
        return elements_[size_t(i) * size_t(width_) + size_t(j)];
    }

private:
    const EPT_DP_ELEMENT& at(int i, int j) const { return element(i, j); }
    EPT_DP_ELEMENT& at(int i, int j) { return elements_[size_t(i) * size_t(width_) + size_t(j)]; }
    const EPT_DP_NODE& nodeAt(int j) const {
        const int inner = int(format_.nodes.size());
        return j < inner ? format_.nodes[size_t(j)] : j == inner ? format_.begin : format_.end;
    }
    const _OcrLineResults& line_;
    const EPT_DP_FORMAT& format_;
    // Must stay declared before elements_, whose size is computed from both during construction.
    int n_, width_;
    std::vector<EPT_DP_ELEMENT> elements_;
    bool beforeMatched_ = false, afterMatched_ = false;
};

} // namespace

int32_t MatchDateForCJK(_OcrLineResults* line, int32_t selector, int32_t* year, int32_t* month,
                        int32_t* day) {
    if (year != nullptr) *year = 0;
    if (month != nullptr) *month = 0;
    if (day != nullptr) *day = 0;
    // Stored before the null check, so even a call that returns -1 can switch the set for later
    // calls.
    if (selector >= 8 && selector <= 11) g_dateFormatSet = selector;
    if (line == nullptr || year == nullptr || month == nullptr || day == nullptr) return -1;
    try {
        // Only the Japanese set is built; the others hold no formats.
        const std::vector<EPT_DP_FORMAT> formats =
            g_dateFormatSet == 8 ? JapaneseFormats() : std::vector<EPT_DP_FORMAT>{};
        if (line->arrayCharResults == nullptr || line->charCount <= 0) return 0;
        for (int32_t i = 0; i < line->charCount; ++i) {
            _OcrCharResults& c = line->arrayCharResults[i];
            // Overwrites the caller's line for good. With each score at 1000, costs depend only on
            // format and run lengths. Slot 1 becomes code 0, which the boundary class accepts, so
            // a match can end before an ordinary character, but not before codes 10 to 12, which
            // stop the lookup at slot 0.
            c.candidates[0] = c.code;
            c.candidateScores[0] = 1000;
            for (int k = 1; k < 10; ++k) {
                c.candidates[k] = 0;
                c.candidateScores[k] = 65535;
            }
        }
        const int thisYear = CurrentYear();
        int bestCost = 0;
        for (const EPT_DP_FORMAT& format : formats) {
            DpTable table(*line, format);
            table.search();
            const auto end = table.last();
            if (!end) continue;
            const int cost = table.element(end->first, end->second).cost;
            // A cost is left here only by a format whose date was then rejected; later formats
            // must be cheaper than it to be tried.
            if (bestCost != 0 && cost >= bestCost) continue;
            // Proves the chain back to a start before the second walk reads any numbers from it.
            if (!table.walk(*end, [](int, const EPT_DP_ELEMENT&) {})) continue;
            bestCost = cost;
            int y = 0, m = 0, d = 0;
            table.walk(*end, [&](int i, const EPT_DP_ELEMENT& e) {
                const int v = getNumber2(*line, i - e.run + 1, e.run);
                switch (e.role) {
                case kYear:
                    // Short years depend on the clock. In 2024, 6 is taken as Reiwa and gives
                    // 2024, 7 to 24 give 2007 to 2024, 25 to 31 count as Heisei (25 gives 2013),
                    // 32 to 64 as Showa (32 gives 1957), 65 to 99 fall in the 1900s, and larger
                    // numbers stay as printed.
                    y = v == 0                 ? 2000
                        : v <= thisYear - 2018 ? v + 2018
                        : v <= thisYear - 2000 ? v + 2000
                        : v < 32               ? v + 1988
                        : v <= 64              ? v + 1925
                        : v <= 99              ? v + 1900
                                               : v;
                    break;
                case kReiwa:
                    y = v + 2018;
                    break;
                case kHeisei:
                    y = v + 1988;
                    break;
                case kShowa:
                    y = v + 1925;
                    break;
                case kMonth:
                    m = v;
                    break;
                case kDay:
                    d = v;
                    break;
                case kReiwaFirst:
                    y = 2019;
                    break;
                case kHeiseiFirst:
                    y = 1989;
                    break;
                case kLuckyDay:
                    d = 1;
                    break;
                default:
                    break;
                }
            });
            // The month is required, together with a year or a day; the part a format lacks stays
            // 0 in the output.
            if (m < 1 || m > 12 || (y <= 0 && d <= 0)) continue;
            const int days = getDayCount(y, m);
            if (d > days) {
                // An impossible day is dropped when a year supports the rest: 2023年2月29日 gives
                // 2023, 2 and 0. Without a year, as in 2月30日, the match is rejected and the next
                // format is tried.
                if (y <= 0) continue;
                d = 0;
            }
            *year = y;
            *month = m;
            *day = d;
            break;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace ocrhub
