/*
 * Turns a document's title into a naming rule and applies a rule to a new document to propose its
 * name. createRule cuts the title into tokens, ties them to page lines or dates, and fuses
 * neighbours that were read from one line. Rules can then be compared with isMatch and combined
 * with getMergeRule. For a new document, buildName walks the components in order and fills each
 * from fixed text, a date, a page line or an extracted title. Positions are compared after scaling
 * to one base resolution. Analyzer failures travel as errors, while having nothing to propose is
 * an empty optional.
 */
#include "Learning.h"

#include "Personalize/LocaleManager.h"

#include "LocaleKit/LocaleKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Personalize::Learning {

using MeanType = FileUtil::MeanType;

// --- Learning ---

Outcome<std::optional<Rule>> createRule(const DocumentInfo& document) {
    const auto analyzer = LocaleManager::getInstance(document.language);
    if (!analyzer) return analyzer.error();
    const auto words = (*analyzer)->getMeanTokens(document.title);
    if (!words) return words.error();
    const auto read = FileUtil::getInstance().getOCRText(document.ocrBinaryFilePath);
    // OCR text that cannot be read means that no rule can be learned, so the result is empty and
    // not an error.
    if (!read) return std::optional<Rule>();
    QList<OCRText> lines = *read;
    // Tallest lines first, then topmost; the sort keeps lines equal in both in their order.
    std::stable_sort(lines.begin(), lines.end(), [](const OCRText& a, const OCRText& b) {
        if (a.height != b.height) return a.height > b.height;
        return a.position.posTop < b.position.posTop;
    });
    QList<Component> components;
    // A token takes the first line that holds it, so the sorting above decides that a word found
    // in both a heading and small print is tied to the heading.
    for (const LocaleManager::AnalyzeWord& word : *words)
        components.append((*analyzer)->getNewComponent(word, document.extractedDates, lines));
    // Fusing must come before the format is joined, because the format is the concatenation of the
    // values that remain.
    margeComponent(components);
    if (components.isEmpty()) return std::optional<Rule>();
    Rule rule;
    for (const Component& c : components)
        rule.format += c.value;
    rule.dpi = document.dpi;
    rule.components = components;
    rule.usedCount = 1;
    rule.baseDocumentId = document.id;
    return std::optional<Rule>(rule);
}

// Looks at three neighbours at a time and replaces word, symbol, word by one component when both
// words have the same position, that is, come from the same page line. The symbol is dropped
// because the line's own text already contains it.
void margeComponent(QList<Component>& components) {
    using LocaleKit::StringOps::characterCount;
    qsizetype i = 0;
    while (i + 2 < components.size()) {
        const Component& a = components[i];
        const Component& s = components[i + 1];
        const Component& b = components[i + 2];
        // Both positions must be present as well as equal; two absent positions say nothing about
        // a common line.
        if (a.type == MeanType::Date || a.type == MeanType::Symbol || s.type != MeanType::Symbol ||
            !a.position || !b.position || *a.position != *b.position) {
            ++i;
            continue;
        }
        Component fused;
        // An Undefined first word gives way to the second one, so the more specific type names the
        // fused component.
        const Component& named = a.type == MeanType::Undefined ? b : a;
        fused.value = named.value;
        fused.type = named.type;
        fused.position = a.position;
        // Text to ignore survives only if it lies outside both words. For the line "No.
        // ACME-Invoice", the first word ignores "No. " and "-Invoice", the second ignores "No.
        // ACME-". Only "No. " is contained in the other side, so it is kept and "ACME-Invoice"
        // remains readable.
        if (a.ignores && !a.ignores->isEmpty() && b.ignores) {
            QStringList kept;
            for (const QString& x : *a.ignores) {
                for (const QString& y : *b.ignores) {
                    if (characterCount(x) < characterCount(y)) {
                        if (y.contains(x)) kept.append(x);
                    } else if (x.contains(y)) {
                        kept.append(y);
                    }
                }
            }
            if (!kept.isEmpty()) fused.ignores = kept;
        }
        // The index stays where it is, so the fused component can be fused again: five parts of
        // one line shrink to three and then to one.
        components.remove(i, 3);
        components.insert(i, fused);
    }
}

// The comparison is one-sided: rule2 may have more components than rule1, but not fewer. Values,
// types and positions are compared index by index, each position with the dpi of its own rule.
bool isMatch(const Rule& rule1, const Rule& rule2) {
    if (rule1.format != rule2.format) return false;
    if (rule1.components.isEmpty()) return true;
    if (rule2.components.size() < rule1.components.size()) return false;
    for (qsizetype k = 0; k < rule1.components.size(); ++k) {
        const Component& c1 = rule1.components[k];
        const Component& c2 = rule2.components[k];
        if (c1.value != c2.value || c1.type != c2.type) return false;
        // Two absent positions agree. If only one is absent, the position comparison below returns
        // false.
        if (!c1.position && !c2.position) continue;
        if (!isMatch(c1.position, rule1.dpi, c2.position, rule2.dpi)) return false;
    }
    return true;
}

// Gives the factor from dpi to the base resolution, rounded to two decimals by printing and
// parsing it again; a ratio of 2/3 becomes 0.67. Both calls follow the same C locale, so the
// decimal sign fits. A dpi of zero gives a value that is not finite, which scaled() rejects.
double getRate(int64_t dpi) {
    if (dpi == baseDpi) return 1.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(baseDpi) / double(dpi));
    return std::strtod(text, nullptr);
}

namespace {

struct Box {
    int64_t top, bottom, left, right;
};

// The box scaled to the base resolution; absent when a coordinate leaves the integer range.
std::optional<Box> scaled(const Position& p, int64_t dpi) {
    const double rate = getRate(dpi);
    int64_t out[4];
    const int64_t in[4] = {p.posTop, p.posBottom, p.posLeft, p.posRight};
    for (int k = 0; k < 4; ++k) {
        const double v = std::trunc(double(in[k]) * rate);
        // The limit of 2^61 keeps the sum or difference of two coordinates inside int64_t when
        // centers and widths are worked out later.
        if (!std::isfinite(v) || std::fabs(v) > double(int64_t(1) << 61)) return std::nullopt;
        out[k] = int64_t(v);
    }
    return Box{out[0], out[1], out[2], out[3]};
}

} // namespace

bool isMatch(const std::optional<Position>& position1, int64_t dpi1, const std::optional<Position>& position2,
             int64_t dpi2) {
    // A missing position matches nothing, not even another missing one; callers that want that
    // case to agree test it first.
    if (!position1 || !position2) return false;
    const auto b1 = scaled(*position1, dpi1);
    const auto b2 = scaled(*position2, dpi2);
    if (!b1 || !b2) return false;
    // Nearly equal top left corners are enough, whatever the sizes, so a longer or shorter text
    // starting at the same place still matches.
    if (std::llabs(b1->left - b2->left) <= positionDiff && std::llabs(b1->top - b2->top) <= positionDiff)
        return true;
    const int64_t width1 = std::llabs(b1->right - b1->left), height1 = std::llabs(b1->bottom - b1->top);
    const int64_t width2 = std::llabs(b2->right - b2->left), height2 = std::llabs(b2->bottom - b2->top);
    const int64_t dx = std::llabs((b1->left + b1->right) / 2 - (b2->left + b2->right) / 2);
    const int64_t dy = std::llabs((b1->top + b1->bottom) / 2 - (b2->top + b2->bottom) / 2);
    // Otherwise the boxes must overlap or touch in both directions: the centers may be no further
    // apart than half the sum of the sizes. With 0 to 100 and 80 to 180, the half sum is 100 and
    // the centers 50 and 130 are 80 apart, so they overlap.
    if ((width1 + width2) / 2 < dx) return false;
    if ((height1 + height2) / 2 < dy) return false;
    return true;
}

// Keeps the format, positions and remaining fields of `to`, adds up the use counts and joins the
// ignored texts without duplicates. Components are paired by index, so both rules should have
// passed isMatch first; surplus components of `from` are left out.
Rule getMergeRule(const Rule& to, const Rule& from) {
    Rule merged = to;
    merged.usedCount = to.usedCount + from.usedCount;
    for (qsizetype k = 0; k < from.components.size() && k < merged.components.size(); ++k) {
        const auto& ignores = from.components[k].ignores;
        if (!ignores || ignores->isEmpty()) continue;
        auto& target = merged.components[k].ignores;
        if (!target) {
            target = *ignores;
            continue;
        }
        for (const QString& ignore : *ignores)
            if (!target->contains(ignore)) target->append(ignore);
    }
    return merged;
}

// --- Names ---

bool isSameFormat(const QList<OCRText>& ocrTexts1, int64_t dpi1, const QList<OCRText>& ocrTexts2,
                  int64_t dpi2) {
    // Two pages share a layout when three lines have identical text at matching positions. A line
    // is compared only with the first line of the same text on the other page, and a first page
    // with fewer than three lines cannot reach the count.
    if (ocrTexts1.isEmpty()) return false;
    int count = 0;
    for (const OCRText& line : ocrTexts1) {
        const auto same = std::find_if(ocrTexts2.begin(), ocrTexts2.end(),
                                       [&](const OCRText& other) { return other.text == line.text; });
        if (same == ocrTexts2.end()) continue;
        if (isMatch(line.position, dpi1, same->position, dpi2) && ++count >= 3) return true;
    }
    return false;
}

namespace {

// Builds a name part by part; `page` says whether parts with a position are read from the page lines.
Outcome<std::optional<QString>> buildName(const Rule& rule, const DocumentInfo& document,
                                          const QList<OCRText>* page) {
    // A rule without components has nothing to build from and gives no name.
    if (rule.components.isEmpty()) return std::optional<QString>();
    QString name;
    bool nothingFromDocument = true;
    for (const Component& component : rule.components) {
        if (component.type == MeanType::Symbol || component.type == MeanType::Fix) {
            name += component.value;
        } else if (component.type == MeanType::Date) {
            const auto date = getDate(component, rule.dpi, document);
            if (!date) return date.error();
            // A date that cannot be found adds nothing, and the remaining components are still
            // tried.
            if (*date) {
                name += **date;
                nothingFromDocument = false;
            }
        } else if (page && component.position) {
            const auto analyzer = LocaleManager::getInstance(document.language);
            if (!analyzer) return analyzer.error();
            // The first line at the rule's position is taken. If there is none, the component
            // stays out of the name; it is not looked up among the titles.
            const auto line = std::find_if(page->begin(), page->end(), [&](const OCRText& l) {
                return isMatch(component.position, rule.dpi, l.position, document.dpi);
            });
            if (line != page->end()) {
                name += (*analyzer)->formatIgnoreWord(component, line->text);
                nothingFromDocument = false;
            }
        } else {
            // The name built so far goes along so that a title already used in it is not added a
            // second time.
            const auto value = getRecommendValueWithoutDate(component, rule.dpi, document, name);
            if (!value) return value.error();
            if (*value) {
                name += **value;
                nothingFromDocument = false;
            }
        }
    }
    // A name made only of symbols and fixed text would be the same for every document, so it is
    // not proposed.
    if (nothingFromDocument) return std::optional<QString>();
    return std::optional<QString>(page ? replaceUnusedCharacters(name) : name);
}

} // namespace

Outcome<std::optional<QString>> getRecommendFileName(const Rule& rule, const DocumentInfo& document,
                                                     const QList<OCRText>& ocrTexts) {
    return buildName(rule, document, &ocrTexts);
}

// Without page lines, positioned components are also filled from the extracted titles, and the
// name is returned without removing characters.
Outcome<std::optional<QString>> getRecommendFileName(const Rule& rule, const DocumentInfo& document) {
    return buildName(rule, document, nullptr);
}

Outcome<std::optional<QString>> getDate(const Component& component, int64_t ruleDpi,
                                        const DocumentInfo& document) {
    // The value has the form "%Date1%"; without the percent signs it is the name of a date format.
    const auto format = LocaleManager::dateFormatFromName(QString(component.value).remove('%'));
    if (!format || *format == LocaleManager::DateFormat::NonDate) return std::optional<QString>();
    const auto analyzer = LocaleManager::getInstance(document.language);
    if (!analyzer) return analyzer.error();
    const ExtractDate* taken = nullptr;
    const ExtractDate* fallback = nullptr;
    // A date at the rule's position ends the search at once. Until then the highest score is
    // remembered as a fallback, and the earlier date stays on equal scores.
    for (const ExtractDate& date : document.extractedDates) {
        if (!(*analyzer)->isMatchDateDigits(*format, date)) continue;
        if (component.position && isMatch(component.position, ruleDpi, date.position, document.dpi)) {
            taken = &date;
            break;
        }
        if (!fallback || date.score > fallback->score) fallback = &date;
    }
    if (!taken) taken = fallback;
    // The scan date is the last resort, used only when no extracted date is complete enough.
    if (!taken && document.scanDate) taken = &*document.scanDate;
    if (!taken) return std::optional<QString>();
    return std::optional<QString>((*analyzer)->getFormatDate(*format, taken->year, taken->month, taken->day));
}

Outcome<std::optional<QString>> getRecommendValueWithoutDate(const Component& component, int64_t ruleDpi,
                                                             const DocumentInfo& document,
                                                             const QString& creatingFileName) {
    const auto analyzer = LocaleManager::getInstance(document.language);
    if (!analyzer) return analyzer.error();
    if (document.extractedTitles.isEmpty()) return std::optional<QString>();
    int64_t bestScore = 0;
    std::optional<QString> candidate;
    for (const ExtractWord& title : document.extractedTitles) {
        // A title at the rule's position wins regardless of its score, provided it has usable text
        // that is not yet in the name.
        if (component.position && isMatch(component.position, ruleDpi, title.position, document.dpi)) {
            const auto text = (*analyzer)->getMatchMeanWords(component, title);
            if (!text) return text.error();
            if (!text->isEmpty() && !creatingFileName.contains(*text)) return std::optional<QString>(*text);
        }
        // As long as the held score is below 1, any usable title replaces the candidate; after
        // that only a higher score does. With scores 0, 3 and 2, the second replaces the first and
        // the third is passed over.
        if (bestScore < 1 || title.score > bestScore) {
            const auto text = (*analyzer)->getMatchMeanWords(component, title);
            if (!text) return text.error();
            if (!text->isEmpty() && !creatingFileName.contains(*text)) {
                candidate = *text;
                bestScore = title.score;
            }
        }
    }
    return candidate;
}

// The characters are dropped without a substitute, so "a/b:c" becomes "abc".
QString replaceUnusedCharacters(const QString& word) {
    QString out = word;
    for (const QString& c : {QStringLiteral("¥"), QStringLiteral("/"), QStringLiteral(":"),
                             QStringLiteral("?"), QStringLiteral("*"), QStringLiteral("\""),
                             QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("|")})
        out.remove(c);
    return out;
}

} // namespace Personalize::Learning
