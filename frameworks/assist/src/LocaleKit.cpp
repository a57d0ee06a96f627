#include "LocaleKit/LocaleKit.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <mutex>

namespace LocaleKit {

std::optional<LanguageCode> languageCodeFromRawValue(int64_t raw) {
    for (const LanguageCode code : EnumCases<LanguageCode>::values)
        if (rawValue(code) == raw) return code;
    return std::nullopt;
}

namespace {

QString suiteFolder(const char* leaf) {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) return {};
    std::string path = qv::paths::joinPath(support, qv::kMakerFolderName);
    path = qv::paths::joinPath(path, qv::kSuiteFolderName);
    return QString::fromStdString(qv::paths::joinPath(path, leaf));
}

// The UTF-16 offsets at which the text's characters begin, followed by the text's length:
// character i is [bounds[i], bounds[i + 1]).
std::vector<qsizetype> characterBounds(const QString& text) {
    std::vector<qsizetype> bounds{0};
    if (text.isEmpty()) return bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    for (qsizetype pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary())
        bounds.push_back(pos);
    if (bounds.back() != text.size()) bounds.push_back(text.size());
    return bounds;
}

qsizetype clampCount(qsizetype n, const std::vector<qsizetype>& bounds) {
    const auto chars = static_cast<qsizetype>(bounds.size()) - 1;
    return std::clamp<qsizetype>(n, 0, chars);
}

// A word character as the usual regular-expression word boundary sees it, with combining marks
// counted as part of the word they belong to (so "e" + accent never has a boundary inside it).
constexpr char kWordChar[] = R"([\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D}])";

QString boundaryAssertion(bool boundary) {
    const QString w = QString::fromLatin1(kWordChar);
    if (boundary) return QStringLiteral("(?:(?<=%1)(?!%1)|(?<!%1)(?=%1))").arg(w);
    return QStringLiteral("(?:(?<=%1)(?=%1)|(?<!%1)(?!%1))").arg(w);
}

std::recursive_mutex& onceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

QSet<QString>& onceTokens() {
    static QSet<QString> tokens;
    return tokens;
}

} // namespace

QString FileUtility::GetAssistantFolderPath() {
    return suiteFolder("Managed");
}

QString FileUtility::getLogFolderPath() {
    return suiteFolder("Notice");
}

QList<QStringList> StringUtility::GetCombinations(const QList<QStringList>& sources) {
    if (sources.isEmpty()) return {};
    QList<QStringList> combinations;
    for (const QString& first : sources.front())
        combinations.append(QStringList{first});
    for (qsizetype i = 1; i < sources.size(); ++i) {
        QList<QStringList> extended;
        extended.reserve(combinations.size() * sources[i].size());
        for (const QStringList& combination : std::as_const(combinations)) {
            for (const QString& word : sources[i]) {
                QStringList next = combination;
                next.append(word);
                extended.append(std::move(next));
            }
        }
        combinations = std::move(extended);
    }
    return combinations;
}

namespace StringOps {

qsizetype characterCount(const QString& text) {
    return static_cast<qsizetype>(characterBounds(text).size()) - 1;
}

QString substringTo(const QString& text, qsizetype n) {
    const auto bounds = characterBounds(text);
    return text.left(bounds[static_cast<size_t>(clampCount(n, bounds))]);
}

QString substringFrom(const QString& text, qsizetype n) {
    const auto bounds = characterBounds(text);
    return text.mid(bounds[static_cast<size_t>(clampCount(n, bounds))]);
}

QString substring(const QString& text, qsizetype from, qsizetype to) {
    const auto bounds = characterBounds(text);
    const qsizetype start = bounds[static_cast<size_t>(clampCount(from, bounds))];
    const qsizetype end = bounds[static_cast<size_t>(clampCount(to, bounds))];
    return end > start ? text.mid(start, end - start) : QString();
}

std::optional<qsizetype> indexOf(const QString& text, const QString& character) {
    const QString wanted = character.normalized(QString::NormalizationForm_C);
    if (wanted.isEmpty()) return std::nullopt;
    const auto bounds = characterBounds(text);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const QString one = text.mid(bounds[i], bounds[i + 1] - bounds[i]);
        if (one == wanted || one.normalized(QString::NormalizationForm_C) == wanted)
            return static_cast<qsizetype>(i);
    }
    return std::nullopt;
}

bool isMatch(const QString& text, const QString& str, bool needCheckBoundary) {
    // The caller's text is matched as it stands, never as a pattern of its own.
    const QString edge = boundaryAssertion(needCheckBoundary);
    const QRegularExpression expression(edge + QRegularExpression::escape(str) + edge,
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid()) return false;
    return expression.match(text).hasMatch();
}

qsizetype substringCount(const QString& text, const QString& subString) {
    // Unicode word boundaries (UAX #29): "can't" and "3.14" are single words.
    std::vector<bool> atBoundary(static_cast<size_t>(text.size()) + 1, false);
    atBoundary[0] = true;
    atBoundary[static_cast<size_t>(text.size())] = true;
    if (!text.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        finder.toStart();
        for (qsizetype pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary())
            atBoundary[static_cast<size_t>(pos)] = true;
    }
    qsizetype count = 0;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(subString, from, Qt::CaseSensitive);
        if (at < 0) break;
        const qsizetype end = at + subString.size();
        if (atBoundary[static_cast<size_t>(at)] && atBoundary[static_cast<size_t>(end)]) {
            ++count;
            from = end > at ? end : at + 1;
        } else {
            from = at + 1;
        }
    }
    return count;
}

} // namespace StringOps

void once(const QString& token, const std::function<void()>& block) {
    std::lock_guard lock(onceMutex());
    if (onceTokens().contains(token)) return;
    onceTokens().insert(token);
    if (block) block();
}

} // namespace LocaleKit
