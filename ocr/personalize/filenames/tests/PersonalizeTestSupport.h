#pragma once

// Shared pieces of the framework's tests: rules to store, OCR result files written by the result-file
// library from small pages, and file times set by hand.

#include "Personalize/FileUtil.h"

#include "OcrResultStore/OcrResultStore.h"
#include "qv/Paths.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace PersonalizeTest {

using Personalize::FileUtil;
using Personalize::Position;

inline FileUtil::Rule MakeRule(const QString& format, const QString& baseId, int64_t usedCount = 1) {
    FileUtil::Rule rule;
    rule.format = format;
    rule.dpi = 300;
    rule.usedCount = usedCount;
    rule.baseDocumentId = baseId;
    FileUtil::Component doc;
    doc.value = "%Document%";
    doc.type = FileUtil::MeanType::Document;
    doc.position = Position{10, 40, 100, 400};
    doc.ignores = QStringList{"To: "};
    FileUtil::Component fix;
    fix.value = format;
    fix.type = FileUtil::MeanType::Fix;
    rule.components = {doc, fix};
    return rule;
}

// One text line of a fixture page: its text (empty: a line saved without text) and its rectangle.
struct Line {
    std::u32string text;
    _OcrRect rect;
};

// Writes a page of one block holding `lines` with the result-file library; true on success.
inline bool WriteOcrFile(const std::string& path, const std::vector<Line>& lines, int32_t dpi = 300) {
    std::vector<std::vector<wchar_t>> texts;
    std::vector<_OcrLineResults> records(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        texts.emplace_back(lines[i].text.begin(), lines[i].text.end());
        texts.back().push_back(0);
        records[i] = {};
        records[i].rect = lines[i].rect;
        records[i].text = lines[i].text.empty() ? nullptr : texts.back().data();
    }
    _OcrBlockResults block{};
    block.rect = {0, 0, 2480, 3508};
    block.lineCount = int32_t(records.size());
    block.arrayLineResults = records.empty() ? nullptr : records.data();
    _OcrPageResults page{};
    page.rect = {0, 0, 2480, 3508};
    page.resolution = dpi;
    page.blockCount = 1;
    page.language = 1;
    page.engineKind = 1;
    page.arrayBlockResults = &block;
    return SaveOCRResultFile(&page, path.c_str()) == 0;
}

// The two documents of the learning step that the kill test runs in a child: the first merges into
// the rule the parent learned from it, the second gives a rule of its own.
inline Personalize::DocumentInfo LearnStepDocument(int which, const QString& ocrPath) {
    Personalize::DocumentInfo doc;
    doc.id = which == 0 ? "killed-a" : "killed-b";
    doc.title = which == 0 ? "Invoice_2021-03-04" : "Report-2021-05-06";
    doc.dpi = 300;
    doc.language = 1;
    doc.ocrBinaryFilePath = ocrPath;
    const Position date{200, 240, 1500, 2200};
    doc.extractedDates = {{2021, which == 0 ? 3 : 5, which == 0 ? 4 : 6, date, 5}};
    return doc;
}

inline bool WriteLearnStepPage(int which, const std::string& path) {
    return WriteOcrFile(path, {{which == 0 ? U"Invoice" : U"Monthly report", {100, 100, 900, 180}},
                               {which == 0 ? U"Date 2021-03-04" : U"Date 2021-05-06", {1500, 200, 2200, 240}},
                               {U"Page 1", {100, 3000, 300, 3030}}});
}

inline QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

inline void WriteText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// Sets a file's modification time to `msecs` since the epoch.
inline bool SetModified(const QString& path, int64_t msecs) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = msecs / 1000;
    times[0].tv_nsec = times[1].tv_nsec = (msecs % 1000) * 1000000;
    return ::utimensat(AT_FDCWD, path.toStdString().c_str(), times, 0) == 0;
}

inline bool Exists(const QString& path) {
    struct stat st;
    return ::lstat(path.toStdString().c_str(), &st) == 0;
}

} // namespace PersonalizeTest
