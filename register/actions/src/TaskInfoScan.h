#pragma once

// The scan daemon's descriptors: one "SCAN" message becomes a request record holding one action
// record, the working record of its content from saving to registration; a cancel or a registration
// error of a scan becomes a record that undoes the contents already finished.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::db {
class QVContentMO;
class TransactionContext;
} // namespace qv::db

namespace qv::reg {

struct RawData {
    QString rawImgPathFront;
    QString rawImgPathBack;
    int64_t pageNumFront = 0;
    int64_t pageNumBack = 0;
    int64_t rawSheetNum = 0;
    int cropInfoIndex = 0;
    QString cropInfoPath;
    QString layoutResFilePathFront;
    QString layoutResFilePathBack;
    QString allTextResFilePathFront;
    QString allTextResFilePathBack;
};

struct ThumbnailData {
    QString thumbnailImgPathFront;
    QString thumbnailImgPathBack;
    int64_t pageNumFront = 0;
    int64_t pageNumBack = 0;
};

struct CropData {
    QString cropPath;
};
struct BookData {
    QString bookPath;
};

// One scanned file of a content (an image or a PDF) with its page companions.
struct ScanData {
    int64_t totalPages = 0;
    QString imgPath;
    QString imgSDKPath;
    QString imgPathForOCROffice;
    std::vector<std::shared_ptr<RawData>> rawDataArray;
    std::vector<std::shared_ptr<ThumbnailData>> thumbnailArray;
    std::vector<std::shared_ptr<CropData>> cropDataArray;
    std::vector<std::shared_ptr<BookData>> bookDataArray;
};
using ScanDataList = std::vector<std::shared_ptr<ScanData>>;

// Content types and the office file formats of a scan.
enum ScanContentType : int64_t {
    kContentDocument = 1,
    kContentCard = 2,
    kContentReceipt = 3,
    kContentPhoto = 4
};
inline bool isOfficeFormat(int64_t scanFormat) {
    return scanFormat >= 7 && scanFormat <= 9;
}
constexpr int64_t kNoOcrLanguage = 9999;
constexpr int64_t kScanModeActionPicker = 5; // the quick menu

class ActionInfo_SCAN {
public:
    ActionInfo_SCAN();

    int64_t _contentType = 0;
    int64_t _isInVoice = 0;
    int64_t _isAEDevice = 0;
    int64_t _scanFormat = 0;
    std::optional<QString> _title, _title1, _title2, _title3;
    std::optional<QString> _saveFolderPath;
    std::optional<QString> _workingPath;
    std::optional<QString> _scanID;
    std::optional<int64_t> _isLastContent;
    std::optional<QString> _profileSetting;
    std::optional<QStringList> _labelData;
    std::optional<ScanDataList> _scanData;
    QString _contentID;
    std::optional<QDateTime> _documentDate;
    int64_t _ocrLanguage = 99;
    bool _removeStreakError = false;
    std::optional<QString> _titleFilePath;
    std::optional<QString> _contentFilePath;
    std::optional<QString> _extAppPath;
    int64_t _needRawData = 1;
    std::optional<int64_t> _ospreyMode;
    int64_t _customFigure = -1;
    std::optional<QString> _photoDate;
    int64_t _scanMode = 0;
    int64_t _notRegisterToDazu = 0;
    std::optional<QString> _sdkSaveFolderPath;
    std::optional<QString> _extAppName;
    int64_t _isDataSync = 0;
    QVariantMap _outContent;
    bool _outIsTagOverCount = false;
    bool _isOCRAfterOfficeReg = false;
    int64_t _withoutLaunch = 0;
    bool _isNeedAIOCRBeforeReg = false;
    bool _isNeedAIOCRAfterReg = false;
    bool _isStopAIOCR = false;
    int64_t _searchType = 0;
    int64_t _titleType = 0;
    int64_t _aiResultForDB = 0;
    QString _jwt;
    QString _reservationId;
    int64_t _totalPageAI = 0;
    QString _pdfAfterAIOCR;
    QVariantMap _docInfoAfterAIOCR;
    // Values of the content's own attributes that the requester knows already (the keywords of an
    // older manager's document, a converted card's company), stored with the content.
    QVariantMap _storeValues;
    // Run on the content's record after the values above, in the store's transaction: the
    // relations a converted card or receipt brings (its region, its scan record).
    std::function<void(db::TransactionContext&, db::QVContentMO&)> _storeHook;
    // The recognition result of a card or receipt, its recognised fields under "metaDataInfo" keyed
    // by item number; the contact and receipt layouts of a hand-over read it.
    std::optional<QVariantMap> _extractResult;
    // Handed over by the older scan manager: the content gets a scan record even without a profile.
    bool _isFromManager = false;

    // A record that shares no page record with this one; the reply, cloud and recognition-mode
    // fields start afresh.
    std::shared_ptr<ActionInfo_SCAN> deepCopy() const;
    // The non-empty image paths of every page entry, in order.
    QStringList imagePaths() const;
};
using ActionInfoScanPtr = std::shared_ptr<ActionInfo_SCAN>;

class TaskInfo_SCAN {
public:
    explicit TaskInfo_SCAN(const QVariantMap& data);

    int64_t _contentType = 0;
    int64_t _isInVoice = 0;
    int64_t _isAEDevice = 0;
    int64_t _scanFormat = 0;
    std::optional<QString> _title, _title1, _title2, _title3;
    std::optional<QString> _saveFolderPath;
    std::optional<QString> _workingPath;
    std::optional<QString> _scanID;
    std::optional<int64_t> _isLastContent;
    std::optional<QString> _profileSetting;
    std::optional<QStringList> _labelArray;
    ScanDataList _scanDataArray;
    std::optional<QDateTime> _documentDate;
    int64_t _ocrLanguage = 99;
    bool _removeStreakError = false;
    std::optional<QString> _contentFilePath;
    std::optional<QString> _extAppPath;
    int64_t _needRawData = 1;
    std::optional<int64_t> _ospreyMode;
    int64_t _customFigure = -1;
    int64_t _scanMode = 0;
    int64_t _isDataSync = 0;
    int64_t _notRegisterToDazu = 0;
    std::optional<QString> _sdkSaveFolderPath;
    std::optional<QString> _extAppName;
    std::optional<QString> _photoDate;
    int64_t _withoutLaunch = 0;
    QString _contentID;
    std::vector<ActionInfoScanPtr> _actionInfoList;
};

// The undo record of a cancelled scan or of a scan whose registration failed; both kinds carry the
// same fields and differ in the message they answer.
class ActionInfo_ScanUndo {
public:
    enum class Kind { Cancel, RegisterError };
    explicit ActionInfo_ScanUndo(Kind kind) : _kind(kind) {}
    Kind _kind;
    std::optional<QVariantList> _inContentInfo;
    std::optional<QString> _inWorkingPath;
    bool _inIsNotRegisterToDazu = false;
    std::optional<QStringList> _inImageFiles;
    std::optional<QVariantList> _outContentInfo;
};
using ActionInfoScanUndoPtr = std::shared_ptr<ActionInfo_ScanUndo>;

// TaskInfo_CANCEL_SCAN and TaskInfo_SCAN_REGISTER_ERROR_RE.
class TaskInfo_ScanUndo {
public:
    TaskInfo_ScanUndo(ActionInfo_ScanUndo::Kind kind, const std::vector<ActionInfoScanPtr>& finishedDataInfo,
                      const QVariantMap& message);
    std::optional<QVariantList> _contentInfoList;
    std::vector<ActionInfoScanUndoPtr> _actionInfoList;

    // One "ACTION_CONTENT_INFO_CHANGE" entry per undone content.
    static QVariantList convertToReturnDictionary(const ActionInfoScanUndoPtr& actionInfo);
};

} // namespace qv::reg

Q_DECLARE_METATYPE(qv::reg::ActionInfoScanPtr)
Q_DECLARE_METATYPE(qv::reg::ActionInfoScanUndoPtr)
Q_DECLARE_METATYPE(std::shared_ptr<qv::reg::TaskInfo_SCAN>)
