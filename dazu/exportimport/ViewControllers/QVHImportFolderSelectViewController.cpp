/*
 * Runs the page on which the user picks, in a folder tree, where the import goes. A selection
 * works out the destination path, checks the free space and decides whether Next is enabled; Next
 * checks the path length, requests a merge check and, by its reply, opens either the same-name
 * page or the check-done page. Store changes, rename notifications and merge replies are copied
 * and posted to the main queue, where the alive_ flag is tested before the page is touched. When a
 * full import ends, a callback from the tree fills and shows the finished page.
 */
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/strings/LocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

constexpr char kChangeImportFolderName[] = "ShouldChangeImportFolderNameNotification";

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// "a/b/Docs" with the name "New" gives "a/b/New"; a path without a slash is replaced as a whole.
QString withLastComponent(const QString& path, const QString& name) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

// Without a slash the search gives -1, so the cut starts at 0 and the whole string is returned. A
// path ending in a slash gives an empty string.
QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QVHImportFolderSelectViewController::QVHImportFolderSelectViewController(QWidget* parent)
    : QVReduxViewController(parent) {
    setObjectName(QStringLiteral("QVHImportFolderSelectViewController"));
    tree_ = new QVHUserDataFolderTree(SelectedActionTag::Import, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* file = new QHBoxLayout;
    file->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ImportToFolderView_ImportFileHintInfo_Title"), this));
    txfImportFilePath = new QLabel(this);
    txfImportFilePath->setObjectName(QStringLiteral("txfImportFilePath"));
    file->addWidget(txfImportFilePath, 1);
    layout->addLayout(file);
    txfImportInfo = new QLabel(this);
    txfImportInfo->setObjectName(QStringLiteral("txfImportInfo"));
    layout->addWidget(txfImportInfo);
    layout->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ImportToFolderView_ImportFolderHintInfo_Title"), this));
    slidebarView = new QVHUserDataOutlineView(this);
    slidebarView->setObjectName(QStringLiteral("slidebarView"));
    installArabicRedrawNudge(*slidebarView, 300);
    slidebarView->setHeaderHidden(true);
    slidebarView->setSelectionMode(QAbstractItemView::SingleSelection);
    slidebarView->setModel(tree_);
    layout->addWidget(slidebarView, 1);
    txfDiskFreeSize = new QLabel(this);
    txfDiskFreeSize->setObjectName(QStringLiteral("txfDiskFreeSize"));
    layout->addWidget(txfDiskFreeSize);
    auto* warning = new QHBoxLayout;
    hintImageView = new QLabel(this);
    hintImageView->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    hintImageView->hide();
    txfDiskSpaceNotEnoughHintInfo = new QLabel(this);
    txfDiskSpaceNotEnoughHintInfo->setObjectName(QStringLiteral("txfDiskSpaceNotEnoughHintInfo"));
    txfDiskSpaceNotEnoughHintInfo->setWordWrap(true);
    txfDiskSpaceNotEnoughHintInfo->hide();
    warning->addWidget(hintImageView);
    warning->addWidget(txfDiskSpaceNotEnoughHintInfo, 1);
    layout->addLayout(warning);
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnNextPage =
        ImportPageSupport::makeButton(this, "btnNextPage", "IDS_UserData_ImExport_NextPage_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnNextPage}));
    // Nothing is selected yet; selectionChanged enables the button once a row is.
    btnNextPage->setEnabled(false);

    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    // Must come after setModel, which gives the view a new selection model. A connection made
    // earlier would be to an object the view no longer uses.
    connect(slidebarView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    // A model reset drops the expansion and the selection, and the selection model sends no
    // selectionChanged for it. The root is therefore opened again and the handler called by hand,
    // or Next and the disk labels would still describe a row that is gone.
    connect(tree_, &QAbstractItemModel::modelReset, this, [this] {
        slidebarView->expand(tree_->index(0, 0));
        selectionChanged();
    });
    tree_->relayProgress = [](const QVariantMap& info, const QString& session) {
        QVProgressForImExportWndCtl::shareWndCtl()->setProgressInfo(info, session);
    };
    // The progress window closes for whatever job ended. Only a full import started as an import
    // goes on to the finished page, and then the answer to the tree depends on whether that page
    // could be filled; otherwise it is true.
    tree_->jobEnded = [this](const QVFoldersModel& now) {
        QVProgressForImExportWndCtl::shareWndCtl()->endProgressWindow();
        if (QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType != SelectedActionTag::Import ||
            !now.isFullImport)
            return true;
        return showImportFinished(now);
    };
    // The tree model has no access to the view, so it reaches the selection through these two
    // callbacks.
    tree_->selectAndExpandHome = [this] { selectAndExpandDazuFolder(); };
    tree_->hasSelection = [this] { return slidebarView->selectionModel()->hasSelection(); };

    // The same-name page's choice of name shows here when the user comes back.
    std::weak_ptr<bool> alive = alive_;
    renameToken_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kChangeImportFolderName), nullptr, [this, alive](const Notification& n) {
            // The notification is only a reference for the length of this call, so its data is
            // copied before the work moves to the main queue.
            const QVariantMap info = n.userInfo;
            qv::mainQueueAsync([this, alive, info] {
                if (auto a = alive.lock(); a && *a) shouldChangeImportFolderName(info);
            });
        });
}

// The flag is cleared first, so blocks already waiting in the main queue find it false and leave
// the page alone. The observer and the store subscription are then removed, since both would
// otherwise still lead to this object.
QVHImportFolderSelectViewController::~QVHImportFolderSelectViewController() {
    *alive_ = false;
    NotificationCenter::defaultCenter().removeObserver(renameToken_);
    unsubscribeFromStore();
}

void QVHImportFolderSelectViewController::viewDidLoad() {
    // Following the store first: the first load below asks the engine for child folders, and
    // their arrival must not slip in before the page listens.
    QVReduxViewController::viewDidLoad();
    tree_->observeFolderUpdates();
    // The tree has a single top row, the this-PC folder. Code below relies on that when it takes
    // index (0, 0) as the root and the root's children as the top folders.
    tree_->sidebarTree = {QVFolderDataManager::shared().thisPCFolder};
    tree_->reloadData();
    slidebarView->expand(tree_->index(0, 0));
    selectAndExpandDazuFolder();
}

void QVHImportFolderSelectViewController::handleChange(const QVariant& oldState, const QVariant& newState) {
    // The store's notification thread: only the two values are read here.
    if (oldState.typeId() != QMetaType::QVariantMap || newState.typeId() != QMetaType::QVariantMap) return;
    // Most cheaply decided cases go first: equal states, or a new state without folders, cause no
    // work on the main queue.
    if (oldState == newState || !newState.toMap().contains(QStringLiteral("Folders"))) return;
    const auto oldValue = QVHUserDataFolderTree::foldersOf(oldState);
    const auto newValue = QVHUserDataFolderTree::foldersOf(newState);
    if (!oldValue || !newValue) return;
    std::weak_ptr<bool> alive = alive_;
    // Both models are captured by value, so the block does not depend on the store's states still
    // existing when it runs.
    qv::mainQueueAsync([this, alive, o = *oldValue, n = *newValue] {
        if (auto a = alive.lock(); a && *a) tree_->refresh(o, n);
    });
}

// The size is in kilobytes, as constuctTotalSizeString receives it elsewhere; the first
// placeholder takes the item count.
void QVHImportFolderSelectViewController::showImportInfo(qint64 sizeKB) {
    txfImportInfo->setText(text("IDS_UserData_ImExport_ImportDataView_ImportInfo_Title")
                               .arg(ImportPageSupport::countText(importContentsCount),
                                    QVHImportOrExportDataWindowCtl::constuctTotalSizeString(sizeKB)));
}

// Checks the space again each time the page comes up, since it may have changed while another page
// was shown. Without a selected row or a readable path only the export size is shown and Next
// keeps its state.
void QVHImportFolderSelectViewController::viewDidAppear() {
    btnNextPage->setFocus();
    // Shown first so that the early returns below still leave a filled line; the end of the method
    // replaces it with the wizard's size for the selected destination.
    showImportInfo(exportFileSize);
    const QModelIndexList rows = slidebarView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    const auto path =
        QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(tree_->record(rows.first())));
    if (!path) return;
    if (const auto free = ImportPageSupport::diskFreeSize(*path)) {
        diskFreeSize = free->second;
        txfDiskFreeSize->setText(
            text("IDS_UserData_ImExport_ImportDataView_FreeSapce_Title").arg(free->first));
        txfDiskFreeSize->show();
    }
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const bool enough = wizard->isSpaceFreeSizeEnough(*path);
    if (!enough) txfDiskSpaceNotEnoughHintInfo->setText(wizard->invalidNoEnoughDiskSizeMsg());
    hintImageView->setVisible(!enough);
    txfDiskSpaceNotEnoughHintInfo->setVisible(!enough);
    btnNextPage->setEnabled(enough);
    showImportInfo(wizard->fileSizeForDisplay);
}

// Also records the folder as selectDstFolderPath, which nextPage later uses for the length check
// and passes on. If the free space cannot be read, the label gets a blank in place of the number,
// the export size is shown and Next stays enabled, because lack of space is not proven.
void QVHImportFolderSelectViewController::refreshDiskSpace(const QString& folderPath) {
    selectDstFolderPath = folderPath;
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const auto free = ImportPageSupport::diskFreeSize(folderPath);
    txfDiskFreeSize->setText(text("IDS_UserData_ImExport_ImportDataView_FreeSapce_Title")
                                 .arg(free ? free->first : QStringLiteral(" ")));
    txfDiskFreeSize->show();
    bool enough = true;
    qint64 size = exportFileSize;
    if (free) {
        diskFreeSize = free->second;
        enough = wizard->isSpaceFreeSizeEnough(folderPath);
        size = wizard->fileSizeForDisplay;
        if (!enough) txfDiskSpaceNotEnoughHintInfo->setText(wizard->invalidNoEnoughDiskSizeMsg());
    }
    hintImageView->setVisible(!enough);
    txfDiskSpaceNotEnoughHintInfo->setVisible(!enough);
    btnNextPage->setEnabled(enough);
    showImportInfo(size);
}

// Despite its name the result starts with the display name of a top folder, not with a slash. If
// the top folder "/vol/data" is shown as "Home", the selected "/vol/data/a/b" gives "Home/a/b".
// With refresh set, the disk labels and selectDstFolderPath are updated even when the method then
// returns nothing.
std::optional<QString>
QVHImportFolderSelectViewController::selectedFolderAbsolutePath(const QModelIndex& item, bool refresh) {
    const SidebarNode record = tree_->record(item);
    if (!record) return std::nullopt;
    const auto folderPath = QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(record));
    if (!folderPath) return std::nullopt;
    if (refresh) refreshDiskSpace(*folderPath);
    // The root row has no top folder above it, so no path can be built for it.
    if (!item.parent().isValid() || tree_->sidebarTree.isEmpty()) return std::nullopt;
    // Climbs until the parent is the root row, which leaves top at the root's direct child: for
    // root, Home, a, b it stops at Home. An item that is already a top folder stays as it is.
    QModelIndex top = item;
    while (top.parent().isValid() && top.parent().parent().isValid())
        top = top.parent();
    const SidebarNode topRecord = tree_->record(top);
    const auto topPath = QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(topRecord));
    if (!topPath) return std::nullopt;
    QString name;
    // The alias wins over the folder's own name. If neither is a string the name stays empty and
    // the result begins with the slash of the remainder.
    const QVariant alias = topRecord->value(QStringLiteral("aliasName"));
    if (alias.typeId() == QMetaType::QString) {
        name = alias.toString();
    } else if (const SidebarNode info = QVHUserDataFolderTree::infoRecord(topRecord)) {
        const QVariant n = info->value(QLatin1String(QVSidebarItemKey::name));
        if (n.typeId() == QMetaType::QString) name = n.toString();
    }
    // Cuts the top folder's path off the front by length, which relies on the selected folder
    // lying below it. For the top folder itself nothing remains but the name.
    return name + folderPath->mid(topPath->size());
}

// Has three outcomes: an empty path with type -1 when nothing is selected, nullopt when the type
// or path cannot be read, and otherwise the display path with the type of the top folder above the
// selection.
std::optional<std::pair<QString, qint64>>
QVHImportFolderSelectViewController::getSelFolderRelativePathAndType() const {
    const QModelIndexList rows = slidebarView->selectionModel()->selectedRows();
    if (rows.isEmpty() || !tree_->record(rows.first())) return std::pair{QString(), qint64(-1)};
    QModelIndex top = rows.first();
    while (top.parent().isValid() && top.parent().parent().isValid())
        top = top.parent();
    const auto type = QVHUserDataFolderTree::typeOf(tree_->record(top));
    if (!type) return std::nullopt;
    // The cast is needed because the called method is not const. With refresh false it skips
    // refreshDiskSpace, the step that changes the labels and fields.
    const auto path = const_cast<QVHImportFolderSelectViewController*>(this)->selectedFolderAbsolutePath(
        rows.first(), false);
    if (!path) return std::nullopt;
    return std::pair{*path, *type};
}

void QVHImportFolderSelectViewController::selectionChanged() {
    const QModelIndexList rows = slidebarView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        btnNextPage->setEnabled(false);
        txfDiskFreeSize->hide();
        txfDiskSpaceNotEnoughHintInfo->hide();
        hintImageView->hide();
        return;
    }
    // Enabled before the disk check on purpose of order: selectedFolderAbsolutePath calls
    // refreshDiskSpace, which may disable the button again. Setting it afterwards would override a
    // result of too little space.
    btnNextPage->setEnabled(true);
    const SidebarNode item = tree_->record(rows.first());
    const SidebarNode info = QVHUserDataFolderTree::infoRecord(item);
    if (!info) return;
    const QVariant id = info->value(QLatin1String(QVSidebarItemKey::objectID));
    if (id.typeId() == QMetaType::QString) selectedFolderObjID = id.toString();
    // The imported folder's name is added to the destination, so "Home/a" with folderName "Docs"
    // becomes "Home/a/Docs". mergeReplied and the rename handler rely on the last component being
    // that name.
    if (const auto path = selectedFolderAbsolutePath(rows.first(), true))
        selectedFolderPath = *path + QLatin1Char('/') + folderName;
    importIntoFolder = item;
}

void QVHImportFolderSelectViewController::selectAndExpandDazuFolder() {
    // The qualified name is required, since the member of the same name hides the free function
    // inside this class.
    if (tree_ && slidebarView) qv::dazu::selectAndExpandDazuFolder(*tree_, *slidebarView);
}

void QVHImportFolderSelectViewController::reloadFolders() {
    // Before the view is loaded there is nothing to renew; viewDidLoad does the first load itself.
    if (!isViewLoaded()) return;
    btnNextPage->setEnabled(false);
    tree_->reloadData();
    slidebarView->expand(tree_->index(0, 0));
    selectAndExpandDazuFolder();
    // Hidden after the selection step, because selecting a row can show these labels through
    // selectionChanged. viewDidAppear works them out again for a selected row.
    txfDiskFreeSize->hide();
    txfDiskSpaceNotEnoughHintInfo->hide();
    hintImageView->hide();
}

// Only the last component changes: "Home/a/Docs" with "Docs2" becomes "Home/a/Docs2". folderName
// stays untouched, so picking another folder starts from the original name again. A value that is
// not a string is ignored.
void QVHImportFolderSelectViewController::shouldChangeImportFolderName(const QVariantMap& userInfo) {
    const QVariant name = userInfo.value(QStringLiteral("NewFolderName"));
    if (name.typeId() != QMetaType::QString) return;
    selectedFolderPath = withLastComponent(selectedFolderPath, name.toString());
}

void QVHImportFolderSelectViewController::previousPage() {
    if (auto* wizard = ImportPageSupport::wizardOf(this); wizard && previousVctrl)
        wizard->loadContainerView(previousVctrl);
}

void QVHImportFolderSelectViewController::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

// The length check comes before the merge check, so a destination that is too long is refused
// without asking the service. The page then stays until the reply arrives, and mergeReplied
// chooses the next one.
void QVHImportFolderSelectViewController::nextPage() {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const qint64 maxLength =
        shared->getRelativeMaxLength(QString(), QString(), true, selectDstFolderPath, false);
    if (maxLength > ImportPageSupport::kMaxPathLength) {
        // Only a destination in the home folder tree may take data that was over the limit already.
        const auto selected = getSelFolderRelativePathAndType();
        // A type of 1 marks the home folder tree. An unreadable selection, or none with its type
        // of -1, is refused like any other destination.
        if (!selected || selected->second != 1) return ImportPageSupport::refuseLongPath(maxLength);
        // The selected path does not yet contain the imported folder's name, so the last component
        // of the exported path is trimmed to compare like with like. The refusal message comes
        // from pathLengthAllowed.
        if (!ImportPageSupport::pathLengthAllowed(maxLength, selected->first, true)) return;
    }
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHImportFolderSelectViewController> self(this);
    ImportPageSupport::mergeCheck()(
        selectedFolderObjID, QString(), shared->exportInfoFilePath, [self, alive](const QVariantMap& reply) {
            // A reply without an integer result is dropped and the page stays as it is. A result
            // of 1 means that the name is already taken in the destination; other integers lead on
            // to the check-done page.
            const auto result = asInteger(reply.value(QStringLiteral("MERGE_RESULT")));
            if (!result) return;
            const bool sameName = *result == 1;
            // The reply is handled on the main queue, as it changes widgets. The page may have
            // been deleted since the request, so both the flag and the pointer are tested there.
            qv::mainQueueAsync([self, alive, sameName, reply] {
                if (auto a = alive.lock(); a && *a && self) self->mergeReplied(sameName, reply);
            });
        });
}

// The shared window supplies the next page, while the window this page sits in shows it. If this
// page is no longer in a wizard, the next page is filled but not loaded.
void QVHImportFolderSelectViewController::mergeReplied(bool sameName, const QVariantMap& reply) {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(this);
    if (sameName) {
        QVHSameNameFolderCheckViewCtrl* page = shared->sameNameFolderCheckVctrl();
        page->selectedFolderPath = selectedFolderPath;
        // Without a proposed name in the reply, the page keeps the newFolderName it had.
        if (reply.value(QStringLiteral("FOLDER_NAME")).typeId() == QMetaType::QString)
            page->newFolderName = reply.value(QStringLiteral("FOLDER_NAME")).toString();
        page->previousVctrl = this;
        page->isContainContentsInfo = isContainContentsInfo;
        page->importFilePath = txfImportFilePath->text();
        page->selectedFolderObjID = selectedFolderObjID;
        page->srcPlaceImportPath = selectDstFolderPath;
        page->importIntoFolder = importIntoFolder;
        page->isSrcFolderImport = false;
        // The last component is the imported folder's name, "Docs" in "Home/a/Docs", or the new
        // name if the user has already been through the rename page.
        page->oldFolderName = lastComponent(selectedFolderPath);
        if (wizard) wizard->loadContainerView(page);
        return;
    }
    QVHImportCheckDoneViewCtrl* page = shared->importCheckDoneVctrl();
    page->handOver(this, txfImportFilePath->text(), selectedFolderPath, isContainContentsInfo);
    page->selectedFolderObjID = selectedFolderObjID;
    page->importIntoFolder = importIntoFolder;
    page->isSrcPlaceImport = false;
    page->isMegerFiles = true;
    if (wizard) wizard->loadContainerView(page);
}

// False means that the result could not be filled in, and no page is loaded then. The value goes
// back to the tree through jobEnded; it is true even when the surrounding window is not a wizard
// and nothing is shown.
bool QVHImportFolderSelectViewController::showImportFinished(const QVFoldersModel& now) {
    QVHImportFinishedViewCtl* page = QVHImportOrExportDataWindowCtl::shareWndCtl()->importFinishedVctl();
    if (!page->fill(now.importResultFilePath, now.isImportFullDisk, zipFilePath, selectedFolderPath))
        return false;
    if (auto* wizard = qobject_cast<QVHImportOrExportDataWindowCtl*>(importAndExportDataWindow()))
        wizard->loadContainerView(page);
    return true;
}

void QVHImportFolderSelectViewController::resetState() {
    const QModelIndex first = tree_->index(0, 0);
    // An empty tree has no first row, and then there is nothing to close.
    if (first.isValid()) slidebarView->collapse(first);
}

} // namespace qv::dazu
