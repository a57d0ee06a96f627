// The viewer's main window: three fixed columns, preview and merge mode, Open Folder, the save
// flows of both sources with their progress sheet, and the save sheet.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include "QVHExchangeData/AEHelper.h"
#include "qv/Paths.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::pageviewer {

namespace {

// Builds the viewer's main window and the modal sheet that asks for a save name, and runs the
// merge and save flows between them. The file list and page list supply the selection. mergeImage
// switches the third column between preview and merge view, and mode_ (2 while merging) decides
// what the other methods allow. The two save flows follow one path: check whether the selected
// files changed, ask for a name, check again, write under a progress sheet, then update the list.
// When the contents came from the home application, the result goes into its results folder and
// the viewer then exits.
const QString kAppName = QStringLiteral("Quvindra Viewer");

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

// ---- save sheet ----

QVPMSavePanelController::QVPMSavePanelController(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(kAppName);
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(text("IDS_SAVEPANEL_NAME_TITLE"), this);
    name_ = new QLineEdit(this);
    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    QFont f = notice_->font();
    f.setPixelSize(13);
    notice_->setFont(f);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localizedStringByButtonCode(kButtonOK), QDialogButtonBox::AcceptRole);
    buttons->addButton(localizedStringByButtonCode(kButtonCancel), QDialogButtonBox::RejectRole);
    help_ = buttons->addButton(text("IDS_MSG_HELP"), QDialogButtonBox::HelpRole);
    layout->addWidget(caption_);
    layout->addWidget(name_);
    layout->addWidget(notice_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { clickOK(); });
    // The help page is looked up at the click, because type_ changes with each run of this reused
    // sheet.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { LocateHelpPage(text(helpPageKey(type_))); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        current_.clear();
        reject();
    });
    setMinimumWidth(420);
}

// Types 1 and 2 can ask before replacing a file and have help pages of their own; others, such as
// the home flow's type 4, get the general page.
const char* QVPMSavePanelController::helpPageKey(int type) {
    switch (type) {
    case 1:
        return "QUVINDRA_VIEWER_SAVE_ConfirmReplaceIfExists_HELP";
    case 2:
        return "QUVINDRA_VIEWER_SAVE_ConfirmReplaceIfExistsNewPath_HELP";
    default:
        return "QUVINDRA_VIEWER_SAVE_HELP";
    }
}

// Runs the sheet modally and returns the chosen path, or an empty string on cancel or when no
// files are given. The first file supplies the proposed name; the whole list is kept for the
// replace question in clickOK. Result and replace flag are reset at the start, so callers read
// isReplace() after this call and before the next run.
QString QVPMSavePanelController::runSavePanelForFiles(const QStringList& files, const QVariant& pdfVersion,
                                                      int type, bool homeMode) {
    current_.clear();
    replace_ = false;
    home_ = homeMode;
    if (files.isEmpty()) return {};
    files_ = files;
    type_ = type;
    old_ = files.first();
    caption_->setText(homeMode ? text("IDS_ITEM_NAME_TITLE") : text("IDS_SAVEPANEL_NAME_TITLE"));
    // In home mode the name is the content's: the home application names what it stores.
    name_->setReadOnly(homeMode);
    name_->setFrame(!homeMode);
    // The notice appears for versions above 1.7: "2.0" shows it, "1.7" does not. An invalid
    // variant, as saveMergedFile passes, hides it.
    const bool newer = pdfVersion.isValid() && pdfVersion.toDouble() > 1.7;
    notice_->setText(newer ? text("IDS_MSG_SAVEPANEL_PDFVERSION") : QString());
    notice_->setVisible(newer);
    // Only the last suffix is dropped, so "report.v2.pdf" is proposed as "report.v2".
    name_->setText(QFileInfo(old_).completeBaseName());
    name_->selectAll();
    name_->setFocus();
    adjustSize();
    if (exec() != QDialog::Accepted) return {};
    return current_;
}

// Turns the typed name into the result. In home mode or for type 4 the proposed path is returned
// unchanged, with no existence check. In the other cases a bad name or a declined replacement
// returns without accept(), so the sheet stays open with the text still there.
void QVPMSavePanelController::clickOK() {
    if (home_ || type_ == 4) {
        current_ = old_;
        accept();
        return;
    }
    int error = 0;
    const QString target = saveTarget(old_, name_->text(), &error);
    if (target.isEmpty()) {
        // The title key is built from the four-digit error number: error 22 gives
        // IDS_MSG_ERR_TITLE_0022.
        QVPMMessage::ShowQVPMErrorMessage(
            text(qPrintable(QString::asprintf("IDS_MSG_ERR_TITLE_%04d", error))), error);
        return;
    }
    // Type 1 asks about any existing target. Type 2 asks only when the target is not one of the
    // source files; a source chosen as the target passes without a question and leaves replace_
    // false.
    bool asks = type_ == 1 || (type_ == 2 && !files_.contains(target));
    if (asks && QFileInfo::exists(target)) {
        // Only the answer 1 counts as consent; any other answer goes back to the sheet.
        if (QVPMMessage::showQVPMConfirmMessage(QStringLiteral("IDS_MSG_ConfirmReplaceExistsItem"),
                                                kButtonCancel, kButtonReplace, kButtonCancel, 5,
                                                {target}) != 1)
            return;
        replace_ = true;
    }
    current_ = target;
    accept();
}

// ---- main window ----

QVPMMainWindowController::QVPMMainWindowController() {
    // Builds the columns, the two save sheets, the toolbar and the menus, then starts with the
    // page column hidden and its list disabled. The lists and both views must exist before the
    // closing calls, which lay them out and set their state.
    setWindowTitle(text("IDS_MAIN_WINDOW_TITLE"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setHandleWidth(0);
    split_->setChildrenCollapsible(true);
    // The columns are laid out by the window; their dividers do not move.
    preview_ = nullptr;
    fileList_ = new QVPMFileListController(this);
    pageList_ = new QVPMPageListController(this);
    pane_ = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    preview_ = new QVPMPreviewController(this);
    merge_ = new QVPMMergePreviewController(this);
    // Both views share one pane, and mergeImage keeps one of them hidden, so the splitter has
    // three columns in either mode.
    paneLayout->addWidget(preview_);
    paneLayout->addWidget(merge_);
    merge_->hide();
    // For an Arabic interface the columns run in reverse order. layoutColumns has to list its
    // sizes in the order used here, or the widths land on the wrong columns.
    const bool arabic = isArabicInterface();
    if (arabic) {
        split_->addWidget(pane_);
        split_->addWidget(pageList_);
        split_->addWidget(fileList_);
    } else {
        split_->addWidget(fileList_);
        split_->addWidget(pageList_);
        split_->addWidget(pane_);
    }
    for (int i = 0; i < split_->count(); ++i)
        split_->handle(i)->setEnabled(false);
    setCentralWidget(split_);
    panelSave_ = new QVPMSavePanelController(this);
    panelSaveMultiPdf_ = new QVPMSavePanelController(this);

    auto* toolbar = addToolBar(QStringLiteral("Merge Toolbar Identifier"));
    toolbar->setObjectName(QStringLiteral("Merge Toolbar Identifier"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The expanding spacer pushes the merge button to the far end of the toolbar; for Arabic it is
    // added after the button instead.
    if (!arabic) toolbar->addWidget(spacer);
    mergeAction_ = toolbar->addAction(text("IDS_MERGEPDF_LABEL"));
    mergeAction_->setToolTip(text("IDS_MERGEPDF_TOOLTIP"));
    mergeAction_->setObjectName(QStringLiteral("Merge Toolbar Merge Identifier"));
    if (arabic) toolbar->addWidget(spacer);
    connect(mergeAction_, &QAction::triggered, this, [this] { mergeImage(true); });

    QMenu* file = menuBar()->addMenu(text("IDS_MENU_FILE"));
    openAction_ =
        file->addAction(text("IDS_MENU_OPEN_FOLDER"), QKeySequence::Open, this, [this] { openFolder(); });
    // Saves the merge result while merge mode is on and its save button is not hidden; otherwise
    // saves the page document with its added pages.
    file->addAction(text("IDS_MENU_SAVE_AS"), QKeySequence::Save, this, [this] {
        if (mode_ == 2 && !merge_->saveButton()->isHidden())
            merge_->saveMergePage();
        else
            saveMergedPage();
    });
    QMenu* view = menuBar()->addMenu(text("IDS_MENU_VIEW"));
    showJpg_ = view->addAction(text("IDS_MENU_SHOW_JPEG"), this, [this] { fileList_->showKind(0); });
    showPdf_ = view->addAction(text("IDS_MENU_SHOW_PDF"), this, [this] { fileList_->showKind(1); });
    QMenu* help = menuBar()->addMenu(text("IDS_MENU_HELP"));
    help->addAction(text("IDS_MENU_VIEWER_HELP"), QKeySequence::HelpContents, this, [this] { showHelp(); });
    // Menu validation before showing.
    connect(file, &QMenu::aboutToShow, this, [this] {
        openAction_->setEnabled(mode_ != 2 && fileList_->dataFromType() != 2 &&
                                fileList_->arrFilesFromOrganizer().isEmpty());
    });
    connect(view, &QMenu::aboutToShow, this, [this] {
        const bool folder =
            mode_ != 2 && fileList_->dataFromType() != 2 && fileList_->arrFilesFromOrganizer().isEmpty();
        // The kind already on display is disabled, so with JPEG showing (0) only the PDF item can
        // be chosen.
        showJpg_->setEnabled(folder && fileList_->currentDisplayType() != 0);
        showPdf_->setEnabled(folder && fileList_->currentDisplayType() != 1);
    });

    pageList_->setPageListEnable(false);
    initSplitViewIsDisplay(false);
    updateListStatus();
    resize(1100, 760);
}

QVPMMainWindowController::~QVPMMainWindowController() = default;

// Computes the column widths from the splitter's current size and applies them in the order the
// constructor added the columns. It runs on every resize and whenever the page column is shown or
// hidden.
void QVPMMainWindowController::layoutColumns() {
    const ColumnLayout l = columnLayout(split_->width(), split_->height(), pagesShown_, isArabicInterface());
    QList<int> sizes;
    if (isArabicInterface())
        sizes = {l.preview.width(), l.pageList.width(), l.fileList.width()};
    else
        sizes = {l.fileList.width(), l.pageList.width(), l.preview.width()};
    pageList_->setVisible(pagesShown_);
    split_->setSizes(sizes);
}

// Shows or hides the page column. The flag set here does more than layout: mergeImage takes its
// input from the pages when it is true and from the files when it is false, and updateListStatus
// enables the page list by it.
void QVPMMainWindowController::initSplitViewIsDisplay(bool show) {
    pagesShown_ = show;
    layoutColumns();
    if (preview_) preview_->updateStatus();
}

void QVPMMainWindowController::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // merge_ is the last of the column views to be created, so resizes that arrive before it are
    // left to the base class.
    if (!merge_) return;
    layoutColumns();
    if (mode_ == 2)
        merge_->resizeMergeView();
    else
        QTimer::singleShot(0, preview_, [this] { preview_->updatePreview(); });
}

// Brings both lists in line with mode_ and pagesShown_. Merge mode locks them, so the selection
// being merged cannot change; call this after either value changes.
void QVPMMainWindowController::updateListStatus() {
    if (mode_ == 2) {
        fileList_->setFileListEnable(false);
        if (pagesShown_) pageList_->setPageListEnable(false);
    } else {
        fileList_->setFileListEnable(true);
        pageList_->setPageListEnable(pagesShown_);
    }
}

// Puts up a window-modal sheet with a busy bar and leaves it open; endIndicator must follow to
// take it down.
void QVPMMainWindowController::beginIndicator(const QString& message) {
    auto* sheet = new QDialog(this);
    sheet->setWindowTitle(kAppName);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(message, sheet));
    auto* bar = new QProgressBar(sheet);
    // Minimum and maximum both 0 make Qt draw a busy bar without a percentage.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    sheet->show();
    indicator_ = sheet;
    // Drawn once before the work; the work itself runs on the main thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// deleteLater leaves the deletion to the event loop, so the sheet is not destroyed inside the
// current call.
void QVPMMainWindowController::endIndicator() {
    if (indicator_) {
        indicator_->close();
        indicator_->deleteLater();
    }
}

// Toggles merge mode. When already merging it goes back to the preview; otherwise it gathers the
// images and enters merge mode if that succeeds. fromUser is true for the toolbar button and makes
// leaving check for changed files. The save flows pass false because they do that check
// themselves.
void QVPMMainWindowController::mergeImage(bool fromUser) {
    if (mode_ == 2) {
        if (fromUser)
            if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(1); row >= 0)
                fileList_->refreshSelectedData(row);
        merge_->hide();
        preview_->show();
        mode_ = 1;
        mergeAction_->setText(text("IDS_MERGEPDF_LABEL"));
        preview_->updatePreview();
        updateListStatus();
        return;
    }
    const bool fromPages = pagesShown_;
    if (fromPages ? !pageList_->isCanDoMergeOperation() : !fileList_->isCanDoMergeOperation()) {
        updateListStatus();
        return;
    }
    // Both lists are locked before the images are copied, so the selection stays put meanwhile.
    // updateListStatus below unlocks them again if the copy fails, since mode_ is then still not
    // 2.
    fileList_->setFileListEnable(false);
    pageList_->setPageListEnable(false);
    const auto info = withIndicator(text("IDS_INDICATOR_MERGE"), [&] {
        return fromPages ? pageList_->copyMergeImagesInfo() : fileList_->copyMergeImagesInfo();
    });
    if (info) {
        qvpmLog(kLogInfo, QStringLiteral("mergeInfo(before merge preview):%1").arg(info->size()));
        preview_->hide();
        merge_->show();
        mode_ = 2;
        mergeAction_->setText(text("IDS_MERGEPDF_LABEL_LEAVE"));
        merge_->setMergeInfo(*info, fromPages);
    }
    updateListStatus();
    if (!info) QVPMMessage::ShowQVPMErrorMessage(text("IDS_MSG_ERR_TITLE_0010"), 10);
}

// Asks about merged pages not yet saved and returns whether the caller may go on. Answer 1001
// stays with the pages, 1000 saves first, and any other answer goes on without saving. On a true
// return, saved tells whether a save took place.
bool QVPMMainWindowController::guardUnsavedPages(bool* saved) {
    if (saved) *saved = false;
    if (!pageList_->hasNewPage()) return true;
    const int answer = QVPMMessage::ShowQVPMFileChangeMessage();
    if (answer == 1001) {
        pageList_->pageTableView()->setFocus();
        return false;
    }
    if (answer == 1000) {
        // The result of saveMergedPage is not used, because it is also true when the sheet was
        // cancelled; hasNewPage below decides instead.
        saveMergedPage();
        if (saved) *saved = true;
        // A save that was cancelled or failed keeps the merged pages, and the action waits.
        if (pageList_->hasNewPage()) {
            pageList_->pageTableView()->setFocus();
            return false;
        }
    }
    return true;
}

// Lets the user pick a folder for the file list and remembers it for next time. If unsaved pages
// were saved on the way, it stops there and the folder dialog does not open.
void QVPMMainWindowController::openFolder() {
    bool saved = false;
    if (!guardUnsavedPages(&saved) || saved) return;
    QString start;
    // The last folder used comes first, then the default; the first that still exists is where the
    // dialog starts.
    for (const char* key : {kFolderPathKey, kDefaultPathKey}) {
        const QString p = copyConfigForKey(QLatin1String(key));
        if (!p.isEmpty() && QFileInfo::exists(p)) {
            start = p;
            break;
        }
    }
    QFileDialog dialog(this, text("IDS_MENU_OPEN_FOLDER"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        // A choice that is not a folder also clears the current directory; an empty choice leaves
        // it as it was.
        if (!path.isEmpty()) fileList_->setCurrentDirectory(QString());
        QVPMMessage::ShowQVPMErrorMessage(text("IDS_MSG_ERR_TITLE_0024"), 24);
        return;
    }
    fileList_->setCurrentDirectory(path);
    // The setting is written only when the folder differs from the last one chosen here. If
    // writing fails, an error is shown but the folder stays open.
    if (path != selectedDirectory_ && !savePlistWithValue(path, QLatin1String(kFolderPathKey)))
        QVPMMessage::ShowQVPMErrorMessage(QString(), 3);
    selectedDirectory_ = path;
}

QString QVPMMainWindowController::homeProposedPath(const QVPMFileRef& document) const {
    // A collection proposes the folder and extension of its first page file.
    QString path = document->fileUrl();
    if (const QVPMPageDocumentRef pages = QVPMPageDocument::of(document); pages && pages->isCollection())
        if (const QString first = pages->proposedFile(); !first.isEmpty()) path = first;
    return homeProposedPath(path, document->content());
}

QString QVPMMainWindowController::homeProposedPath(const QString& path,
                                                   const QVHContentInfoRef& content) const {
    // Uses the content's title as file name and keeps folder and suffix: /a/scan.pdf titled
    // "Invoice" becomes /a/Invoice.pdf. A title with a slash, such as "5/6", would be read as a
    // folder and lose its first part, so the file's own base name is used, as it is for an empty
    // title.
    const QFileInfo file(path);
    QString title = content ? content->title() : QString();
    if (title.isEmpty() || title.contains(u'/')) title = file.completeBaseName();
    return file.absolutePath() + u'/' + title + u'.' + file.suffix();
}

void QVPMMainWindowController::showFileOperationError(int code) {
    const ShownError shown = errorForFileOperation(code);
    QVPMMessage::ShowQVPMErrorMessage(shown.title.isEmpty() ? QString() : text(qPrintable(shown.title)),
                                      shown.number);
}

// The short delay lets the save flow that called this return first. exit() ends the event loop
// without a close event, so closeEvent does not ask about unsaved pages.
void QVPMMainWindowController::quitSoon() {
    QTimer::singleShot(100, qApp, [] { QApplication::exit(0); });
}

// Merges the two selected files into one and puts the result in their place in the list. True does
// not mean that a file was written: it is also returned when the sheet is cancelled, which keeps
// merge mode on, and when a file changed while the sheet was open.
bool QVPMMainWindowController::saveMergedFile(const QVariantMap& options) {
    qvpmLog(kLogInfo, QStringLiteral("mergeInfo(before save)"));
    if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(1); row >= 0) {
        fileList_->refreshSelectedData(row);
        mergeImage(false);
        return false;
    }
    const auto entries = fileList_->selectionEntrysForMerging();
    if (!entries || entries->size() != 2) {
        QVPMMessage::ShowQVPMErrorMessage(QString(), 3);
        mergeImage(false);
        return false;
    }
    // Takes the document qvpmFileForDazu finds for the entry, and makes a new one from the entry
    // if there is none.
    auto documentOf = [](const QVariantMap& e) {
        QVPMFileRef d = QVPMFile::qvpmFileForDazu(e);
        return d ? d : QVPMFileController::newQVPMFILE(e);
    };
    const QVPMFileRef a = documentOf(entries->at(0)), b = documentOf(entries->at(1));
    if (!a || !b) {
        QVPMMessage::ShowQVPMErrorMessage(text("IDS_MSG_ERR_TITLE_0021"), 21);
        mergeImage(false);
        return false;
    }
    const bool home = fileList_->dataFromType() == 2;
    const QString chosen = home
                               ? panelSave_->runSavePanelForFiles({homeProposedPath(a)}, {}, 4, true)
                               : panelSave_->runSavePanelForFiles({a->fileUrl(), b->fileUrl()}, {}, 2, false);
    if (chosen.isEmpty()) return true;
    const bool replace = panelSave_->isReplace();
    // Checked a second time because the files can change while the sheet is open.
    if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(1); row >= 0) {
        fileList_->refreshSelectedData(row);
        mergeImage(false);
        if (home) quitSoon();
        return true;
    }
    int error = 0;
    const auto entry = withIndicator(text("IDS_INDICATOR_SAVE"), [&]() -> std::optional<QVariantMap> {
        if (home) {
            const QVHSendInfoRef info = fileList_->sendInfo();
            const QString results = info ? info->tempResultsFolder().toLocalFile() : QString();
            // The home application names the results folder; the viewer makes it (private to the user).
            if (!results.isEmpty() && !qv::paths::ensureDir(QFile::encodeName(results).toStdString())) {
                error = -2003;
                return std::nullopt;
            }
            if (results.isEmpty()) {
                error = -2003;
                return std::nullopt;
            }
            // Only the file name of the chosen path is used: /a/Invoice.pdf is written as
            // Invoice.pdf in the results folder.
            return QVPMFileController::fileEntryByMerge(
                a.get(), b.get(), options, results + u'/' + QFileInfo(chosen).fileName(), &error);
        }
        return QVPMFileController::newFileEntryByMerge(a.get(), b.get(), options, chosen, replace, &error);
    });
    bool ok = false;
    if (entry) {
        // One new entry replaces both sources. If the list refuses it, the file has already been
        // written, and error 3 is shown below instead of a file operation's message.
        ok = fileList_->replaceFileEntries(*entries, *entry);
        if (!ok) error = 0;
    } else {
        qvpmLog(kLogError, QStringLiteral("newFileEntryByMerge failure![%1]").arg(error));
    }
    if (ok) {
        mergeImage(false);
        if (home) quitSoon();
        return true;
    }
    const ShownError shown = entry ? ShownError{3, QString()} : errorForFileOperation(error);
    QVPMMessage::ShowQVPMErrorMessage(shown.title.isEmpty() ? QString() : text(qPrintable(shown.title)),
                                      shown.number);
    // These errors end merge mode. Any other leaves it on, so the user can try again, for instance
    // under another name.
    if (shown.number == 3 || shown.number == 21 || shown.number == 22) mergeImage(false);
    return false;
}

// Adds the merge result as a page to the open page document; writing it to disk is left to
// saveMergedPage. Merge mode ends whether or not the page was added.
bool QVPMMainWindowController::addMergedPageIntoPdf(const QVariantMap& options) {
    bool ok = false;
    if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(2); row < 0) {
        int error = 0;
        ok = pageList_->addPage(options, &error);
        if (!ok) showFileOperationError(error);
    } else {
        fileList_->refreshSelectedData(row);
    }
    mergeImage(false);
    pageList_->updateButtons();
    return ok;
}

// Saves the selected page document with its added pages. It can be called in or out of merge mode,
// hence the test in leave. True is also returned on cancel, where the pages stay unsaved;
// guardUnsavedPages relies on hasNewPage for that reason.
bool QVPMMainWindowController::saveMergedPage() {
    const QList<QVariantMap> selected = fileList_->selectedFileEntrys();
    if (selected.size() != 1) {
        QVPMMessage::ShowQVPMErrorMessage(QString(), 3);
        fileList_->updateCurrentSelectedData(true);
        return false;
    }
    auto leave = [this] {
        if (mode_ == 2) mergeImage(false);
    };
    if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(2); row >= 0) {
        fileList_->refreshSelectedData(row);
        leave();
        return false;
    }
    const QVPMPageDocumentRef doc = pageList_->qvpmCollection();
    if (!doc || !doc->hasUnSavedPages()) {
        QVPMMessage::ShowQVPMErrorMessage(text("IDS_MSG_ERR_TITLE_0022"), 22);
        fileList_->updateCurrentSelectedData(true);
        return false;
    }
    const bool home = fileList_->dataFromType() == 2;
    // The version is passed on so the sheet can show its notice for newer PDFs. Outside home mode
    // type 1 is used, so replacing any existing file, the document's own included, needs consent.
    const QString chosen =
        home ? panelSaveMultiPdf_->runSavePanelForFiles(
                   {homeProposedPath(doc->proposedFile(), doc->file()->content())}, doc->version(), 4, true)
             : panelSaveMultiPdf_->runSavePanelForFiles(doc->allFilePaths(), doc->version(), 1, false);
    if (chosen.isEmpty()) return true;
    const bool replace = panelSaveMultiPdf_->isReplace();
    if (const int row = fileList_->checkSelectedFileChangedForThreadSafe(2); row >= 0) {
        fileList_->refreshSelectedData(row);
        leave();
        if (home) quitSoon();
        return true;
    }
    int error = 0;
    const auto entry = withIndicator(text("IDS_INDICATOR_SAVE"), [&]() -> std::optional<QVariantMap> {
        if (home) {
            const QVHSendInfoRef info = fileList_->sendInfo();
            const QString results = info ? info->tempResultsFolder().toLocalFile() : QString();
            // The home application names the results folder; the viewer makes it (private to the user).
            if (!results.isEmpty() && !qv::paths::ensureDir(QFile::encodeName(results).toStdString())) {
                error = -2003;
                return std::nullopt;
            }
            if (results.isEmpty()) {
                error = -2003;
                return std::nullopt;
            }
            return QVPMFileController::fileEntryBySave(doc->file().get(),
                                                       results + u'/' + QFileInfo(chosen).fileName(), &error);
        }
        return QVPMFileController::newFileEntryBySave(doc->file().get(), chosen, replace, &error);
    });
    if (!entry) {
        qvpmLog(kLogError, QStringLiteral("newFileEntryBySave failure![%1]").arg(error));
        const ShownError shown = errorForFileOperation(error);
        QVPMMessage::ShowQVPMErrorMessage(shown.title.isEmpty() ? QString() : text(qPrintable(shown.title)),
                                          shown.number);
        // Error 22 reloads the selection; after other errors the added pages are kept for another
        // attempt.
        if (shown.number == 22) fileList_->updateCurrentSelectedData(true);
        return false;
    }
    pageList_->setCurrentCollection(nullptr);
    // Saving over the selected file replaces its entry, as does any home save. A new path is added
    // as a further entry: x.pdf saved as y.pdf leaves both in the list.
    if (home || entry->value(QLatin1String(QVPM_KEY_FILE_URL)).toString() ==
                    selected.first().value(QLatin1String(QVPM_KEY_FILE_URL)).toString())
        fileList_->replaceFileEntries(selected, *entry);
    else
        fileList_->addFileEntry(*entry);
    leave();
    if (home) quitSoon();
    return true;
}

// Asks the launching application to show its help when launcher_ holds a process that can be
// reached by event; otherwise opens the viewer's own page.
void QVPMMainWindowController::showHelp() {
    if (launcher_ > 0) {
        if (const auto target = AEHelper::targetEventDescriptor(launcher_)) {
            AEHelper::sendShowHelpEvent(*target);
            return;
        }
    }
    LocateHelpPage(text("QUVINDRA_VIEWER_HELP"));
}

// Unlike openFolder, closing carries on after a successful save; it is refused only when
// guardUnsavedPages returns false.
void QVPMMainWindowController::closeEvent(QCloseEvent* e) {
    if (!guardUnsavedPages()) {
        e->ignore();
        return;
    }
    pageList_->setCurrentCollection(nullptr);
    e->accept();
    // main turns off quitting with the last window, so the quit is requested here. It is posted so
    // that this event finishes and the window closes first.
    QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
}

} // namespace qv::pageviewer
