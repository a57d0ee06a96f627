#pragma once

// The data converter's messages: one message per folder, document, card, attached file or receipt
// of an earlier product's library. Each is checked before it becomes a task, then read into a
// request descriptor holding one action record; the executor fills the record and the descriptor
// turns the outcome into the converter's reply. The log records collected on the way reach the
// converter as the reply's error strings.

#include "EngineTypes.h"
#include "Entity/QVHCNomiroEntity.h"
#include "Entity/QVHCReceiptEntity.h"
#include "TaskVocabulary.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv::reg {

// The bus action name of the kind ("QVHC_CREATE_FOLDER", ...), "Unknow" for kind 0.
QString qvhcActionName(QVHCActionType type);
// The kind of a raw value; none outside 0 to 9.
std::optional<QVHCActionType> qvhcActionTypeFromRaw(int64_t raw);
// The kind a bus action names; none for any other text.
std::optional<QVHCActionType> qvhcActionType(const QString& actionName);

// One line the converter is told of, written to the engine log as it is made.
class QVHCLog {
public:
    enum LogType { LogNone = 0, LogDebug, LogInfo, LogNotice, LogWarn, LogError };
    // Writes the line at its level; a record only for warnings and errors.
    static std::optional<QVHCLog> make(LogType type, std::optional<ActionErr> error, const QString& str,
                                       const char* file, const char* function, int line);
    // Level name, error number ("-1" without one), time, program name, text with its place.
    QStringList toLog() const;

    std::optional<ActionErr> _Error;
    QString _FileStr;
    QString _FuncStr;
    int _Line = 0;
    QString _Content;
    QDateTime _Date;
    LogType _Type = LogNone;
};

// The book-info property list the organizer keeps beside a document:
// <folder>/.organizer/<file name>/info.plist.
struct InfoPlist {
    std::optional<QVariantMap> _dict;
    std::optional<QDateTime> originalUpdateDate;
    std::optional<double> originalFileSize;
    std::optional<int64_t> totalPage;
    static std::optional<InfoPlist> init(const QString& documentPath);
};

// A folder of JPEG pages that forms one document: an existing directory ending in ".qvjpgs"
// (letter case aside) with no such folder above it.
bool isJPGCollection(const QString& path);

class ActionInfoDataConverter {
public:
    explicit ActionInfoDataConverter(QVHCActionType kind);
    virtual ~ActionInfoDataConverter() = default;
    ActionInfoDataConverter(const ActionInfoDataConverter&) = delete;
    ActionInfoDataConverter& operator=(const ActionInfoDataConverter&) = delete;

    const QVHCActionType kind;
    const QString _contentID;
    std::optional<QString> _srcRootFolder;
    std::optional<QString> _parentFolderID;
    std::optional<QStringList> _tags;
    std::optional<QString> _folderUrl;  // a folder path
    std::optional<QString> _dstFileUrl; // a file path
    int64_t _ocrLanguage;
    bool _canOCR = false;
    // A work folder of the item's own where its managed files (thumbnails, raw pages, scan
    // settings) are made, in sub-folders "thumbnail", "raw" and "profile"; they move into the
    // managed folders with the store row, in one journalled change.
    std::optional<QString> _staging;
    QVariantMap _outContent;
    std::vector<QVHCLog> _Logs;

    void appendErrorStr(QVHCLog::LogType type, std::optional<ActionErr> error, const QString& str,
                        const char* file, const char* function, int line);
    bool isNeedOCR() const;
};
using ActionInfoDataConverterPtr = std::shared_ptr<ActionInfoDataConverter>;

// A line for the record with the place it is written at.
#define QVHC_APPEND(record, type, error, str)                                                                \
    (record).appendErrorStr(type, error, str, __FILE__, __func__, __LINE__)

class ActionInfo_CREATE_FOLDER : public ActionInfoDataConverter {
public:
    ActionInfo_CREATE_FOLDER() : ActionInfoDataConverter(QVHCActionType::CreateFolder) {}
    std::optional<QString> createdFolderID, createdFolderName, folderName;
    bool isExpanded = false;
};
class ActionInfo_LINK_ALIAS_FOLDER : public ActionInfoDataConverter {
public:
    ActionInfo_LINK_ALIAS_FOLDER() : ActionInfoDataConverter(QVHCActionType::LinkFolderAlias) {}
    std::optional<QString> createdFolderID, createdFolderName, aliasName, srcFolderPath;
};
class ActionInfo_LINK_FOLDER : public ActionInfoDataConverter {
public:
    ActionInfo_LINK_FOLDER() : ActionInfoDataConverter(QVHCActionType::LinkFolder) {}
    std::optional<QString> createdFolderID, createdFolderName, srcFolderPath;
};
class ActionInfo_CHECK_FOLDER_ALLOCATION : public ActionInfoDataConverter {
public:
    ActionInfo_CHECK_FOLDER_ALLOCATION() : ActionInfoDataConverter(QVHCActionType::CheckFolderAllocation) {}
    std::optional<QString> fetchFolderPath;
    std::optional<bool> isAllocation;
};
class ActionInfo_COUNT_FOLDER_ALLOCATION : public ActionInfoDataConverter {
public:
    ActionInfo_COUNT_FOLDER_ALLOCATION() : ActionInfoDataConverter(QVHCActionType::CountFolderAllocation) {}
    int64_t folderRelation = 0; // FolderRelationShip
    int64_t count = -1;
};
class ActionInfo_CONVERT_ORGANIZER : public ActionInfoDataConverter {
public:
    ActionInfo_CONVERT_ORGANIZER() : ActionInfoDataConverter(QVHCActionType::Organizer) {}
    struct JpgInfo {
        QString srcFileURL;
        QString contentID;
        std::optional<InfoPlist> infoPlist;
        std::optional<QDateTime> documentDate() const;
        std::optional<QDateTime> modifiedDate() const;
    };
    struct RawInfo {
        int64_t pageNumber = 0;
        int16_t SheetSide = 0;
        int64_t SheetNumber = 0;
    };
    std::optional<QString> srcFilePath;
    std::optional<bool> convertKeyword;
    std::vector<JpgInfo> qvjpgs;
    std::vector<RawInfo> raws;
    std::optional<InfoPlist> infoPlist;
    std::optional<QString> imgScannedSettingsURL;
    std::optional<QDateTime> documentDate() const;
    std::optional<QDateTime> modifiedDate() const;
};
class ActionInfo_CONVERT_NOMIRO : public ActionInfoDataConverter {
public:
    ActionInfo_CONVERT_NOMIRO() : ActionInfoDataConverter(QVHCActionType::Nomiro) {}
    std::optional<QVHCNomiroEntity> srcEntity;
    // The PDF of face and back that the file step made, removed once the card is registered.
    std::optional<QString> _pendingTempPdf;
    // The file the card goes in with: its face image, or the PDF of face and back.
    std::optional<QString> _cardSource;
    QString title() const;
    QString filename() const;
    bool existsAttachedFile() const;
};
class ActionInfo_CONVERT_FILE : public ActionInfoDataConverter {
public:
    ActionInfo_CONVERT_FILE() : ActionInfoDataConverter(QVHCActionType::ConvertFile) {}
    std::optional<QString> srcFilePath;
};
class ActionInfo_CONVERT_RECEIPT : public ActionInfoDataConverter {
public:
    ActionInfo_CONVERT_RECEIPT() : ActionInfoDataConverter(QVHCActionType::Receipt) {}
    enum class ConvertImageType { jpg, jpg_group, pdf };
    std::optional<QVHCReceiptEntity> srcEntity;
    std::vector<QVHCReceiptImageEntity> srcImageEntities;
    std::optional<ConvertImageType> registerImageType;
    QStringList dstFileUrls;
    // The files the receipt goes in with, one per destination file: its images, or the PDF made
    // of them in the work folder `_pendingWork`, removed once the receipt is registered.
    QStringList _receiptSources;
    std::optional<QString> _pendingWork;
    QString title() const;
    QString filename() const;
};

// The file name of a converted title: the ten characters file names refuse become "_", and a
// leading "." too.
QString convertedFileName(const QString& title);

class TaskInfoDataConvert {
public:
    virtual ~TaskInfoDataConvert() = default;

    std::optional<QString> _actionName;
    std::optional<QString> _sessionID;
    std::optional<QString> _srcRootFolder;
    std::optional<QString> _parentFolderID;
    std::optional<QStringList> _tags;
    ActionErr _retErrorCode = ActErr_OK;
    std::vector<ActionErr> _errorCodeList;
    std::vector<ActionInfoDataConverterPtr> _actionInfoList;
    std::vector<QVHCLog> _Logs;

    virtual void add(const ActionInfoDataConverterPtr& returnItem, ActionErr withErrorCode);
    virtual QVariantMap convertToReturnDictionary() const;

    // The descriptor of the message's kind, its one action record built.
    static std::shared_ptr<TaskInfoDataConvert> make(QVHCActionType type, const QVariantMap& taskInfo);
    // The check a converter message passes before it becomes a task: TskErr_OK and no record, or
    // the refusal with the line that explains it.
    static std::pair<TaskError, std::optional<QVHCLog>> checkKeyValue(const QVariantMap& taskInfo);

protected:
    explicit TaskInfoDataConvert(const QVariantMap& taskInfo);
    template <class Record> std::shared_ptr<Record> record() const {
        return _actionInfoList.empty() ? nullptr : std::dynamic_pointer_cast<Record>(_actionInfoList.front());
    }
};

// The reply's error strings of log records: the warnings and errors, each as its five strings.
QVariantList errorStrings(const std::vector<QVHCLog>& logs);

} // namespace qv::reg

Q_DECLARE_METATYPE(qv::reg::ActionInfoDataConverterPtr)
