// Value location: per field, which key line is tried first and where its value is printed, behind the
// label, on the nearest line to the right or on the nearest line below.
#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace billfields {
namespace {

// The labels of the detail and result lines of each field.
struct FieldLabels {
    const char* function;
    const char* lineText;
    const char* key;
    const char* remainder;
    const char* keyLine;
    const char* valueLine;
};
// The index is the field kind, in the order that FieldOf and RectOf test it: 0 for the invoice
// number, 1 for the due date, 2 for the terms. A new kind needs a row here and a branch in both of
// those.
constexpr FieldLabels kLabels[3] = {
    {"getInvoiceNoWithKeyLine", "InvoiceNo.KeyLineText", "InvoiceNo.Key", "InvoiceNo.KeyLineTextWithoutKey",
     "InvoiceNo.KeyLine", "InvoiceNo.ValueLine"},
    {"getDueDateWithKeyLine", "DueDate.KeyLineText", "DueDate.Key", "DueDate.KeyLineTextWithoutKey",
     "DueDate.KeyLine", "DueDate.ValueLine"},
    {"getTermsWithKeyLine", "Terms.KeyLineText", "Terms.Key", "Terms.KeyLineTextWithoutKey", "Terms.KeyLine",
     "Terms.ValueLine"},
};

// A null text reads as an empty string, because building a std::wstring from a null pointer is
// undefined.
std::wstring TextOf(const _OcrLineResults& line) {
    return line.text != nullptr ? std::wstring(line.text) : std::wstring();
}

// One operand is widened to double before each subtraction, so extreme coordinates cannot overflow
// int32_t.
double Distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return std::hypot(double(x1) - x0, double(y1) - y0);
}

// From the key's top-right corner to the line's top-left corner.
double RightDistance(const _OcrRect& key, const _OcrRect& line) {
    return Distance(key.right, key.top, line.left, line.top);
}

// From the key's bottom-left corner to the line's top-left corner.
double BottomDistance(const _OcrRect& key, const _OcrRect& line) {
    return Distance(key.left, key.bottom, line.left, line.top);
}

// The candidate that no other candidate precedes, the first such in page order.
template <typename Precedes>
std::optional<size_t> Foremost(const std::vector<NeighbourLine>& lines, Precedes precedes) {
    // Every pair is compared instead of sorting, since the callers' relations also test for
    // overlap and so do not form a full ordering. Both relations demand a strictly smaller
    // distance, so the nearest line is never preceded and only an empty list gives nullopt.
    for (size_t c = 0; c < lines.size(); ++c) {
        bool preceded = false;
        for (size_t d = 0; d < lines.size() && !preceded; ++d)
            preceded = d != c && precedes(lines[d].rect, lines[c].rect);
        if (!preceded) return c;
    }
    return std::nullopt;
}

// An invoice number from a text: its first word, else the whole text without its white space.
std::wstring InvoiceNoFrom(const std::wstring& text) {
    // oneCharacterSplit drops empty pieces, so leading blanks do not hide the first word. With an
    // empty check rule, "AB 12" gives "AB" from the first word alone. In the second attempt the
    // rule still sees the blanks; they are removed only from what it matched.
    if (text.empty()) return {};
    const WideList words = oneCharacterSplit(L" ", text);
    std::wstring value = words.empty() || words[0].empty() ? std::wstring() : checkInvoiceNo(words[0]);
    if (value.empty()) value = RemoveWhiteSpace(checkInvoiceNo(text));
    return value;
}

// The pointer itself is returned by reference so that SetField can replace it. Null means that the
// field has not been found yet, which is what Locate tests.
wchar_t*& FieldOf(int kind, _InvoiceInfo* record) {
    return kind == 0 ? record->InvoiceNo : kind == 1 ? record->DueDateInfo.DueDate : record->Terms;
}

_OcrRect& RectOf(int kind, _InvoiceInfo* record) {
    return kind == 0 ? record->InvoiceNoRect : kind == 1 ? record->DueDateRect : record->TermsRect;
}

// The index is the place in the sorted candidate list, not the position on the page.
void LogCandidate(int kind, size_t index, const Candidate& c) {
    const FieldLabels& l = kLabels[kind];
    InfoLog(l.function, l.lineText, index, TextOf(c.line));
    InfoLog(l.function, l.key, c.key);
    InfoLog(l.function, l.remainder, c.remainder);
}

// The value and its box are read back from the record, so this must run after Store. A null value
// becomes an empty text, which ResultLog drops.
void LogResult(int kind, const Candidate& c, _InvoiceInfo* record) {
    const FieldLabels& l = kLabels[kind];
    ResultLog(l.function, l.keyLine, TextOf(c.line), c.line.rect);
    const wchar_t* value = FieldOf(kind, record);
    ResultLog(l.function, l.valueLine, value != nullptr ? value : L"", RectOf(kind, record));
}

// Longer key phrases first; among equal lengths, with byLabelDistance, the line that reads most
// nearly like the bare label, else page order.
void OrderCandidates(CandidateList& candidates, bool byLabelDistance) {
    // With the remainder cut out, only the label part of the line is compared with the key. For
    // the line "Invoice No: 123", the key "invoice no" and the remainder " 123", "Invoice No:" is
    // left, at distance 1 for the colon. A remainder that does not occur in the line cuts nothing.
    auto labelDistance = [](const Candidate& c) {
        std::wstring text = TextOf(c.line);
        if (!c.remainder.empty())
            if (const size_t at = text.find(c.remainder); at != std::wstring::npos)
                text.erase(at, c.remainder.size());
        return getLevenshteinDistance(LowerAscii(text), LowerAscii(c.key));
    };
    // The sort has to be stable: candidates that compare equal keep the order in which they were
    // passed in.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        // A key such as "due date" (8 characters) goes before "date" (4), so the more specific
        // label is tried first.
        if (a.key.size() != b.key.size()) return a.key.size() > b.key.size();
        return byLabelDistance && labelDistance(a) < labelDistance(b);
    });
}

NeighbourLine RightOnly(const _OcrRect& key, const _OcrPageResults& page) {
    NeighbourLine right, bottom;
    getRightLineAndBottomLineWithKey(key, page, &right, &bottom);
    return right;
}

// Tries the terms on the lines below a terms key line, joining pieces that OCR split.
void TermsBelow(const _OcrRect& key, const _OcrPageResults& page, _InvoiceInfo* record) {
    const char* fn = "getTermsWithKeyLine";
    // The names form a small grid: r1 and b1 lie right of and below the key, r2 and b2 right of
    // and below b1, and r3 right of b2. Each further search starts from the box found before it,
    // so it is skipped when that box is null.
    NeighbourLine r1, b1, r2, b2, r3;
    getRightLineAndBottomLineWithKey(key, page, &r1, &b1);
    if (!isNullRect(b1.rect)) {
        getRightLineAndBottomLineWithKey(b1.rect, page, &r2, &b2);
        if (!isNullRect(b2.rect)) r3 = RightOnly(b2.rect, page);
    }
    if (r1.usable()) InfoLog(fn, "getTermsByKey.RightLineText", r1.text);
    // A piece at most 0.5 cm right of a line's end belongs to it.
    auto join = [](NeighbourLine& line, const NeighbourLine& piece) {
        // At 300 dpi a gap of 59 pixels (0.4995 cm) joins and one of 60 (0.508 cm) does not;
        // overlapping pieces have a negative gap and join too. The text is appended without a
        // blank and the box is not widened, so a value found in a joined line is stored with the
        // box of its first piece.
        if (line.usable() && piece.usable() && Centimetres(piece.rect.left - line.rect.right, g_nDpiX) <= 0.5)
            line.text += piece.text;
    };
    join(b1, r2);
    if (b1.usable()) InfoLog(fn, "getTermsByKey.BottomLineText", b1.text);
    join(b2, r3);
    if (b2.usable()) InfoLog(fn, "getTermsByKey.BottomBottomLineText", b2.text);

    // The attempts run from the nearest text to the farthest: first r1 against b1, then b2 alone,
    // then both lower lines together. Each later one runs only while Terms is still null.
    checkRightLineValueAndBottomLineValue(BILLFIELDS_KIND_TERMS, key, &r1, b1, record);
    if (record->Terms == nullptr)
        checkRightLineValueAndBottomLineValue(BILLFIELDS_KIND_TERMS, key, nullptr, b2, record);
    if (record->Terms == nullptr && b1.usable() && b2.usable()) {
        // This serves terms that wrap over two lines: "Net" above "30 days" is checked as "Net 30
        // days". The box stays that of the upper line.
        NeighbourLine both = b1;
        both.text += L' ' + b2.text;
        checkRightLineValueAndBottomLineValue(BILLFIELDS_KIND_TERMS, key, nullptr, both, record);
    }
}

// Goes through the ordered candidates until the field is set; fromCandidate tries one candidate.
template <typename Try>
void Locate(int kind, const CandidateList& candidates, _InvoiceInfo* record, Try fromCandidate) {
    // A field that is already set ends the loop before any candidate is tried, so an earlier find
    // is not overwritten.
    for (size_t i = 0; i < candidates.size() && FieldOf(kind, record) == nullptr; ++i) {
        const Candidate& c = candidates[i];
        // Without a box there is nothing to measure neighbours from, so the candidate is passed
        // over.
        if (isNullRect(c.line.rect)) continue;
        LogCandidate(kind, i, c);
        // False means that this key line led to no value and the next candidate gets its turn;
        // true logs the result and ends the search.
        if (!fromCandidate(c)) continue;
        LogResult(kind, c, record);
        return;
    }
}

// Text and box are written together, so that the box in the record belongs to the stored value.
void Store(int kind, const std::wstring& value, const _OcrRect& rect, _InvoiceInfo* record) {
    SetField(FieldOf(kind, record), value);
    RectOf(kind, record) = rect;
}

} // namespace

bool isRightLineWithKey(const _OcrRect& line, const _OcrRect& key) {
    // Centres are compared, not edges, so a line whose box overlaps the end of the key still
    // counts as right of it.
    if ((line.left + line.right) / 2 <= (key.left + key.right) / 2) return false;
    // The centre of the lower box must fall within the height of the taller one, which tolerates
    // different font sizes. A key from 100 to 120 has its centre at 110 and so matches a line from
    // 90 to 130. For equal heights the line's centre is tested.
    if (key.bottom - key.top < line.bottom - line.top) {
        const int32_t keyCentre = (key.top + key.bottom) / 2;
        return keyCentre >= line.top && keyCentre <= line.bottom;
    }
    const int32_t lineCentre = (line.top + line.bottom) / 2;
    return lineCentre >= key.top && lineCentre <= key.bottom;
}

bool isBottomLineWithKey(const _OcrRect& line, const _OcrRect& key) {
    // A slight overlap is allowed for boxes that touch. At 300 dpi the line's top may lie from 11
    // pixels above the key's bottom to 472 pixels below it, and sideways the line may miss the key
    // by up to 1 cm. If g_nDpiY is not positive, Centimetres returns a huge value of either sign
    // and no line counts as below.
    const double below = Centimetres(line.top - key.bottom, g_nDpiY);
    return below > -0.1 && below < 4.0 && Centimetres(line.right - key.left, g_nDpiX) >= -1.0 &&
           Centimetres(line.left - key.right, g_nDpiX) <= 1.0;
}

void getRightLineAndBottomLineWithKey(const _OcrRect& key, const _OcrPageResults& page, NeighbourLine* right,
                                      NeighbourLine* bottom) {
    // One line can enter both lists, as the two tests do not exclude each other. Both outputs are
    // always overwritten, with a default NeighbourLine when nothing was found, so neither pointer
    // may be null.
    std::vector<NeighbourLine> rights, bottoms;
    for (uint32_t b = 0; page.arrayBlockResults != nullptr && b < page.blockCount; ++b) {
        const _OcrBlockResults& block = page.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            const _OcrRect& r = line.rect;
            // Only the key's box is known here, so the key line is recognised by its four edges;
            // without this it could become its own neighbour.
            if (r.left == key.left && r.top == key.top && r.right == key.right && r.bottom == key.bottom)
                continue;
            if (isRightLineWithKey(r, key)) rights.push_back(NeighbourLine{r, TextOf(line)});
            if (isBottomLineWithKey(r, key)) bottoms.push_back(NeighbourLine{r, TextOf(line)});
        }
    }
    // The nearest wins, but never before a line that lies wholly in front of it.
    const auto r = Foremost(rights, [&](const _OcrRect& a, const _OcrRect& b) {
        // Being nearer is not enough to displace a line that ends before the nearer one starts.
        // With the key's top-right corner at (100, 100), a line from 110 to 130 with its top at 60
        // is 41.2 away, and one starting at 135 with its top at 100 is 35 away. As 135 > 130,
        // neither precedes the other and page order decides.
        return a.left <= b.right && RightDistance(key, a) < RightDistance(key, b);
    });
    const auto d = Foremost(bottoms, [&](const _OcrRect& a, const _OcrRect& b) {
        return a.top <= b.bottom && BottomDistance(key, a) < BottomDistance(key, b);
    });
    *right = r ? rights[*r] : NeighbourLine{};
    *bottom = d ? bottoms[*d] : NeighbourLine{};
}

bool compareRightRectAndBottomRect(const _OcrRect& key, const _OcrRect& right, const _OcrRect& bottom) {
    // The right side is strongly favoured: the lower line must be more than eight times nearer.
    // With the bottom at 10, a right line at 90 loses (80 < 90) but one at 80 wins.
    return 8.0 * BottomDistance(key, bottom) < RightDistance(key, right);
}

void checkRightLineValueAndBottomLineValue(int kind, const _OcrRect& key, const NeighbourLine* right,
                                           const NeighbourLine& bottom, _InvoiceInfo* record) {
    // The right line may be null when the caller has only a lower line to offer. A missing or
    // unusable line becomes an empty text and yields no value.
    const std::wstring rightText = right != nullptr && right->usable() ? right->text : std::wstring();
    const std::wstring bottomText = bottom.usable() ? bottom.text : std::wstring();
    std::wstring rightValue, bottomValue;
    if (kind == BILLFIELDS_KIND_INVOICE_NO) {
        InfoLog("checkRightLineValueAndBottomLineValue", "InvoiceNo.RightLineText", rightText);
        InfoLog("checkRightLineValueAndBottomLineValue", "InvoiceNo.BottomLineText", bottomText);
        rightValue = InvoiceNoFrom(rightText);
        bottomValue = InvoiceNoFrom(bottomText);
    } else {
        if (kind == BILLFIELDS_KIND_DUE_DATE) {
            InfoLog("checkRightLineValueAndBottomLineValue", "DueDate.RightLineText", rightText);
            InfoLog("checkRightLineValueAndBottomLineValue", "DueDatey.BottomLineText", bottomText);
        }
        auto check = kind == BILLFIELDS_KIND_DUE_DATE ? checkDueDate : checkTerms;
        // Blank text is kept away from the check, which returns its input unchanged when no rule
        // is set.
        if (const std::wstring t = TrimSpaces(rightText); !t.empty()) rightValue = check(t);
        if (const std::wstring t = TrimSpaces(bottomText); !t.empty()) bottomValue = check(t);
    }
    // Nothing is stored here, so the field stays as it was and the caller can go on to its next
    // attempt.
    if (rightValue.empty() && bottomValue.empty()) return;
    // The right line is dereferenced only when rightValue is not empty, which implies that the
    // pointer is set. Keep this order of tests.
    const bool takeBottom =
        rightValue.empty() ||
        (!bottomValue.empty() && compareRightRectAndBottomRect(key, right->rect, bottom.rect));
    if (takeBottom)
        Store(kind, bottomValue, bottom.rect, record);
    else
        Store(kind, rightValue, right->rect, record);
}

void getInvoiceNoWithKeyLine(CandidateList candidates, const _OcrPageResults& page, _InvoiceInfo* record) {
    try {
        // The list is taken by value, so sorting it leaves the caller's order alone.
        OrderCandidates(candidates, true);
        Locate(BILLFIELDS_KIND_INVOICE_NO, candidates, record, [&](const Candidate& c) {
            // The remainder's first word, else the whole remainder without its white space.
            const WideList words = oneCharacterSplit(L" ", c.remainder);
            // An empty remainder splits into one empty piece and a blank one into none; both send
            // the search on to the neighbouring lines.
            const bool anyWord = !words.empty() && !words[0].empty();
            const std::wstring value = anyWord ? InvoiceNoFrom(c.remainder) : std::wstring();
            if (!value.empty()) {
                // A value found behind the label gets the box of the whole key line, label
                // included.
                Store(BILLFIELDS_KIND_INVOICE_NO, value, c.line.rect, record);
            } else {
                NeighbourLine right, bottom;
                getRightLineAndBottomLineWithKey(c.line.rect, page, &right, &bottom);
                checkRightLineValueAndBottomLineValue(BILLFIELDS_KIND_INVOICE_NO, c.line.rect, &right, bottom,
                                                      record);
            }
            return record->InvoiceNo != nullptr;
        });
    } catch (...) {
        ErrorLog("getInvoiceNoWithKeyLine", "getInvoiceNoWithKeyLine Failed.");
    }
}

void getDueDateWithKeyLine(CandidateList candidates, int country, const _OcrPageResults& page,
                           _InvoiceInfo* record) {
    try {
        OrderCandidates(candidates, false);
        Locate(BILLFIELDS_KIND_DUE_DATE, candidates, record, [&](const Candidate& c) {
            if (const std::wstring value = checkDueDate(c.remainder); !value.empty()) {
                Store(BILLFIELDS_KIND_DUE_DATE, value, c.line.rect, record);
            } else {
                NeighbourLine right, bottom;
                getRightLineAndBottomLineWithKey(c.line.rect, page, &right, &bottom);
                checkRightLineValueAndBottomLineValue(BILLFIELDS_KIND_DUE_DATE, c.line.rect, &right, bottom,
                                                      record);
            }
            if (record->DueDateInfo.DueDate == nullptr) return false;
            // The order matters: formatDueDateToInt writes the year as printed, and correctYear
            // then expands a short one such as 24 to 2024.
            formatDueDateToInt(record->DueDateInfo.DueDate, country, record);
            correctYear(record);
            return true;
        });
    } catch (...) {
        ErrorLog("getDueDateWithKeyLine", "getDueDateWithKeyLine Failed.");
    }
}

void getTermsWithKeyLine(CandidateList candidates, const _OcrPageResults& page, _InvoiceInfo* record) {
    try {
        OrderCandidates(candidates, false);
        // This tells terms located by this call from terms that were already in the record; only
        // the former go through FinishTerms.
        bool found = false;
        Locate(BILLFIELDS_KIND_TERMS, candidates, record, [&](const Candidate& c) {
            if (const std::wstring value = checkTerms(c.remainder); !value.empty())
                Store(BILLFIELDS_KIND_TERMS, value, c.line.rect, record);
            else
                TermsBelow(c.line.rect, page, record);
            return found = record->Terms != nullptr;
        });
        // Accepted or dropped by the day-count check, no further candidate is tried.
        if (found) FinishTerms("getTermsWithKeyLine", record);
    } catch (...) {
        // Exceptions end here and do not reach the caller. Nothing is rolled back, so whatever was
        // stored before the throw stays in the record.
        ErrorLog("getTermsWithKeyLine", "getTermsWithKeyLine Failed.");
    }
}

} // namespace billfields
