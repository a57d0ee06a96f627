#pragma once
// The content lists' pasteboard: the formats copied and dragged contents travel in, reading and
// writing them, the file check before an import, and the import of dropped or pasted files into a
// folder. The sidebar uses it as well (its drops and pastes of contents and files), so it lies
// below both and knows neither. QVHFileListCommonCtl's pasteboard operations are declared in
// dazu/state/MainWindowServices.h.
//
// Everything read here is outside input: bodies are size-capped binary property lists, object ids
// must have the store's form (at most kMaxObjectIds of them), file lists are local file: URLs with
// UTF-8 names, and object ids are pasted only from a clipboard this application wrote
// (isOwnClipboard()). Main thread only.

#include "dazu/state/MainWindowServices.h"

#include "QVReduxKit/Store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QMenuBar;
class QMimeData;

namespace qv::dazu {

// The formats, by their names on the clipboard and on drags.
namespace ContentPboardType {
inline constexpr const char* QVHObjectIdsPboardType = PboardType::QVHObjectIdsPboardType;
inline constexpr const char* QVHFilesCountPboardType = PboardType::QVHFilesCountPboardType;
inline constexpr char QVHContentFolderPboardType[] = "quvIndraDazuContentFolderPBoardType";
// File names travel as a URL list, and on copy also in the form file managers paste.
inline constexpr char NSFilenamesPboardType[] = "text/uri-list";
inline constexpr char GnomeCopiedFilesType[] = "x-special/gnome-copied-files";
// This process's mark on what it put on the clipboard.
inline constexpr char OwnerMarkType[] = "application/x-quvindra-dazu-owner";
} // namespace ContentPboardType

// The message when a dropped or pasted file's name is not UTF-8.
inline constexpr char kFileNameNotReadableMessage[] = "IDS_Msg_FileNameNotReadable";

namespace ContentPasteboard {

// The most object ids one drag or paste may carry; more are refused whole.
inline constexpr qsizetype kMaxObjectIds = 10000;
// The largest property-list body read.
inline constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

// The property list under a format; none when absent, too large or unreadable.
std::optional<QVariant> propertyList(const QMimeData* data, const char* format);
// Writes `value` as a binary property list under the format.
void setPropertyList(QMimeData* data, const char* format, const QVariant& value);

// A list of store object ids under the format, at most kMaxObjectIds; none when the body is not
// such a list.
std::optional<QStringList> objectIds(const QMimeData* data, const char* format);

bool hasContentIds(const QMimeData* data);
// The copied or dragged contents' object ids.
std::optional<QStringList> contentIds(const QMimeData* data);
// The object id of the folder the dragged contents lie in ("" for none or several); none unless
// a text.
std::optional<QString> contentFolder(const QMimeData* data);
// The number of file names each copied content brought; none unless a list of integers 0 or more.
std::optional<QList<qint64>> fileCounts(const QMimeData* data);
// Writes contents' object ids (and their folder when given).
void writeContentIds(QMimeData* data, const QStringList& objectIDs, const std::optional<QString>& folder);

bool hasFileList(const QMimeData* data);
enum class FileListError { none, notLocal, notUtf8 };
struct FileList {
    QStringList paths;
    FileListError error = FileListError::none;
};
// The paths of the listed files. A URL that is not a local file refuses the whole list, as does a
// name that is not valid UTF-8.
FileList fileList(const QMimeData* data);
// Writes the paths as a URL list; `forFileManagers` adds the copy form file managers paste.
void writeFileList(QMimeData* data, const QStringList& paths, bool forFileManagers);

// Marks data as written by this process.
void markAsOwn(QMimeData* data);
// The clipboard holds what this process wrote.
bool isOwnClipboard();
// Puts data on the clipboard, marked as this process's.
void setClipboard(QMimeData* data);
// The clipboard as the state layer's general pasteboard: the copied contents' lists under their
// pasteboard names, empty while another program owns the clipboard (so nothing of another's is
// rewritten). Installed by the first copy.
std::shared_ptr<Pasteboard> clipboardPasteboard();
void installClipboardAsGeneralPasteboard();

// What the requests of a paste or drop use.
struct Services {
    std::function<redux::StorePtr<redux::StateDict>()> store;
    // Runs the shared progress window of `wndType` for the request of `sessionID`.
    std::function<void(int wndType, const QString& sessionID)> runProgressWindow;
    // Shows a message (a text key) on the main window.
    std::function<void(const QString& messageKey)> showMessage;
    // Whether whoever started a scheduled import is still there (always, when not given).
    std::function<bool()> alive;
    // The rest is read by the content list's commands only.
    // Hands the engine's progress of `sessionID` to the shared progress window, and ends it.
    std::function<void(int wndType, const QVariantMap& info, const QString& sessionID)> progressInfo;
    std::function<void()> endProgressWindow;
    // The application's main menu (null for none).
    std::function<QMenuBar*()> mainMenuBar;
};
// The shared store, the shared progress window, the main window's alerts and menu.
Services defaultServices();
// The services the content list's commands use (the defaults until replaced); members left empty
// take the default.
const Services& commandServices();
void setCommandServices(Services services);

// Imports the files into the folder two turns of the main loop later (the drop or paste has
// answered by then), with the import's progress window.
void importFiles(const QStringList& paths, const QString& folderID, const Services& services);
// Copies the contents into the folder now, with the copy's progress window; false when the
// request could not be sent.
bool copyContents(const QStringList& objectIDs, const QString& folderID, const Services& services);
// The drop of files onto a sidebar folder, with the caller's services.
bool handleDragPBoardInfoForSliderBar(const QMimeData* pboard, const QString& destFolderId,
                                      const Services& services);

} // namespace ContentPasteboard

} // namespace qv::dazu
