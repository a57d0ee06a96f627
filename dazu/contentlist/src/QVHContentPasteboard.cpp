// The content lists' pasteboard formats over QMimeData and the clipboard, the file check before an
// import, and the import and copy requests of a paste or drop.
#include "dazu/contentlist/QVHContentPasteboard.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <cstdio>

#include <sys/stat.h>

namespace qv::dazu {

namespace ContentPasteboard {

namespace {

namespace T = ContentPboardType;

QString key(const char* k) {
    return QLatin1String(k);
}

// Builds a QVariantList on purpose: objectIds() accepts only a value whose type is QVariantList,
// and a QVariant holding a QStringList has another type.
QVariantList variants(const QStringList& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QString& s : list)
        out << s;
    return out;
}

// This process's mark: unknown to any other.
const QByteArray& ownMark() {
    // Made on first use and then kept, so data marked early still matches later in the run. A
    // restart makes a new mark, and data left by the earlier run then counts as foreign.
    static const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return mark;
}

const QMimeData* clipboardData() {
    return QGuiApplication::clipboard()->mimeData();
}

// A copy of every format of `from`.
QMimeData* copyOf(const QMimeData* from) {
    // The clipboard's own data is const and stays with the clipboard, so a change needs a new
    // object. The caller owns the result; a null source gives an empty one.
    auto* to = new QMimeData;
    if (from)
        for (const QString& format : from->formats())
            to->setData(format, from->data(format));
    return to;
}

// The clipboard under the pasteboard names of the state layer.
class ClipboardPasteboard final : public Pasteboard {
public:
    // Reports formats only while the clipboard holds this process's data; anything copied
    // elsewhere reads as an empty pasteboard.
    QStringList types() const override {
        if (!isOwnClipboard()) return {};
        const QMimeData* data = clipboardData();
        QStringList out;
        if (hasContentIds(data)) out << key(PboardType::QVHObjectIdsPboardType);
        if (data && data->hasFormat(key(T::QVHFilesCountPboardType)))
            out << key(PboardType::QVHFilesCountPboardType);
        if (hasFileList(data)) out << key(PboardType::NSFilenamesPboardType);
        return out;
    }
    QVariant propertyList(const QString& type) const override {
        if (!isOwnClipboard()) return {};
        const QMimeData* data = clipboardData();
        if (type == key(PboardType::NSFilenamesPboardType)) {
            // A list with an unusable URL reads as no value at all, while an empty list without an
            // error is a valid, empty value.
            const FileList files = fileList(data);
            return files.error == FileListError::none ? QVariant(files.paths) : QVariant();
        }
        if (type == key(PboardType::QVHObjectIdsPboardType)) {
            const auto ids = contentIds(data);
            return ids ? QVariant(variants(*ids)) : QVariant();
        }
        return ContentPasteboard::propertyList(data, type.toLatin1().constData()).value_or(QVariant());
    }
    // The empty data is marked as well, so the pasteboard still counts as own and types() returns
    // an empty list.
    void clearContents() override { setClipboard(new QMimeData); }
    void setPropertyList(const QVariant& value, const QString& type) override {
        // Adds to what is there: the present formats are copied, one is replaced, and the whole is
        // set again. Call clearContents() first to start from nothing.
        QMimeData* data = copyOf(clipboardData());
        if (type == key(PboardType::NSFilenamesPboardType))
            writeFileList(data, value.toStringList(), true);
        else
            ContentPasteboard::setPropertyList(data, type.toLatin1().constData(), value);
        setClipboard(data);
    }
};

void runSharedProgressWindow(int wndType, const QString& sessionID) {
    QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
    progress->runProgressWindow(wndType, 0);
    // The run follows its request's session from the first progress on.
    progress->setProgressInfo(
        wndType, {{key(ProgressInfo::COMPLETECOUNT), 0}, {key(ProgressInfo::TOTALCOUNT), 0}}, sessionID);
}

void showMainWindowMessage(const QString& messageKey) {
    auto* main = qobject_cast<QWidget*>(contentMainWindow());
    // Without a main window there is nothing to attach the sheet to, and the message is dropped.
    if (!main) return;
    const QVHError error(getuserInfobystring(routesLocalizer()(messageKey),
                                             {routesLocalizer()(QStringLiteral("IDS_Title_Alert_Button_OK"))},
                                             {[](const std::optional<QString>&) {}}));
    QVHCommonMessage::create(main, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
}

// Dispatches a file action and runs its progress window; false when it was not sent.
bool dispatchWithProgress(const redux::ActionPtr& action, QVHProgressWndType type, const Services& services) {
    // The store function may itself be unset when a caller passes its own Services; that and a
    // null store both mean nothing was sent.
    auto store = services.store ? services.store() : nullptr;
    if (!store) return false;
    try {
        store->dispatch(action);
    } catch (...) {
        std::printf("Failed to dispatch!\n");
        return false;
    }
    QString session;
    {
        // The session ID is static state of the action creator, so it is copied under the
        // creator's lock. The inner block releases the lock before the progress window runs.
        std::lock_guard lock(QVFileActionCreator::locker());
        session = QVFileActionCreator::sessionID();
    }
    if (services.runProgressWindow) services.runProgressWindow(int(type), session);
    return true;
}

} // namespace

// Gives nullopt alike for null data, a missing format, an empty or oversized body and bytes that
// do not parse, so callers need one test only.
std::optional<QVariant> propertyList(const QMimeData* data, const char* format) {
    if (!data || !data->hasFormat(key(format))) return std::nullopt;
    const QByteArray bytes = data->data(key(format));
    // The size is checked before parsing, so an oversized body never reaches the parser; exactly
    // kMaxBodyBytes still passes.
    if (bytes.isEmpty() || bytes.size() > kMaxBodyBytes) return std::nullopt;
    QString error;
    const QVariant value = plist::fromPlistData(bytes, &error);
    if (!error.isEmpty() || !value.isValid()) return std::nullopt;
    return value;
}

void setPropertyList(QMimeData* data, const char* format, const QVariant& value) {
    bool ok = false;
    const QByteArray bytes = plist::toPlistData(value, plist::Format::Binary, &ok);
    // A value that cannot be serialised changes nothing: no entry is added, and an earlier one
    // under this format stays.
    if (ok) data->setData(key(format), bytes);
}

// Tests presence only and decodes nothing, so contentIds() can still return nullopt after this
// says true.
bool hasContentIds(const QMimeData* data) {
    return data && data->hasFormat(key(T::QVHObjectIdsPboardType));
}

std::optional<QStringList> contentIds(const QMimeData* data) {
    return objectIds(data, T::QVHObjectIdsPboardType);
}

// All or nothing: with three entries of which the second is invalid, the result is nullopt, not
// two IDs. An empty list is a valid result, and order and duplicates are kept.
std::optional<QStringList> objectIds(const QMimeData* data, const char* format) {
    const auto value = propertyList(data, format);
    if (!value || value->typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = value->toList();
    if (list.size() > kMaxObjectIds) return std::nullopt;
    QStringList ids;
    ids.reserve(list.size());
    for (const QVariant& v : list) {
        if (v.typeId() != QMetaType::QString || !isValidStoreObjectId(v.toString())) return std::nullopt;
        ids << v.toString();
    }
    return ids;
}

std::optional<QString> contentFolder(const QMimeData* data) {
    const auto value = propertyList(data, T::QVHContentFolderPboardType);
    // An empty string is returned as a value; nullopt means the folder is missing, unreadable or
    // not a string.
    if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
    return value->toString();
}

std::optional<QList<qint64>> fileCounts(const QMimeData* data) {
    const auto value = propertyList(data, T::QVHFilesCountPboardType);
    if (!value || value->typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = value->toList();
    if (list.size() > kMaxObjectIds) return std::nullopt;
    QList<qint64> counts;
    for (const QVariant& v : list) {
        const auto n = asInteger(v);
        // Zero is a valid count. [3, 0, 12] is returned whole, while [3, -1] gives nullopt.
        if (!n || *n < 0) return std::nullopt;
        counts << *n;
    }
    return counts;
}

void writeContentIds(QMimeData* data, const QStringList& objectIDs, const std::optional<QString>& folder) {
    setPropertyList(data, T::QVHObjectIdsPboardType, variants(objectIDs));
    // Without a folder the format is not written, and contentFolder() on fresh data then returns
    // nullopt.
    if (folder) setPropertyList(data, T::QVHContentFolderPboardType, *folder);
}

bool hasFileList(const QMimeData* data) {
    return data && data->hasFormat(key(T::NSFilenamesPboardType));
}

// Check the error before using the paths: on a failure the paths read so far stay in the result.
// With a web address second of three URLs, it holds notLocal and one path. Null data gives an
// empty list without an error.
FileList fileList(const QMimeData* data) {
    FileList out;
    if (!data) return out;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !url.host().isEmpty()) {
            out.error = FileListError::notLocal;
            return out;
        }
        // The name's bytes as the URL encodes them must be UTF-8: a decoded name with a
        // replacement character would name another file.
        const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
        // call. A name with %C3%A9 passes; one ending in a lone %E9 does not.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works only when its result is converted to a QString, so this otherwise
        // unused variable is what makes hasError() meaningful.
        [[maybe_unused]] const QString decoded = utf8(raw);
        if (utf8.hasError()) {
            out.error = FileListError::notUtf8;
            return out;
        }
        out.paths << url.toLocalFile();
    }
    return out;
}

void writeFileList(QMimeData* data, const QStringList& paths, bool forFileManagers) {
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    if (urls.isEmpty()) {
        // An empty list is still a list of file names.
        data->setData(key(T::NSFilenamesPboardType), QByteArray());
    } else {
        data->setUrls(urls);
    }
    if (!forFileManagers) return;
    QByteArray copied("copy");
    for (const QUrl& url : urls)
        copied += '\n' + url.toEncoded();
    data->setData(key(T::GnomeCopiedFilesType), copied);
}

void markAsOwn(QMimeData* data) {
    data->setData(key(T::OwnerMarkType), ownMark());
}

bool isOwnClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Ownership answers first; the mark covers data that came from this process while the
    // clipboard does not report it as the owner.
    if (clipboard->ownsClipboard()) return true;
    const QMimeData* data = clipboard->mimeData();
    // A missing mark reads as an empty array, which cannot equal the UUID text.
    return data && data->data(key(T::OwnerMarkType)) == ownMark();
}

void setClipboard(QMimeData* data) {
    // The mark must go in before setMimeData(), which hands the object to the clipboard. Callers
    // must not delete or change it afterwards.
    markAsOwn(data);
    QGuiApplication::clipboard()->setMimeData(data);
}

std::shared_ptr<Pasteboard> clipboardPasteboard() {
    // One instance for the whole process, which lets installClipboardAsGeneralPasteboard() compare
    // pointers and do nothing on a repeated call.
    static const std::shared_ptr<Pasteboard> board = std::make_shared<ClipboardPasteboard>();
    return board;
}

void installClipboardAsGeneralPasteboard() {
    if (generalPasteboard() != clipboardPasteboard()) setGeneralPasteboard(clipboardPasteboard());
}

Services defaultServices() {
    // The functions look up the store, progress window and main window when called, not here. The
    // alive check stays unset, which importFiles() takes as still alive.
    Services s;
    s.store = [] { return redux::QVStore::shared(); };
    s.runProgressWindow = runSharedProgressWindow;
    s.showMessage = showMainWindowMessage;
    s.progressInfo = [](int wndType, const QVariantMap& info, const QString& sessionID) {
        QVProgressWndCtl::shareWndCtl()->setProgressInfo(wndType, info, sessionID);
    };
    s.endProgressWindow = [] { QVProgressWndCtl::shareWndCtl()->endProgressWindow(); };
    s.mainMenuBar = []() -> QMenuBar* {
        auto* main = qobject_cast<QMainWindow*>(contentMainWindow());
        return main ? main->menuBar() : nullptr;
    };
    return s;
}

namespace {
Services& commandServicesStore() {
    static Services s = defaultServices();
    return s;
}
} // namespace

// The reference is to the one shared object, so a later setCommandServices() changes what it
// shows. Copy it to keep a fixed set.
const Services& commandServices() {
    return commandServicesStore();
}

// Each of these functions left empty gets its default, so a caller can replace showMessage alone,
// and passing an empty Services restores the defaults.
void setCommandServices(Services services) {
    const Services d = defaultServices();
    if (!services.store) services.store = d.store;
    if (!services.runProgressWindow) services.runProgressWindow = d.runProgressWindow;
    if (!services.showMessage) services.showMessage = d.showMessage;
    if (!services.progressInfo) services.progressInfo = d.progressInfo;
    if (!services.endProgressWindow) services.endProgressWindow = d.endProgressWindow;
    if (!services.mainMenuBar) services.mainMenuBar = d.mainMenuBar;
    commandServicesStore() = std::move(services);
}

void importFiles(const QStringList& paths, const QString& folderID, const Services& services) {
    // The caller has its answer before the request goes out.
    mainQueueAsync([paths, folderID, services] {
        // The second hop puts the request behind whatever was already queued when the first one
        // ran. Everything is captured by value, since the caller's arguments may be gone by then.
        mainQueueAsync([paths, folderID, services] {
            // Asked at the last moment, because the requester can go away during the two hops.
            if (services.alive && !services.alive()) return;
            // The list of zeros must match the paths in length: two paths give [0, 0].
            dispatchWithProgress(QVFileActionCreator::add(paths, folderID, QList<int>(paths.size(), 0)),
                                 QVHProgressWndType::addfile, services);
        });
    });
}

// Sends at once, unlike importFiles(), so the result tells whether the request went out. It does
// not ask services.alive.
bool copyContents(const QStringList& objectIDs, const QString& folderID, const Services& services) {
    return dispatchWithProgress(
        QVFileActionCreator::copy(objectIDs, folderID, QList<int>(objectIDs.size(), 0)),
        QVHProgressWndType::copyfile, services);
}

// False means the drop is refused; true means it was accepted or held nothing to import. True
// comes back before the import starts, so it says nothing about its outcome.
bool handleDragPBoardInfoForSliderBar(const QMimeData* pboard, const QString& destFolderId,
                                      const Services& services) {
    QV_ASSERT_GUI_THREAD();
    if (!pboard || pboard->formats().isEmpty() || !hasFileList(pboard)) return true;
    const FileList files = fileList(pboard);
    // Only an unreadable name is explained to the user; a URL that is not local is refused without
    // a message.
    if (files.error == FileListError::notUtf8 && services.showMessage)
        services.showMessage(QLatin1String(kFileNameNotReadableMessage));
    if (files.error != FileListError::none) return false;
    // Comes before the folder test, so a dropped directory is refused even when no destination is
    // given.
    if (!QVHFileListCommonCtl::isFilesAllowedToDazu(files.paths)) return false;
    if (files.paths.isEmpty() || destFolderId.isEmpty()) return true;
    importFiles(files.paths, destFolderId, services);
    return true;
}

} // namespace ContentPasteboard

// One unsuitable entry refuses the whole list; an empty list is allowed.
bool QVHFileListCommonCtl::isFilesAllowedToDazu(const QStringList& arrFilePaths) {
    for (const QString& path : arrFilePaths) {
        struct stat st {};
        // A name that is not there passes: its import reports it.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        // Directories, symbolic links (the aliases here), FIFOs, devices and sockets.
        if (!S_ISREG(st.st_mode)) return false;
    }
    return true;
}

// A link whose target is gone still counts as an alias; a path that cannot be examined does not.
bool QVHFileListCommonCtl::isAliasAtPath(const QString& strFilePath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(strFilePath).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool QVHFileListCommonCtl::handleDragPBoardInfoForSliderBar(const QMimeData* pboard,
                                                            const QString& destFolderId) {
    // Uses the shared services, so functions set through setCommandServices() apply here as well.
    return ContentPasteboard::handleDragPBoardInfoForSliderBar(pboard, destFolderId,
                                                               ContentPasteboard::commandServices());
}

} // namespace qv::dazu
