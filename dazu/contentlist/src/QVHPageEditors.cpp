/*
 * Runs four page commands in external editor programs and takes their results back. runCommand
 * picks the command's row from a static table and gives the shared application manager callbacks
 * that gate the selection, build the send info, check and confirm it, and react to the editor's
 * start and end. While an editor runs the main window is disabled; at the end a result that is
 * present goes to the command's saver, otherwise the temporary folder is removed. Failures travel
 * as exchange errors and end in an alert. The validators near the end serve as the gates, and the
 * replaceable context supplies the host's side.
 */
#include "dazu/contentlist/QVHPageEditors.h"

#include "ContentValues.h"
#include "PageEditorSupport.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cstdio>

using namespace qvh;

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using Kind = QVHExchangeDataError::Kind;
using Status = db::QVContentProcessStatus;
using Continuation = QVHExternalAppManager::Continuation;

constexpr qint64 kFileTypePdf = 1;
constexpr qint64 kFileTypeJpeg = 2;

using values::integerOf;
using values::recordOf;

// Every content with a known process status has finished.
bool allFinished(const QVariantList& selection) {
    // A record without a status does not hold the command back, and an empty selection passes, so
    // callers test the size themselves.
    for (const QVariant& item : selection)
        if (const auto status = integerOf(recordOf(item), Key::processStatusKey))
            if ((*status & Status::finished) != Status::finished) return false;
    return true;
}

// The recorded file and position are those of this helper, so the function argument has to tell
// where the failure arose.
[[noreturn]] void raise(Kind kind, const char* payload, const char* function) {
    throw QVHExchangeDataError(kind, QString::fromLatin1(payload), QStringLiteral(__FILE__),
                               QString::fromLatin1(function), __LINE__);
}

// The names in a folder (one level); none when it cannot be listed.
std::optional<QStringList> entriesOf(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) return std::nullopt;
    // Hidden and system entries are included, so files with a leading dot are seen too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Unsorted);
}

// Compares the part after the last dot, case included: "page.1.plist" matches "plist",
// "page.PLIST" does not. A folder with such a name counts as well.
bool hasEntryWithSuffix(const QStringList& names, const QString& suffix) {
    for (const QString& name : names)
        if (QFileInfo(name).suffix() == suffix) return true;
    return false;
}

// Gives nullopt both when the record names no managed folder and when that folder cannot be
// listed; callers treat the two alike.
std::optional<QStringList> managedEntries(const QVariantMap& content) {
    const QVariant path = content.value(QLatin1String(Key::contentManagedPathKey));
    if (path.typeId() != QMetaType::QString || path.toString().isEmpty()) return std::nullopt;
    return entriesOf(path.toString());
}

// ---- the four commands ----

enum class Editor { merge, jpegCollection, background, curveMend };

// Says where an editor leaves its output and so what resultPresent looks for: one file, a results
// folder, or a results folder whose "raw" subfolder holds a plist.
enum class ResultKind { contentFile, resultsFolder, rawPlist };

// The command's own selection rule, before anything else is asked.
bool oneOrMore(const QVariantList& selection) {
    return !selection.isEmpty();
}
bool exactlyOne(const QVariantList& selection) {
    return selection.size() == 1;
}
bool oneJpegCollection(const QVariantList& selection) {
    return selection.size() == 1 &&
           integerOf(recordOf(selection.first()), Key::fileTypeKey) == kFileTypeJpegCollection;
}

using Gate = bool (*)(const QVariantList&, QObject*);

// One row describes a whole command, so the code that runs it branches on the editor only where
// the questions to the user differ. The rows are static, and callbacks that run long after
// runCommand has returned still refer to them.
struct EditorCommand {
    Editor editor;
    const char* name; // for the trace
    // A refusal here ends the command silently, whereas one from gate raises an error with
    // gatePayload and shows an alert.
    bool (*accepts)(const QVariantList&);
    Gate gate;
    const char* bundleId;
    const char* program;
    std::optional<QStringList> arguments;
    const char* gatePayload;
    const char* sendInfoPayload;
    bool updateContentInfo;
    // Has no return value, so it can refuse only by throwing.
    void (*check)(const QVHSendInfo&);
    ResultKind result;
    // Called only after resultPresent has found the output that the result field asks for.
    void (*saver)(const QVHSendInfoRef&);
    int missingCode;
    int launchCode;
    bool launchButtonOK;           // the launch-failure alert has an OK button
    bool inaccessibleIsFileAccess; // an unreadable file is code 70 too
    bool traces;                   // errors are written to the standard output
};

// The rows must stand in the order of the Editor enumerators, because the lookup uses the
// enumerator's value as the index. A new editor needs its row at the matching place.
const EditorCommand& command(Editor editor) {
    static const EditorCommand commands[] = {
        {Editor::merge, "mergePages", &oneOrMore, &QVHFileListCommonCtl::validateBeforeA3Merge,
         QVVIEWER_BUNDLEID, PageEditorProgram::kViewer, std::nullopt, PageEditorPayload::kGateA3Merge,
         PageEditorPayload::kSendInfoA3Merge, true, &QVHSendInfoEditing::validateForMergePages,
         ResultKind::contentFile, &QVHFileListCommonCtl::saveA3Result,
         rawValue(QVHErrorCode::QVViewerNotExists), rawValue(QVHErrorCode::launchQVViewerApp), false, true,
         false},
        {Editor::jpegCollection, "editJpegCollection", &oneJpegCollection,
         &QVHFileListCommonCtl::validateBeforeEditJpegCollection, QVHJPEGCOLLECTIONEDITOR_BUNDLEID,
         PageEditorProgram::kJpegCollectionEditor, QStringList{QStringLiteral("-FromQuvindraDazu")},
         PageEditorPayload::kGateEditJpegCollection, PageEditorPayload::kSendInfoEditJpegCollection, true,
         &QVHSendInfoEditing::validateEditJpegCollection, ResultKind::contentFile,
         &QVHFileListCommonCtl::savejpegCollectionEditResults,
         rawValue(QVHErrorCode::QVHJpegCollectionEditorNotExists),
         rawValue(QVHErrorCode::launchQVHJpegCollectionEditorAPP), true, false, true},
        {Editor::background, "removeNewsBackground", &exactlyOne,
         &QVHFileListCommonCtl::validateBeforeRemoveNewsBackground, ARCHIVEBROWSER_BUNDLEID,
         PageEditorProgram::kArchiveBrowser, QStringList{QStringLiteral("-FromQuvindraDazu")},
         PageEditorPayload::kGateRemoveNewsBackground, PageEditorPayload::kSendInfoArchiveBrowser, false,
         &QVHSendInfoEditing::validateRemoveNewsBackgroundColor, ResultKind::resultsFolder,
         &QVHFileListCommonCtl::saveRemoveNewsBackgroundResults,
         rawValue(QVHErrorCode::ArchiveBrowserNotExists), rawValue(QVHErrorCode::launchArchiveBrowserAPP),
         true, false, true},
        {Editor::curveMend, "curveMend", &exactlyOne, &QVHFileListCommonCtl::validateBeforeCurveMend,
         QVIMGCONFIRMFORDAZUMAIN_BUNDLEID, PageEditorProgram::kCurveMend,
         // The host reads its launch mode (2: book correction) fourth from the end.
         QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0"),
                     QStringLiteral("0")},
         PageEditorPayload::kGateCurveMend, PageEditorPayload::kSendInfoCurveMend, false,
         &QVHSendInfoEditing::validateCurveMend, ResultKind::rawPlist,
         &QVHFileListCommonCtl::saveRemoveNewsBackgroundResults, rawValue(QVHErrorCode::CurveMendNotExists),
         rawValue(QVHErrorCode::launchCurveMendAPP), true, false, true},
    };
    return commands[int(editor)];
}

// Shows a failure of a command as the alert of its code; the exchange error's own texts only go to
// the trace.
void presentError(const EditorCommand& c, const QVHExchangeDataError& error) {
    if (c.traces) {
        std::printf("%s: %s\n", c.name, qPrintable(error.description()));
        // Flushed at once, so that the trace appears even when the output is buffered.
        std::fflush(stdout);
    }
    showExchangeFailure({c.launchCode, c.launchButtonOK, c.missingCode, c.inaccessibleIsFileAccess},
                        error.kind());
}

// The user's say before page merge and JPEG collection editing when a content already carries
// correction work: `proceed` after the first button or when nothing is asked, `declined` after any
// other answer.
void confirmWorkData(const QVariantList& selection, QWidget* window, std::function<void()> proceed,
                     std::function<void()> declined) {
    // The first record with matching work decides the question, and curve mending outranks the
    // other two only within one record. If the first has its background removed and the second is
    // curve mended, the cut-paper text is shown.
    const char* message = nullptr;
    for (const QVariant& item : selection) {
        const auto operations = QVHContentInfoFromDazu::qvOperations(recordOf(item));
        if (!operations) continue;
        if (operations->rawValue & db::QVOperations::curveMend)
            message = PageEditorText::kConfirmWithWorkData;
        else if (operations->rawValue & (db::QVOperations::removeFinger | db::QVOperations::removeBgColor))
            message = PageEditorText::kConfirmWithCutPaper;
        if (message) break;
    }
    if (!message) {
        proceed();
        return;
    }
    // The callbacks are moved into the handler, since the answer may arrive after this function
    // has returned.
    askOnSheet(window, message, PageEditorText::kButtonYes, PageEditorText::kButtonNo,
               [proceed = std::move(proceed), declined = std::move(declined)](bool first) {
                   first ? proceed() : declined();
               });
}

// Whether the merge replaces its contents or keeps them beside the result; either answer goes on.
void confirmReplaceOrDelete(const QVHSendInfoRef& sendInfo, QWidget* window, std::function<void()> proceed) {
    // One content with several pages leads to the replace question; anything else, such as two
    // single images, leads to the delete question.
    const auto& contents = sendInfo->contents();
    const bool onePaged =
        contents.size() == 1 && contents.front()->fileInfo() && contents.front()->fileInfo()->pageCount() > 1;
    askOnSheet(window,
               onePaged ? PageEditorText::kConfirmReplaceMerged : PageEditorText::kConfirmDeleteMerged,
               onePaged ? PageEditorText::kButtonYes : PageEditorText::kButtonDelete,
               PageEditorText::kButtonNo, [sendInfo, proceed = std::move(proceed)](bool first) {
                   const QVHSaveType type = first ? QVHSaveType::replace : QVHSaveType::saveAs;
                   // The answer is stored in each content before proceed runs, so the launch that
                   // follows already carries it.
                   for (const QVHContentInfoRef& c : sendInfo->contents())
                       c->setSaveType(type);
                   proceed();
               });
}

// Returns the keyboard focus to the view that started the command. A sender that is not a widget,
// such as a menu action, is ignored.
void checkAndFixFirstResponder(QObject* sender) {
    if (auto* view = qobject_cast<QWidget*>(sender)) view->setFocus(Qt::OtherFocusReason);
}

// The output on disk is the only sign that the editor produced something; no exit status is
// consulted here.
bool resultPresent(const EditorCommand& c, const QVHSendInfo& s) {
    switch (c.result) {
    case ResultKind::contentFile:
        return QFileInfo(pathOfURL(s.tempResultContentURL())).isFile();
    case ResultKind::resultsFolder:
        return QFileInfo(pathOfURL(s.tempResultsFolder())).isDir();
    case ResultKind::rawPlist: {
        const QString results = pathOfURL(s.tempResultsFolder());
        if (!QFileInfo(results).isDir()) return false;
        // A missing "raw" folder gives nullopt and counts as no result, just like one without a
        // plist.
        const auto raw = entriesOf(results + QStringLiteral("/raw"));
        return raw && hasEntryWithSuffix(*raw, QStringLiteral("plist"));
    }
    }
    return false;
}

// Without a main window nothing is disabled and the cover state is left alone. The flag is added
// with OR, so bits set for other reasons survive.
void editorStarted(const QString& token) {
    PageEditorContext& p = pageEditorContext();
    if (!p.setMainWindowEnabled(token, false)) return;
    if (!p.hasMainProfileController()) return;
    p.setIsRunExtApp(true);
    p.setCoverViewState(p.coverViewState() | kCoverViewStateExtApp);
}

// Undoes editorStarted, then deals with the output. The window is enabled before the focus is set,
// because a widget in a disabled window cannot take it. The sender is held in a guarded pointer as
// it may be destroyed while the editor runs.
void editorEnded(const EditorCommand& c, const QString& token, const QPointer<QObject>& sender,
                 const QVHSendInfoRef& sendInfo) {
    PageEditorContext& p = pageEditorContext();
    if (p.setMainWindowEnabled(token, true)) {
        p.activateApplication();
        // Another editor still running keeps the scan window covered.
        if (p.hasMainProfileController() && QVHExternalAppManager::shared().openEditorCount() == 0) {
            p.setIsRunExtApp(false);
            p.setCoverViewState(p.coverViewState() & ~kCoverViewStateExtApp);
        }
    }
    if (sender) checkAndFixFirstResponder(sender);
    // Saving or cleaning up happens even when the main window has gone. The folder is removed here
    // only if there is no result; otherwise it is left to the saver, which still needs the files.
    if (sendInfo && resultPresent(c, *sendInfo))
        c.saver(sendInfo);
    else if (sendInfo)
        QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
}

// Builds the exchange data for one run, with the editor as its destination. An executable that
// cannot be determined becomes an empty URL instead of stopping here.
QVHSendInfoRef makeSendInfo(const EditorCommand& c, const QVariantList& selection) {
    const QString executable =
        pageEditorContext().editorExecutable(QString::fromLatin1(c.bundleId), QString::fromLatin1(c.program));
    auto to = std::make_shared<QVHAppInfo>(
        QString::fromLatin1(c.bundleId), executable.isEmpty() ? QUrl() : fileURLWithPath(executable, false));
    QVHSendInfoRef sendInfo = QVHSendInfoEditing::makeSendInfo(selection, to);
    // Send info without contents counts as a failure. Its folder is cleaned before the reset,
    // since afterwards nothing would tell which folder it was.
    if (sendInfo && sendInfo->contents().empty()) {
        QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
        sendInfo.reset();
    }
    if (!sendInfo) raise(Kind::makeSendInfo, c.sendInfoPayload, "sendInfoGetter");
    // raise does not return, so sendInfo is certain to be set from here on.
    if (c.updateContentInfo) sendInfo->updateContentInfo();
    return sendInfo;
}

// Runs a step that goes on after the user has answered: a failure is shown and the run's folder
// removed.
void guarded(const EditorCommand& c, const QVHSendInfoRef& sendInfo, const std::function<void()>& step) {
    // Needed because an answer to a sheet can arrive after the try block in runCommand has been
    // left. Other standard exceptions are wrapped as an unknown exchange error, so that they reach
    // the user by the same alert.
    try {
        step();
    } catch (const QVHExchangeDataError& e) {
        if (sendInfo) QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
        presentError(c, e);
    } catch (const std::exception& e) {
        if (sendInfo) QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
        presentError(c, QVHExchangeDataError(Kind::unknown, QString::fromUtf8(e.what()),
                                             QStringLiteral(__FILE__), QStringLiteral("guarded"), __LINE__));
    }
}

// Checks the send info and, for merge and JPEG collections, asks the user before going on. The
// other two editors ask nothing and continue at once. A failure of the first check is thrown to
// the caller, one after an answer is handled by guarded.
void checkBeforeLaunch(const EditorCommand& c, const QVariantList& selection, QWidget* window,
                       const QVHSendInfoRef& sendInfo, const Continuation& go) {
    c.check(*sendInfo);
    if (c.editor == Editor::background || c.editor == Editor::curveMend) {
        go(sendInfo);
        return;
    }
    // A pointer into the static table can be copied into the callbacks and stays valid after this
    // call.
    const EditorCommand* cmd = &c;
    auto launch = [cmd, sendInfo, go] {
        guarded(*cmd, sendInfo, [&] {
            // Checked a second time because the files may have changed while the question was
            // open.
            cmd->check(*sendInfo);
            go(sendInfo);
        });
    };
    // Declining drops the run: the temporary folder goes and the continuation is never called.
    auto declined = [sendInfo] { QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo); };
    // The window may be closed between the two questions; the second then receives null instead of
    // a dangling pointer.
    QPointer<QWidget> sheetWindow(window);
    if (c.editor == Editor::jpegCollection) {
        confirmWorkData(selection, window, launch, declined);
        return;
    }
    // Merge asks up to two questions in a row: about existing correction work, then about
    // replacing or deleting the contents. Declining the first skips the second.
    confirmWorkData(
        selection, window,
        [sendInfo, sheetWindow, launch] { confirmReplaceOrDelete(sendInfo, sheetWindow, launch); }, declined);
}

// The common path of the four commands. A missing main window or a selection the command does not
// accept ends it before a token is used or the manager is called.
void runCommand(Editor editor, const QVariantList& selection, QObject* sender) {
    const EditorCommand& c = command(editor);
    QObject* mainWindow = commandContext().mainWindow();
    if (!mainWindow) {
        std::printf("No Main Window!\n");
        std::fflush(stdout);
        return;
    }
    if (!c.accepts(selection)) return;
    auto* window = qobject_cast<QWidget*>(mainWindow);
    // Gives each run its own token, by which the context can tell several open editors apart.
    static quint64 runs = 0;
    const QString token = QStringLiteral("page-editor-%1").arg(++runs);
    QPointer<QObject> from(sender);
    // Kept outside the try block so that the handler can remove the temporary folder when a step
    // after makeSendInfo fails.
    QVHSendInfoRef made;
    try {
        // The first two callbacks refer to local variables and therefore must run before open
        // returns. The later ones hold copies, apart from the static row, and can run when the
        // editor starts or ends.
        QVHExternalAppManager::shared().open(
            c.arguments,
            [&] {
                if (!c.gate(selection, mainWindow)) raise(Kind::notSupportContents, c.gatePayload, "canOpen");
            },
            [&] { return made = makeSendInfo(c, selection); },
            [&c, selection, window](const QVHSendInfoRef& s, const Continuation& go) {
                checkBeforeLaunch(c, selection, window, s, go);
            },
            [token] { editorStarted(token); },
            [&c, token, from](const QVHSendInfoRef& s) { editorEnded(c, token, from, s); });
    } catch (const QVHExchangeDataError& e) {
        if (made) QVHSendInfoEditing::cleanTmpSaveFolder(*made);
        presentError(c, e);
    }
}

} // namespace

// ---- context ----

PageEditorContext PageEditorContext::defaults() {
    PageEditorContext p;
    // A program registered for the bundle id comes first; otherwise the name is looked for beside
    // the running application. Whether that file exists is not tested here.
    p.editorExecutable = [](const QString& bundleId, const QString& name) {
        if (const auto program = qv::launch::Registry::shared().program(bundleId)) return program->executable;
        const QString dir = QCoreApplication::applicationDirPath();
        return dir.isEmpty() ? QString() : dir + u'/' + name;
    };
    p.isFileSearching = [] { return isfilesearching(); };
    // Keeps the set of running tokens, so that the window is enabled only when the last editor has
    // ended. With runs 1 and 2 open, the end of 1 leaves it disabled and the end of 2 enables it.
    // False means that there is no main window.
    p.setMainWindowEnabled = [](const QString& token, bool enable) {
        static QSet<QString> running;
        static QPointer<QWidget> disabled;
        auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
        if (!window) return false;
        if (enable) {
            running.remove(token);
            if (running.isEmpty()) {
                window->setEnabled(true);
                // If the main window was exchanged while an editor ran, the one disabled earlier
                // is enabled as well.
                if (disabled && disabled != window) disabled->setEnabled(true);
                disabled = nullptr;
            }
        } else {
            running.insert(token);
            window->setEnabled(false);
            disabled = window;
        }
        return true;
    };
    // With this answering false, editorStarted and editorEnded never reach the cover state
    // functions below, which can therefore do nothing.
    p.hasMainProfileController = [] { return false; };
    p.setIsRunExtApp = [](bool) {};
    p.coverViewState = [] { return qint64(0); };
    p.setCoverViewState = [](qint64) {};
    p.activateApplication = [] {
        if (auto* window = qobject_cast<QWidget*>(commandContext().mainWindow()))
            qv::appkit::orderFront(window);
    };
    return p;
}

// Created with the defaults on first use. setPageEditorContext assigns into the same object, so a
// reference taken earlier sees the new functions.
PageEditorContext& pageEditorContext() {
    static PageEditorContext context = PageEditorContext::defaults();
    return context;
}

// A host can supply just the functions it wants to change. The empty ones are filled from the
// defaults, because callers invoke them without testing.
void setPageEditorContext(PageEditorContext context) {
    const PageEditorContext d = PageEditorContext::defaults();
    if (!context.editorExecutable) context.editorExecutable = d.editorExecutable;
    if (!context.isFileSearching) context.isFileSearching = d.isFileSearching;
    if (!context.setMainWindowEnabled) context.setMainWindowEnabled = d.setMainWindowEnabled;
    if (!context.hasMainProfileController) context.hasMainProfileController = d.hasMainProfileController;
    if (!context.setIsRunExtApp) context.setIsRunExtApp = d.setIsRunExtApp;
    if (!context.coverViewState) context.coverViewState = d.coverViewState;
    if (!context.setCoverViewState) context.setCoverViewState = d.setCoverViewState;
    if (!context.activateApplication) context.activateApplication = d.activateApplication;
    pageEditorContext() = std::move(context);
}

// ---- commands ----

void QVHFileListCommonCtl::mergePages(const QVariantList& selection, QObject* sender) {
    runCommand(Editor::merge, selection, sender);
}

void QVHFileListCommonCtl::editJpegCollection(const QVariantList& selection, QObject* sender) {
    runCommand(Editor::jpegCollection, selection, sender);
}

void QVHFileListCommonCtl::removeNewsBackground(const QVariantList& selection, QObject* sender) {
    runCommand(Editor::background, selection, sender);
}

void QVHFileListCommonCtl::curveMend(const QVariantList& selection, QObject* sender) {
    runCommand(Editor::curveMend, selection, sender);
}

// ---- validators ----

bool QVHFileListCommonCtl::isAllowedScannedFileType(const QVariantList& forA3MergeDatas) {
    // One content must be a PDF or a JPEG collection of at least two pages; two contents must be
    // both JPEGs or both single-page PDFs. A JPEG beside a single-page PDF is refused, since
    // neither count reaches two. Any other file type, or none, refuses the whole selection.
    if (forA3MergeDatas.isEmpty()) return false;
    int multiPagePdf = 0, singlePagePdf = 0, jpeg = 0, multiPageCollection = 0;
    for (const QVariant& item : forA3MergeDatas) {
        const QVariantMap record = recordOf(item);
        const auto fileType = integerOf(record, Key::fileTypeKey);
        if (!fileType) return false;
        const auto pages = integerOf(record, Key::totalPagesKey);
        // An unknown page count is taken as a single page.
        const bool multiPage = pages && *pages >= 2;
        if (*fileType == kFileTypePdf)
            ++(multiPage ? multiPagePdf : singlePagePdf);
        else if (*fileType == kFileTypeJpeg)
            ++jpeg;
        else if (*fileType == kFileTypeJpegCollection) {
            // A collection of one page is not counted, and so the size tests below refuse it,
            // alone or in a pair.
            if (multiPage) ++multiPageCollection;
        } else
            return false;
    }
    if (forA3MergeDatas.size() == 1) return multiPagePdf == 1 || multiPageCollection == 1;
    if (forA3MergeDatas.size() == 2) return jpeg == 2 || singlePagePdf == 2;
    return false;
}

// The gate for merging: one or two finished contents in a folder view, with no search running and
// no dialog, sheet or external editor in the way.
bool QVHFileListCommonCtl::validateBeforeA3Merge(const QVariantList& arrSelectedFiles, QObject* window) {
    const CommandContext& c = commandContext();
    if (arrSelectedFiles.isEmpty() || arrSelectedFiles.size() > 2 || !window) return false;
    if (c.hasModalWindow() || c.windowShowsSheet(window)) return false;
    if (c.externalEditorBusy()) return false;
    if (!allFinished(arrSelectedFiles)) return false;
    if (!checkFolderType().bFolder || c.isSearching() || pageEditorContext().isFileSearching()) return false;
    // Two contents must be of the same kind; the page rules that follow then decide whether that
    // kind can be merged.
    if (arrSelectedFiles.size() == 2) {
        const SelectedFileTypeFlag flag = getSelectedFilesTypeFlag(arrSelectedFiles);
        if (flag.iKindCount != 1 || flag.bOtherFileType) return false;
    }
    if (!isAllowedScannedFileType(arrSelectedFiles)) return false;
    return !checkFileHasPsw(arrSelectedFiles);
}

bool QVHFileListCommonCtl::validateBeforeEditJpegCollection(const QVariantList& arrSelectedFiles,
                                                            QObject* window) {
    if (arrSelectedFiles.size() != 1) return false;
    const QVariantMap record = recordOf(arrSelectedFiles.first());
    if (integerOf(record, Key::fileTypeKey) != kFileTypeJpegCollection) return false;
    // Pages are tested only when the record has a document list. A page without a path does not
    // refuse the command; a path whose file is missing does.
    const QVariant documents = record.value(QLatin1String(Key::documentsKey));
    if (documents.typeId() == QMetaType::QVariantList)
        for (const QVariant& page : documents.toList())
            if (const auto path = QVHContentRecords::getFilePath(recordOf(page)))
                if (!commandContext().fileExists(*path)) return false;
    if (!isAllowedAction(window)) return false;
    return allFinished(arrSelectedFiles);
}

// The window is not needed, but the parameter stays so that the function fits the gate type in the
// command table.
bool QVHFileListCommonCtl::validateBeforeRemoveNewsBackground(const QVariantList& arrSelectedFiles,
                                                              QObject*) {
    if (checkFolderType().bInTrash || arrSelectedFiles.size() != 1) return false;
    if (!getSelectedFilesTypeFlag(arrSelectedFiles).bAllFinished) return false;
    const QVariantMap record = recordOf(arrSelectedFiles.first());
    // The managed folder must already hold a plist, and contents with AI OCR content are refused.
    if (!isHasCurveMendPlistFile(record) || isHasAIOcrContent(arrSelectedFiles)) return false;
    return !QVHContentInfoFromDazu::checkFileChanged(record);
}

// Shares the background rules, so a plist must exist before the editor starts; resultPresent later
// looks for another one in the run's own results folder.
bool QVHFileListCommonCtl::validateBeforeCurveMend(const QVariantList& arrSelectedFiles, QObject* window) {
    return validateBeforeRemoveNewsBackground(arrSelectedFiles, window);
}

bool QVHFileListCommonCtl::isHasCurveMendPlistFile(const QVariantMap& oneSelectedFile) {
    const auto names = managedEntries(oneSelectedFile);
    return names && hasEntryWithSuffix(*names, QStringLiteral("plist"));
}

// Both suffixes must occur, though not under the same base name: "a.raw" with "b.dat" is enough. A
// folder called just "raw" has no suffix and does not count.
bool QVHFileListCommonCtl::isHasCurveMendRawDataAndDatFile(const QVariantMap& oneSelectedFile) {
    const auto names = managedEntries(oneSelectedFile);
    return names && hasEntryWithSuffix(*names, QStringLiteral("raw")) &&
           hasEntryWithSuffix(*names, QStringLiteral("dat"));
}

} // namespace qv::dazu
