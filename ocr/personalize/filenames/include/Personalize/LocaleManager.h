#pragma once

// The title analyzers: one per OCR language, created on first request and shared for the life of the
// process. The base class analyses titles without knowledge of any language: it cuts a title at
// dates and symbol texts, tells document keywords from other words, and turns the words into rule
// components tied to the OCR lines they were found on.

#include "Personalize/FileUtil.h"
#include "Personalize/PersonalizeRecords.h"

#include "LocaleKit/LocaleKit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace Personalize {

class LocaleManager {
public:
    using Language = LocaleKit::LanguageCode;
    using Component = FileUtil::Component;
    using MeanType = FileUtil::MeanType;
    using OCRText = FileUtil::OCRText;

    enum class DateFormat {
        NonDate,
        Date1,
        Date2,
        Date3,
        Date4,
        Date5,
        Date6,
        Date7,
        Date101,
        Date102,
        Date103,
        Date104,
        Date105,
        Date106,
        Date107,
        Date108,
        Date109,
        Date110,
        Date111,
        Date112,
        Date113,
        Date114,
    };
    // The 21 real formats in order.
    static const QList<DateFormat>& formats();
    // The stored form of a format ("" for NonDate, else its name) and the format of a stored form.
    static QString dateFormatName(DateFormat format);
    static std::optional<DateFormat> dateFormatFromName(const QString& name);

    struct AnalyzeWord {
        QString sentence;
        MeanType meanType = MeanType::Undefined;
        DateFormat dateFormat = DateFormat::NonDate;

        bool operator==(const AnalyzeWord&) const = default;
    };

    // The analyzer of an OCR language code; shared, never owned by the caller.
    static Outcome<LocaleManager*> getInstance(int64_t lang);

    explicit LocaleManager(Language lang);
    virtual ~LocaleManager() = default;
    LocaleManager(const LocaleManager&) = delete;
    LocaleManager& operator=(const LocaleManager&) = delete;

    // --- The interface the proposer holds an analyzer by ---
    virtual Outcome<QList<AnalyzeWord>> getMeanTokens(const QString& sentence) const;
    virtual QString getFormatDate(DateFormat format, int64_t year, int64_t month, int64_t day) const;
    virtual Component getNewComponent(const AnalyzeWord& token, const QList<ExtractDate>& exDates,
                                      const QList<OCRText>& ocrTexts) const;
    // The base component of a word found (or not) on the page lines; `keepsSurroundings` false
    // records an empty ignores list for a found word.
    Component componentOnPage(const AnalyzeWord& token, const QList<OCRText>& ocrTexts,
                              bool keepsSurroundings) const;
    virtual bool isMatchDateDigits(DateFormat dateFormat, const ExtractDate& exDate) const;
    virtual Outcome<QString> getMatchMeanWords(const Component& component, const ExtractWord& exTitle) const;
    virtual QString formatIgnoreWord(const Component& component, const QString& sentence) const;

    // --- Further operations ---
    virtual bool isMatchDate(const QString& dateStr, DateFormat dateFormat, const ExtractDate& exDate) const;
    virtual std::optional<QString> getSameWord(const AnalyzeWord& correctWord,
                                               const QString& compareWord) const;
    QString getIdentifier() const;
    // Milliseconds since the epoch of the date the text gives in the format, or absent.
    virtual std::optional<double> getStringToDate(const QString& dateStr, DateFormat dateFormat) const;
    Component createDateComponent(const AnalyzeWord& token, const QList<ExtractDate>& exDates) const;
    static Component createNewComponent(const QString& sentence, MeanType mean,
                                        std::optional<Position> position, std::optional<QStringList> ignores);
    static std::optional<QString> getSameWord(const QString& correct, const QString& compare);
    virtual QString characterConvert(const QString& str) const;

    static AnalyzeWord getUndefinedAnalyzeWord(const QString& sentence);
    static AnalyzeWord getSymbolAnalyzeWord(const QString& sentence);
    static AnalyzeWord getSentenceAnalyzeWord(const QString& sentence);
    static AnalyzeWord getNonSpaceSentenceAnalyzeWord(const QString& sentence);
    static AnalyzeWord getDocumentAnalyzeWord(const QString& sentence);
    static AnalyzeWord getCompanyAnalyzeWord(const QString& sentence);
    static AnalyzeWord getDateAnalyzeWord(const QString& sentence, DateFormat dateFormat);

    Status readDateFormatFile(const QString& fileName);
    Status readDoccumentKeyFile(const QString& fileName);
    Status readSymbolKeyFile(const QString& fileName);

    Language languageType() const { return m_languageType; }

    QStringList DocumentKeys;
    QStringList SymbolKeys;
    QHash<DateFormat, QString> DateRegexDic;
    QHash<DateFormat, QString> DateRecogFormatDic;
    QHash<DateFormat, QString> DateOutputFormatDic;
    const QHash<Language, QString> IdentifierDic;

    // The first match of a format's date expression in a text (case-insensitive), or with `atStart`
    // a match at its start only: the offset of the match in UTF-16 units and its text.
    struct DateMatch {
        qsizetype offset = 0;
        QString text;
    };
    std::optional<DateMatch> findDate(DateFormat format, const QString& text, bool atStart) const;

protected:
    std::optional<AnalyzeWord> isStartDate(const QString& sentence) const;
    static QString zenToHanNumABC(const QString& str);

private:
    Language m_languageType;
    // The compiled date expressions, made once per expression text.
    struct CompiledPatterns;
    std::shared_ptr<CompiledPatterns> m_compiled;
};

// The analyzer of every language but Japanese: the base's analysis over the language's resources.
class OtherLanguage : public LocaleManager {
public:
    // The analyzer with its resources read; fails with the reader's failure.
    static Outcome<LocaleManager*> create(Language lang);
    // The document-keyword file of a language.
    static QString documentKeyFileName(Language lang);

protected:
    explicit OtherLanguage(Language lang) : LocaleManager(lang) {}
    Status load();
};

// The English analyzer: titles are cut at whole dates and document keywords first, the rest at the
// symbol texts, and each piece is classified by its spacing and capitals; a phrase written without
// spaces, each word capitalised, is found on a page where it is written with spaces.
class English : public OtherLanguage {
public:
    static Outcome<LocaleManager*> create();

    Outcome<QList<AnalyzeWord>> getMeanTokens(const QString& sentence) const override;
    Outcome<QString> getMatchMeanWords(const Component& component, const ExtractWord& exTitle) const override;
    std::optional<QString> getSameWord(const AnalyzeWord& correctWord,
                                       const QString& compareWord) const override;
    Component getNewComponent(const AnalyzeWord& token, const QList<ExtractDate>& exDates,
                              const QList<OCRText>& ocrTexts) const override;
    QString formatIgnoreWord(const Component& component, const QString& sentence) const override;

    QList<AnalyzeWord> getOtherAnalyzeWords(const QString& sentence) const;
    static QStringList separateSentence(const QString& sentence, const QStringList& separaters);
    QList<std::pair<DateFormat, QString>> getDatePatterns(const QString& sentence) const;
    QStringList getDocumentPatterns(const QString& sentence) const;
    static QString upperCaseAndDeleteSpace(const QString& sentence);

    // An analyzer over tables the caller fills (no resources read).
    English() : OtherLanguage(Language::RAVODA_LANG_ID_ENGLISH) {}

private:
    const QString spaceSymbol = QStringLiteral(" ");
};

// The Japanese analyzer: titles are tokenized morphologically, the tokens between symbols joined into
// words typed by the dictionary's categories, and dates (the imperial calendar's among them) merged
// into date words. Kana are compared with their width and size evened out.
class Japanese : public LocaleManager {
public:
    static Outcome<LocaleManager*> create();

    Outcome<QList<AnalyzeWord>> getMeanTokens(const QString& sentence) const override;
    QString getFormatDate(DateFormat format, int64_t year, int64_t month, int64_t day) const override;
    bool isMatchDate(const QString& dateStr, DateFormat dateFormat, const ExtractDate& exDate) const override;
    bool isMatchDateDigits(DateFormat dateFormat, const ExtractDate& exDate) const override;
    Outcome<QString> getMatchMeanWords(const Component& component, const ExtractWord& exTitle) const override;
    QString formatIgnoreWord(const Component& component, const QString& sentence) const override;
    std::optional<QString> getSameWord(const AnalyzeWord& correctWord,
                                       const QString& compareWord) const override;
    std::optional<double> getStringToDate(const QString& dateStr, DateFormat dateFormat) const override;
    Component getNewComponent(const AnalyzeWord& token, const QList<ExtractDate>& exDates,
                              const QList<OCRText>& ocrTexts) const override;
    QString characterConvert(const QString& str) const override;

    struct SeparatedToken {
        QString word;
        MeanType mean = MeanType::Undefined;
    };
    Outcome<QList<SeparatedToken>> separateTokens(const QString& sentence) const;
    void margeDate(QList<AnalyzeWord>& analyzeWordList) const;
    bool isIncludeCompanyName(const QString& str) const;
    QString halfKatakanaToFull(const QString& str) const;
    QString replaceZenKakuKanaKomojiToOmoji(const QString& str) const;
    static QString getDeleteSpaceWord(const QString& text);
    static bool isEraFormat(DateFormat format);

    // An analyzer over tables the caller fills (no resources read).
    Japanese();

    QStringList companyKeys;
    const QHash<QString, MeanType> WordMeanDic;
    const QHash<QString, QString> KanaDic;

private:
    struct Parts {
        bool year, month, day;
    };
    static Parts partsOf(DateFormat format);
    std::optional<double> parse(const QString& text, DateFormat format) const;
};

inline size_t qHash(LocaleManager::DateFormat format, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(format), seed);
}

} // namespace Personalize
