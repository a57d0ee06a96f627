// The savers of the page editors' results: each has the registration engine store what an editor
// left in its send-info's folders, with the busy sheet on the main window while it does, and ends
// in exactly one outcome.

#include "dazu/contentlist/QVHPageEditors.h"

#include "PageEditorSupport.h"

#include "dazu/common/BundleIds.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppsActionCreator.h"
#include "dazu/state/TaskErrors.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <memory>

namespace qv::dazu {

namespace {

using Kind = QVHExchangeDataError::Kind;
using Creator = QVHExternalAppsActionCreator;
using MakeAction = redux::ActionPtr (*)(const QVHSendInfoRef&, const Creator::WillStart&,
                                        const Creator::DidSave&);

// What differs between the savers; save() runs the same steps for each. The tables are
// function-local statics, so the callbacks may hold one by reference after save() has returned.
struct SaverTable {
    MakeAction makeAction;
    bool inaccessibleIsFileAccess; // an unreadable file while starting is code 70
    int appNotExistsCode;
    int fallbackCode;
    bool fallbackOK; // the fallback alert has an OK button
    // A retry goes through the public method again, so it starts with a new Run and, for
    // background removal and book correction, picks its table from the send-info once more.
    void (*again)(const QVHSendInfoRef&);
};

const SaverTable& mergeSaver() {
    static const SaverTable t{&Creator::saveMergedResults,
                              true,
                              rawValue(QVHErrorCode::QVViewerNotExists),
                              rawValue(QVHErrorCode::savePageMergeResult),
                              false,
                              &QVHFileListCommonCtl::saveA3Result};
    return t;
}

const SaverTable& jpegCollectionSaver() {
    static const SaverTable t{&Creator::saveJpegCollectionEditResults,
                              false,
                              rawValue(QVHErrorCode::QVHJpegCollectionEditorNotExists),
                              rawValue(QVHErrorCode::saveJpegCollectionEditResult),
                              true,
                              &QVHFileListCommonCtl::savejpegCollectionEditResults};
    return t;
}

// Background removal and book correction share one saver; each keeps its own codes.
const SaverTable& backgroundSaver(const QVHSendInfo& sendInfo) {
    static const SaverTable background{&Creator::saveRemoveNewsBackgroundResults,
                                       false,
                                       rawValue(QVHErrorCode::ArchiveBrowserNotExists),
                                       rawValue(QVHErrorCode::saveArchiveBrowserResult),
                                       true,
                                       &QVHFileListCommonCtl::saveRemoveNewsBackgroundResults};
    // Same action maker and same retry as the table above; the two error codes are what differ.
    static const SaverTable curveMend{&Creator::saveRemoveNewsBackgroundResults,
                                      false,
                                      rawValue(QVHErrorCode::CurveMendNotExists),
                                      rawValue(QVHErrorCode::saveCurveMendResult),
                                      true,
                                      &QVHFileListCommonCtl::saveRemoveNewsBackgroundResults};
    // A send-info with no target falls to the background table, since the null check fails before
    // the identifier is read.
    const bool isCurveMend = sendInfo.to() && sendInfo.to()->bundleIdentifier() ==
                                                  QString::fromLatin1(QVIMGCONFIRMFORDAZUMAIN_BUNDLEID);
    return isCurveMend ? curveMend : background;
}

void endIndicator(QVHSpinProgressIndicator::Token token) {
    // Token 0 means no sheet was begun, as when starting fails before willStart has run; there is
    // nothing to end then.
    if (token) QVHSpinProgressIndicator::shared().endProgress(token);
}

// The engine's answer, on the main thread. Code 0: the action creator has applied the reply and
// removed the folder.
void saved(const SaverTable& t, const QVHSendInfoRef& sendInfo, QPointer<QWidget> window, int code) {
    if (code == 0) return;
    // A code outside the enumeration gives nullopt, which equals none of the three codes below, so
    // *known is read only where it holds a value.
    const std::optional<QVHErrorCode> known = errorCodeFromRaw(code);
    // These failures can be put right by the user, so the folder is kept while the question is
    // open: a retry saves from the same send-info.
    if (known == QVHErrorCode::TskErr_OutOfDisk || known == QVHErrorCode::TskErr_FileAccessError ||
        known == QVHErrorCode::TskErr_FolderAccessError) {
        qv::appkit::Alert alert;
        alert.key = errorMessageKey(*known);
        alert.message = errorString(*known);
        alert.buttons = {editorText(PageEditorText::kButtonRetry), editorText(PageEditorText::kButtonCancel)};
        // sendInfo is captured by value to keep it alive until the alert is answered, which may be
        // after this function has returned.
        auto answered = [&t, sendInfo](int index) {
            // Index 0 is Retry by the order of the buttons list; another index gives the results
            // up and removes the folder.
            if (index == 0)
                t.again(sendInfo);
            else
                QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
        };
        // The window may have closed while the engine worked, which leaves the QPointer null; the
        // question is then asked without a parent.
        if (window)
            qv::appkit::AlertPresenter::current().showSheet(window, alert, std::move(answered));
        else
            qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, std::move(answered));
        return;
    }
    QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
    const int shown = known ? code : rawValue(QVHErrorCode::QVH_UI_OtherError);
    dispatchTaskErrorActionForWindow(window, shown, QString(), {ErrorBtn::OK}, {endProgressWindow},
                                     QVHErrorInfo::AlertStyle::warning);
}

void save(const SaverTable& t, const QVHSendInfoRef& sendInfo) {
    QPointer<QWidget> window = qobject_cast<QWidget*>(commandContext().mainWindow());
    if (!window) {
        std::printf("No Main Window!\n");
        std::fflush(stdout);
        return;
    }
    if (!sendInfo) return;
    // One save ends once, whichever of its paths comes first.
    struct Run {
        // Atomic because willStart, didSave and a failed start share it, and didSave may be called
        // off the main thread.
        std::atomic<QVHSpinProgressIndicator::Token> token{0};
        std::atomic<bool> ended{false};
    };
    auto run = std::make_shared<Run>();
    const auto willStart = [run, window] {
        run->token = QVHSpinProgressIndicator::shared().beginProgress(editorText(PageEditorText::kUpdating),
                                                                      QString(), window, false, false, {});
    };
    const auto didSave = [&t, run, sendInfo, window](bool, int code) {
        // exchange returns the old value: the first ending reads false and goes on, a later one
        // reads true and leaves, so the sheet and the alert are handled once.
        if (run->ended.exchange(true)) return;
        // The sheet is ended before the answer is handled, so that an alert from saved() does not
        // meet the busy sheet on the same window.
        endIndicator(run->token);
        onMainThread([&t, sendInfo, window, code] { saved(t, sendInfo, window, code); });
    };
    const auto failedToStart = [&t, run, sendInfo](std::optional<Kind> kind) {
        if (run->ended.exchange(true)) return;
        endIndicator(run->token);
        QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
        showExchangeFailure({t.fallbackCode, t.fallbackOK, t.appNotExistsCode, t.inaccessibleIsFileAccess},
                            kind);
    };
    redux::ActionPtr action;
    try {
        // Making the action can throw. The typed error brings a kind that selects the alert;
        // another std::exception has none and is passed on as nullopt.
        action = t.makeAction(sendInfo, willStart, didSave);
    } catch (const QVHExchangeDataError& e) {
        failedToStart(e.kind());
        return;
    } catch (const std::exception&) {
        failedToStart(std::nullopt);
        return;
    }
    const auto store = redux::QVStore::shared();
    if (!store) {
        run->ended = true;
        endIndicator(run->token);
        return;
    }
    try {
        // If didSave has already run when dispatch throws, ended is set and failedToStart does
        // nothing, so the user gets no second alert.
        store->dispatch(action);
    } catch (const std::exception&) {
        failedToStart(std::nullopt);
    }
}

} // namespace

void QVHFileListCommonCtl::saveA3Result(const QVHSendInfoRef& sendInfo) {
    save(mergeSaver(), sendInfo);
}

void QVHFileListCommonCtl::savejpegCollectionEditResults(const QVHSendInfoRef& sendInfo) {
    save(jpegCollectionSaver(), sendInfo);
}

void QVHFileListCommonCtl::saveRemoveNewsBackgroundResults(const QVHSendInfoRef& sendInfo) {
    // Checked here as well as in save(), because choosing the table dereferences the send-info
    // first.
    if (!sendInfo) return;
    save(backgroundSaver(*sendInfo), sendInfo);
}

} // namespace qv::dazu
