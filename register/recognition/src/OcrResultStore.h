#pragma once

// The result files the image-processing server writes for a recognised document, read into the
// engine's recognition result: the full-text file and the title-result text with its candidates.

#include "OcrResults.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct _OcrPageResults;

namespace qv::reg {

// One title candidate: a line of 15 tab-separated fields.
struct LineResultStruct {
    bool _success = false;
    int64_t _index = 0, _titleScore = 0, _dateScore = 0;
    QString _titleText;
    int64_t _dateYear = 0, _dateMonth = 0, _dateDay = 0;
    int64_t _titleCoordinateLeft = 0, _titleCoordinateUp = 0, _titleCoordinateRight = 0,
            _titleCoordinateDown = 0;
    int64_t _dateCoordinateLeft = 0, _dateCoordinateUp = 0, _dateCoordinateRight = 0, _dateCoordinateDown = 0;
    static LineResultStruct initWithString(const QString& line);
};

// A header line and one to ten candidate lines, the first candidate being the title.
struct TitleResultStruct {
    bool _success = false;
    int64_t _index = 0, _docType = 0, _lang = 0, _width = 0, _height = 0, _dpi = 0;
    std::vector<LineResultStruct> _lineResult;
    static std::optional<TitleResultStruct> initWithString(const QString& text);
    std::optional<QString> titleTextWithIndex(size_t index) const;
    std::optional<QString> _title() const { return titleTextWithIndex(0); }
    // The first candidate's date; none when it is not a real date from 1900 on.
    std::optional<QDateTime> _documentDate() const;
};

class OcrResultStore {
public:
    // Type 1 reads the full-text file and, with a second path, the title-result file; types 2 (card)
    // and 3 (receipt) the binary result file through the result-file library. Other types give an
    // empty result. None when the list is empty or a file is missing or unreadable.
    // `title`, when given, receives a document's parsed title result.
    static std::optional<ExtractResult> loadOCRResultFile(const QStringList& paths, int64_t type,
                                                          int64_t scanMode,
                                                          std::optional<TitleResultStruct>* title = nullptr);
    // The whole file as UTF-8; none when it cannot be read or is not valid UTF-8.
    static std::optional<QString> loadTextFile(const QString& path);
    // The meta lines of the page's first block, the first non-empty text of each type kept.
    static void extractMetaInfoFromResult(const _OcrPageResults& page, ExtractResult& result);
    // A non-empty text under the type's number, unless one is there already.
    static void setInfoWithType(ExtractResult& result, int64_t type, const QString& text);
    // The length limits of a card's and a receipt's fields (a receipt of scan mode 1 keeps longer
    // vendor names), and a receipt's three-letter currency, from the home settings when it has none.
    static void checkAndMergeBusinessMetaForResult(ExtractResult& result);
    static void checkAndMergeReceiptMetaForResult(ExtractResult& result, int64_t scanMode);
    static void checkCurrencyForResult(ExtractResult& result);
};

// The document title from the title-extraction settings of a scan-settings file: "Get Title" 1
// puts the document date (else the scan date) before the title, 2 the scan date, anything else
// changes nothing.
void setDocTitleStringWithSettingFile(ExtractResult& result, const std::optional<TitleResultStruct>& title,
                                      const QString& settingPath, const std::optional<QString>& scanDate);

} // namespace qv::reg
