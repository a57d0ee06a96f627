/*
 * Lets the user pick a folder to export, asks the engine how much it holds, and opens the
 * confirmation page with the answer. Store changes come in through handleChange and reach the tree
 * on the main queue, while a change of selection decides whether Next is enabled and stores the
 * path and object ID that later steps read. nextPage sends the question and opens the shared
 * progress window; sizeReplied closes it, and gotoCheckDoneView fills the next page before the
 * wizard shows it. Work queued for the main thread checks alive_, a QPointer or both before it
 * touches this page.
 */
#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"

#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

// Hands out a reference to one static function object, built on the first call. Assigning to the
// reference changes how each later nextPage asks for the size, and a replacement must keep the
// contract: return the session ID, and report through the three callbacks.
QVHDataViewController::SizeRequest& QVHDataViewController::sizeRequest() {
    static SizeRequest request = [](const QString& folderID, std::function<void(const QVariantMap&)> reply,
                                    std::function<void(const QVariantMap&)> progress,
                                    std::function<void()> failed) {
        // What this call returns ends up in strSessionID and on the progress window, so it has to
        // identify the request that the progress messages belong to.
        return qvCommunicateClient().exportCalculateSize(
            folderID, [reply](const QVariantMap& m) { reply(m); },
            [progress](const QVariantMap& m) { progress(m); },
            [failed](const QVXPCError& error) {
                // The send's outcome comes here too: only a failure is reported.
                if (error.code == qv::xpc::kCodeSuccess) return;
                QVLOG_ERROR("the size question was not answered: %s",
                            qPrintable(error.localizedFailureReason));
                failed();
            });
    };
    return request;
}

QVHDataViewController::QVHDataViewController(QWidget* parent) : QVReduxViewController(parent) {
    setObjectName(QStringLiteral("QVHDataViewController"));
    // A child widget that is in no layout would appear on top of this page as soon as the page is
    // shown, so it is hidden until the wizard loads it.
    checkDoneVctrl = new QVHCheckDoneViewController(this);
    checkDoneVctrl->hide();
    tree_ = new QVHUserDataFolderTree(SelectedActionTag::Export, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ExportDataView_ExportIntoFolderHintInfo_Title"), this));
    slidebarView = new QVHUserDataOutlineView(this);
    slidebarView->setObjectName(QStringLiteral("slidebarView"));
    installArabicRedrawNudge(*slidebarView, 250);
    slidebarView->setHeaderHidden(true);
    slidebarView->setSelectionMode(QAbstractItemView::SingleSelection);
    // setModel gives the view a new selection model, so the selectionChanged connection further
    // down has to be made after this line; an earlier one would watch the discarded selection
    // model.
    slidebarView->setModel(tree_);
    layout->addWidget(slidebarView, 1);
    auto* warning = new QHBoxLayout;
    invalidImageView = new QLabel(this);
    invalidImageView->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    txfUserFolderInvalid =
        new QLabel(text("IDS_UserData_ImExport_UserFolderExportInvalid_Error_Message"), this);
    txfUserFolderInvalid->setObjectName(QStringLiteral("txfUserFolderInvalid"));
    txfUserFolderInvalid->setWordWrap(true);
    invalidImageView->hide();
    txfUserFolderInvalid->hide();
    warning->addWidget(invalidImageView);
    warning->addWidget(txfUserFolderInvalid, 1);
    layout->addLayout(warning);
    chkContainContentsInfo =
        new QCheckBox(text("IDS_UserData_ImExport_ExportDataView_ContainContentsInfo_Title"), this);
    chkContainContentsInfo->setChecked(true);
    layout->addWidget(chkContainContentsInfo);
    auto* hint = new QLabel(text("IDS_UserData_ImExport_ExportDataView_ContainContentsHintInfo_Title"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    auto* help = new QVColorButton(this);
    help->setText(QStringLiteral("?"));
    btnPreviousPage = new QVColorButton(this);
    btnPreviousPage->setText(text("IDS_UserData_ImExport_PreviousPage_Button_Title"));
    btnNextPage = new QVColorButton(this);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    btnNextPage->setText(text("IDS_UserData_ImExport_NextPage_Button_Title"));
    btnCancel = new QVColorButton(this);
    btnCancel->setText(text("IDS_UserData_ImExport_Cancel_Button_Title"));
    for (QVColorButton* b : {help, btnPreviousPage, btnCancel, btnNextPage}) {
        b->backgroundColor = QColor(0, 115, 187);
        b->disabledColor = QColor(230, 230, 230);
        b->disabledTextColor = QColor(153, 153, 153);
        b->setMinimumSize(96, 30);
    }
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(btnPreviousPage);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnNextPage);
    layout->addLayout(buttons);
    // Nothing is selected yet. From here on selectionChanged switches the button, and
    // reloadFolders turns it off again for the time of a reload.
    btnNextPage->setEnabled(false);

    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    connect(help, &QAbstractButton::clicked, this, [this] { helpAction(); });
    connect(slidebarView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    // A reloaded outline keeps This PC open.
    connect(tree_, &QAbstractItemModel::modelReset, this, [this] {
        slidebarView->expand(tree_->index(0, 0));
        // A model reset clears the selection without emitting selectionChanged, so the handler is
        // called by hand. Otherwise Next and the warning would still reflect a row that is gone.
        selectionChanged();
    });

    tree_->relayProgress = [](const QVariantMap& info, const QString& session) {
        QVProgressForImExportWndCtl::shareWndCtl()->setProgressInfo(info, session);
    };
    // The progress window is shared, so it is closed whichever job ended. Only when the wizard is
    // in its export mode does the confirmation page get the paths and move on with the error code
    // from the store.
    tree_->jobEnded = [this](const QVFoldersModel& now) {
        QVProgressForImExportWndCtl::shareWndCtl()->endProgressWindow();
        if (QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType != SelectedActionTag::Export)
            return true;
        checkDoneVctrl->exportFolderPath = exportFolderPath;
        checkDoneVctrl->exportFilePath = strExportZipPath;
        checkDoneVctrl->gotoNextPage(now.exportErrCode);
        return true;
    };
    tree_->selectAndExpandHome = [this] { selectAndExpandDazuFolder(); };
    tree_->hasSelection = [this] { return slidebarView->selectionModel()->hasSelection(); };
}

// Queued work holds only a weak reference to this flag and tests it before using the page, so
// lowering it turns work that is still waiting into a no-op.
QVHDataViewController::~QVHDataViewController() {
    *alive_ = false;
    unsubscribeFromStore();
}

void QVHDataViewController::viewDidLoad() {
    // Following the store first: the first load below asks the engine for child folders, and
    // their arrival must not slip in before the page listens.
    QVReduxViewController::viewDidLoad();
    tree_->observeFolderUpdates();
    // The outline gets a single root here, which is why index(0, 0) is the row to expand. The root
    // must be set before reloadData, and the reload must come before the home folder is looked up
    // and selected.
    tree_->sidebarTree = {QVFolderDataManager::shared().thisPCFolder};
    tree_->reloadData();
    slidebarView->expand(tree_->index(0, 0));
    selectAndExpandDazuFolder();
}

void QVHDataViewController::handleChange(const QVariant& oldState, const QVariant& newState) {
    // The store's notification thread: only the two values are read here.
    if (oldState.typeId() != QMetaType::QVariantMap || newState.typeId() != QMetaType::QVariantMap) return;
    // An unchanged state, or one without a "Folders" entry, ends here and costs the main thread
    // nothing.
    if (oldState == newState || !newState.toMap().contains(QStringLiteral("Folders"))) return;
    const auto oldValue = QVHUserDataFolderTree::foldersOf(oldState);
    const auto newValue = QVHUserDataFolderTree::foldersOf(newState);
    if (!oldValue || !newValue) return;
    std::weak_ptr<bool> alive = alive_;
    // Both models are copied into the task, so the main thread works on its own values. The tree
    // belongs to the main thread and must not be refreshed directly from this one.
    qv::mainQueueAsync([this, alive, o = *oldValue, n = *newValue] {
        if (auto a = alive.lock(); a && *a) tree_->refresh(o, n);
    });
}

void QVHDataViewController::viewDidAppear() {
    btnNextPage->setFocus();
}

// Types 2 and 3 are the ones this page refuses to export. No selection, or a record without a
// type, gives false, so an untyped folder is not blocked.
bool QVHDataViewController::isUserFolderSelected() const {
    const QModelIndexList rows = slidebarView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return false;
    const auto type = QVHUserDataFolderTree::typeOf(tree_->record(rows.first()));
    return type && (*type == 2 || *type == 3);
}

// Builds the path shown to the user: the display name of the folder just below the root, followed
// by what the selected path adds to that folder's own path. With a top folder named "Home" at
// "/data/home" and a selection at "/data/home/Work/May", the first 10 characters are cut and the
// result is "Home/Work/May". The root row has no parent and gives no path.
std::optional<QString> QVHDataViewController::selectedFolderAbsolutePath(const QModelIndex& item) const {
    const SidebarNode record = tree_->record(item);
    if (!record) return std::nullopt;
    const auto folderPath = QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(record));
    if (!folderPath) return std::nullopt;
    const QModelIndex parent = item.parent();
    if (!parent.isValid() || tree_->sidebarTree.isEmpty()) return std::nullopt;
    QModelIndex top = item;
    // Climbs until the parent of top is a root row. An item directly below the root stays where it
    // is, so the cut leaves nothing and the result is the name alone.
    while (top.parent().isValid() && top.parent().parent().isValid())
        top = top.parent();
    const SidebarNode topRecord = tree_->record(top);
    const auto topPath = QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(topRecord));
    if (!topPath) return std::nullopt;
    QString name;
    // An alias wins over the record's own name. If neither is a string, the name stays empty and
    // only the remainder of the path is returned.
    const QVariant alias = topRecord->value(QStringLiteral("aliasName"));
    if (alias.typeId() == QMetaType::QString) {
        name = alias.toString();
    } else if (const SidebarNode info = QVHUserDataFolderTree::infoRecord(topRecord)) {
        const QVariant n = info->value(QLatin1String(QVSidebarItemKey::name));
        if (n.typeId() == QMetaType::QString) name = n.toString();
    }
    return name + folderPath->mid(topPath->size());
}

// Three outcomes: no selection hides the warning and disables Next, a refused folder type shows
// the warning and disables Next, and any other row hides the warning and enables Next.
void QVHDataViewController::selectionChanged() {
    const QModelIndexList rows = slidebarView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        invalidImageView->hide();
        txfUserFolderInvalid->hide();
        btnNextPage->setEnabled(false);
        return;
    }
    if (isUserFolderSelected()) {
        invalidImageView->show();
        txfUserFolderInvalid->show();
        btnNextPage->setEnabled(false);
        return;
    }
    invalidImageView->hide();
    txfUserFolderInvalid->hide();
    btnNextPage->setEnabled(true);
    // The path and the ID are stored here because nextPage and gotoCheckDoneView read these fields
    // and do not look at the selection again.
    if (const auto path = selectedFolderAbsolutePath(rows.first())) {
        selectFolderPath = *path;
        const SidebarNode info = QVHUserDataFolderTree::infoRecord(tree_->record(rows.first()));
        const QVariant id = info ? info->value(QLatin1String(QVSidebarItemKey::objectID)) : QVariant();
        if (id.typeId() == QMetaType::QString) selectFolderObjID = id.toString();
    }
}

void QVHDataViewController::selectAndExpandDazuFolder() {
    if (tree_ && slidebarView) qv::dazu::selectAndExpandDazuFolder(*tree_, *slidebarView);
}

// Before the view is loaded there is nothing to do, since viewDidLoad makes the first load itself.
// Next is disabled first and comes back through selectionChanged once a folder is selected again.
void QVHDataViewController::reloadFolders() {
    if (!isViewLoaded()) return;
    btnNextPage->setEnabled(false);
    tree_->reloadData();
    slidebarView->expand(tree_->index(0, 0));
    selectAndExpandDazuFolder();
}

void QVHDataViewController::previousPage() {
    auto* wizard = qobject_cast<QVHImportOrExportDataWindowCtl*>(window());
    if (!wizard || !previousVctrl) return;
    wizard->loadContainerView(previousVctrl);
    wizard->setWindowTitle(text("IDS_UserData_ImExport_MainWindow_Title"));
}

// Starts the size question and shows its progress. The callbacks only pack their data and post to
// the main queue, where the page and the progress window may be used.
void QVHDataViewController::nextPage() {
    QWidget* wizard = window();
    // window() returns the page itself when it has no parent window, and then there is no wizard
    // to attach the progress window to.
    if (!wizard || wizard == this) return;
    qv::appkit::SheetRegistry::shared().endSheets(wizard);
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHDataViewController> self(this);
    auto reply = [self, alive](const QVariantMap& message) {
        qv::mainQueueAsync([self, alive, message] {
            if (auto a = alive.lock(); a && *a && self) self->sizeReplied(message);
        });
    };
    auto progress = [self](const QVariantMap& message) {
        const auto done = asInteger(message.value(QStringLiteral("COMPLETE_COUNT")));
        const auto total = asInteger(message.value(QStringLiteral("TOTAL_COUNT")));
        const QVariant process = message.value(QStringLiteral("PROCESSSESSIONID"));
        // A progress message needs both counts and a session ID to be used; REST_TIME is optional
        // and is passed on only when it is present.
        if (!done || !total || process.typeId() != QMetaType::QString) return;
        QVariantMap info{{QStringLiteral("COMPLETE_COUNT"), *done},
                         {QStringLiteral("TOTAL_COUNT"), *total},
                         {QStringLiteral("PROCESSSESSIONID"), process}};
        if (const auto rest = asInteger(message.value(QStringLiteral("REST_TIME"))))
            info.insert(QStringLiteral("REST_TIME"), *rest);
        qv::mainQueueAsync([self, info] {
            // strSessionID is read when the task runs, not when the callback is created: at that
            // earlier moment sizeRequest has not yet returned the new ID.
            if (self) QVProgressForImExportWndCtl::shareWndCtl()->setProgressInfo(info, self->strSessionID);
        });
    };
    // Not sent or not answered in time: the progress window goes and the page is as before.
    auto failed = [self, alive] {
        qv::mainQueueAsync([self, alive] {
            if (auto a = alive.lock(); !a || !*a || !self) return;
            QVProgressForImExportWndCtl::shareWndCtl()->endProgressWindow();
        });
    };
    // Replies are handled in tasks queued for the main thread, which is busy here, so the ID is
    // stored on the page and on the progress window before any of them can run.
    strSessionID = sizeRequest()(selectFolderObjID, reply, progress, failed);
    QVProgressForImExportWndCtl* window = QVProgressForImExportWndCtl::shareWndCtl();
    window->processSessionID = strSessionID;
    window->runProgressWindow(2, wizard, selectFolderPath, QString());
}

// Adds the two sizes, a missing one counting as 0, and moves on to the confirmation page. For
// example, 1500000 and 500000 bytes make 2000000, which is passed on as 2000.
void QVHDataViewController::sizeReplied(const QVariantMap& reply) {
    qint64 bytes = asInteger(reply.value(QStringLiteral("FILESIZES"))).value_or(0);
    if (const auto managed = asInteger(reply.value(QStringLiteral("MANAGERSIZES")))) bytes += *managed;
    const auto count = asInteger(reply.value(QStringLiteral("COUNT")));
    if (!count) return;
    QVProgressForImExportWndCtl* window = QVProgressForImExportWndCtl::shareWndCtl();
    window->endProgressWindow();
    // The user cancelled while the question was running, so the answer is dropped. The flag is
    // lowered again because the window is shared and the next run would otherwise be taken for
    // cancelled too.
    if (window->isCancelAction) {
        window->isCancelAction = false;
        return;
    }
    // Integer division in steps of 1000: a total of 999 bytes becomes 0, and the next page then
    // shows the count without a size.
    gotoCheckDoneView(*count, bytes / 1000);
}

void QVHDataViewController::gotoCheckDoneView(qint64 count, qint64 totalSizeKB) {
    checkDoneVctrl->previousVctrl = this;
    checkDoneVctrl->selectFolderObjID = selectFolderObjID;
    checkDoneVctrl->txfExportFolderPath->setText(selectFolderPath);
    const bool arabic = qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
    // For Arabic the count is formatted by the default locale, which may use its own digits and
    // group separators; other languages get plain digits.
    const QString countText = arabic ? QLocale().toString(count) : QString::number(count);
    if (totalSizeKB != 0) {
        checkDoneVctrl->txfExportContentsInfo->setText(
            text("IDS_UserData_ImExport_ExportDataView_ExportContentsCountAndSize_Title")
                .arg(countText, QVHImportOrExportDataWindowCtl::constuctTotalSizeString(totalSizeKB)));
        checkDoneVctrl->exportTotalSize = totalSizeKB;
    } else {
        checkDoneVctrl->txfExportContentsInfo->setText(
            text("IDS_UserData_ImExport_ExportDataView_ExportContentsCount_Title").arg(countText));
    }
    checkDoneVctrl->isContainContentsInfo = chkContainContentsInfo->isChecked();
    // The fields are in place before the page's own free-space check runs on showing.
    if (auto* wizard = qobject_cast<QVHImportOrExportDataWindowCtl*>(window()))
        wizard->loadContainerView(checkDoneVctrl);
}

void QVHDataViewController::cancelAction() {
    if (auto* wizard = qobject_cast<QVHImportOrExportDataWindowCtl*>(window()))
        wizard->showCancelMessage(SelectedActionTag::Export);
}

void QVHDataViewController::helpAction() {
    openURLInBrowserByTopicId(QStringLiteral("ope_mgr_export"));
}

void QVHDataViewController::resetState() {
    chkContainContentsInfo->setChecked(true);
    // The index is invalid while the tree has no rows, as before the first load, and then there is
    // nothing to collapse.
    const QModelIndex first = tree_->index(0, 0);
    if (first.isValid()) slidebarView->collapse(first);
    checkDoneVctrl->resetState();
}

} // namespace qv::dazu
