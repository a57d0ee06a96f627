/*
 * Turns property lists dropped into an input folder into notice records, and loads, limits and
 * deletes those records on disk. createNoticesIfNecessary converts the inputs and writes one file
 * per record; loadNotices then reads the stored files by base name and merges in the fresh
 * records; updateNotices sorts by age and deletes the oldest beyond the limit. The functions that
 * work on these folders go through one serial queue, so their steps do not interleave. Logs named
 * by a notice are reached only through LogRef, which accepts regular files directly inside the
 * OcrError folder.
 */
#include "dazu/mainwindow/QVHNoticeFile.h"

#include "dazu/common/CLCommon.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

// Ties a kind to its two strings: raw is the type written into notice files, and marker is the key
// looked for in an input and under which the details sit in info. Changing raw makes stored
// notices of that kind unreadable to loadNotices.
struct Kind {
    QVHNoticeType type;
    const char* raw;
    const char* marker;
    bool single;
};
// In marker order: the first marker an input holds decides its kind.
constexpr std::array<Kind, kNoticeTypeCount> kKinds = {{
    {QVHNoticeType::firmUpdate, "firmUpdate", "Firm_Update_ID", true},
    {QVHNoticeType::removeStreakError, "removeStreakError", "Remove_Streak_Error", false},
    {QVHNoticeType::quvindraImprovement, "quvindraImprovement", "Quvindra Improvement Program", false},
    {QVHNoticeType::qcloudPdfPagesError, "qcloudPdfPagesError", "Qcloud PdfPages Error", false},
    {QVHNoticeType::contentInfoChange, "contentInfoChange", "MetaInfo_Feedback", false},
    {QVHNoticeType::dataConvert, "dataConvert", "DataConvert", false},
    {QVHNoticeType::registerQuvindraAccount, "registerQuvindraAccount", "Register_Quvindra_Account", true},
    {QVHNoticeType::addUserFolder, "addUserFolder", "Add_User_Folder", true},
    {QVHNoticeType::removeStreakErrorNotDazu, "removeStreakErrorNotDazu", "Remove_Streak_Error_NotDazu",
     false},
    {QVHNoticeType::ocrError, "ocrError", "OCR_Error", false},
    {QVHNoticeType::migrationError, "migrationError", "AssistantDB_Migration_Error", false},
}};

// The single-instance kinds in the order their new notices are appended.
constexpr std::array<QVHNoticeType, 3> kSingleKinds = {
    QVHNoticeType::firmUpdate, QVHNoticeType::registerQuvindraAccount, QVHNoticeType::addUserFolder};

// The enum value is used directly as the index, so the rows of kKinds must stand in enumerator
// order. A row out of place would give a kind another kind's strings.
const Kind& kindOf(QVHNoticeType type) {
    return kKinds[static_cast<size_t>(type)];
}

// Only the presence of a key counts, not its value. An input with both "Firm_Update_ID" and
// "OCR_Error" becomes firmUpdate, as that row comes first.
std::optional<QVHNoticeType> kindOfInput(const QVariantMap& input) {
    for (const Kind& kind : kKinds)
        if (input.contains(QLatin1String(kind.marker))) return kind.type;
    return std::nullopt;
}

// Gives the index into kSingleKinds, such as 2 for addUserFolder, or -1 for a kind that may occur
// many times. The list is kept apart from Kind::single, so the two must be changed together.
int singleSlot(QVHNoticeType type) {
    const auto at = std::find(kSingleKinds.begin(), kSingleKinds.end(), type);
    return at == kSingleKinds.end() ? -1 : int(at - kSingleKinds.begin());
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Removes the name itself: if it is a symbolic link, the link goes and its target stays.
bool unlinkPath(const QString& path) {
    return ::unlink(encoded(path).constData()) == 0;
}

// Reads at most `limit` bytes of a regular file opened at `dirfd`/`name` (or `name` alone with
// AT_FDCWD); none when it is no regular file or is larger than the limit.
std::optional<QByteArray> readRegularFile(int dirfd, const QByteArray& name, qint64 limit) {
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
    // hanging on a FIFO that has no writer.
    const int fd = ::openat(dirfd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The checks are made on the open descriptor, so they hold for the very file that is read
    // below, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has not failed and is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // End of file. An empty file therefore yields empty data, which differs from none.
        if (n == 0) break;
        data.append(buffer, n);
        // The file may have grown since fstat, so the limit is checked again while reading. With a
        // limit of 100000, a second full block would bring the total to 131072 and the read is
        // given up.
        if (data.size() > limit) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return data;
}

// Only ocrError and migrationError notices can name a log. The path must be a non-empty string in
// the map under the kind's marker key; any other shape gives none.
std::optional<QString> logPathOf(const QVHNoticeFile& notice) {
    const auto kind = noticeTypeFromRawValue(notice.type());
    if (kind != QVHNoticeType::ocrError && kind != QVHNoticeType::migrationError) return std::nullopt;
    const QVariant details = notice.info().value(markerKey(*kind));
    if (details.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant path = details.toMap().value(QLatin1String(NoticeKey::LogPath));
    if (path.typeId() != QMetaType::QString || path.toString().isEmpty()) return std::nullopt;
    return path.toString();
}

// A notice's log as a name inside the open OcrError folder. The folder must be a real folder (not a
// link), the log's own folder must be that very folder, and the log a regular file.
class LogRef {
public:
    // Runs the checks in order and leaves at the first that fails. path_ is set last, so valid()
    // is true only if all of them passed.
    explicit LogRef(const QVHNoticeFile& notice) {
        const auto path = logPathOf(notice);
        if (!path || !QDir::isAbsolutePath(*path)) return;
        const QFileInfo info(*path);
        const QString name = info.fileName();
        // The name is later used relative to the folder's descriptor, so it must not be the folder
        // itself or its parent. A null character would cut the name short when it is passed as a C
        // string.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) return;
        // The folder is held open from here on, so later calls work in this same folder even if
        // its path is renamed or replaced.
        dirfd_ = ::open(encoded(getOcrErrorFolderPath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirfd_ < 0) return;
        struct stat folder {};
        struct stat parent {};
        struct stat file {};
        name_ = encoded(name);
        // Folders are compared by device and inode, not by text, so a differently spelled path to
        // the same folder is accepted. The log itself is examined without following links.
        if (::fstat(dirfd_, &folder) != 0 || ::stat(encoded(info.path()).constData(), &parent) != 0 ||
            folder.st_dev != parent.st_dev || folder.st_ino != parent.st_ino ||
            ::fstatat(dirfd_, name_.constData(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode))
            return;
        // Rebuilt from the known folder and the bare name, not copied from the notice's own
        // spelling.
        path_ = getOcrErrorFolderPath() + u'/' + name;
    }
    ~LogRef() {
        // Also covers a log that was refused after the folder had been opened: the constructor
        // still finished, so this runs.
        if (dirfd_ >= 0) ::close(dirfd_);
    }
    // Copies are forbidden because two owners would close the same descriptor twice.
    LogRef(const LogRef&) = delete;
    LogRef& operator=(const LogRef&) = delete;
    bool valid() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    int dirfd() const { return dirfd_; }
    const QByteArray& name() const { return name_; }

private:
    int dirfd_ = -1;
    QByteArray name_;
    QString path_;
};

bool boolOf(const QVariant& value, bool* out) {
    // Accepts a boolean or an integer that converts to one; a string is refused. On failure the
    // caller's variable is left as it was.
    if (value.typeId() != QMetaType::Bool && !qv::plist::variantIsInteger(value)) return false;
    const auto b = qv::plist::variantAsBool(value);
    if (!b) return false;
    *out = *b;
    return true;
}

} // namespace

QString rawValue(QVHNoticeType type) {
    return QLatin1String(kindOf(type).raw);
}

std::optional<QVHNoticeType> noticeTypeFromRawValue(const QString& raw) {
    for (const Kind& kind : kKinds)
        if (raw == QLatin1String(kind.raw)) return kind.type;
    return std::nullopt;
}

QString markerKey(QVHNoticeType type) {
    return QLatin1String(kindOf(type).marker);
}

bool isSingleInstance(QVHNoticeType type) {
    return kindOf(type).single;
}

// ---- the record ----

QVHNoticeFile::QVHNoticeFile() : createTime_(QDateTime::currentDateTime()) {}

// Gives a new record a random upper-case UUID as its file name, and the present moment as its
// creation time through the default constructor. Nothing is written to disk here.
QVHNoticeFile::QVHNoticeFile(QVHNoticeType type, const QVariantMap& info) : QVHNoticeFile() {
    folderPath_ = getNoticeFolderPath();
    type_ = rawValue(type);
    noticeFileName_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    info_ = info;
}

// The form written to a notice file. These are the four entries that loadNotices demands; the file
// name is not among them, because it is taken from the file itself when loading.
QVariantMap QVHNoticeFile::asDictionary() const {
    return {{QLatin1String(NoticeKey::CreateDate), createTime_},
            {QLatin1String(NoticeKey::Type), type_},
            {QLatin1String(NoticeKey::Info), info_},
            {QLatin1String(NoticeKey::IsHasRead), isHasRead()}};
}

QVHNoticeFilePtr QVHNoticeFile::copy() const {
    // The twin is a plain QVHNoticeFile whatever the source's subclass, and keeps the same file
    // name, so both refer to one file on disk.
    auto twin = std::make_shared<QVHNoticeFile>();
    twin->folderPath_ = folderPath_;
    twin->createTime_ = createTime_;
    twin->type_ = type_;
    twin->info_ = info_;
    twin->noticeFileName_ = noticeFileName_;
    twin->setIsHasRead(isHasRead());
    return twin;
}

std::optional<QString> QVHNoticeFile::filePath() const {
    // A name with a slash, or one that is "." or "..", is refused, which keeps the result directly
    // inside the folder. Callers treat none as a failure to write or delete.
    if (folderPath_.isEmpty() || noticeFileName_.isEmpty() || noticeFileName_.contains(u'/') ||
        noticeFileName_ == u"." || noticeFileName_ == u"..")
        return std::nullopt;
    return folderPath_ + u'/' + noticeFileName_ + u'.' + QLatin1String(kNoticeFileExtension);
}

// Maps a kind to its record class. When a stored notice is reloaded, the caller must then restore
// its file name, read flag and creation time.
QVHNoticeFilePtr makeNoticeFile(QVHNoticeType type, const QVariantMap& info) {
    switch (type) {
    case QVHNoticeType::firmUpdate:
        return std::make_shared<QVHFirmUpdateNoticeFile>(info);
    case QVHNoticeType::removeStreakError:
        return std::make_shared<QVHRemoveStreakErrorNoticeFile>(info);
    case QVHNoticeType::quvindraImprovement:
        return std::make_shared<QVHQuvindraImprovementProgramNoticeFile>(info);
    case QVHNoticeType::qcloudPdfPagesError:
        return std::make_shared<QVHQcloudPdfPagesErrorNoticeFile>(info);
    case QVHNoticeType::contentInfoChange:
        return std::make_shared<QVHContentInfoChangeNoticeFile>(info);
    case QVHNoticeType::dataConvert:
        return std::make_shared<QVHDataConvertNoticeFile>(info);
    case QVHNoticeType::registerQuvindraAccount:
        return std::make_shared<QVHRegisterQuvindraAccountNoticeFile>(info);
    case QVHNoticeType::addUserFolder:
        return std::make_shared<QVHAddUserFolderNoticeFile>(info);
    case QVHNoticeType::removeStreakErrorNotDazu:
        return std::make_shared<QVHRemoveStreakErrNotDazuNoticeFile>(info);
    case QVHNoticeType::ocrError:
        return std::make_shared<QVHOcrErrorNoticeFile>(info);
    case QVHNoticeType::migrationError:
        return std::make_shared<QVHMigrationErrorNoticeFile>(info);
    }
    return nullptr;
}

// ---- folders and files ----

QString getNoticeFolderPath() {
    // Holds converted records. The inputs arrive in a separate folder whose name is "Notice",
    // without the final s.
    return getQuvindraDazuFolderPath() + QStringLiteral("/Notices");
}

QString getOcrErrorFolderPath() {
    return getQuvindraDazuFolderPath() + QStringLiteral("/OcrError");
}

// A missing, oversized, malformed or non-dictionary file gives the same empty map, so callers
// cannot tell these cases apart.
QVariantMap notice::readDataFromPath(const QString& path) {
    if (path.isEmpty()) return {};
    const auto data = readRegularFile(AT_FDCWD, encoded(path), kMaxInputNoticeBytes);
    if (!data) return {};
    const QVariant root = qv::plist::fromPlistData(*data);
    return root.typeId() == QMetaType::QVariantMap ? root.toMap() : QVariantMap();
}

void printNoticeLine(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

SerialQueue& noticeQueue() {
    // Never deleted, so the queue is still usable while static objects are destroyed at exit.
    static SerialQueue* queue = new SerialQueue("jp.quelt.dazu.notices");
    return *queue;
}

// The work has finished when this returns, which is why callers may capture local variables by
// reference. Calls may be nested: updateNotices reaches deleteNoticeFile while already on the
// queue, where waiting for the queue again would block for ever.
void onNoticeQueue(const std::function<void()>& work) {
    noticeQueue().syncOrInline(work);
}

std::optional<QString> noticeLogPath(const QVHNoticeFile& notice) {
    std::optional<QString> path;
    onNoticeQueue([&] {
        const LogRef log(notice);
        if (log.valid()) path = log.path();
    });
    return path;
}

bool deleteNoticeLog(const QVHNoticeFile& notice) {
    bool deleted = false;
    onNoticeQueue([&] {
        const LogRef log(notice);
        // Deletes by name relative to the open folder that was just checked, not by the path in
        // the notice.
        deleted = log.valid() && ::unlinkat(log.dirfd(), log.name().constData(), 0) == 0;
    });
    return deleted;
}

std::optional<QString> readNoticeLog(const QVHNoticeFile& notice, qint64 maxBytes) {
    std::optional<QByteArray> data;
    onNoticeQueue([&] {
        const LogRef log(notice);
        if (log.valid()) data = readRegularFile(log.dirfd(), log.name(), maxBytes);
    });
    if (!data) return std::nullopt;
    // Bytes that are not valid UTF-8 appear as replacement characters, so a damaged log can still
    // be shown.
    return QString::fromUtf8(*data);
}

// ---- conversion, loading and the cap ----

namespace {
// Both answers are false, so by default loadNotices holds back no kind.
NoticeLoadFlags defaultLoadFlags() {
    return {[] { return false; }, [] { return false; }};
}
} // namespace

NoticeLoadFlags& noticeLoadFlags() {
    static NoticeLoadFlags flags = defaultLoadFlags();
    return flags;
}

void resetNoticeLoadFlags() {
    noticeLoadFlags() = defaultLoadFlags();
}

namespace {

// Pairs an input's path with the record made from it, so the input can be deleted once the record
// is written.
struct Converted {
    QString input;
    QVHNoticeFilePtr record;
    // Inputs of earlier notices of the same single-instance kind that this one replaced.
    QStringList replacedInputs;
};

void removeInput(const QString& path) {
    if (!unlinkPath(path)) printNoticeLine("fail to remove notice info plist!");
}

// Works in two passes: first it reads all inputs into memory, then it writes the records and
// deletes the inputs behind them. Must run on the notice queue.
QVHNoticeFileList convertInputs() {
    const QString inputFolder = getQuvindraDazuFolderPath() + QStringLiteral("/Notice");
    const QFileInfo folderInfo(inputFolder);
    if (!folderInfo.isDir() || !folderInfo.isReadable()) {
        printNoticeLine("there are not new notices!");
        return {};
    }
    const QDir dir(inputFolder);
    QList<Converted> made;
    std::array<std::optional<Converted>, kSingleKinds.size()> singles;
    // Name order decides which input wins for a single-instance kind: with a, b and c all of kind
    // firmUpdate, c is kept.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // The suffix is what follows the last dot, and its case must match. Other files are left
        // alone.
        if (QFileInfo(name).suffix() != QLatin1String(kInputNoticeExtension)) continue;
        const QString path = dir.filePath(name);
        const QVariantMap input = notice::readDataFromPath(path);
        const auto kind = kindOfInput(input);
        // An input without a known marker is deleted at once, and that includes one that could not
        // be read or parsed, since it arrives here as an empty map.
        if (!kind) {
            removeInput(path);
            continue;
        }
        Converted item{path, makeNoticeFile(*kind, input), {}};
        if (const int slot = singleSlot(*kind); slot >= 0) {
            // The list of replaced inputs is carried along, so after a, b and c the slot holds c
            // with a and b listed. All three are deleted once c is written.
            if (auto& held = singles[size_t(slot)]) {
                item.replacedInputs = held->replacedInputs;
                item.replacedInputs << held->input;
            }
            singles[size_t(slot)] = std::move(item);
        } else {
            made << std::move(item);
        }
    }
    // Single-instance records are written after all others, in slot order and not in name order.
    for (auto& slot : singles)
        if (slot) made << std::move(*slot);

    // The inputs stay until their notice files are written, so a failure here loses nothing.
    const QString noticeFolder = getNoticeFolderPath();
    if (!qv::paths::ensureDir(encoded(noticeFolder).toStdString(), 0700)) {
        printNoticeLine("fail to create notices folder!");
        return {};
    }
    QVHNoticeFileList result;
    for (const Converted& item : made) {
        const auto target = item.record->filePath();
        // A record that cannot be written is left out of the result, and its inputs stay for the
        // next conversion. The record must be on disk before any input goes, or a failure between
        // the two would lose the notice.
        if (!target || !writeDataToPath(*target, item.record->asDictionary())) {
            printNoticeLine("fail to write notice!");
            continue;
        }
        result << item.record;
        removeInput(item.input);
        for (const QString& replaced : item.replacedInputs)
            removeInput(replaced);
    }
    return result;
}

} // namespace

QVHNoticeFileList createNoticesIfNecessary() {
    QVHNoticeFileList result;
    onNoticeQueue([&] { result = convertInputs(); });
    return result;
}

QVHNoticeFileList loadNotices(const QStringList& baseNames, const QVHNoticeFileList& converted) {
    // The newest notice of each single-instance kind made by this load's conversion.
    std::array<QVHNoticeFilePtr, kSingleKinds.size()> newest;
    for (const QVHNoticeFilePtr& record : converted) {
        // Null records are skipped. If several records share a kind, the last one is kept.
        const auto kind = record ? noticeTypeFromRawValue(record->type()) : std::nullopt;
        if (const int slot = kind ? singleSlot(*kind) : -1; slot >= 0) newest[size_t(slot)] = record;
    }
    // The flags are asked once, before the queue is entered, so their callbacks do not run on it.
    // An empty callback counts as false.
    const NoticeLoadFlags& flags = noticeLoadFlags();
    const bool newManager = flags.newManagerInstalled && flags.newManagerInstalled();
    const bool accountNoView = flags.accountNoView && flags.accountNoView();
    QVHNoticeFileList result;
    onNoticeQueue([&] {
        const QString folder = getNoticeFolderPath();
        for (const QString& base : baseNames) {
            const QString path = folder + u'/' + base + u'.' + QLatin1String(kNoticeFileExtension);
            const QVariantMap file = notice::readDataFromPath(path);
            const QVariant date = file.value(QLatin1String(NoticeKey::CreateDate));
            const QVariant type = file.value(QLatin1String(NoticeKey::Type));
            const QVariant info = file.value(QLatin1String(NoticeKey::Info));
            bool read = false;
            // A file lacking one of the four entries, or holding one of the wrong type, is skipped
            // but stays on disk. The same goes for an unknown type string.
            if (date.typeId() != QMetaType::QDateTime || type.typeId() != QMetaType::QString ||
                info.typeId() != QMetaType::QVariantMap ||
                !boolOf(file.value(QLatin1String(NoticeKey::IsHasRead)), &read))
                continue;
            const auto kind = noticeTypeFromRawValue(type.toString());
            if (!kind) continue;
            // These kinds are only held back from the list; their files remain and can appear in a
            // later load.
            if (*kind == QVHNoticeType::firmUpdate && newManager) continue;
            if (*kind == QVHNoticeType::registerQuvindraAccount && (accountNoView || newManager)) continue;
            if (const int slot = singleSlot(*kind); slot >= 0 && newest[size_t(slot)]) {
                // A fresh record replaces stored ones of its kind, so their files are deleted. Its
                // own file may be among the base names too; that one is kept but not loaded, as
                // the record is added after the loop and would otherwise appear twice.
                if (base != newest[size_t(slot)]->noticeFileName()) unlinkPath(path);
                continue;
            }
            QVHNoticeFilePtr record = makeNoticeFile(*kind, info.toMap());
            record->setNoticeFileName(base);
            record->setIsHasRead(read);
            record->setCreateTime(date.toDateTime());
            result << record;
        }
    });
    // Only the single-instance kinds are added from the converted list. Fresh records of other
    // kinds appear only if their base names were passed in.
    for (const QVHNoticeFilePtr& record : newest)
        if (record) result << record;
    return result;
}

QVHNoticeFileList updateNotices(const QVHNoticeFileList& notices) {
    QVHNoticeFileList sorted = notices;
    // Null entries must go before sorting, because the comparison dereferences both records.
    sorted.removeAll(nullptr);
    // Oldest first; records with equal times keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVHNoticeFilePtr& a, const QVHNoticeFilePtr& b) {
        return a->createTime() < b->createTime();
    });
    if (sorted.size() <= kMaxNotices) return sorted;
    // With two records over kMaxNotices, drop is 2: the first two, the oldest, lose their files
    // and the rest is returned. A file that cannot be deleted is still left out of the result.
    const qsizetype drop = sorted.size() - kMaxNotices;
    onNoticeQueue([&] {
        for (qsizetype i = 0; i < drop; ++i)
            deleteNoticeFile(*sorted.at(i));
    });
    return sorted.mid(drop);
}

// Returns false both when the record has no usable path and when the file could not be removed,
// for example because it is already gone.
bool deleteNoticeFile(const QVHNoticeFile& notice) {
    const auto path = notice.filePath();
    if (!path) return false;
    bool deleted = false;
    onNoticeQueue([&] { deleted = unlinkPath(*path); });
    return deleted;
}

} // namespace qv::dazu
