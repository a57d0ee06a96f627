/*
 * Holds the helpers shared by the import pages and the page on which the user picks the archive to
 * import. The chosen path is kept on the path label; Next has the wizard resolve it to a relative
 * path, an absolute path and a name, reads the item count and sizes from the export info file, and
 * hands everything to the import type page before showing it. The helpers cover path limits, free
 * disk space, alerts, file dialogs and button building. The merge check, the import dispatch and
 * the two dialogs are function objects returned by reference, so a caller can put another function
 * in their place.
 */
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/TaskErrors.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <limits>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Trailing slashes go first, so "/a/b/" gives "/a" just as "/a/b" does. "/a" gives "/", the root
// is its own parent, and a bare name without a slash gives an empty string.
QString parentOf(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

// "/a/b/c" as "/", "a", "b", "c".
QStringList components(const QString& path) {
    // Skipping empty parts folds doubled slashes but also loses the leading one, so it is put back
    // as an element of its own. In an absolute path index 1 is therefore the first folder name.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.startsWith(QLatin1Char('/'))) parts.prepend(QStringLiteral("/"));
    return parts;
}

// Rebuilds a path from its first count parts, with the root counted as one of them: "/",
// "Volumes", "D", "x" with a count of 3 gives "/Volumes/D". A count beyond the end of the list
// takes the whole list.
QString joined(const QStringList& parts, int count) {
    QString out;
    for (int i = 0; i < count && i < parts.size(); ++i) {
        if (parts.at(i) == QLatin1String("/")) {
            out = QStringLiteral("/");
            continue;
        }
        // No separator is added right after the root, otherwise the result would begin with "//".
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('/'))) out += QLatin1Char('/');
        out += parts.at(i);
    }
    return out;
}

// Counts UTF-16 units after canonical decomposition, so an accented letter such as "é" counts as
// two however it was typed. Both sides of a length comparison must go through here to be
// comparable.
qint64 nfdLength(const QString& s) {
    return s.normalized(QString::NormalizationForm_D).size();
}

} // namespace

// ---- what the pages share ----

ImportPageSupport::MergeCheck& ImportPageSupport::mergeCheck() {
    // Built on the first call and kept for the life of the process. The reply function is called
    // only when an answer arrives; on an error nothing is called back, so a caller must not wait
    // for it in a blocking way.
    static MergeCheck check = [](const QString& folderID, const QString& dstFolderPath,
                                 const QString& exportInfoFile,
                                 std::function<void(const QVariantMap&)> reply) {
        qvCommunicateClient().importCheckMerge(
            folderID, dstFolderPath, exportInfoFile, [reply](const QVariantMap& m) { reply(m); },
            [](const QVXPCError& error) {
                // The page stays as it is and Next can be pressed again.
                if (error.code == qv::xpc::kCodeSuccess) return;
                QVLOG_ERROR("the merge check was not answered: %lld %s", static_cast<long long>(error.code),
                            qPrintable(error.localizedFailureReason));
            });
    };
    return check;
}

// True means that the action was handed to the store without an exception, not that the import has
// finished. A missing store or a throwing dispatch gives false.
ImportPageSupport::ImportDispatch& ImportPageSupport::importDispatch() {
    static ImportDispatch dispatch = [](const ImportRequest& r) {
        auto store = redux::QVStore::shared();
        if (!store) return false;
        try {
            store->dispatch(QVFolderActionCreator::importUserData(r.folderID, r.folderPath, r.zipFilePath,
                                                                  r.exportFilePath, r.isContainContentsInfo,
                                                                  false, r.isSrcPlaceImport, r.isMegerFiles));
        } catch (...) {
            QVLOG_ERROR("Failed to dispatch!");
            return false;
        }
        return true;
    };
    return dispatch;
}

// An empty string means that the user cancelled or chose nothing. The dialog runs its own event
// loop until it closes, so other events are still handled while the caller waits.
std::function<QString(QWidget*)>& ImportPageSupport::archivePanel() {
    static std::function<QString(QWidget*)> panel = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("*.qvma"));
        dialog.setOption(QFileDialog::ReadOnly, true); // no new folders
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    return panel;
}

std::function<QString(QWidget*)>& ImportPageSupport::folderPanel() {
    static std::function<QString(QWidget*)> panel = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    return panel;
}

// The key is used twice: its localized text is what the user reads, while the raw key travels in
// the user info. The alert goes through the store with the progress window as its parent, so
// without either of them no message appears.
void ImportPageSupport::showMessage(const char* key) {
    QVProgressForImExportWndCtl* progress = QVProgressForImExportWndCtl::shareWndCtl();
    auto store = redux::QVStore::shared();
    if (!progress || !store) return;
    QVHErrorInfo info;
    info.parwindow = progress;
    QVariantMap userInfo = getuserInfobystring(text(key), {text("IDS_Title_Button_OK")}, {});
    userInfo.insert(QStringLiteral("key"), QLatin1String(key)); // what the alert is recorded under
    info.error = QVHError(userInfo);
    info.alertStyle = QVHErrorInfo::AlertStyle::informational;
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        QVLOG_ERROR("Failed to dispatch!");
    }
}

// Gives null while the page is not inside a wizard window. The page actions use that as their sign
// to do nothing.
QVHImportOrExportDataWindowCtl* ImportPageSupport::wizardOf(const QWidget* page) {
    return page ? qobject_cast<QVHImportOrExportDataWindowCtl*>(page->window()) : nullptr;
}

// A plain prefix match is not enough: with the home folder "/home/u", the path "/home/u/x" is
// inside but "/home/u2" is not. The prefix must end at a slash or at the end of the path.
bool ImportPageSupport::isInHomeFolder(const QString& path) {
    const auto home = QVHImportOrExportDataWindowCtl::homeFolderPath();
    if (!home || home->isEmpty()) return false;
    if (!path.startsWith(*home)) return false;
    // The equal-length case is tested first, because the character after the prefix does not exist
    // then and reading it would run past the end.
    return path.size() == home->size() || home->endsWith(QLatin1Char('/')) ||
           path.at(home->size()) == QLatin1Char('/');
}

// Finds the folder whose volume is measured for free space. Inside the home folder
// "/Volumes/D/u/x" gives "/Volumes/D" and "/Users/u/x" gives "/Users". Elsewhere the last
// component is dropped first and only paths under Volumes or Users count, so "/Volumes/D/x" gives
// "/Volumes/D" and "/opt/a/b" gives an empty string.
QString ImportPageSupport::getSrcFolderRootPath(const QString& path) {
    if (path.isEmpty()) return QString();
    if (isInHomeFolder(path)) {
        const QStringList parts = components(path);
        if (parts.size() <= 2) return path;
        return parts.at(1) == QLatin1String("Volumes") ? joined(parts, 3) : joined(parts, 2);
    }
    const QStringList parts = components(parentOf(path));
    if (parts.size() > 2 &&
        (parts.at(1) == QLatin1String("Volumes") || parts.at(1) == QLatin1String("Users"))) {
        // Outside the home folder the result must exist on this machine, since the path may name a
        // volume that is not mounted here.
        const QString candidate = joined(parts, 3);
        return QFileInfo::exists(candidate) ? candidate : QString();
    }
    return QString();
}

std::optional<std::pair<QString, qint64>> ImportPageSupport::diskFreeSize(const QString& folderPath) {
    if (folderPath.isEmpty()) return std::nullopt;
    const VolumeFacts facts = QVHImportOrExportDataWindowCtl::volumeProbe().facts(folderPath);
    if (!facts.freeBytes) return std::nullopt;
    // A kilobyte is 1000 bytes here and the rest is cut off, so 2,500,999 bytes become 2500. The
    // text is made from the same rounded number, which keeps both halves of the pair in step.
    const qint64 kb = *facts.freeBytes / 1000;
    return std::pair{QVHImportOrExportDataWindowCtl::constuctTotalSizeString(kb), kb};
}

// For Arabic the locale chooses the digits and the grouping; other languages get plain digits
// without separators.
QString ImportPageSupport::countText(qint64 count) {
    if (qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar")))
        return QLocale().toString(count);
    return QString::number(count);
}

// A length equal to the limit still passes. A longer one passes only if the exported folder was
// itself over the limit and, when relativeLimit is given, was at least as long as that path. A
// refusal shows its own message, so the caller just stops.
bool ImportPageSupport::pathLengthAllowed(qint64 maxLength, const std::optional<QString>& relativeLimit,
                                          bool trimLastComponent) {
    if (maxLength <= kMaxPathLength) return true;
    const auto info = QVHImportOrExportDataWindowCtl::shareWndCtl()->getExportFolderPathInfo();
    bool allowed = info && info->first > kMaxPathLength;
    if (allowed && relativeLimit) {
        // Trimming compares the folder that held the exported one, for callers whose relativeLimit
        // does not include the imported folder's own name.
        const QString exported = trimLastComponent ? parentOf(info->second) : info->second;
        allowed = nfdLength(exported) >= nfdLength(*relativeLimit);
    }
    if (allowed) {
        QVLOG_INFO("エクスポートフォルダフルパスで最大長さ180を超え: %lld",
                   static_cast<long long>(info->first));
        return true;
    }
    refuseLongPath(maxLength);
    return false;
}

void ImportPageSupport::refuseLongPath(qint64 maxLength) {
    QVLOG_ERROR("保存先フォルダフルパスで最大長さを超え: %lld", static_cast<long long>(maxLength));
    showMessage("IDS_UserData_ImExport_OverMaxLength_Error_Message");
}

// A null key makes the "?" help button. The page is the parent and so deletes the button.
QVColorButton* ImportPageSupport::makeButton(QWidget* page, const char* objectName, const char* key) {
    auto* b = new QVColorButton(page);
    b->setObjectName(QLatin1String(objectName));
    b->setText(key ? text(key) : QStringLiteral("?"));
    b->backgroundColor = QColor(0, 115, 187);
    b->disabledColor = QColor(230, 230, 230);
    b->disabledTextColor = QColor(153, 153, 153);
    b->setMinimumSize(96, 30);
    return b;
}

// The stretch keeps help at the leading edge and pushes the others to the far end in list order.
// The returned layout has no parent yet, so the caller has to add it to one.
QLayout* ImportPageSupport::buttonRow(QWidget* page, QVColorButton* help,
                                      const QList<QVColorButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch();
    for (QVColorButton* b : buttons)
        row->addWidget(b);
    QObject::connect(help, &QAbstractButton::clicked, page, [] { openHelp(); });
    return row;
}

void ImportPageSupport::openHelp() {
    openURLInBrowserByTopicId(QStringLiteral("ope_mgr_import"));
}

// ---- the archive selection page ----

QVHImportDataSelectViewController::QVHImportDataSelectViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHImportDataSelectViewController"));
    // The next page gets the same parent as this one, not this page itself, so the two are
    // siblings and hiding this page does not hide the other. It stays hidden until the wizard
    // loads it.
    importTypeSelectViewCtrl = new QVHImportTypeSelectViewCtrl(parent);
    importTypeSelectViewCtrl->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    txfHintInfo = new QLabel(text("IDS_UserData_ImExport_ImportDataView_HintInfo_Title"), this);
    txfHintInfo->setWordWrap(true);
    layout->addWidget(txfHintInfo);
    auto* grid = new QGridLayout;
    txfImportHintInfo = new QLabel(text("IDS_UserData_ImExport_ImportDataView_ImportHintInfo_Title"), this);
    grid->addWidget(txfImportHintInfo, 0, 0);
    txfImportFilePath = new QLabel(this);
    txfImportFilePath->setObjectName(QStringLiteral("txfImportFilePath"));
    txfImportFilePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(txfImportFilePath, 0, 1);
    btnBroswerUserData = ImportPageSupport::makeButton(this, "btnBroswerUserData",
                                                       "IDS_UserData_ImExport_Browser_Button_Title");
    grid->addWidget(btnBroswerUserData, 0, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnNextPage =
        ImportPageSupport::makeButton(this, "btnNextPage", "IDS_UserData_ImExport_NextPage_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnNextPage}));
    connect(btnBroswerUserData, &QAbstractButton::clicked, this, [this] { broswerUserData(); });
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    // Comes last because it writes to the path label and the Next button, which must exist by
    // then.
    resetState();
}

// Next is disabled together with clearing the path, so that it cannot be pressed without an
// archive.
void QVHImportDataSelectViewController::resetState() {
    setArchivePath(QString());
    btnNextPage->setEnabled(false);
}

void QVHImportDataSelectViewController::setArchivePath(const QString& path) {
    // The empty field shows its placeholder.
    txfImportFilePath->setText(
        path.isEmpty() ? text("IDS_UserData_ImExport_ImportDataView_ImportFilePlaceHolder_Title") : path);
    // The label's text may be the placeholder, so the real path is kept in a property. nextPage
    // reads it from there and gets an empty string when nothing is chosen.
    txfImportFilePath->setProperty("path", path);
    txfImportFilePath->setEnabled(!path.isEmpty());
    txfImportFilePath->setToolTip(path);
}

void QVHImportDataSelectViewController::viewDidAppear() {
    btnBroswerUserData->setFocus();
}

// Cancelling the dialog leaves an earlier choice and the state of Next as they were.
void QVHImportDataSelectViewController::broswerUserData() {
    if (!ImportPageSupport::wizardOf(this)) return;
    const QString chosen = ImportPageSupport::archivePanel()(window());
    if (chosen.isEmpty()) return;
    setArchivePath(chosen);
    btnNextPage->setEnabled(true);
}

void QVHImportDataSelectViewController::previousPage() {
    QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(this);
    if (!wizard || !previousVctrl) return;
    wizard->loadContainerView(previousVctrl);
    wizard->setWindowTitle(text("IDS_UserData_ImExport_MainWindow_Title"));
}

void QVHImportDataSelectViewController::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

// Returns the item count and the size in kilobytes, and also stores the sizes in bytes on the
// wizard. Any unreadable summary or non-integer value ends in {0, 0}. With 3,000,500 bytes of
// images and 1,000 bytes of managed files the wizard's total is 3,001,500 and the returned size is
// 3001.
std::pair<qint64, qint64> QVHImportDataSelectViewController::getExportContentNumAndSize() {
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const auto exportSummary = readExportSummary(wizard->exportInfoFilePath);
    if (!exportSummary) return {0, 0};
    const auto count = asInteger(exportSummary->value(QStringLiteral("ExportContentNum")));
    if (!count) return {0, 0};
    const auto importSummary = readExportSummary(wizard->exportInfoFilePath, "ImportSummary");
    if (!importSummary) return {0, 0};
    const auto image = asInteger(importSummary->value(QStringLiteral("ImageFileRemainingSize")));
    if (!image) return {0, 0};
    wizard->importImageFileSize = *image;
    const auto managed = asInteger(importSummary->value(QStringLiteral("ManagedFileRemainingSize")));
    if (!managed) return {0, 0};
    wizard->importManagerFileSize = *managed;
    // Sizes far beyond any disk are taken as the largest.
    qint64 total = 0;
    if (__builtin_add_overflow(*image, *managed, &total)) total = std::numeric_limits<qint64>::max();
    wizard->importTotalFileSize = total;
    return {*count, total / 1000};
}

void QVHImportDataSelectViewController::nextPage() {
    QVHImportOrExportDataWindowCtl* wizard = ImportPageSupport::wizardOf(this);
    if (!wizard) return;
    const QString archive = txfImportFilePath->property("path").toString();
    auto [relative, absolute, name] = wizard->getRelativeExportFolderPath(archive);
    // An empty absolute path means that the archive could not be resolved. The user gets the
    // message and stays here, free to pick another file.
    if (absolute.isEmpty()) {
        ImportPageSupport::showMessage("IDS_UserData_ImExport_Decompression_Error_Message");
        return;
    }
    const auto [count, size] = getExportContentNumAndSize();
    // The name stands in for an empty relative path, as the next page takes this value both as
    // source path and as destination path.
    if (relative.isEmpty()) relative = name;
    QVHImportTypeSelectViewCtrl* type = importTypeSelectViewCtrl;
    type->previousVctrl = this;
    // Free space is passed on only if a root folder was found and its volume answered; otherwise
    // the next page keeps the value it had.
    if (const QString root = ImportPageSupport::getSrcFolderRootPath(absolute); !root.isEmpty())
        if (const auto free = ImportPageSupport::diskFreeSize(root)) type->diskFreeSize = free->second;
    type->exportFileSize = size;
    type->importContentsCount = count;
    type->srcRelativeImportPath = relative;
    type->txfImportFileSrcPath->setText(archive);
    type->srcExportParentFolder = absolute;
    type->zipFilePath = archive;
    type->importDstFolderPath = relative;
    type->importFolderName = name;
    // Loaded only after its fields are set, so it does not come up with the values of an earlier
    // archive.
    wizard->loadContainerView(type);
}

} // namespace qv::dazu
