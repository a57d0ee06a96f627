// The invoice field library on small hand-made OCR results: settings, key-line search, value checks
// and value location, through the entry points and the operations behind them.
#include "Internal.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace billfields;

namespace {

// At 300 dpi one centimetre is about 118 pixels.
constexpr int32_t kDpi = 300;

// Collects every line the library logs while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink holds a pointer to this object, so the destructor has to put an empty one back.
        // Captures must not overlap either: the inner one's end would leave the outer one deaf,
        // which is why several tests give theirs a block of its own.
        SetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { SetLogSink({}); }
    bool contains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> lines;
};

// One field's settings; null members are left out of the file.
struct Field {
    // Aggregate initialisation fills the members in this order, so {} is a field without settings
    // and {"Invoice No"} has a key but no rule.
    const char* key = nullptr;
    const char* exclusion = nullptr;
    const char* rule = nullptr;
};

// One pass over the input, so the ampersand of an entity just written is not escaped a second
// time. Without this step a rule holding < or & would make the property list malformed.
std::string Escape(const std::string& s) {
    std::string out;
    for (const char c : s)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// Writes InvoiceOCR.plist into a share folder of the test's own and initialises the library with it.
class Settings {
public:
    // The folder must exist before its path goes into the environment. The variable belongs to the
    // whole process, so one Settings object at a time can be in force.
    Settings() : share_(qv::paths::makeTempDir(qv::paths::cacheHome(), "share")) {
        ::setenv("QV_SHARE_DIR", share_.c_str(), 1);
        qv::paths::ensureDir(share_ + "/billfields");
    }
    ~Settings() { ::unsetenv("QV_SHARE_DIR"); }
    void writeRaw(const std::string& body) const {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the library reads it. Opening truncates it, which lets one test write several
        // settings in turn.
        std::ofstream(share_ + "/billfields/InvoiceOCR.plist") << body;
    }
    // Builds the whole property list from the three fields and returns the library's own result
    // code, so a test can expect a failure as well as 0.
    int init(const Field& invoiceNo, const Field& dueDate, const Field& terms, int logMode = 0) const {
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        body += "<key>Common</key><dict><key>LogMode</key><integer>" + std::to_string(logMode) +
                "</integer></dict>";
        // Names and fields are paired by index; a new field has to be added to both arrays at the
        // same place and to the loop's bound.
        const char* names[3] = {"Invoice No", "Due Date", "Terms"};
        const Field* fields[3] = {&invoiceNo, &dueDate, &terms};
        for (int i = 0; i < 3; ++i) {
            // A field without settings still gets its dictionary, only an empty one.
            body += std::string("<key>") + names[i] + "</key><dict>";
            if (fields[i]->key) body += "<key>Key</key><string>" + Escape(fields[i]->key) + "</string>";
            if (fields[i]->exclusion)
                body += "<key>ExclusionKey</key><string>" + Escape(fields[i]->exclusion) + "</string>";
            if (fields[i]->rule) body += "<key>Rule</key><string>" + Escape(fields[i]->rule) + "</string>";
            body += "</dict>";
        }
        writeRaw(body + "</dict></plist>\n");
        return initialize_InvoiceOCR();
    }
    // The settings most tests use: English labels and values.
    int standard() const {
        // The invoice-number rule demands at least one digit, so a bare word is refused. The
        // exclusions are needed because the short phrases "Invoice" and "Due" would also fit the
        // labels "Invoice Date" and "Amount Due". The due-date rule knows hyphens only, since
        // checkDueDate turns other separators into hyphens.
        return init({"Invoice No, Invoice Number, Invoice", "Invoice Date", "[A-Z0-9\\-/]*\\d[A-Z0-9\\-/]*"},
                    {"Due Date, Due", "Amount Due",
                     "\\d{4}-\\d{1,2}-\\d{1,2}|\\d{1,2}-\\d{1,2}-\\d{2,4}|"
                     "\\d{1,2}-(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*-\\d{2,4}"},
                    {"Payment Terms, Terms", nullptr, "net\\s*\\d{1,4}\\b|\\d{1,4}\\s*day|due on receipt"});
    }

private:
    std::string share_;
};

struct Line {
    std::wstring text;
    _OcrRect rect;
};

// A page of one block holding the lines in order.
class Page {
public:
    // Both vectors get their final size before any pointer is taken. Growing texts_ later would
    // move the strings, and with them the characters of short ones, away from the line records.
    Page(std::initializer_list<Line> lines) : texts_(lines.size()), lines_(lines.size()) {
        size_t i = 0;
        for (const Line& l : lines) {
            texts_[i] = l.text;
            lines_[i].rect = l.rect;
            // Points into texts_, so the line is valid only as long as this Page lives.
            lines_[i].text = texts_[i].data();
            ++i;
        }
        block_.lineCount = int32_t(lines_.size());
        block_.arrayLineResults = lines_.data();
        // The page points at a member of the same object, and the block at the vector's storage.
        page_.blockCount = 1;
        page_.arrayBlockResults = &block_;
        page_.resolution = kDpi;
    }
    // A copy would keep pointing into the object it came from. Declaring this also removes the
    // implicit move, so a Page can be put in a table only by constructing it there from a
    // temporary, as the location cases do.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    const _OcrPageResults& page() const { return page_; }
    const _OcrLineResults& line(size_t i) const { return lines_[i]; }

private:
    std::vector<std::wstring> texts_;
    std::vector<_OcrLineResults> lines_;
    _OcrBlockResults block_{};
    _OcrPageResults page_{};
};

using InfoPtr = std::unique_ptr<_InvoiceInfo, decltype(&freeInvoiceInfo)>;

// Runs the full search on a page and hands over the record with its deleter. The image carries
// only its size and resolution, here an A4 sheet: 2480 / 300 is 8.27 inches. A failed call is
// reported but does not stop the test, so callers that go on to read the record should assert the
// pointer first.
InfoPtr Search(const Page& page, int country = 0) {
    _KELVAIMG image{};
    image.nWidth = 2480, image.nHeight = 3508, image.nXReso = kDpi, image.nYReso = kDpi;
    const int32_t languages[1] = {1};
    _InvoiceInfo* info = nullptr;
    EXPECT_EQ(getInvoiceInfo(&image, languages, 1, country, 0, &page.page(), 0, &info), 0);
    return InfoPtr(info, &freeInvoiceInfo);
}

// Building a wide string from a null pointer is undefined, so a missing value becomes a marker
// that fails the comparison and shows up in the message.
std::wstring Text(const wchar_t* s) {
    return s != nullptr ? std::wstring(s) : std::wstring(L"(null)");
}

bool SameRect(const _OcrRect& a, const _OcrRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// ---- Settings ----

TEST(BillFieldsSettings, InitialisationCodesAndPhraseLists) {
    // The object only creates the folder, so the first call below finds no file. An unreadable
    // file gives the same code as a missing one.
    Settings s;
    EXPECT_EQ(initialize_InvoiceOCR(), BILLFIELDS_ERR_NO_SETTINGS); // no file yet
    s.writeRaw("not a property list");
    EXPECT_EQ(initialize_InvoiceOCR(), BILLFIELDS_ERR_NO_SETTINGS);
    // A rule without a key and a key without a rule have separate codes. Both apply here because
    // no other field is complete.
    EXPECT_EQ(s.init({nullptr, nullptr, "\\d+"}, {}, {}), BILLFIELDS_ERR_NO_KEY);
    EXPECT_EQ(s.init({"Invoice No"}, {}, {}), BILLFIELDS_ERR_NO_RULE);

    // Phrases are trimmed of spaces, empty ones dropped, and sorted longest first.
    ASSERT_EQ(
        s.init({" Inv No , Invoice Number,, No ", "Invoice Date"}, {}, {"Terms", nullptr, "net\\s*\\d+"}), 0);
    // The lengths are 14, 6 and 2. The order matters to the search, which prefers the longer
    // phrase even when a shorter one stands higher on the page.
    EXPECT_EQ(g_vInvoiceNoKey, (WideList{L"Invoice Number", L"Inv No", L"No"}));
    EXPECT_EQ(g_vInvoiceNoExclusionKey, (WideList{L"Invoice Date"}));
    // An empty phrase list is how a field without settings looks after a successful start.
    EXPECT_TRUE(g_vDueDateKey.empty());
    EXPECT_EQ(g_TermsCheckRule, L"net\\s*\\d+");
    EXPECT_FALSE(g_LogMode);

    // Terms settings alone are enough; the other fields then stay empty.
    ASSERT_EQ(s.init({}, {}, {"Terms", nullptr, "net\\s*\\d+"}, 2), 0);
    EXPECT_FALSE(g_LogMode); // only 1 switches detail logging on
    // The first line would give an invoice number if that field had settings, so the null below
    // shows that it is switched off and not merely absent from the page.
    const Page page({{L"Invoice No 12345", {100, 100, 900, 150}}, {L"Terms: Net 30", {100, 200, 900, 250}}});
    const InfoPtr info = Search(page);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InvoiceNo, nullptr);
    EXPECT_EQ(info->DueDateInfo.DueDate, nullptr);
    EXPECT_EQ(Text(info->Terms), L"30");
}

TEST(BillFieldsSettings, DetailLinesOnlyInLogModeAndNeverForEmptyValues) {
    Settings s;
    ASSERT_EQ(s.init({"Invoice No", nullptr, "\\d+"}, {}, {}, 1), 0);
    const Page page({{L"Invoice No", {100, 100, 400, 150}}, {L"4711", {100, 170, 300, 220}}});
    LogCapture log;
    // The returned record is a temporary and is freed at once; only the log matters here.
    Search(page);
    EXPECT_TRUE(log.contains("Info-[getInvoiceInfo]: pKELVAIMG->nXReso = 300"));
    EXPECT_TRUE(log.contains("Info-[getInvoiceNoWithKeyLine]: InvoiceNo.KeyLineText[0] = Invoice No"));
    EXPECT_FALSE(log.contains("InvoiceNo.KeyLineTextWithoutKey")); // the remainder is empty
    // The value line is logged with its text and then left, top, right and bottom.
    EXPECT_TRUE(
        log.contains("Out-[getInvoiceNoWithKeyLine]: InvoiceNo.ValueLine = 4711[100, 170, 300, 220]"));
}

// ---- Entry points and helpers ----

TEST(BillFieldsEntryPoints, BadArgumentsAndRecordsWithoutFields) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    const Page page({{L"Terms: Net 30", {100, 100, 900, 150}}});
    _InvoiceInfo* info = nullptr;
    {
        LogCapture log;
        // The missing image is reported as the cause, and the general failure follows it.
        // Comparing the whole vector also proves that nothing else was logged.
        EXPECT_EQ(getInvoiceInfo(nullptr, nullptr, 0, 0, 0, &page.page(), 0, &info), BILLFIELDS_ERR_ARGUMENT);
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"Error-[getInvoiceInfo]: Param Error:pKELVAIMG = NULL.",
                                            "Error-[getInvoiceInfo]: getInvoiceInfo Failed."}));
    }
    EXPECT_EQ(getInvoiceInfoWithoutKey(nullptr, 2, &info), BILLFIELDS_ERR_ARGUMENT);
    // Without a key line these two kinds succeed but find nothing, although the page has text. The
    // caller still owns the empty record and has to free it.
    for (int kind : {0, 1}) {
        ASSERT_EQ(getInvoiceInfoWithoutKey(&page.page(), kind, &info), 0);
        EXPECT_EQ(info->InvoiceNo, nullptr);
        EXPECT_EQ(info->DueDateInfo.DueDate, nullptr);
        EXPECT_EQ(info->Terms, nullptr);
        freeInvoiceInfo(info);
    }
}

TEST(BillFieldsEntryPoints, ExpressionAndTextHelpers) {
    std::vector<int> v;
    {
        LogCapture log;
        // A bad expression and a plain mismatch both return -1; only the log tells them apart, as
        // the next block shows.
        EXPECT_EQ(pcreSearch(L"(unclosed", kCaseless, L"text", 0, v), -1);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Error-[pcreSearch]: pcre32_compile Failed.",
                                                       "Error-[pcreSearch]: pcreSearch Failed."}));
    }
    {
        LogCapture log;
        EXPECT_EQ(pcreSearch(L"z", kCaseless, L"text", 0, v), -1);
        EXPECT_TRUE(log.lines.empty());
    }
    // Asserted, because the offsets below are read by index. The n at offset 1 is followed by v,
    // so the match is the upper-case NO at 8 to 10.
    ASSERT_GT(pcreSearch(L"(n)(\\d)?o", kCaseless, L"Invoice NO", 0, v), 0);
    EXPECT_EQ(v.size(), 12u); // 3 x 2 groups + 6
    EXPECT_EQ(v[0], 8);
    EXPECT_EQ(v[1], 10);
    // Offsets come in pairs: 0 and 1 for the match, 2 and 3 for the first group, 4 and 5 for the
    // second. The optional digit took no part, hence -1.
    EXPECT_EQ(v[4], -1); // the unset group

    // A window of three slides over seven letters and gives 7 - 3 + 1 = 5 pieces, joined as
    // alternatives of an expression. A text shorter than the window comes back whole.
    EXPECT_EQ(getTrigrams(L"invoice", 3), L"inv|nvo|voi|oic|ice");
    EXPECT_EQ(getTrigrams(L"no", 3), L"no");
    // Neighbouring separators leave no empty pieces: the full stop and the space after "Inv" count
    // as one gap. An empty input still yields one empty piece, not an empty list.
    EXPECT_EQ(pcreSplit(L"[\\.:\\s]", L"Inv. No:  5"), (WideList{L"Inv", L"No", L"5"}));
    EXPECT_EQ(pcreSplit(L"\\s", L""), (WideList{L""}));
    EXPECT_EQ(oneCharacterSplit(L" ", L" 12  34 "), (WideList{L"12", L"34"}));
    std::wstring t = L"a b c";
    // The same replacement shows in the exclusion expressions, where a phrase's space becomes an
    // optional blank so that labels read without it still fit.
    replaceWideSubstring(t, L" ", L"(\\s)?");
    EXPECT_EQ(t, L"a(\\s)?b(\\s)?c");
    // A left edge of 0 is enough to make a rectangle count as null, whatever the other sides hold.
    EXPECT_TRUE(isNullRect({0, 10, 20, 30}));
    EXPECT_FALSE(isNullRect({5, 10, 20, 30}));
}

// ---- Key-line search ----

TEST(BillFieldsKeyLines, KeyLineTest) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    // Kind 0 asks for the label at the start of the line, as for invoice numbers; kind 1 accepts
    // it further in, as for due dates. The rectangle has a usable default, so only the case about
    // rectangles spells it out.
    struct Case {
        const wchar_t* phrase;
        const wchar_t* text;
        int kind;
        bool found;
        const wchar_t* remainder;
        _OcrRect rect = {100, 100, 900, 150};
    };
    const Case cases[] = {
        {L"Invoice No", L"Invoice No: 12345", 0, true, L": 12345"},
        {L"Invoice No", L"Invoce No 7", 0, true, L" 7"},              // one letter dropped from a long word
        {L"Invoice No", L"Invoice Ne 7", 0, false, L""},              // a two-letter word must match exactly
        {L"Invoice No", L"Total Invoice No 55", 0, false, L""},       // the label must start the line
        {L"Invoice No", L"Invoice Date Invoice No 5", 0, false, L""}, // no later start is tried
        {L"Invoice No", L"Invoice No: 12345", 0, false, L"", {0, 100, 900, 150}}, // unusable rectangle
        {L"Due Date", L"Payment Due Date 05/31", 1, true, L" 05/31"},             // anywhere in the line
        {L"Due Date", L"Update Due Date 05/31", 1, true, L" Due Date 05/31"}, // first occurrence of "date"
        {L"Due", L"Pay by: due 5 May", 1, false, L""},        // key words only before the first colon
        {L"Invoice #", L"Invoice #: A-1", 0, true, L": A-1"}, // a one-character key word
    };
    for (const Case& c : cases) {
        _OcrLineResults line{};
        // The line record takes a writable pointer, so the case's constant text is copied into a
        // buffer that outlives the call.
        std::wstring text = c.text;
        line.text = text.data();
        line.rect = c.rect;
        std::wstring remainder;
        EXPECT_EQ(checkIsKeyLine(line, c.phrase, remainder, c.kind), c.found) << wstringToString(c.text);
        // The remainder is compared only for a hit; for a miss the table's empty string is a mere
        // filler.
        if (c.found) {
            EXPECT_EQ(remainder, c.remainder) << wstringToString(c.text);
        }
    }
    // One inserted letter, the same slip that "Invoce No 7" is forgiven above. Against an empty
    // string the distance is the other string's length.
    EXPECT_EQ(getLevenshteinDistance(L"invoce", L"invoice"), 1);
    EXPECT_EQ(getLevenshteinDistance(L"", L"abc"), 3);
    // The kinds differ here as they do for key lines: kind 0 anchors every alternative to the line
    // start, kind 1 leaves the phrase free to stand anywhere.
    EXPECT_EQ(getExclusionKeyRegex({L"Invoice Date", L"Total"}, 0), L"^\\s*Invoice(\\s)?Date|^\\s*Total");
    EXPECT_EQ(getExclusionKeyRegex({L"Amount Due"}, 1), L"Amount(\\s)?Due");
}

TEST(BillFieldsKeyLines, PrefilterPatternsAreUnique) {
    PatternList patterns;
    // Patterns come from a phrase's first word. "Invoice" gives an anchored four-letter start and
    // then sliding windows of four, so "Invoice Number" adds nothing new. The three-letter "Due"
    // gives one pattern for each letter that may be misread, and "No" is used as it is.
    getKeyTrigramsList({L"Invoice No", L"Invoice Number", L"Due", L"No"}, patterns, 0);
    std::vector<std::wstring> got;
    for (const auto& p : patterns)
        got.push_back(p.first);
    EXPECT_EQ(got, (std::vector<std::wstring>{L"^\\s*Invo", L"nvoi", L"voic", L"oice", L"^\\s*.?ue",
                                              L"^\\s*D.{1}e", L"^\\s*Du.?", L"^\\s*No"}));
    EXPECT_EQ(patterns[0].second, L"Invoice No"); // the first phrase keeps a shared pattern
}

TEST(BillFieldsKeyLines, PageScan) {
    Settings s;
    // "Due" is deliberately a phrase of both fields, which makes the outcome depend on whether the
    // due-date list is still open.
    ASSERT_EQ(s.init({"Invoice No, Due", nullptr, "\\d+"}, {"Due Date, Due", nullptr, "\\d+"}, {}), 0);
    const Page page({
        {L"Due 05/01", {100, 100, 400, 150}},      // single-word phrase: the list stays open
        {L"Due Date 05/31", {100, 200, 400, 250}}, // phrase with a space: the list closes
        {L"Due Date 06/30", {100, 300, 400, 350}}, // no more due date: an invoice-number label
        {L"Invoice No 77", {100, 400, 400, 450}},
    });
    CandidateList invoiceNo, dueDate, terms;
    getLineRectAndValueWithKey(page.page(), g_vInvoiceNoKey, g_vDueDateKey, g_vTermsKey, invoiceNo, dueDate,
                               terms);
    // The sizes are asserted before the entries are indexed. The first line lacks "Date", so the
    // longer phrase fails and "Due" takes it.
    ASSERT_EQ(dueDate.size(), 2u);
    EXPECT_EQ(dueDate[0].key, L"Due");
    EXPECT_EQ(dueDate[0].remainder, L" 05/01");
    EXPECT_EQ(dueDate[1].key, L"Due Date");
    // The due-date labels are no invoice-number labels, though "Due" is an invoice-number phrase too.
    ASSERT_EQ(invoiceNo.size(), 2u);
    // This line came after the due-date list had closed, so it fell to the invoice-number phrase
    // "Due", and the word "Date" stayed in the remainder.
    EXPECT_EQ(invoiceNo[0].remainder, L" Date 06/30");
    EXPECT_EQ(invoiceNo[1].remainder, L" 77");
    EXPECT_TRUE(terms.empty());
}

// ---- Value checks ----

TEST(BillFieldsValues, DueDates) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    struct Case {
        const wchar_t* text;
        int country;
        const wchar_t* value;
        int year, month, day;
    };
    // The text keeps the order of the document, and only the numbers are sorted into day and
    // month. For 04/13/2024 the country asks for the day first, but 13 cannot be a month, so the
    // two are swapped while the text stays 04-13-2024.
    const Case cases[] = {
        {L"15th-Mar-2024", 0, L"15-Mar-2024", 2024, 3, 15},
        {L"03/04/2024", 0, L"03-04-2024", 2024, 4, 3},
        {L"03/04/2024", 2, L"03-04-2024", 2024, 3, 4}, // month first
        {L"13/04/2024", 15, L"13-04-2024", 2024, 4, 13},
        {L"04/13/2024", 0, L"04-13-2024", 2024, 4, 13},
        {L"2024-03-15", 0, L"2024-03-15", 2024, 3, 15},
        {L"15. 03. 24", 0, L"15-03-24", 2024, 3, 15},   // two-digit year
        {L"3O-O5-2O24", 0, L"30-05-2024", 2024, 5, 30}, // letters read for digits
        {L"soon", 0, L"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Three steps in a fixed order: the text is normalised, then split into numbers, then a
        // short year is widened. The last one works on what the second left in the record.
        const std::wstring value = checkDueDate(c.text);
        EXPECT_EQ(value, c.value) << wstringToString(c.text);
        if (value.empty()) continue;
        // A fresh zeroed record for each date, so that no number of the previous one can pass for
        // a result.
        _InvoiceInfo info{};
        formatDueDateToInt(value, c.country, &info);
        correctYear(&info);
        EXPECT_EQ(info.DueDateInfo.Year, c.year) << wstringToString(c.text);
        EXPECT_EQ(info.DueDateInfo.Month, c.month) << wstringToString(c.text);
        EXPECT_EQ(info.DueDateInfo.Day, c.day) << wstringToString(c.text);
    }
    // Year first with a month name, short years, too few numbers.
    const struct {
        // These go straight to the number step, since some of them would not pass the rule. Short
        // years get 2000 added: 202 becomes 2202 and 5 becomes 2005. With only two numbers the
        // year stays 0 and is widened to 2000, while month and day remain 0.
        const wchar_t* text;
        int year, month, day;
    } numbers[] = {{L"2024 15 Mar", 2024, 3, 15},
                   {L"1-2-202", 2202, 2, 1},
                   {L"1-2-5", 2005, 2, 1},
                   {L"15-03", 2000, 0, 0}};
    for (const auto& n : numbers) {
        _InvoiceInfo info{};
        formatDueDateToInt(n.text, 0, &info);
        correctYear(&info);
        EXPECT_EQ(info.DueDateInfo.Year, n.year);
        EXPECT_EQ(info.DueDateInfo.Month, n.month);
        EXPECT_EQ(info.DueDateInfo.Day, n.day);
    }
}

TEST(BillFieldsValues, TermsAndInvoiceNumbers) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    // "Net 0" gives no value, yet payment on receipt is reported as 0 days. The four digits of
    // 1500 pass here because the upper limit is applied later, by FinishTerms.
    const std::pair<const wchar_t*, const wchar_t*> terms[] = {
        {L"Net 30", L"30"}, {L"Net 3O", L"30"}, // the looser expression accepts a letter O
        {L"Net 0", L""},    {L"Due on receipt", L"0"}, {L"Net 1500", L"1500"}, {L"Thank you", L""},
    };
    for (const auto& [text, value] : terms)
        EXPECT_EQ(checkTerms(text), value) << wstringToString(text);

    // The day count: over 999 is logged and dropped.
    _InvoiceInfo info{};
    SetField(info.Terms, L"1500");
    LogCapture log;
    // The first argument is the caller's name and serves only as the tag of the log line expected
    // below.
    FinishTerms("getTermsWithKeyLine", &info);
    EXPECT_EQ(info.Terms, nullptr);
    EXPECT_TRUE(log.contains("Error-[getTermsWithKeyLine]: Terms.Size Err.Terms = 1500"));

    // The rule cuts the number out of the punctuation and blanks around it. "No." has no digit, so
    // nothing is left.
    EXPECT_EQ(checkInvoiceNo(L": INV-0042 "), L"INV-0042");
    EXPECT_EQ(checkInvoiceNo(L"No."), L"");
    // A key without a rule is accepted this time because the terms settings are complete.
    ASSERT_EQ(s.init({"Invoice No"}, {}, {"Terms", nullptr, "net\\s*\\d+"}), 0);
    EXPECT_EQ(checkInvoiceNo(L" A 1 "), L" A 1 "); // without an expression the text stands as it is
}

TEST(BillFieldsValues, TermsWithoutKeyLines) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    // The number 5512 stands higher on the page, but its line does not fit the terms expression,
    // so the second line must win.
    const Page withTerms({{L"Order 5512", {100, 100, 500, 150}}, {L"Net 45", {100, 200, 500, 250}}});
    const Page without({{L"Thank you", {100, 100, 500, 150}}, {L"Order 512 of 12", {100, 200, 500, 250}}});
    _InvoiceInfo* info = nullptr;
    ASSERT_EQ(getInvoiceInfoWithoutKey(&withTerms.page(), 2, &info), 0);
    EXPECT_EQ(Text(info->Terms), L"45");
    EXPECT_TRUE(SameRect(info->TermsRect, withTerms.line(1).rect));
    // The next call overwrites the raw pointer, so the first record has to be freed before it.
    freeInvoiceInfo(info);
    // No line the expression accepts: the first number on the page, with no rectangle.
    ASSERT_EQ(getInvoiceInfoWithoutKey(&without.page(), 2, &info), 0);
    // 512 is taken because it comes before 12 in the line.
    EXPECT_EQ(Text(info->Terms), L"512");
    EXPECT_TRUE(SameRect(info->TermsRect, {0, 0, 0, 0}));
    freeInvoiceInfo(info);
}

// ---- Value location ----

TEST(BillFieldsLocation, ValuesBesideAndBelowTheirLabels) {
    Settings s;
    ASSERT_EQ(s.standard(), 0);
    struct Case {
        const char* name;
        Page page;
        int field; // 0 invoice number, 1 due date, 2 terms
        const wchar_t* value;
        int valueLine; // -1: the value's rectangle is not checked
    };
    // In the second case the gap to the right is 450 - 400 = 50 and the one below 170 - 150 = 20,
    // less than eight times nearer, so the right side wins. In the third the gaps are 1600 and 10,
    // and the line below wins. A value's rectangle is that of its whole line, even when the rule
    // takes only part of the text, as with "INV-0042 paid".
    const Case cases[] = {
        {"number on the line below",
         Page({{L"Invoice No.", {100, 100, 400, 150}}, {L"INV-0042 paid", {100, 170, 500, 220}}}), 0,
         L"INV-0042", 1},
        {"right wins over a nearer line below",
         Page({{L"Invoice No", {100, 100, 400, 150}},
               {L"R-1", {450, 100, 650, 150}},
               {L"B-2", {100, 170, 300, 220}}}),
         0, L"R-1", 1},
        {"below wins when eight times nearer",
         Page({{L"Invoice No", {100, 100, 400, 150}},
               {L"R-1", {2000, 100, 2200, 150}},
               {L"B-2", {100, 160, 300, 210}}}),
         0, L"B-2", 2},
        {"the longer phrase first, though lower on the page",
         Page({{L"Invoice 11", {100, 100, 400, 150}}, {L"Invoice Number 22", {100, 900, 600, 950}}}), 0,
         L"22", 1},
        {"due date only below",
         Page({{L"Due Date", {100, 100, 400, 150}}, {L"31 May 2024", {100, 170, 500, 220}}}), 1,
         L"31-May-2024", 1},
        {"terms split over two lines below",
         Page({{L"Payment Terms", {100, 100, 600, 150}},
               {L"Net", {100, 170, 250, 220}},
               {L"30", {100, 240, 200, 290}}}),
         2, L"30", -1},
        {"terms number as a piece right of the line below",
         Page({{L"Payment Terms", {100, 100, 600, 150}},
               {L"Net", {100, 170, 250, 220}},
               {L"30", {270, 170, 330, 220}}}),
         2, L"30", -1},
    };
    for (const Case& c : cases) {
        const InfoPtr info = Search(c.page);
        ASSERT_TRUE(info) << c.name;
        // The reference and the pointer both belong to the record held by info, so they are valid
        // only within this pass of the loop.
        const wchar_t* got = c.field == 0   ? info->InvoiceNo
                             : c.field == 1 ? info->DueDateInfo.DueDate
                                            : info->Terms;
        const _OcrRect& rect = c.field == 0   ? info->InvoiceNoRect
                               : c.field == 1 ? info->DueDateRect
                                              : info->TermsRect;
        EXPECT_EQ(Text(got), c.value) << c.name;
        // Checked before the cast, because -1 would turn into a huge index.
        if (c.valueLine >= 0) {
            EXPECT_TRUE(SameRect(rect, c.page.line(size_t(c.valueLine)).rect)) << c.name;
        }
    }
    // The due date's numbers come with it.
    const InfoPtr due = Search(cases[4].page);
    EXPECT_EQ(due->DueDateInfo.Year, 2024);
    EXPECT_EQ(due->DueDateInfo.Month, 5);
    EXPECT_EQ(due->DueDateInfo.Day, 31);
}

TEST(BillFieldsLocation, SpacedNumberBesideItsLabel) {
    Settings s;
    // The rule requires the space between the two groups, but the stored number comes out without
    // it.
    ASSERT_EQ(s.init({"Invoice No", nullptr, "\\d{3} \\d{4}"}, {}, {}), 0);
    const Page page({{L"Invoice No", {100, 100, 400, 150}}, {L"123 4567", {600, 100, 900, 150}}});
    const InfoPtr info = Search(page);
    EXPECT_EQ(Text(info->InvoiceNo), L"1234567");
}

// The settings the library ships read the three fields of a plain English invoice.
TEST(BillFieldsLocation, ShippedSettingsReadAnEnglishInvoice) {
    ::unsetenv("QV_SHARE_DIR");
    // The variable is cleared so that the library falls back to its own settings; the path in the
    // message tells which file was tried.
    ASSERT_EQ(initialize_InvoiceOCR(), 0) << SettingsPath();
    // The heading, the invoice date and the amount due share words with the wanted labels, and
    // none of them may supply a value.
    const Page page({
        {L"INVOICE", {200, 150, 700, 230}},
        {L"Invoice Date: 01/05/2024", {200, 300, 1100, 350}},
        {L"Invoice No: INV-2024-0012", {200, 370, 1100, 420}},
        {L"Due Date: 31/05/2024", {200, 440, 1100, 490}},
        {L"Payment Terms: Net 30", {200, 510, 1100, 560}},
        {L"Amount Due: $1,200.00", {200, 900, 1100, 950}},
    });
    const InfoPtr info = Search(page);
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(info->InvoiceNo), L"INV-2024-0012");
    EXPECT_TRUE(SameRect(info->InvoiceNoRect, page.line(2).rect));
    EXPECT_EQ(Text(info->DueDateInfo.DueDate), L"31-05-2024");
    // The search ran with country 0, and 31 can only be the day.
    EXPECT_EQ(info->DueDateInfo.Year, 2024);
    EXPECT_EQ(info->DueDateInfo.Month, 5);
    EXPECT_EQ(info->DueDateInfo.Day, 31);
    EXPECT_EQ(Text(info->Terms), L"30");
}
