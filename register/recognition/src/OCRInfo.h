#pragma once

// The recognition entry of one content, as the task managers hand it to the recognition queue, and
// the record of one content whose recognition failed in the current run.

#include "EngineTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qv::db {
class QVContentMO;
}

namespace qv::reg {

class OCRInfo {
public:
    std::optional<QString> _sessionID;
    std::optional<QString> _workingPath;
    QVContentType _contentType = QVContentType::Doc;
    int64_t _isInvoice = 0;
    std::optional<QString> _contentID;
    std::optional<QVariantMap> _setting;
    QStringList _fileList;
    OCRSource _ocrSource = OCRSource::Unknow;
    std::optional<QString> _scanDate;
    bool _isFromManager = false;
    bool _isDataSync = false;
    bool _dataSyncUploadAfterOCR = false;
    bool _isNewContent = false;
    bool _isOCROfOfficeFile = false;
    bool _isNeedAIOCRAfterReg = false;
    int64_t _searchType = 0;
    int64_t _titletype = 0;
    // Pages of the cloud service a type change's recognition counts: 1 normally, 0 when the old
    // content's result already covers it, 2 for the first changes of a split document.
    int64_t _aiPageConsume = 1;
    QVariantMap _metaInfoFromDazuOCR;
    bool _hasAddLearningText = false;
    bool _isfromEditAfterAIOCR = false;

    // The entry in the dictionary form the task managers collect ("_contentType" "Doc", "Card",
    // "recepit" or "Photo"; "_ocrSource" by case name); none without a content identifier.
    static std::shared_ptr<OCRInfo> fromTaskEntry(const QVariantMap& entry);
    // The entry in that form again; fromTaskEntry() of it gives the same entry.
    QVariantMap toTaskEntry() const;
    // The entry of a stored content whose recognition an earlier run left unfinished: its type,
    // invoice and data-sync flags and language from the store, its settings from the scan's
    // profile when it has one, its origin and the work still to do from its process status.
    static std::shared_ptr<OCRInfo> fromContentMo(const db::QVContentMO& content);
};
using OCRInfoPtr = std::shared_ptr<OCRInfo>;

// The name a task entry's "_contentType" gives a content type number (1 "Doc" .. 4 "Photo"; any
// other number "Doc").
QString taskEntryContentType(int64_t contentType);

struct OCRErrorInfo {
    QString _contentID;
    QDateTime _ocrDate;
    QVContentType _contentType = QVContentType::Doc;
    QString _title;
    QString _cause;
    int64_t _isInvoice = 0;
};

// Case names of the recognition sources, as the task entries carry them.
QString ocrSourceName(OCRSource source);
std::optional<OCRSource> ocrSourceFromName(const QString& name);

} // namespace qv::reg
