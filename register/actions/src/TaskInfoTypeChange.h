#pragma once

// The home application's document-type change: one "TYPE_CHANGE" message becomes a request record
// holding one action record (the new content that replaces the old one); "TYPE_CHANGE_CANCEL" and
// "TYPE_CHANGE_REGISTER_ERROR_RE" become a record that takes back the contents finished so far.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace qv::reg {

struct TypeChangeRawData {
    QString rawImgPathFront, rawImgPathBack;
    int64_t pageNumFront = 0, pageNumBack = 0, rawSheetNum = 0;
};
struct TypeChangeThumbnailData {
    QString thumbnailImgPathFront, thumbnailImgPathBack;
    int64_t pageNumFront = 0, pageNumBack = 0;
};
struct TypeChangeCropData {
    QString cropPath;
};
struct TypeChangeBookData {
    QString bookPath;
};
struct ContentData {
    int64_t totalPages = 0;
    QString imgPath;
    std::optional<std::vector<TypeChangeRawData>> rawDataArray;
    std::optional<std::vector<TypeChangeThumbnailData>> thumbnailArray;
    std::optional<std::vector<TypeChangeCropData>> cropDataArray;
    std::optional<std::vector<TypeChangeBookData>> bookDataArray;
};

// One content's change. The with-raw and without-raw fields live side by side; `_hasRawData`
// says which form the record is.
struct ActionInfo_TYPECHANGE {
    ActionInfo_TYPECHANGE();
    int64_t _contentType = 0;
    int64_t _scanFormat = 0;
    std::optional<QString> _saveFolderPath, _workingPath, _sessionID;
    std::optional<QStringList> _labelData;
    std::optional<QString> _oldContentID;
    QString _contentID; // a fresh upper-case UUID
    int64_t _ocrLanguage = 99;
    bool _hasRawData = false;
    bool _isNeedAIOCR = false;
    int64_t _searchType = 0, _titleType = 0;
    bool _isSupportAI = false;
    QVariantMap _outContent;
    // Per old content id, how many with-raw requests in a row named it ("TyPeChangeSN").
    QVariantMap _typeChangeSN;

    // With raw data.
    std::optional<QString> _profileSetting, _contentFilePath;
    std::optional<std::vector<ContentData>> _contentData;
    bool _removeStreakError = false;
    std::optional<QString> _titleFilePath;
    std::optional<QDateTime> _documentDate;

    // Without raw data.
    std::optional<QString> _ocrResultTitleFile, _ocrResultTextFile, _ocrResultMetaFile;
    std::optional<int64_t> _ocrResultType;

    // The files the change made, in the old content's file order ("" where an old file was gone).
    QStringList _newFilePaths;
};
using ActionInfoTypeChangePtr = std::shared_ptr<ActionInfo_TYPECHANGE>;

// The take-back of a cancelled or failed change.
struct ActionInfo_TYPE_CHANGE_UNDO {
    std::optional<QVariantList> _inContentInfo;
    std::optional<QString> _inWorkingPath;
    std::optional<QVariantList> _outContentInfo;
};
using ActionInfoTypeChangeUndoPtr = std::shared_ptr<ActionInfo_TYPE_CHANGE_UNDO>;

class TaskInfoFromTypeChange {
public:
    std::optional<QString> _sessionID, _oldContentID;
    int64_t _contentType = 1;
    int64_t _scanFormat = 1;
    int64_t _ocrLanguage = 99;
    std::optional<QString> _saveFolderPath, _workingPath;
    bool _hasRawData = false;
    bool _isSupportAI = false;
    QVariantList _actionInfoList;

protected:
    void init(const QVariantMap& data);
    // The record with the base fields filled.
    ActionInfoTypeChangePtr makeAction() const;
};

class TaskInfoFromTypeChange_WithRaw : public TaskInfoFromTypeChange {
public:
    explicit TaskInfoFromTypeChange_WithRaw(const QVariantMap& data);
    std::optional<QString> _profileSetting, _contentFilePath;
    bool _removeStreakError = false;
    std::optional<QStringList> _labelArray;
    std::optional<std::vector<ContentData>> _contentDataArray;
    std::optional<QDateTime> _documentDate;
};

class TaskInfoFromTypeChange_WithoutRaw : public TaskInfoFromTypeChange {
public:
    explicit TaskInfoFromTypeChange_WithoutRaw(const QVariantMap& data);
    std::optional<QString> _ocrResultTitleFile, _ocrResultTextFile, _ocrResultMetaFile;
    std::optional<int64_t> _ocrResultType;
};

// "TYPE_CHANGE_CANCEL" and "TYPE_CHANGE_REGISTER_ERROR_RE": the finished contents to take back.
class TaskInfo_TYPE_CHANGE_UNDO {
public:
    TaskInfo_TYPE_CHANGE_UNDO(const QVariantList& finishContentList, const QVariantMap& request);
    std::optional<QVariantList> _contentInfoList;
    QVariantList _actionInfoList;
};

} // namespace qv::reg

Q_DECLARE_METATYPE(qv::reg::ActionInfoTypeChangePtr)
Q_DECLARE_METATYPE(qv::reg::ActionInfoTypeChangeUndoPtr)
