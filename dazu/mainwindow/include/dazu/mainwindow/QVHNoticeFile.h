#pragma once

// In-app notices: the notice record and its kinds, the notice files of the application folder's
// "Notices" folder, and the conversion of the input notices that other programs (and this
// application) drop into its "Notice" folder.
//
// Notice files are XML property lists of four keys ("CreateDate", "Type", "Info", "IsHasRead"),
// named "<UUID>.not". Every read, write and delete of notice, input and log files runs on one serial
// queue (noticeQueue()), so that a conversion started from a bus thread never interleaves with a
// load on the GUI thread.

#include "QVDispatch/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

enum class QVHNoticeType {
    firmUpdate,
    removeStreakError,
    quvindraImprovement,
    qcloudPdfPagesError,
    contentInfoChange,
    dataConvert,
    registerQuvindraAccount,
    addUserFolder,
    removeStreakErrorNotDazu,
    ocrError,
    migrationError,
};
inline constexpr int kNoticeTypeCount = 11;

// The raw value ("firmUpdate", ...).
QString rawValue(QVHNoticeType type);
// The kind of a raw value; none for any other text.
std::optional<QVHNoticeType> noticeTypeFromRawValue(const QString& raw);
// The input-notice key that selects the kind ("Firm_Update_ID", ...).
QString markerKey(QVHNoticeType type);
// The list holds at most one notice of these kinds: firmware update, account sign-up, added folder.
bool isSingleInstance(QVHNoticeType type);

// Keys of a notice file and of the input notices the actions read.
namespace NoticeKey {
inline constexpr char CreateDate[] = "CreateDate";
inline constexpr char Type[] = "Type";
inline constexpr char Info[] = "Info";
inline constexpr char IsHasRead[] = "IsHasRead";
inline constexpr char LogPath[] = "logPath";
inline constexpr char ContentIDs[] = "contentIDs";
} // namespace NoticeKey

inline constexpr char kNoticeFileExtension[] = "not";
inline constexpr char kInputNoticeExtension[] = "plist";
// The most notices the list keeps.
inline constexpr int kMaxNotices = 99;
// Input notices larger than this are refused.
inline constexpr qint64 kMaxInputNoticeBytes = 1 << 20;

class QVHNoticeFile;
using QVHNoticeFilePtr = std::shared_ptr<QVHNoticeFile>;
using QVHNoticeFileList = QList<QVHNoticeFilePtr>;

// A notice. Records are shared by the store's slice and the views and are compared by identity;
// only `isHasRead` changes once a record is shared.
class QVHNoticeFile {
public:
    QVHNoticeFile();
    virtual ~QVHNoticeFile() = default;
    QVHNoticeFile(const QVHNoticeFile&) = delete;
    QVHNoticeFile& operator=(const QVHNoticeFile&) = delete;

    const QString& folderPath() const { return folderPath_; }
    void setFolderPath(const QString& path) { folderPath_ = path; }
    const QDateTime& createTime() const { return createTime_; }
    void setCreateTime(const QDateTime& time) { createTime_ = time; }
    const QString& type() const { return type_; }
    void setType(const QString& type) { type_ = type; }
    const QVariantMap& info() const { return info_; }
    void setInfo(const QVariantMap& info) { info_ = info; }
    const QString& noticeFileName() const { return noticeFileName_; }
    void setNoticeFileName(const QString& name) { noticeFileName_ = name; }
    bool isHasRead() const { return isHasRead_.load(); }
    void setIsHasRead(bool read) { isHasRead_.store(read); }

    // The notice file's dictionary.
    QVariantMap asDictionary() const;
    // A new record of the base class with the same six fields: consumers tell kinds by `type`.
    QVHNoticeFilePtr copy() const;
    // folderPath/noticeFileName.not; none when either is empty or the name is not a plain name.
    std::optional<QString> filePath() const;

protected:
    // What every kind's initialiser does.
    QVHNoticeFile(QVHNoticeType type, const QVariantMap& info);

private:
    QString folderPath_;
    QDateTime createTime_;
    QString type_;
    QVariantMap info_;
    QString noticeFileName_;
    std::atomic<bool> isHasRead_{false};
};

// The record class of one kind: a new notice in the notice folder with a fresh name, unread.
template <QVHNoticeType K> class QVHKindNoticeFile final : public QVHNoticeFile {
public:
    explicit QVHKindNoticeFile(const QVariantMap& info) : QVHNoticeFile(K, info) {}
};
using QVHFirmUpdateNoticeFile = QVHKindNoticeFile<QVHNoticeType::firmUpdate>;
using QVHRemoveStreakErrorNoticeFile = QVHKindNoticeFile<QVHNoticeType::removeStreakError>;
using QVHQuvindraImprovementProgramNoticeFile = QVHKindNoticeFile<QVHNoticeType::quvindraImprovement>;
using QVHQcloudPdfPagesErrorNoticeFile = QVHKindNoticeFile<QVHNoticeType::qcloudPdfPagesError>;
using QVHContentInfoChangeNoticeFile = QVHKindNoticeFile<QVHNoticeType::contentInfoChange>;
using QVHDataConvertNoticeFile = QVHKindNoticeFile<QVHNoticeType::dataConvert>;
using QVHRegisterQuvindraAccountNoticeFile = QVHKindNoticeFile<QVHNoticeType::registerQuvindraAccount>;
using QVHAddUserFolderNoticeFile = QVHKindNoticeFile<QVHNoticeType::addUserFolder>;
using QVHRemoveStreakErrNotDazuNoticeFile = QVHKindNoticeFile<QVHNoticeType::removeStreakErrorNotDazu>;
using QVHOcrErrorNoticeFile = QVHKindNoticeFile<QVHNoticeType::ocrError>;
using QVHMigrationErrorNoticeFile = QVHKindNoticeFile<QVHNoticeType::migrationError>;

// A record of the kind's class.
QVHNoticeFilePtr makeNoticeFile(QVHNoticeType type, const QVariantMap& info);

// ---- folders and files ----

// The application folder's "Notices" folder.
QString getNoticeFolderPath();
// Its "OcrError" folder, where the registration engine leaves the logs that notices name.
QString getOcrErrorFolderPath();

namespace notice {
// A property list file as a dictionary: empty when it is absent, not a regular file, larger than
// kMaxInputNoticeBytes, no property list or not a dictionary. Symbolic links are not followed.
QVariantMap readDataFromPath(const QString& path);
} // namespace notice

// Writes one line of the notice code's console messages to standard output (not the log).
void printNoticeLine(const char* line);

// The queue every notice file operation runs on.
SerialQueue& noticeQueue();
// Runs `work` on the notice queue and waits for it (at once when already there).
void onNoticeQueue(const std::function<void()>& work);

// The log a notice names under its marker's dictionary ("OCR_Error" or
// "AssistantDB_Migration_Error", key "logPath"), when it is a regular file right inside the OcrError
// folder; none otherwise.
std::optional<QString> noticeLogPath(const QVHNoticeFile& notice);
// Deletes that log without following links; false when there is none or it cannot be deleted.
bool deleteNoticeLog(const QVHNoticeFile& notice);
// Reads that log as text (at most `maxBytes`); none when there is none.
std::optional<QString> readNoticeLog(const QVHNoticeFile& notice, qint64 maxBytes = 8 << 20);

// ---- conversion, loading and the cap ----

// What the loading asks of the application.
struct NoticeLoadFlags {
    // The older manager product is installed beside this one (default: false).
    std::function<bool()> newManagerInstalled;
    // The custom install hides the cloud-account views (default: false).
    std::function<bool()> accountNoView;
};
NoticeLoadFlags& noticeLoadFlags();
void resetNoticeLoadFlags();

// Converts the input folder's notices into notice files: the new records, single-instance kinds
// last (firmware update, account sign-up, added user folder). An input file is deleted once its
// notice file is written, or when it holds no notice.
QVHNoticeFileList createNoticesIfNecessary();
// The notices to show from the notice files with these base names (listing order) and the newest
// single-instance notices of this load's conversion.
QVHNoticeFileList loadNotices(const QStringList& baseNames, const QVHNoticeFileList& converted);
// Sorted oldest first (stable); from 100 on, only the 99 newest stay and the files of the others
// are deleted.
QVHNoticeFileList updateNotices(const QVHNoticeFileList& notices);
// Deletes a record's notice file; false when it has no path or the file cannot be deleted.
bool deleteNoticeFile(const QVHNoticeFile& notice);

} // namespace qv::dazu

Q_DECLARE_METATYPE(qv::dazu::QVHNoticeFilePtr)
Q_DECLARE_METATYPE(qv::dazu::QVHNoticeFileList)
