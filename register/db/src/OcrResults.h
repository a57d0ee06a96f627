#pragma once

// The findings of a recognition run that go into a content's record, with the facts of its
// searchable PDF; the writers that run inside an open transaction are in DBContextMethod.h.

#include "EngineTypes.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::reg {

// One recognition run's result, the fields the store takes from it.
struct ExtractResult {
    int64_t _contentType = 1;   // 1 document, 2 business card, 3 receipt, 4 photo
    QString _titleString;       // date part, "_", title
    QString _titleStringNoDate; // the recognised title alone
    QString _textString;        // the full recognised text
    QString _searchablePDFFilePath;
    std::optional<QString> _titleString1, _titleString2, _titleString3;
    std::optional<QString> _titleStringAI1, _titleStringAI2, _titleStringAI3;
    std::optional<QString> _summaryString;
    std::optional<QDateTime> _documentDate, _documentDateAI;
    int64_t _isNeedAI = 0;
    // Items of a card or receipt keyed by their number as decimal text, plus "pdfStatusFromAI" and
    // "RECEIPTTYPE".
    QVariantMap _metaDataInfo;
};

// The searchable PDF's file facts, read before the transaction begins.
struct SearchablePdfFacts {
    bool readable = false; // the file exists and its attributes could be read
    int64_t fileSize = 0;
    std::optional<QDateTime> fileModifiedDate, fileCreateDate;
    static SearchablePdfFacts probe(const QString& path);
};

// The error of a failed write: domain "DB CoreData Error", code 27.
struct DBOcrResultError : std::exception {
    static constexpr const char* kDomain = "DB CoreData Error";
    static constexpr int kCode = 27;
    const char* what() const noexcept override { return kDomain; }
};

} // namespace qv::reg
