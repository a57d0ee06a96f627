/*
 * The export wizard's page for choosing the target archive and checking the disk space. When the
 * page appears it proposes a default path, and browsing can replace it; both ways update the label
 * and exportFilePath and run diskFreeSize, which enables or disables the export button. Exporting
 * dispatches an action to the shared store and then runs the progress window. gotoNextPage later
 * puts the finished page into the wizard and hands it the paths and the result code. The label and
 * exportFilePath have to stay equal, because the export reads both.
 */
#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"

#include "dazu/exportimport/ViewControllers/QVHExportFinishedViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderActionCreator.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Cuts at the last slash: "/a/b.qvma" gives "/a", and "/b.qvma" gives "/" instead of an empty
// string. Without any slash the result is empty.
QString folderOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Null when the page does not sit in a wizard window, so callers test the result before using it.
QVHImportOrExportDataWindowCtl* wizardOf(QWidget* page) {
    return qobject_cast<QVHImportOrExportDataWindowCtl*>(page->window());
}

} // namespace

// Returns a reference to one shared function, so assigning to it replaces the dialog for every
// instance of the page. Whatever is assigned must return an empty string for no choice, as the
// caller relies on it.
std::function<QString(QWidget*, const QString&)>& QVHCheckDoneViewController::savePanel() {
    static std::function<QString(QWidget*, const QString&)> panel = [](QWidget* parent,
                                                                       const QString& suggested) {
        QFileDialog dialog(parent, QString(), suggested);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("*.qvma"));
        dialog.setDefaultSuffix(QStringLiteral("qvma"));
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        const QString chosen = dialog.selectedFiles().first();
        // A file in a folder that does not exist is refused.
        if (!QFileInfo(folderOf(chosen)).exists()) return QString();
        // The dialog's default suffix is added just to names without any suffix. This call also
        // covers a name with a different one, so "a.txt" becomes "a.txt.qvma".
        return QDir(folderOf(chosen)).filePath(withArchiveExtension(QFileInfo(chosen).fileName()));
    };
    return panel;
}

QVHCheckDoneViewController::QVHCheckDoneViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHCheckDoneViewController"));
    exportFinishedVctl = new QVHExportFinishedViewCtl(this);
    // The finished page is a child of this one and would otherwise be shown together with it. It
    // stays hidden until gotoNextPage loads it into the wizard.
    exportFinishedVctl->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* grid = new QGridLayout;
    grid->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ExportCheckDoneView_ExportFolderPathHintInfo_Title"), this), 0,
        0);
    txfExportFolderPath = new QLabel(this);
    txfExportFolderPath->setObjectName(QStringLiteral("txfExportFolderPath"));
    grid->addWidget(txfExportFolderPath, 0, 1);
    txfExportContentsInfo = new QLabel(this);
    txfExportContentsInfo->setObjectName(QStringLiteral("txfExportContentsInfo"));
    grid->addWidget(txfExportContentsInfo, 1, 1);
    grid->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ExportCheckDoneView_TargetFolderPathHintInfo_Title"), this), 2,
        0, 1, 2);
    grid->addWidget(new QLabel(text("IDS_TITLE_DESTINATION"), this), 3, 0);
    txfTargetFolderPath = new QLabel(this);
    txfTargetFolderPath->setObjectName(QStringLiteral("txfTargetFolderPath"));
    txfTargetFolderPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(txfTargetFolderPath, 3, 1);
    btnBroswerFolderPath = new QVColorButton(this);
    btnBroswerFolderPath->setObjectName(QStringLiteral("btnBroswerFolderPath"));
    btnBroswerFolderPath->setText(text("IDS_UserData_ImExport_Browser_Button_Title"));
    grid->addWidget(btnBroswerFolderPath, 3, 2);
    txfDiskSpaceHintInfo = new QLabel(this);
    // Stays hidden until a free size is known, because the text has a placeholder to fill.
    txfDiskSpaceHintInfo->hide();
    grid->addWidget(txfDiskSpaceHintInfo, 4, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* warning = new QHBoxLayout;
    hintImageView = new QLabel(this);
    hintImageView->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    // The icon and the text beside it start hidden; diskFreeSize shows both when the space is too
    // small.
    hintImageView->hide();
    txfNoSpaceHintInfo =
        new QLabel(text("IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_NotEnough_Title"), this);
    txfNoSpaceHintInfo->setObjectName(QStringLiteral("txfNoSpaceHintInfo"));
    txfNoSpaceHintInfo->setWordWrap(true);
    txfNoSpaceHintInfo->hide();
    warning->addWidget(hintImageView);
    warning->addWidget(txfNoSpaceHintInfo, 1);
    layout->addLayout(warning);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* help = new QVColorButton(this);
    help->setText(QStringLiteral("?"));
    btnPreviousPage = new QVColorButton(this);
    btnPreviousPage->setText(text("IDS_UserData_ImExport_PreviousPage_Button_Title"));
    btnExportData = new QVColorButton(this);
    btnExportData->setObjectName(QStringLiteral("btnExportData"));
    btnExportData->setText(text("IDS_UserData_ImExport_ExportData_Button_Title"));
    btnCancel = new QVColorButton(this);
    btnCancel->setText(text("IDS_UserData_ImExport_Cancel_Button_Title"));
    buttons->addWidget(help);
    buttons->addStretch();
    // The loop needs all five buttons to exist, so it comes after the last one is created. The
    // browse button is styled here too, although it sits in the grid above.
    for (QVColorButton* b : {help, btnBroswerFolderPath, btnPreviousPage, btnCancel, btnExportData}) {
        b->backgroundColor = QColor(0, 115, 187);
        b->disabledColor = QColor(230, 230, 230);
        b->disabledTextColor = QColor(153, 153, 153);
        b->setMinimumSize(96, 30);
    }
    buttons->addWidget(btnPreviousPage);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnExportData);
    layout->addLayout(buttons);
    connect(btnBroswerFolderPath, &QAbstractButton::clicked, this, [this] { broswerExportTargetPath(); });
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnExportData, &QAbstractButton::clicked, this, [this] { exportData(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    connect(help, &QAbstractButton::clicked, this, [this] { helpAction(); });
    // Fills the label alone. exportFilePath is set when the page appears or a path is chosen, and
    // exportData does nothing while it is empty.
    showTarget(defaultExportFilePath());
}

QString QVHCheckDoneViewController::defaultExportFilePath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents + QLatin1Char('/') + QVHImportOrExportDataWindowCtl::defaultExportFileName() +
           QStringLiteral(".qvma");
}

// The suffix is compared without regard to case, so "A.QVMA" stays as it is, while "a" becomes
// "a.qvma" and "a.zip" becomes "a.zip.qvma".
QString QVHCheckDoneViewController::withArchiveExtension(const QString& name) {
    if (QFileInfo(name).suffix().toLower() == QLatin1String("qvma")) return name;
    return name + QStringLiteral(".qvma");
}

void QVHCheckDoneViewController::showTarget(const QString& path) {
    txfTargetFolderPath->setText(path);
    // The tooltip repeats the path so it can be read in full when the label is too narrow for it.
    txfTargetFolderPath->setToolTip(path);
}

// Returns the free size as display text and, on the way, switches the export button and the
// warning. If the volume gives no figure, it returns nothing and leaves those widgets as they
// were.
std::optional<QString> QVHCheckDoneViewController::diskFreeSize(const QString& folderPath) {
    const VolumeFacts facts = QVHImportOrExportDataWindowCtl::volumeProbe().facts(folderPath);
    if (!facts.freeBytes) return std::nullopt;
    // Units are 1000 bytes and the division rounds down: 5,000,999 bytes become 5000. With
    // exportTotalSize 5000 the export is allowed, as equal counts as enough; with 5001 it is not.
    const qint64 freeKB = *facts.freeBytes / 1000;
    const bool enough = freeKB >= exportTotalSize;
    btnExportData->setEnabled(enough);
    hintImageView->setVisible(!enough);
    txfNoSpaceHintInfo->setVisible(!enough);
    return QVHImportOrExportDataWindowCtl::constuctTotalSizeString(freeKB);
}

// Goes back to the default path each time it runs, so a path picked earlier is replaced. Setting
// viewShown_ tells gotoNextPage that the labels can be used.
void QVHCheckDoneViewController::viewDidAppear() {
    viewShown_ = true;
    btnBroswerFolderPath->setFocus();
    showTarget(defaultExportFilePath());
    // When the free size is unknown, the hint line keeps its earlier text and visibility.
    if (const auto free = diskFreeSize(folderOf(txfTargetFolderPath->text()))) {
        txfDiskSpaceHintInfo->setText(
            text("IDS_UserData_ImExport_ExportCheckDoneView_DiskSpaceHintInfo_Title").arg(*free));
        txfDiskSpaceHintInfo->show();
    }
    // Takes the path from the label, so the progress window gets the same target as the dispatched
    // action.
    exportFilePath = txfTargetFolderPath->text();
}

void QVHCheckDoneViewController::broswerExportTargetPath() {
    // The panel starts from the current target. An empty answer means cancelled or refused, and
    // leaves target, hint and button untouched.
    const QString chosen = savePanel()(window(), exportFilePath);
    if (chosen.isEmpty()) return;
    showTarget(chosen);
    exportFilePath = chosen;
    // The new target may lie on another volume, so the space check runs again and may enable or
    // disable the export button.
    if (const auto free = diskFreeSize(folderOf(chosen))) {
        txfDiskSpaceHintInfo->setText(
            text("IDS_UserData_ImExport_ExportCheckDoneView_DiskSpaceHintInfo_Title").arg(*free));
        txfDiskSpaceHintInfo->show();
    }
}

void QVHCheckDoneViewController::exportData() {
    // Without a selected folder or a target path the click has no effect.
    if (!selectFolderObjID || exportFilePath.isEmpty()) return;
    if (auto store = redux::QVStore::shared()) {
        try {
            // The action takes its path from the label, while the progress window below takes
            // exportFilePath.
            store->dispatch(QVFolderActionCreator::exportUserData(
                *selectFolderObjID, txfTargetFolderPath->text(), isContainContentsInfo, false));
        } catch (...) {
            QVLOG_ERROR("Failed to dispatch!");
            // A failed dispatch ends here, before a progress window opens for an export that did
            // not start.
            return;
        }
    }
    QVProgressForImExportWndCtl* progress = QVProgressForImExportWndCtl::shareWndCtl();
    // The session id is set before the window runs, so it is in place from the start.
    progress->processSessionID = QVFolderActionCreator::strSessionID();
    progress->runProgressWindow(1, window(), txfExportFolderPath->text(), exportFilePath);
}

void QVHCheckDoneViewController::previousPage() {
    // Needs both the wizard and a page to return to; if either is missing, the click does nothing.
    if (auto* wizard = wizardOf(this); wizard && previousVctrl) wizard->loadContainerView(previousVctrl);
}

void QVHCheckDoneViewController::cancelAction() {
    if (auto* wizard = wizardOf(this)) wizard->showCancelMessage(SelectedActionTag::Export);
}

void QVHCheckDoneViewController::helpAction() {
    openURLInBrowserByTopicId(QStringLiteral("ope_mgr_export"));
}

void QVHCheckDoneViewController::gotoNextPage(qint64 errCode) {
    // The finished page is loaded first and filled afterwards. The cast gives null when there is
    // no such window; the labels and the result are set even then.
    if (auto* wizard = qobject_cast<QVHImportOrExportDataWindowCtl*>(importAndExportDataWindow()))
        wizard->loadContainerView(exportFinishedVctl);
    // If this page was never shown, its target label still holds the constructor's default and
    // says nothing about the export that ran. The paths then come from the fields exportFolderPath
    // and exportFilePath.
    if (viewShown_) {
        exportFinishedVctl->txfExportFolderPath->setText(txfExportFolderPath->text());
        exportFinishedVctl->txfExportDataPath->setText(txfTargetFolderPath->text());
    } else {
        exportFinishedVctl->txfExportFolderPath->setText(exportFolderPath);
        exportFinishedVctl->txfExportDataPath->setText(exportFilePath);
    }
    exportFinishedVctl->showResult(errCode);
}

// Hides the warning alone. The target path and the enabled state of the export button stay as the
// last check left them.
void QVHCheckDoneViewController::resetState() {
    hintImageView->hide();
    txfNoSpaceHintInfo->hide();
}

} // namespace qv::dazu
