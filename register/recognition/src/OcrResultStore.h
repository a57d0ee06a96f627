#pragma once

// The result files the image-processing server writes for a recognised document, read into the
// engine's recognition result: the full-text file and the title-result text with its candidates.

#include "OcrResults.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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
    // Type 1 reads the full-text file and, with a second path, the title-result file. Cards and
    // receipts need the binary result reader, which this engine does not load: none. Other types
    // give an empty result. None when the list is empty or a file is missing or unreadable.
    // `title`, when given, receives a document's parsed title result.
    static std::optional<ExtractResult> loadOCRResultFile(const QStringList& paths, int64_t type,
                                                          int64_t scanMode,
                                                          std::optional<TitleResultStruct>* title = nullptr);
    // The whole file as UTF-8; none when it cannot be read or is not valid UTF-8.
    static std::optional<QString> loadTextFile(const QString& path);
};

// The document title from the title-extraction settings of a scan-settings file: "Get Title" 1
// puts the document date (else the scan date) before the title, 2 the scan date, anything else
// changes nothing.
void setDocTitleStringWithSettingFile(ExtractResult& result, const std::optional<TitleResultStruct>& title,
                                      const QString& settingPath, const std::optional<QString>& scanDate);

} // namespace qv::reg
