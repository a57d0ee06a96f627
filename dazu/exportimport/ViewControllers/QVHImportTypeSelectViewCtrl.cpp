/*
 * Runs two wizard pages that settle where an imported archive goes: back to the place it was
 * exported from, or into a folder the user picks. The first page checks free space whenever its
 * choice changes, then either hands its fields to the destination page or takes the source-place
 * route. On that route a source folder that fails validation leads to the second page, where
 * another folder is chosen. Both pages then start a merge check whose answer may come on another
 * thread; it is moved to the main queue and opens either the same-name page or the final check
 * page.
 */
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/strings/LocalizedString.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Works on the text alone and does not touch the disk. Trailing slashes go first, so "/a/b/" and
// "/a/b" both give "/a". "/a" and "/" give "/", and a path without a slash, the empty one
// included, gives an empty string.
QString parentOf(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole name. "/a/b/" gives "b", and
// "/" gives an empty string.
QString lastComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The icon starts hidden and is shown by the page's checks together with their text. The page owns
// it as its Qt parent.
QLabel* warningIcon(QWidget* page) {
    auto* icon = new QLabel(page);
    icon->setPixmap(page->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    icon->hide();
    return icon;
}

// The merge check's answer: none without an integer "MERGE_RESULT", else whether a folder of that
// name is there.
std::optional<bool> sameNameOf(const QVariantMap& reply) {
    // A 1 gives true and any other integer gives false. On an empty result both callers drop the
    // reply and open no page.
    const auto result = asInteger(reply.value(QStringLiteral("MERGE_RESULT")));
    if (!result) return std::nullopt;
    return *result == 1;
}

} // namespace

// ---- the import type page ----

QVHImportTypeSelectViewCtrl::QVHImportTypeSelectViewCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHImportTypeSelectViewCtrl"));
    // The source-folder page is made a sibling of this page, not a child: a child widget could not
    // be visible while this page is hidden, and the wizard shows one in place of the other.
    srcFolderSelectVctrl = new QVHSrcFolderImportSelectViewCtrl(parent);
    srcFolderSelectVctrl->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* grid = new QGridLayout;
    txfImportFileSrcPathHintInfo =
        new QLabel(text("IDS_UserData_ImExport_ImportDataView_ImportHintInfo_Title"), this);
    grid->addWidget(txfImportFileSrcPathHintInfo, 0, 0);
    txfImportFileSrcPath = new QLabel(this);
    txfImportFileSrcPath->setObjectName(QStringLiteral("txfImportFileSrcPath"));
    grid->addWidget(txfImportFileSrcPath, 0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    btnImTypeSelect = new QButtonGroup(this);
    // The line break is a placeholder for both buttons. The real texts need the import's sizes and
    // names, which invalidateSrcPlaceImport reads later.
    srcPlaceCell = new QRadioButton(QStringLiteral("\n"), this);
    srcPlaceCell->setObjectName(QStringLiteral("srcPlaceCell"));
    dstPlaceCell = new QRadioButton(QStringLiteral("\n"), this);
    dstPlaceCell->setObjectName(QStringLiteral("dstPlaceCell"));
    // Id 1 is the source place and id 2 the chosen folder. selectedTag returns these ids, and the
    // tests against 1 in this class depend on them.
    btnImTypeSelect->addButton(srcPlaceCell, 1);
    btnImTypeSelect->addButton(dstPlaceCell, 2);
    layout->addWidget(srcPlaceCell);
    auto* warning = new QHBoxLayout;
    warning->setContentsMargins(24, 0, 0, 0);
    hintImageView = warningIcon(this);
    hintDiskNotEnoughInfo = new QLabel(this);
    hintDiskNotEnoughInfo->setObjectName(QStringLiteral("hintDiskNotEnoughInfo"));
    hintDiskNotEnoughInfo->setWordWrap(true);
    hintDiskNotEnoughInfo->hide();
    warning->addWidget(hintImageView);
    warning->addWidget(hintDiskNotEnoughInfo, 1);
    layout->addLayout(warning);
    layout->addWidget(dstPlaceCell);
    layout->addStretch();
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnNextPage =
        ImportPageSupport::makeButton(this, "btnNextPage", "IDS_UserData_ImExport_NextPage_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnNextPage}));
    // The space check applies to the source place alone, so a change of choice has to run it again
    // and set Next anew.
    connect(btnImTypeSelect, &QButtonGroup::idClicked, this, [this] { invalidateSrcPlaceImport(); });
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    resetState();
}

// The button group is exclusive, so checking this button clears the other. setChecked does not
// emit idClicked, so the labels and the space check wait for viewDidAppear.
void QVHImportTypeSelectViewCtrl::resetState() {
    srcPlaceCell->setChecked(true);
}

int QVHImportTypeSelectViewCtrl::selectedTag() const {
    return btnImTypeSelect->checkedId();
}

// The check runs at each showing because free space and this page's public fields can have changed
// since the last one.
void QVHImportTypeSelectViewCtrl::viewDidAppear() {
    btnNextPage->setFocus();
    invalidateSrcPlaceImport();
}

// Only the icon is hidden here. The next viewDidAppear decides again on both the icon and its
// text.
void QVHImportTypeSelectViewCtrl::hideEvent(QHideEvent* event) {
    hintImageView->hide();
    QWidget::hideEvent(event);
}

// Rebuilds the warning, the Next button and both labels from the current fields. It sets each of
// them both ways, so it can be called repeatedly and a warning from an earlier choice does not
// linger.
void QVHImportTypeSelectViewCtrl::invalidateSrcPlaceImport() {
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const QString root = ImportPageSupport::getSrcFolderRootPath(srcExportParentFolder);
    const auto free = ImportPageSupport::diskFreeSize(root);
    const QString exportText = QVHImportOrExportDataWindowCtl::constuctTotalSizeString(exportFileSize);
    const bool enough = wizard->isSpaceFreeSizeEnough(root);
    const bool rootExists = !root.isEmpty() && QFileInfo::exists(root);
    // Next is blocked only when the source place is chosen, its root exists and the space is too
    // small. With a missing root the page lets the user go on, and nextPage then judges the folder
    // through validateSrcFolderPath.
    const bool short_ = selectedTag() == 1 && rootExists && !enough;
    if (short_) hintDiskNotEnoughInfo->setText(wizard->invalidNoEnoughDiskSizeMsg());
    hintDiskNotEnoughInfo->setVisible(short_);
    hintImageView->setVisible(short_);
    btnNextPage->setEnabled(!short_);
    const QString count = ImportPageSupport::countText(importContentsCount);
    // With the root present the label shows the wizard's fileSizeForDisplay; otherwise it falls
    // back to the size of the export itself.
    const QString size =
        rootExists ? QVHImportOrExportDataWindowCtl::constuctTotalSizeString(wizard->fileSizeForDisplay)
                   : exportText;
    // The values go in through one arg call, which replaces the markers in a single pass. With
    // chained calls a folder name that contains "%1" would be taken for a marker. An unknown free
    // size becomes an empty string.
    srcPlaceCell->setText(text("IDS_UserData_ImExport_ImportTypeView_ChkSrcPlace_Title")
                              .arg(count, size, srcRelativeImportPath, free ? free->first : QString()));
    dstPlaceCell->setText(text("IDS_UserData_ImExport_ImportTypeView_ChkDstPlace_Title")
                              .arg(importFolderName, count, exportText));
}

// Reads "IsExportMetaInfo" from the export summary as a bool or an integer, where 0 means false. A
// missing summary, a missing key or a value of another kind counts as true.
bool QVHImportTypeSelectViewCtrl::isContainContentsInfo() const {
    const auto summary = readExportSummary(QVHImportOrExportDataWindowCtl::shareWndCtl()->exportInfoFilePath);
    if (!summary) return true;
    const QVariant v = summary->value(QStringLiteral("IsExportMetaInfo"));
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (const auto i = asInteger(v)) return *i != 0;
    return true;
}

bool QVHImportTypeSelectViewCtrl::validateSrcFolderPath(const QString& path) const {
    // Inside the home folder (whole components, so that a sibling with a like name is not taken).
    if (ImportPageSupport::isInHomeFolder(path)) return true;
    // Outside the home folder only the volume or user folder has to exist, not the source folder
    // itself. "/Volumes/Disk/Data" has the parent "/Volumes/Disk", so "/Volumes/Disk" is tested.
    // "/Volumes/Disk" has the parent "/Volumes", a single part, and is refused.
    QStringList parts = parentOf(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2 &&
        (parts.at(0) == QLatin1String("Volumes") || parts.at(0) == QLatin1String("Users")))
        return QFileInfo::exists(QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(1));
    return false;
}

// Finds the sidebar node to refresh after an import into the source place. The zip path only
// serves as a gate; the folder itself comes from the export summary. A null result makes nextPage
// stop before the merge check.
SidebarNode QVHImportTypeSelectViewCtrl::getReloadFolder(const QString& zip) const {
    if (zip.isEmpty()) return {};
    const auto summary = readExportSummary(QVHImportOrExportDataWindowCtl::shareWndCtl()->exportInfoFilePath);
    if (!summary) return {};
    const QVariant absValue = summary->value(QStringLiteral("ExportAbsoluteFolderPath"));
    if (absValue.typeId() != QMetaType::QString) return {};
    const QString absolute = absValue.toString();
    QVFolderDataManager& table = QVFolderDataManager::shared();
    // The lock is held to the end of the method because the folder maps and thisPCFolder are read
    // throughout the search.
    std::lock_guard guard(table.lock);
    if (!table.thisPCFolder) return {};
    const auto tops = asNodeList(table.thisPCFolder->value(QLatin1String(QVSidebarItemKey::subItems)));
    if (!tops) return {};
    // An exported folder that is itself a top-level location has no parent node below This PC, so
    // This PC is the node to refresh.
    for (const SidebarNode& top : *tops)
        if (QVHUserDataFolderTree::urlPathOf(table._getSidebarInfoItem(top)) == absolute)
            return table.thisPCFolder;
    const QString parent = parentOf(absolute);
    // Otherwise the record of the parent folder is searched by path. For "/Users/x/Docs/Data" that
    // is the record whose path is "/Users/x/Docs".
    for (const SidebarNode& record : std::as_const(table.dicFolderMap)) {
        const SidebarNode info = table._getSidebarInfoItem(record);
        if (QVHUserDataFolderTree::urlPathOf(info) != parent) continue;
        const QVariant id = info->value(QLatin1String(QVSidebarItemKey::objectID));
        if (id.typeId() != QMetaType::QString) return {};
        // The record's object id leads to the nodes in dicRelativeFolderMap, and the first one is
        // used. An id without nodes gives null, not This PC.
        const auto nodes = table.dicRelativeFolderMap.value(id.toString());
        return nodes.isEmpty() ? SidebarNode() : nodes.first();
    }
    // Reached when no known folder has the parent's path, so the refresh starts at the top.
    return table.thisPCFolder;
}

void QVHImportTypeSelectViewCtrl::previousPage() {
    if (auto* wizard = ImportPageSupport::wizardOf(this); wizard && previousVctrl)
        wizard->loadContainerView(previousVctrl);
}

void QVHImportTypeSelectViewCtrl::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

// Takes one of three ways: the destination page for choice 2, the source-folder page when the old
// place fails validation, or the merge check at the old place. The destination page gets the zip
// and folder on the last two ways too, because its watcher uses them for the finished page.
void QVHImportTypeSelectViewCtrl::nextPage() {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(this);
    const bool flag = isContainContentsInfo();
    QVHImportFolderSelectViewController* destination = shared->folderSelectViewCtrl();
    // Its store watcher follows the import whichever way it goes, and fills the finished page.
    destination->loadViewIfNeeded();
    if (selectedTag() != 1) {
        destination->previousVctrl = this;
        destination->txfImportFilePath->setText(txfImportFileSrcPath->text());
        destination->zipFilePath = zipFilePath;
        destination->isContainContentsInfo = flag;
        destination->diskFreeSize = diskFreeSize;
        destination->exportFileSize = exportFileSize;
        destination->importContentsCount = importContentsCount;
        destination->folderName = importFolderName;
        // The fields are in place before the page's own showing reads them.
        if (wizard) wizard->loadContainerView(destination);
        return;
    }
    destination->zipFilePath = zipFilePath;
    destination->selectedFolderPath = importDstFolderPath;
    // The test looks at the folder's location, so a source folder that was deleted can still pass
    // as long as its volume or user folder is there.
    if (!validateSrcFolderPath(srcExportParentFolder)) {
        if (!wizard) return;
        // The old place is given up here, so only the folder's name is kept. The next page
        // supplies the place that it goes into.
        destination->selectedFolderPath = importFolderName;
        QVHSrcFolderImportSelectViewCtrl* other = srcFolderSelectVctrl;
        other->previousVctrl = this;
        other->isContainMetaInfo = flag;
        other->zipFilePath = zipFilePath;
        other->importDstFolderPath = importFolderName;
        wizard->loadContainerView(other);
        return;
    }
    // The import recreates the folder inside its old parent, so the length and merge checks get
    // the parent: "/Users/x/Docs" for "/Users/x/Docs/Data".
    const QString place = parentOf(srcExportParentFolder);
    const qint64 maxLength = shared->getRelativeMaxLength(QString(), QString(), true, place, true);
    if (!ImportPageSupport::pathLengthAllowed(maxLength, importDstFolderPath, false)) return;
    // The node is looked up before the request, so that no check is sent when there is nothing to
    // refresh, and the reply carries it along.
    const SidebarNode reload = getReloadFolder(zipFilePath);
    if (!reload) return;
    // The reply can outlive the page. The weak flag and the QPointer are both tested on the main
    // queue before the page is used; a QPointer must not be followed from another thread.
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHImportTypeSelectViewCtrl> self(this);
    ImportPageSupport::mergeCheck()(QString(), place, shared->exportInfoFilePath,
                                    [self, alive, flag, place, reload](const QVariantMap& reply) {
                                        // Any thread: only the answer is read here.
                                        const auto sameName = sameNameOf(reply);
                                        if (!sameName) return;
                                        qv::mainQueueAsync(
                                            [self, alive, sameName, reply, flag, place, reload] {
                                                if (auto a = alive.lock(); a && *a && self)
                                                    self->mergeReplied(*sameName, reply, flag, place, reload);
                                            });
                                    });
}

// Runs on the main queue with the values captured when Next was pressed. The wizard is looked up
// again because time has passed since the request.
void QVHImportTypeSelectViewCtrl::mergeReplied(bool sameName, const QVariantMap& reply, bool flag,
                                               const QString& place, const SidebarNode& reload) {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(this);
    if (sameName) {
        QVHSameNameFolderCheckViewCtrl* page = shared->sameNameFolderCheckVctrl();
        page->selectedFolderPath = importDstFolderPath;
        // The suggested name is taken only when it is a string; otherwise the page keeps the
        // newFolderName it already has.
        if (reply.value(QStringLiteral("FOLDER_NAME")).typeId() == QMetaType::QString)
            page->newFolderName = reply.value(QStringLiteral("FOLDER_NAME")).toString();
        page->previousVctrl = this;
        page->isContainContentsInfo = flag;
        page->importFilePath = zipFilePath;
        page->srcPlaceImportPath = place;
        page->isSrcFolderImport = true;
        page->importIntoFolder = reload;
        page->oldFolderName = lastComponent(importDstFolderPath);
        if (wizard) wizard->loadContainerView(page);
        return;
    }
    // With no folder of that name there is nothing to ask, so the import goes straight to the
    // final check page. That page is a shared object, which is why both the place and the flags
    // are set here at each visit.
    if (!wizard) return;
    QVHImportCheckDoneViewCtrl* page = shared->importCheckDoneVctrl();
    page->handOver(this, zipFilePath, importDstFolderPath, flag);
    page->importIntoFolder = reload;
    page->srcPlaceImportPath = place;
    page->isSrcPlaceImport = true;
    page->isMegerFiles = true;
    wizard->loadContainerView(page);
}

// ---- the source-folder page ----

QString QVHSrcFolderImportSelectViewCtrl::documentsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QVHSrcFolderImportSelectViewCtrl::QVHSrcFolderImportSelectViewCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHSrcFolderImportSelectViewCtrl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    for (const char* key : {"IDS_UserData_ImExport_SrcFolderSelectView_FolderExistHintInfo_Title",
                            "IDS_UserData_ImExport_SrcFolderSelectView_SelectFolderHintInfo_Title"}) {
        auto* hint = new QLabel(text(key), this);
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(
        new QLabel(text("IDS_UserData_ImExport_SrcFolderSelectView_ImportFolderHintInfo_Title"), this), 0, 0);
    txfImportFolderPath = new QLabel(this);
    txfImportFolderPath->setObjectName(QStringLiteral("txfImportFolderPath"));
    grid->addWidget(txfImportFolderPath, 0, 1);
    btnBrowserFolder =
        ImportPageSupport::makeButton(this, "btnBrowserFolder", "IDS_UserData_ImExport_Browser_Button_Title");
    grid->addWidget(btnBrowserFolder, 0, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* warning = new QHBoxLayout;
    hintImageView = warningIcon(this);
    txfInvaidInfo = new QLabel(this);
    txfInvaidInfo->setObjectName(QStringLiteral("txfInvaidInfo"));
    txfInvaidInfo->setWordWrap(true);
    txfInvaidInfo->hide();
    warning->addWidget(hintImageView);
    warning->addWidget(txfInvaidInfo, 1);
    layout->addLayout(warning);
    layout->addStretch();
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnNextPage =
        ImportPageSupport::makeButton(this, "btnNextPage", "IDS_UserData_ImExport_NextPage_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnNextPage}));
    connect(btnBrowserFolder, &QAbstractButton::clicked, this, [this] { broswerUserData(); });
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { gotoNextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    resetState();
}

// Puts the path back to the documents folder and clears the warning. Next is left alone here;
// viewDidAppear judges the path and sets it.
void QVHSrcFolderImportSelectViewCtrl::resetState() {
    txfImportFolderPath->setText(documentsPath());
    txfImportFolderPath->setToolTip(documentsPath());
    hintImageView->hide();
    txfInvaidInfo->hide();
}

void QVHSrcFolderImportSelectViewCtrl::viewDidAppear() {
    btnBrowserFolder->setFocus();
    invalidateSrcPlaceImport(txfImportFolderPath->text());
}

// An empty choice means that the panel was dismissed, and the former path and its verdict stay. A
// new path is judged at once, so Next matches what is displayed.
void QVHSrcFolderImportSelectViewCtrl::broswerUserData() {
    if (!ImportPageSupport::wizardOf(this)) return;
    const QString chosen = ImportPageSupport::folderPanel()(window());
    if (chosen.isEmpty()) return;
    txfImportFolderPath->setText(chosen);
    txfImportFolderPath->setToolTip(chosen);
    invalidateSrcPlaceImport(chosen);
}

// Judges a folder by two rules, free space first and then its location, and shows a single reason.
// Unlike validateSrcFolderPath on the first page, which accepts the home folder, this page refuses
// it.
void QVHSrcFolderImportSelectViewCtrl::invalidateSrcPlaceImport(const QString& path) {
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const auto refuse = [this](const QString& why) {
        hintImageView->show();
        txfInvaidInfo->setText(why);
        txfInvaidInfo->show();
        btnNextPage->setEnabled(false);
    };
    if (!wizard->isSpaceFreeSizeEnough(path)) return refuse(wizard->invalidNoEnoughDiskSizeMsg());
    // The former refusal is cleared before the location test. In the other order these lines would
    // wipe out a refusal that the test had just made.
    hintImageView->hide();
    txfInvaidInfo->hide();
    btnNextPage->setEnabled(true);
    if (ImportPageSupport::isInHomeFolder(path))
        refuse(text("IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_RelativeDazuFolder_Title"));
}

// Repeats the length and merge checks of the first page, with the chosen folder as the place. A
// path over the limit is reported, and the page stays open for another choice.
void QVHSrcFolderImportSelectViewCtrl::gotoNextPage() {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const QString chosen = txfImportFolderPath->text();
    const qint64 maxLength = shared->getRelativeMaxLength(QString(), QString(), true, chosen, true);
    if (maxLength > ImportPageSupport::kMaxPathLength) {
        ImportPageSupport::showMessage("IDS_UserData_ImExport_OverMaxLength_Error_Message");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSrcFolderImportSelectViewCtrl> self(this);
    ImportPageSupport::mergeCheck()(
        QString(), chosen, shared->exportInfoFilePath, [self, alive](const QVariantMap& reply) {
            const auto sameName = sameNameOf(reply);
            if (!sameName) return;
            // Page and widgets are touched only inside this block on the main queue; the outer
            // callback does no more than read the answer.
            qv::mainQueueAsync([self, alive, sameName, reply] {
                auto a = alive.lock();
                if (!a || !*a || !self) return;
                QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
                QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(self);
                const SidebarNode thisPC = QVFolderDataManager::shared().thisPCFolder;
                if (*sameName) {
                    QVHSameNameFolderCheckViewCtrl* page = shared->sameNameFolderCheckVctrl();
                    // nextPage of the first page stored the bare folder name in
                    // importDstFolderPath, so this is a name and not a full path, and
                    // lastComponent below returns it unchanged.
                    page->selectedFolderPath = self->importDstFolderPath;
                    if (reply.value(QStringLiteral("FOLDER_NAME")).typeId() == QMetaType::QString)
                        page->newFolderName = reply.value(QStringLiteral("FOLDER_NAME")).toString();
                    page->previousVctrl = self.data();
                    page->importFilePath = self->zipFilePath;
                    page->srcPlaceImportPath = self->txfImportFolderPath->text();
                    page->isContainContentsInfo = self->isContainMetaInfo;
                    page->isSrcFolderImport = true;
                    // A folder chosen by hand has no node of its own to look up, so This PC is
                    // refreshed as a whole.
                    page->importIntoFolder = thisPC;
                    page->oldFolderName = lastComponent(self->importDstFolderPath);
                    if (wizard) wizard->loadContainerView(page);
                    return;
                }
                if (!wizard) return;
                QVHImportCheckDoneViewCtrl* page = shared->importCheckDoneVctrl();
                page->handOver(self, self->zipFilePath, self->importDstFolderPath, self->isContainMetaInfo);
                page->importIntoFolder = thisPC;
                page->srcPlaceImportPath = self->txfImportFolderPath->text();
                page->isSrcPlaceImport = true;
                page->isMegerFiles = true;
                wizard->loadContainerView(page);
            });
        });
}

void QVHSrcFolderImportSelectViewCtrl::previousPage() {
    if (auto* wizard = ImportPageSupport::wizardOf(this); wizard && previousVctrl)
        wizard->loadContainerView(previousVctrl);
}

void QVHSrcFolderImportSelectViewCtrl::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

} // namespace qv::dazu
