// Date matching: the built-in DP date formats of Japanese, Chinese and Korean, the regular-expression
// date dictionary of the Western languages, the Japanese eras and the day counts.
#include "ExtractTitle.h"
#include "Services.h"

#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <regex>
#include <string>
#include <vector>

namespace {

// Handles dates in two separate ways. For language ids 8 to 11 it builds arrays of pattern nodes;
// selectDateFormat has to pick one before ept_initDateFormat can hand it to ept_initTitleFormat.
// MatchingDate instead lowers the text, runs the expressions of the languages listed in g_pDateDic
// over it in order, turns the captures into numbers and reports the first entry that passes its
// checks. Node arrays and compiled expressions are built once, on first use, and shared
// afterwards. Era years and day counts are plain calculations beside them.
int g_currentYear = 0;

// First years in ascending order, parallel to EndYear. ept_ConvertJpnYear walks them from the end,
// so a new era is appended to both arrays and the loop's start index raised.
const int Era[4] = {1926, 1989, 2001, 2019};
// Highest year number accepted for each entry: 31 with 1989 reaches 2019, 64 with 1926 reaches
// 1989.
const int EndYear[4] = {64, 31, 99, 99};

// ---- Built-in DP date formats ----

EPT_DP_NODE lit(wchar_t c, int16_t semantic = 10) {
    // The second value holds the character itself here and a class number in cls(); the leading 1
    // or 2 tells the two kinds apart. A literal occurs exactly once.
    return EPT_DP_NODE{1, static_cast<int32_t>(c), 1, 1, 1, semantic, 9};
}
EPT_DP_NODE cls(int32_t c, uint16_t min, uint16_t max, uint16_t weight, int16_t semantic) {
    return EPT_DP_NODE{2, c, min, max, weight, semantic, 9};
}
EPT_DP_NODE sp(uint16_t max) {
    // The minimum of 0 makes the gap optional. Gaps of up to 4, used between date parts, weigh 2
    // and the shorter ones 1.
    return cls(1, 0, max, max == 4 ? 2 : 1, 6);
}
EPT_DP_NODE digits(uint16_t min, uint16_t max, uint16_t weight, int16_t semantic) {
    return cls(0, min, max, weight, semantic);
}
EPT_DP_NODE tail(uint16_t weight = 3) {
    // Zero to ten characters may follow, so a date at the very end of the text also fits the
    // format.
    return cls(3, 0, 10, weight, 11);
}

// Node arrays: each format is framed by term-class context nodes and closed by a separator.
class FormatArray {
public:
    // Adds three nodes to those given: a term node on either side and the all-zero separator. The
    // ten nodes of addSeparated thus take 13 places, and the node count passed on includes them.
    void add(std::vector<EPT_DP_NODE> nodes) {
        const EPT_DP_NODE term = cls(2, 0, 0, 0, 7);
        m_nodes.push_back(term);
        m_nodes.insert(m_nodes.end(), nodes.begin(), nodes.end());
        m_nodes.push_back(term);
        m_nodes.push_back(EPT_DP_NODE{0, 0, 0, 0, 0, 0, 0});
    }
    const std::vector<EPT_DP_NODE>& nodes() const { return m_nodes; }

private:
    std::vector<EPT_DP_NODE> m_nodes;
};

EPT_DP_NODE M() {
    // Same shape as D(): one or two digits of weight 2. Only the semantic differs, 4 for the month
    // and 5 for the day, so the place in the format and this number keep them apart.
    return digits(1, 2, 2, 4);
}
EPT_DP_NODE D() {
    return digits(1, 2, 2, 5);
}

// era: the two era characters, the era's year semantic and its first-year semantic.
void addEra(FormatArray& a, wchar_t first, wchar_t second, int16_t yearSem, int16_t firstYearSem,
            bool withFirstYear) {
    using V = std::vector<EPT_DP_NODE>;
    // An era year has one or two digits, unlike the up to four of a plain year, and carries the
    // era's own semantic so that the era can be told from the match.
    const EPT_DP_NODE Y = digits(1, 2, 2, yearSem);
    a.add(V{lit(first), sp(1), lit(second), sp(2), Y, sp(2), lit(L'年'), sp(4), M(), sp(2), lit(L'月'), sp(4),
            D(), sp(2), lit(L'日'), tail()});
    // Same date with 吉日 in place of a numbered day. The literal 吉 carries semantic 13 instead of
    // 10, which marks a date that has no day number.
    a.add(V{lit(first), sp(1), lit(second), sp(2), Y, sp(2), lit(L'年'), sp(4), M(), sp(2), lit(L'月'), sp(4),
            lit(L'吉', 13), sp(2), lit(L'日'), tail()});
    // The first year of an era is written 元 rather than 1. It is a literal and not a digit, so it
    // needs formats of its own, and its semantic stands for both the era and the year 1.
    if (withFirstYear) {
        a.add(V{lit(first), sp(1), lit(second), sp(1), lit(L'元', firstYearSem), sp(1), lit(L'年'), sp(4),
                M(), sp(2), lit(L'月'), sp(4), D(), sp(2), lit(L'日'), tail()});
        a.add(V{lit(first), sp(1), lit(second), sp(1), lit(L'元', firstYearSem), sp(1), lit(L'年'), sp(4),
                M(), sp(2), lit(L'月'), sp(4), lit(L'吉', 13), sp(2), lit(L'日'), tail()});
    }
    // Year and month without a day. The tail weighs 5 here instead of 3, also in the 元 form below.
    a.add(V{lit(first), sp(1), lit(second), sp(2), Y, sp(2), lit(L'年'), sp(4), M(), sp(2), lit(L'月'),
            tail(5)});
    if (withFirstYear)
        a.add(V{lit(first), sp(1), lit(second), sp(1), lit(L'元', firstYearSem), sp(1), lit(L'年'), sp(4),
                M(), sp(2), lit(L'月'), tail(5)});
}

void addSeparated(FormatArray& a, uint16_t yearMin, wchar_t s) {
    // The same character is required in both places, so one format covers 2020/4/1 but not
    // 2020/4.1. Callers add one format for each separator they accept.
    a.add({digits(yearMin, 4, 3, 1), sp(2), lit(s), sp(4), M(), sp(2), lit(s), sp(4), D(), tail()});
}

void addYearMonthDay(FormatArray& a, uint16_t yearMin, wchar_t y, wchar_t m, wchar_t d) {
    a.add({digits(yearMin, 4, 3, 1), sp(2), lit(y), sp(4), M(), sp(2), lit(m), sp(4), D(), sp(2), lit(d),
           tail()});
}

void addYearMonth(FormatArray& a, uint16_t yearMin, wchar_t y, wchar_t m) {
    // Unlike the era formats without a day, this one keeps the default tail weight of 3.
    a.add({digits(yearMin, 4, 3, 1), sp(2), lit(y), sp(4), M(), sp(2), lit(m), tail()});
}

FormatArray japanese() {
    // The formats are stored one after the other in a single flat array, era forms first, then
    // plain years, then dates without a year, then separated ones. Years may have a single digit
    // here, where the Chinese and Korean formats ask for at least two.
    FormatArray a;
    addEra(a, L'令', L'和', 14, 15, true);
    addEra(a, L'平', L'成', 2, 12, true);
    // No 元 formats are added for this era, so the first-year semantic 0 is never used.
    addEra(a, L'昭', L'和', 3, 0, false);
    addYearMonthDay(a, 1, L'年', L'月', L'日');
    a.add({digits(1, 4, 3, 1), sp(2), lit(L'年'), sp(4), M(), sp(2), lit(L'月'), sp(4), lit(L'吉', 13), sp(2),
           lit(L'日'), tail()});
    addYearMonth(a, 1, L'年', L'月');
    a.add({M(), sp(2), lit(L'月'), sp(4), D(), sp(2), lit(L'日'), tail()});
    a.add({M(), sp(2), lit(L'月'), sp(4), lit(L'吉', 13), sp(2), lit(L'日'), tail()});
    // Full-width and half-width forms are distinct characters and each gets its own format.
    for (wchar_t s : {L'．', L'.', L'／', L'/'})
        addSeparated(a, 1, s);
    return a;
}

FormatArray chinese(bool traditional) {
    FormatArray a;
    // Years need two to four digits. Chinese and Korean also accept the two dashes as separators,
    // which the Japanese list leaves out.
    addYearMonthDay(a, 2, L'年', L'月', L'日');
    addYearMonth(a, 2, L'年', L'月');
    for (wchar_t s : {L'‐', L'-', L'．', L'.', L'／', L'/'})
        addSeparated(a, 2, s);
    a.add({M(), sp(2), lit(L'月'), sp(4), D(), sp(2), lit(L'日'), tail()});
    if (traditional) {
        const EPT_DP_NODE N = digits(1, 3, 2, 3);
        a.add({lit(L'民'), sp(1), lit(L'國'), sp(2), N, sp(2), lit(L'年'), sp(4), M(), sp(2), lit(L'月'),
               sp(4), M(), sp(2), lit(L'日'), tail()});
        for (wchar_t s : {L'．', L'.'})
            a.add({lit(L'民'), sp(1), lit(L'國'), sp(2), N, sp(2), lit(s), sp(4), M(), sp(2), lit(s), sp(4),
                   M(), tail()});
    }
    return a;
}

FormatArray korean() {
    FormatArray a;
    for (wchar_t s : {L'／', L'/', L'．', L'.', L'‐', L'-'})
        addSeparated(a, 2, s);
    addYearMonthDay(a, 2, L'년', L'월', L'일');
    addYearMonth(a, 2, L'년', L'월');
    // Year and month alone are accepted with a dot only, not with a slash or dash.
    for (wchar_t s : {L'．', L'.'})
        a.add({digits(2, 4, 3, 1), sp(2), lit(s), sp(4), M(), tail()});
    return a;
}

// Points into the static arrays of dateFormatOf, which live until the program ends, so it is not
// owned and not freed. Null means that no built-in format applies.
const std::vector<EPT_DP_NODE>* g_selectedDateFormat = nullptr;

const std::vector<EPT_DP_NODE>& dateFormatOf(int languageId) {
    // The arrays are copied out of the temporary builders on the first call and never change
    // afterwards, so references and pointers to them stay valid.
    static const std::vector<EPT_DP_NODE> jpn = japanese().nodes(), cht = chinese(true).nodes(),
                                          chs = chinese(false).nodes(), ko = korean().nodes();
    // Every id other than 8, 9 and 10 ends up with the Korean array; callers check for 8 to 11
    // first.
    return languageId == 8 ? jpn : languageId == 9 ? cht : languageId == 10 ? chs : ko;
}

// ---- Western date dictionary ----

struct GroupSpec {
    // Capture group numbers in the order they are tried. Two are given where the expression has
    // alternatives, such as 4 for "12" and 5 for the digit of "-5"; at most one of them is filled
    // by a match.
    std::vector<int> groups;
    // Turns month words into numbers. Without a table only captures that start with a digit count.
    const DATE_DIC_STRCONVTABLE* table = nullptr;
    int tableCount = 0;
};
// One language's expression together with the numbers of the groups that hold its parts. The
// numbers count opening parentheses from 1, so adding or removing a group in an expression means
// renumbering its year, month, day and separators.
struct DateDic {
    const char* language;
    const wchar_t* expression;
    GroupSpec year, month, day;
    int separatorA, separatorB;
    // Pairs of differing first characters that are still accepted as separators, in that order.
    std::vector<std::pair<wchar_t, wchar_t>> allowed;
};

// Defines the table and a matching Count constant taken from its size, so a new word needs no
// count to be adjusted. The word must also stand in the language's expression, which decides what
// is captured at all; the table only supplies its number.
#define KT_TABLE(name, ...)                                                                                  \
    const DATE_DIC_STRCONVTABLE name[] = {__VA_ARGS__};                                                      \
    constexpr int name##Count = sizeof(name) / sizeof(name[0])

KT_TABLE(kSpanish, {L"enero", 1}, {L"febrero", 2}, {L"marzo", 3}, {L"abril", 4}, {L"mayo", 5}, {L"junio", 6},
         {L"julio", 7}, {L"agosto", 8}, {L"septiembre", 9}, {L"octubre", 10}, {L"noviembre", 11},
         {L"diciembre", 12}, {L"ene", 1}, {L"feb", 2}, {L"mar", 3}, {L"abr", 4}, {L"may", 5}, {L"jun", 6},
         {L"jul", 7}, {L"ago", 8}, {L"sep", 9}, {L"oct", 10}, {L"nov", 11}, {L"dic", 12});
KT_TABLE(kPortuguese, {L"janeiro", 1}, {L"fevereiro", 2}, {L"março", 3}, {L"abril", 4}, {L"maio", 5},
         {L"junho", 6}, {L"julho", 7}, {L"agosto", 8}, {L"setembro", 9}, {L"outubro", 10}, {L"novembro", 11},
         {L"dezembro", 12}, {L"jan", 1}, {L"fev", 2}, {L"mar", 3}, {L"abr", 4}, {L"mai", 5}, {L"jun", 6},
         {L"jul", 7}, {L"ago", 8}, {L"set", 9}, {L"out", 10}, {L"nov", 11}, {L"dez", 12});
KT_TABLE(kRussian, {L"январь", 1}, {L"января", 1}, {L"январём", 1}, {L"январе", 1}, {L"февраль", 2},
         {L"февраля", 2}, {L"март", 3}, {L"марта", 3}, {L"мартом", 3}, {L"марте", 3}, {L"апрель", 4},
         {L"апреля", 4}, {L"апрелем", 4}, {L"апреле", 4}, {L"мая", 5}, {L"маем", 5}, {L"мае", 5},
         {L"июнь", 6}, {L"июня", 6}, {L"июнем", 6}, {L"июне", 6}, {L"июль", 7}, {L"июля", 7}, {L"июлем", 7},
         {L"июле", 7}, {L"август", 8}, {L"августом", 8}, {L"августе", 8}, {L"сентябрь", 9}, {L"сентября", 9},
         {L"сентябрём", 9}, {L"сентябре", 9}, {L"октябрь", 10}, {L"октября", 10}, {L"октябрём", 10},
         {L"октябре", 10}, {L"ноябрь", 11}, {L"ноября", 11}, {L"ноябрём", 11}, {L"ноябре", 11},
         {L"декабрь", 12}, {L"декабря", 12}, {L"декабрём", 12}, {L"декабре", 12}, {L"янв", 1}, {L"февр", 2},
         {L"март", 3}, {L"апр", 4}, {L"Май", 5}, {L"авг", 8}, {L"сент", 9}, {L"окт", 10}, {L"Ноябрь", 11},
         {L"дек", 12});
KT_TABLE(kFrench, {L"janvier", 1}, {L"février", 2}, {L"mars", 3}, {L"avril", 4}, {L"mai", 5}, {L"juin", 6},
         {L"juillet", 7}, {L"août", 8}, {L"septembre", 9}, {L"octobre", 10}, {L"novembre", 11},
         {L"décembre", 12}, {L"janv", 1}, {L"fév", 2}, {L"juill", 7}, {L"sept", 9}, {L"oct", 10},
         {L"nov", 11}, {L"déc", 12});
KT_TABLE(kItalian, {L"gannaio", 1}, {L"febbraio", 2}, {L"maarzo", 3}, {L"aprile", 4}, {L"maggio", 5},
         {L"giugno", 6}, {L"luglio", 7}, {L"agosto", 8}, {L"settembre", 9}, {L"ottobre", 10},
         {L"novembre", 11}, {L"dicembre", 12}, {L"gen", 1}, {L"feb", 2}, {L"mar", 3}, {L"apr", 4},
         {L"mag", 5}, {L"giu", 6}, {L"lug", 7}, {L"ago", 8}, {L"sett", 9}, {L"ott", 10}, {L"nov", 11},
         {L"dic", 12});
KT_TABLE(kEnglish, {L"january", 1}, {L"february", 2}, {L"march", 3}, {L"april", 4}, {L"may", 5}, {L"june", 6},
         {L"july", 7}, {L"august", 8}, {L"september", 9}, {L"october", 10}, {L"november", 11},
         {L"december", 12}, {L"jan", 1}, {L"feb", 2}, {L"mar", 3}, {L"apr", 4}, {L"jun", 6}, {L"jul", 7},
         {L"aug", 8}, {L"sep", 9}, {L"oct", 10}, {L"nov", 11}, {L"dec", 12});
KT_TABLE(kGerman, {L"januar", 1}, {L"februar", 2}, {L"märz", 3}, {L"april", 4}, {L"mai", 5}, {L"juni", 6},
         {L"juli", 7}, {L"august", 8}, {L"september", 9}, {L"oktober", 10}, {L"november", 11},
         {L"dezember", 12}, {L"jan", 1}, {L"feb", 2}, {L"apr", 4}, {L"aug", 8}, {L"sept", 9}, {L"okt", 10},
         {L"nov", 11}, {L"dez", 12});

GroupSpec g(std::vector<int> groups, const DATE_DIC_STRCONVTABLE* table = nullptr, int count = 0) {
    return GroupSpec{std::move(groups), table, count};
}

const std::vector<DateDic>& dictionary() {
    // "common" reads year, month, day: 2020/4/1 fills groups 1, 4 and 8, with the separators in 2
    // and 6. The language entries end in a four-digit year in group 9; "en" puts the month first,
    // the others the day. Words are written in lower case because MatchingDate lowers the text and
    // the expressions are case-sensitive.
    static const std::vector<DateDic> dic = {
        {"common",
         LR"((\d{4})\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2})|-\s{0,2}(\d)))",
         g({1}),
         g({4, 5}),
         g({8, 9}),
         2,
         6,
         {}},
        {"es",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-]|de)\s{0,2}((\d{1,2}|enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre|ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic)|-\s{0,2}(\d))\s{0,2}([\. \t/,-]|de)\s{0,2}(\d{4}))",
         g({9}),
         g({6, 7}, kSpanish, kSpanishCount),
         g({2, 3}),
         4,
         8,
         {}},
        {"pt",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2}|janeiro|fevereiro|março|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro|jan|fev|mar|abr|mai|jun|jul|ago|set|out|nov|dez)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4}))",
         g({9}),
         g({6, 7}, kPortuguese, kPortugueseCount),
         g({2, 3}),
         4,
         8,
         {}},
        {"ru",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2}|январь|января|январём|январе|февраль|февраля|март|марта|мартом|марте|апрель|апреля|апрелем|апреле|мая|маем|мае|июнь|июня|июнем|июне|июль|июля|июлем|июле|август|августом|августе|сентябрь|сентября|сентябрём|сентябре|октябрь|октября|октябрём|октябре|ноябрь|ноября|ноябрём|ноябре|декабрь|декабря|декабрём|декабре|янв|февр|март|апр|Майl|авг|сент|окт|Ноябрь|дек)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4})\s{0,2}(г|год|го́да|года)*)",
         g({9}),
         g({6, 7}, kRussian, kRussianCount),
         g({2, 3}),
         4,
         8,
         {}},
        {"fr",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2}|janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre|janv|fév|juill|sept|oct|nov|déc)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4}))",
         g({9}),
         g({6, 7}, kFrench, kFrenchCount),
         g({2, 3}),
         4,
         8,
         {}},
        {"it",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2}|gannaio|febbraio|maarzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre|gen|feb|mar|apr|mag|giu|lug|ago|sett|ott|nov|dic)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4}))",
         g({9}),
         g({6, 7}, kItalian, kItalianCount),
         g({2, 3}),
         4,
         8,
         {}},
        {"en",
         LR"(((\d{1,2}|january|february|march|april|may|june|july|august|september|october|november|december|jan|feb|mar|apr|jun|jul|aug|sep|oct|nov|dec)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4}))",
         g({9}),
         g({2, 3}, kEnglish, kEnglishCount),
         g({6, 7}),
         4,
         8,
         {}},
        {"de",
         LR"(((\d{1,2})|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}((\d{1,2}|januar|februar|märz|april|mai|juni|juli|august|september|oktober|november|dezember|jan|feb|apr|aug|sept|okt|nov|dez)|-\s{0,2}(\d))\s{0,2}([\. \t/,-])\s{0,2}(\d{4}))",
         g({9}),
         g({6, 7}, kGerman, kGermanCount),
         g({2, 3}),
         4,
         8,
         {{L'.', L' '}}},
    };
    return dic;
}

struct CompiledDic {
    // Points into the static vector of dictionary(), which is not changed after it is built.
    const DateDic* entry;
    std::wregex expression;
};

const std::vector<CompiledDic>& compiled() {
    // Compiling a wregex is costly, so all entries are compiled together on the first lookup and
    // kept.
    static const std::vector<CompiledDic> out = [] {
        std::vector<CompiledDic> v;
        for (const DateDic& d : dictionary())
            v.push_back({&d, std::wregex(d.expression, std::regex::ECMAScript)});
        return v;
    }();
    return out;
}

const CompiledDic* entryFor(const char* language) {
    for (const CompiledDic& c : compiled())
        if (std::strcmp(c.entry->language, language) == 0) return &c;
    // A language without an expression is no error; MatchingDate moves on to its next entry.
    return nullptr;
}

// The value of a date part from its capture groups; -1 when none is 1 or more.
int groupValue(const std::wsmatch& m, const GroupSpec& rule) {
    for (int group : rule.groups) {
        // Skips the alternative that took no part in the match, so "-5" falls through from the
        // two-digit group to the one behind the dash.
        if (group >= static_cast<int>(m.size()) || !m[group].matched || m[group].length() == 0) continue;
        const std::wstring capture = m[group].str();
        int value;
        // The first character decides how the capture is read: "04" gives 4 through wcstol,
        // "abril" goes to the table. The bound of 256 keeps digits of other scripts out of wcstol.
        if (capture[0] < 256 && std::iswdigit(capture[0])) {
            value = static_cast<int>(std::wcstol(capture.c_str(), nullptr, 10));
        } else if (rule.table != nullptr) {
            value = cnvDateStrToNum(capture.c_str(), rule.tableCount, rule.table);
        } else {
            continue;
        }
        // Zero counts as no value, so a month or day "00" and a year "0000" end in -1 and the date
        // is refused.
        if (value >= 1) return value;
    }
    return -1;
}

bool separatorsPass(const std::wsmatch& m, const DateDic& d) {
    // Only the first character of a separator is compared, so "de" counts as 'd'; a group that
    // took no part gives 0.
    auto first = [&](int group) -> wchar_t {
        return group < static_cast<int>(m.size()) && m[group].matched && m[group].length() > 0
                   ? m[group].str()[0]
                   : 0;
    };
    const wchar_t a = first(d.separatorA), b = first(d.separatorB);
    // Both separators have to agree: 3/4/2020 passes and 3/4.2020 does not, though the expression
    // matches both. The German entry also allows a dot followed by a space, as in "3. märz 2020".
    if (a == b) return true;
    for (const auto& pair : d.allowed)
        if (pair.first == a && pair.second == b) return true;
    return false;
}

} // namespace

void setDateCurrentYear(int year) {
    // A value above 0 replaces the clock, which makes results repeatable; 0 or less returns to the
    // clock.
    g_currentYear = year;
}

int dateCurrentYear() {
    if (g_currentYear > 0) return g_currentYear;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

int ept_ConvertJpnYear(int* year, int currentYear) {
    if (year == nullptr) return 0;
    const int original = *year;
    if (original >= 1 && original <= 99) {
        // Runs from the newest era back and takes the first one that has begun, reaches the number
        // and does not put the date after the current year. With 2024 as current year, 5 becomes
        // 2023, 10 becomes 2010 by way of the 2001 entry, and 30 becomes 2018.
        for (int i = 3; i >= 0; --i)
            if (Era[i] <= currentYear && EndYear[i] >= original && original <= currentYear - Era[i] + 1) {
                *year = Era[i] - 1 + original;
                // Without the break an older era would overwrite the result: 5 would end as 1930
                // instead of 2023.
                break;
            }
    }
    // Reached with a value still in two digits when no era took it. It goes into the current
    // century, or into the one before if it would lie ahead: in 2024, 70 first becomes 2070 and
    // then 1970. A year of 100 or more is left as it is.
    if (*year <= 99) {
        *year = currentYear / 100 * 100 + *year;
        if (currentYear % 100 < original) *year -= 100;
    }
    return 0;
}

int cnvDateStrToNum(const wchar_t* text, int count, const DATE_DIC_STRCONVTABLE* table) {
    if (text == nullptr || table == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
        // An entry without text acts as a default and ends the search, so it belongs last in a
        // table.
        if (table[i].text == nullptr || table[i].text[0] == 0) return table[i].value;
        // Looks for the table word anywhere inside the text and takes the first hit in table
        // order. Where one word contains another, as "enero" does "ene", both must carry the same
        // number or the longer one must come first.
        if (std::wcsstr(text, table[i].text) != nullptr) return table[i].value;
    }
    return -1;
}

int getDayCount(int year, int month) {
    if (month < 1 || month > 12) return -1;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month != 2) return 31;
    // Year 0 stands for an unknown year and gets the longer February, so the 29th is not refused.
    if (year == 0) return 29;
    if (year % 4 != 0) return 28;
    // Century years are leap years only when divisible by 400: 1900 gives 28 and 2000 gives 29.
    return year % 100 == 0 && year % 400 != 0 ? 28 : 29;
}

void selectDateFormat(int languageId) {
    // Any other language clears the selection, so a format chosen for an earlier language does not
    // linger.
    g_selectedDateFormat = languageId >= 8 && languageId <= 11 ? &dateFormatOf(languageId) : nullptr;
}

int dateFormatNodeCount(int languageId) {
    // Depends on the argument alone, not on what selectDateFormat chose; the count covers frame
    // and separator nodes too.
    return languageId >= 8 && languageId <= 11 ? static_cast<int>(dateFormatOf(languageId).size()) : 0;
}

int ept_initDateFormat(EPT_DP_FORMAT** formats, int* count) {
    // With nothing selected the caller gets a null array and a count of 0, with the return value
    // 0.
    if (g_selectedDateFormat == nullptr) {
        if (formats != nullptr) *formats = nullptr;
        if (count != nullptr) *count = 0;
        return 0;
    }
    return ept_initTitleFormat(formats, count, g_selectedDateFormat->data(),
                               static_cast<int>(g_selectedDateFormat->size()));
}

extern "C" int MatchingDate(const wchar_t* text, int32_t* date) {
    // Cleared before the other checks, so a return of 0 leaves three zeros in the caller's array
    // rather than an earlier date.
    if (date != nullptr) date[0] = date[1] = date[2] = 0;
    if (text == nullptr || date == nullptr || g_pDateDic == nullptr || g_iDateDicSize <= 0) return 0;
    // towlower follows the C locale, so the language's locale is set before the text is lowered; a
    // word left in upper case would not match.
    __setlocale(g_wLangID);
    std::wstring lowered = text;
    for (wchar_t& c : lowered)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (int i = 0; i < g_iDateDicSize; ++i) {
        const CompiledDic* c = entryFor(g_pDateDic[i].language);
        if (c == nullptr) continue;
        try {
            std::wsmatch m;
            // Only the first match in the text is looked at. If a later check refuses it, the
            // search goes on with the next language, not further along the text.
            if (!std::regex_search(lowered, m, c->expression)) continue;
            const DateDic& d = *c->entry;
            int year = groupValue(m, d.year);
            const int month = groupValue(m, d.month);
            const int day = groupValue(m, d.day);
            if (day < 0) continue;
            // The month range is tested before getDayCount, which returns -1 outside 1 to 12. 31
            // April and 29 February 2019 are refused here.
            if (year < 0 || month < 1 || month > 12 || day > getDayCount(year, month)) continue;
            // Four digits with leading zeros can give a small number: "0020" becomes 2020 and
            // "0075" becomes 1975, with the split between 50 and 51.
            if (year < 100) year = year < 51 ? 2000 + year : 1900 + year;
            if (!separatorsPass(m, d)) continue;
            date[0] = year;
            date[1] = month;
            date[2] = day;
            return 1;
        } catch (const std::exception&) {
            // A search can throw, for instance when an expression grows too complex for the text;
            // the entry then counts as no match, and the exception does not cross the C interface.
            continue;
        }
    }
    return 0;
}
