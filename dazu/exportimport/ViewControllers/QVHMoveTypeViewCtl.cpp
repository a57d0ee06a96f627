/*
 * Runs the wizard's first page, where the user picks import or export and the program finds out
 * whether an interrupted run can be resumed. Next sends a check over the bus; its answer either
 * opens the page for a new run or brings up an alert that offers a new run and, where possible, a
 * continuation. Continuing prepares the page whose watcher follows the run, dispatches the action
 * to the store and then opens the progress window. A counter, check_, ties each answer to the
 * press that asked for it, and the bus check, the dispatch and the progress window are reached
 * through replaceable functions.
 */
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"

#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"
#include "dazu/exportimport/ViewControllers/QVHUserDataFolderTree.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

bool isArabic() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

// A check that never answers would leave Next disabled: the bus client bounds every request.
void busContinueCheck(SelectedActionTag tag, std::function<void(const QVariantMap&)> reply,
                      std::function<void(const QString&)> failed) {
    auto onReply = [reply](const QVariantMap& message) { reply(message); };
    // The send's outcome comes here too: only a failure ends the wait.
    auto onError = [failed](const QVXPCError& error) {
        if (error.code != qv::xpc::kCodeSuccess)
            failed(QString::number(error.code) + QLatin1Char(' ') + error.localizedFailureReason);
    };
    if (tag == SelectedActionTag::Export)
        qvCommunicateClient().exportCheckContinue(onReply, onError);
    else
        qvCommunicateClient().importCheckContinue(onReply, onError);
}

// Returns false when there is no store or when the dispatch throws, and continueAction then opens
// no progress window. All exceptions are caught here, since this runs from a button handler and Qt
// does not support exceptions passing through its event loop.
bool storeContinueDispatch(SelectedActionTag tag) {
    auto store = redux::QVStore::shared();
    if (!store) return false;
    try {
        if (tag == SelectedActionTag::Export)
            store->dispatch(QVFolderActionCreator::exportUserData(QString(), QString(), true, true));
        else
            store->dispatch(QVFolderActionCreator::importUserData(QString(), QString(), QString(), QString(),
                                                                  true, true, false, true));
    } catch (...) {
        QVLOG_ERROR("Failed to dispatch!");
        return false;
    }
    return true;
}

// The first element of the import continuation record's "ExportData".
std::optional<QVariantMap> importRecordEntry() {
    // Each step checks the shape of the data, so a missing file, unreadable text or an empty list
    // ends in an empty optional. The read stops at 16 << 20 bytes, which is 16,777,216, so an
    // oversized file cannot fill the memory.
    QFile file(QVHImportOrExportDataWindowCtl::importContinueRecordPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto parsed =
        QVHImportOrExportDataWindowCtl::getFoundationObj(QString::fromUtf8(file.read(16 << 20)));
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant data = parsed->toMap().value(QStringLiteral("ExportData"));
    if (data.typeId() != QMetaType::QVariantList || data.toList().isEmpty()) return std::nullopt;
    const QVariant first = data.toList().first();
    if (first.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return first.toMap();
}

QString urlPath(const SidebarNode& record) {
    if (!record) return {};
    const QVariant value = record->value(QStringLiteral("indexPath"));
    if (value.typeId() != QMetaType::QString) return {};
    const QUrl url(value.toString());
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// Returns a reference to a function-local static, so assigning to the result replaces the check
// for every instance of the page. The two accessors below work the same way.
QVHMoveTypeViewCtl::ContinueCheck& QVHMoveTypeViewCtl::continueCheck() {
    static ContinueCheck check = busContinueCheck;
    return check;
}

QVHMoveTypeViewCtl::ContinueDispatch& QVHMoveTypeViewCtl::continueDispatch() {
    static ContinueDispatch dispatch = storeContinueDispatch;
    return dispatch;
}

QVHMoveTypeViewCtl::ProgressOpener& QVHMoveTypeViewCtl::progressOpener() {
    static ProgressOpener opener = [](int wndType, QWidget* parent, const QString& first,
                                      const QString& second) {
        QVProgressForImExportWndCtl* progress = QVProgressForImExportWndCtl::shareWndCtl();
        // The session id is set before the window runs, so that the window has the current one
        // from its start.
        progress->processSessionID = QVFolderActionCreator::strSessionID();
        progress->runProgressWindow(wndType, parent, first, second);
    };
    return opener;
}

QVHMoveTypeViewCtl::QVHMoveTypeViewCtl(QVHImportOrExportDataWindowCtl* wizard)
    : QWidget(wizard), wizard_(wizard) {
    setObjectName(QStringLiteral("QVHMoveTypeViewCtl"));
    // Both data pages are children of the wizard, so they stay usable while this page is hidden.
    // They start hidden and are shown by loadContainerView.
    exportPage_ = new QVHDataViewController(wizard);
    exportPage_->hide();
    dataVtrl = exportPage_;
    importPage_ = new QVHImportDataSelectViewController(wizard);
    importPage_->hide();
    importDataVtcl = importPage_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* title = new QLabel(text("IDS_UserData_ImExport_MoveTypeView_HintInfo_Title"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto* hint = new QLabel(text("IDS_UserData_ImExport_MoveTypeView_OperationHintInfo_Title"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* choice = new QHBoxLayout;
    auto* cells = new QVBoxLayout;
    btnClick_ = new QButtonGroup(this);
    importCell_ = new QRadioButton(text("IDS_UserData_ImExport_MoveTypeView_ChkImport_Title"), this);
    exportCell_ = new QRadioButton(text("IDS_UserData_ImExport_MoveTypeView_ChkExport_Title"), this);
    importCell_->setObjectName(QStringLiteral("btnClickImport"));
    exportCell_->setObjectName(QStringLiteral("btnClickExport"));
    // The ids go through importOrExportClick to selectedActionTagFromRaw, so they have to match
    // the raw values which that function knows.
    btnClick_->addButton(importCell_, 1);
    btnClick_->addButton(exportCell_, 2);
    cells->addWidget(importCell_);
    cells->addWidget(exportCell_);
    cells->addStretch();
    choice->addLayout(cells);
    typeImageView_ = new QLabel(this);
    typeImageView_->setObjectName(QStringLiteral("typeImageView"));
    typeImageView_->setFixedSize(160, 120);
    typeImageView_->setAlignment(Qt::AlignCenter);
    choice->addWidget(typeImageView_);
    layout->addLayout(choice);
    txfDetailInfo_ = new QLabel(this);
    txfDetailInfo_->setObjectName(QStringLiteral("txfDetailInfo"));
    txfDetailInfo_->setWordWrap(true);
    layout->addWidget(txfDetailInfo_);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* help = new QVColorButton(this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setText(QStringLiteral("?"));
    buttons->addWidget(help);
    buttons->addStretch();
    btnCancel_ = new QVColorButton(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setText(text("IDS_UserData_ImExport_Cancel_Button_Title"));
    btnNextPage_ = new QVColorButton(this);
    btnNextPage_->setObjectName(QStringLiteral("btnNextPage"));
    btnNextPage_->setText(text("IDS_UserData_ImExport_NextPage_Button_Title"));
    for (QVColorButton* b : {help, btnCancel_, btnNextPage_}) {
        b->backgroundColor = QColor(0, 115, 187);
        b->textColor = Qt::white;
        b->disabledColor = QColor(230, 230, 230);
        b->disabledTextColor = QColor(153, 153, 153);
        b->setMinimumSize(96, 30);
    }
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnNextPage_);
    layout->addLayout(buttons);

    connect(btnClick_, &QButtonGroup::idClicked, this, [this](int id) { importOrExportClick(id); });
    connect(btnNextPage_, &QAbstractButton::clicked, this, [this] { nextpage(); });
    connect(btnCancel_, &QAbstractButton::clicked, this, [this] { cancel(); });
    connect(help, &QAbstractButton::clicked, this, [this] { helpAction(); });
    // Comes last because it writes to the radio buttons, the detail text, the picture and Next,
    // which must all exist by then.
    resetState();
}

// Builds the name from the action and two optional suffixes in a fixed order: import with both
// flags gives "icn_import_arabic_AE". showPicture uses it for the tooltip, while the picture
// itself is drawn.
QString QVHMoveTypeViewCtl::imageName(SelectedActionTag tag, bool arabic, bool variant) {
    QString name =
        tag == SelectedActionTag::Import ? QStringLiteral("icn_import") : QStringLiteral("icn_export");
    if (arabic) name += QStringLiteral("_arabic");
    if (variant) name += QStringLiteral("_AE");
    return name;
}

void QVHMoveTypeViewCtl::showPicture() {
    typeImage_ = imageName(selectedActionTag, isArabic(), false);
    // The picture: an arrow into or out of the folder, drawn for the action.
    QPixmap picture(160, 120);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 115, 187), 4));
    painter.setBrush(QColor(115, 187, 217));
    // The folder spans x 20 to 90 and y 40 to 96, so its middle is at y 68, the height of the
    // arrow.
    painter.drawRoundedRect(QRectF(20, 40, 70, 56), 6, 6);
    const bool in = selectedActionTag == SelectedActionTag::Import;
    const qreal y = 68;
    painter.drawLine(QPointF(100, y), QPointF(145, y));
    // The line runs from x 100 to 145 either way and only the head moves. For an import the tip is
    // at 100, beside the folder, with its strokes going back to 112; for an export it is at 145
    // with strokes back to 133.
    const qreal tip = in ? 100 : 145;
    const qreal back = in ? 112 : 133;
    painter.drawLine(QPointF(tip, y), QPointF(back, y - 10));
    painter.drawLine(QPointF(tip, y), QPointF(back, y + 10));
    // The painter has to be finished before the pixmap is handed to the label, because a pixmap
    // should not be copied while it is being painted on.
    painter.end();
    typeImageView_->setPixmap(picture);
    typeImageView_->setToolTip(typeImage_);
}

// setChecked does not emit idClicked, so everything a click would do is repeated here for import:
// the tag, the detail text, the picture and the wizard's actionType.
void QVHMoveTypeViewCtl::resetState() {
    importCell_->setChecked(true);
    selectedActionTag = SelectedActionTag::Import;
    txfDetailInfo_->setText(text("IDS_UserData_ImExport_MoveTypeView_ImportDetailInfo_Title"));
    showPicture();
    if (wizard_) wizard_->actionType = SelectedActionTag::Import;
    btnNextPage_->setEnabled(true);
    // Makes the answer to a check that is still under way out of date. Without this a late reply
    // could open a page or an alert on a wizard that has been reset.
    ++check_;
}

void QVHMoveTypeViewCtl::viewDidAppear() {
    btnNextPage_->setFocus();
    showPicture();
}

void QVHMoveTypeViewCtl::importOrExportClick(int tag) {
    // An id that stands for no action is ignored, and the former choice stays in the page and in
    // the wizard.
    const auto chosen = selectedActionTagFromRaw(tag);
    if (!chosen) return;
    selectedActionTag = *chosen;
    txfDetailInfo_->setText(*chosen == SelectedActionTag::Export
                                ? text("IDS_UserData_ImExport_MoveTypeView_ExportDetailInfo_Title")
                                : text("IDS_UserData_ImExport_MoveTypeView_ImportDetailInfo_Title"));
    showPicture();
    if (wizard_) wizard_->actionType = *chosen;
}

// Asks whether an earlier run can be continued. Next stays disabled until an answer, a failure or
// resetState brings it back, so a second press cannot send another check meanwhile.
void QVHMoveTypeViewCtl::nextpage() {
    btnNextPage_->setEnabled(false);
    // Each press takes a new number. If this one is 5 and resetState then raises check_ to 6, the
    // reply that carries 5 is dropped on the main queue.
    const quint64 check = ++check_;
    QPointer<QVHMoveTypeViewCtl> self(this);
    // The answer may come on any thread: only the reply is read there.
    auto reply = [self, check](const QVariantMap& message) {
        const QVariant value = message.value(QStringLiteral("CONTINUE_RESULT"));
        bool ok = false;
        const qint64 result = value.toLongLong(&ok);
        // toLongLong also succeeds for a text such as "1" or for a bool, so the type is tested as
        // well and only true integer types count as an answer.
        const bool integer =
            ok && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                   value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong);
        qv::mainQueueAsync([self, check, result, integer] {
            if (!self || self->check_ != check) return;
            // No usable answer: Next comes back so the user can ask again.
            self->btnNextPage_->setEnabled(true);
            if (!integer) {
                QVLOG_ERROR("the resume check's reply has no CONTINUE_RESULT");
                return;
            }
            // 0 means that there is nothing to resume, so the new run opens without a question.
            // Other values go to the alert, which ignores those it does not know.
            if (result == 0)
                self->newAction();
            else
                self->showInvalidContinueMessage(result);
        });
    };
    auto failed = [self, check](const QString& reason) {
        QVLOG_ERROR("the resume check was not answered: %s", qPrintable(reason));
        qv::mainQueueAsync([self, check] {
            if (self && self->check_ == check) self->btnNextPage_->setEnabled(true);
        });
    };
    continueCheck()(selectedActionTag, reply, failed);
}

// Picks the message for the check's result and offers the matching choices. Only result 1 can be
// continued; the others shown leave a new run or Cancel. Result 3 has a text for import alone, so
// with export no alert appears.
void QVHMoveTypeViewCtl::showInvalidContinueMessage(qint64 result) {
    const bool exporting = selectedActionTag == SelectedActionTag::Export;
    const char* key = nullptr;
    switch (result) {
    case 1:
        key = exporting ? "IDS_UserData_ImExport_Continue_Export_Normal_Title"
                        : "IDS_UserData_ImExport_Continue_Import_Normal_Title";
        break;
    case 2:
        key = exporting ? "IDS_UserData_ImExport_Continue_Export_ExistError_Title"
                        : "IDS_UserData_ImExport_Continue_Import_ExistError_Title";
        break;
    case 3:
        if (!exporting) key = "IDS_UserData_ImExport_Continue_Import_FolderExistError_Title";
        break;
    case 4:
        key = exporting ? "IDS_UserData_ImExport_Continue_Export_InsufficientCapacity_Title"
                        : "IDS_UserData_ImExport_Continue_Import_InsufficientCapacity_Title";
        break;
    default:
        QVLOG_INFO("No message will be show!");
        return;
    }
    if (!key) return;
    qv::appkit::Alert alert;
    alert.key = QString::fromLatin1(key);
    alert.message = text(key);
    alert.style = 1;
    const QString newTitle = exporting ? text("IDS_UserData_ImExport_NewExport_Button_Title")
                                       : text("IDS_UserData_ImExport_NewImport_Button_Title");
    // Handlers and buttons are parallel lists: the index of the pressed button selects the
    // handler. A button added to one list needs an entry at the same position in the other.
    QList<std::function<void()>> handlers;
    QPointer<QVHMoveTypeViewCtl> self(this);
    alert.buttons.append(newTitle);
    handlers.append([self] {
        if (self) self->newAction();
    });
    if (result == 1) {
        alert.buttons.append(text("IDS_UserData_ImExport_Continue_Button_Title"));
        handlers.append([self] {
            if (self) self->continueAction();
        });
        // With result 1 the buttons are new run, Continue and Cancel, so index 1 makes Continue
        // the default.
        alert.defaultButton = 1;
    }
    alert.buttons.append(text("IDS_Title_Button_Cancel"));
    handlers.append([] {});
    // Cancel is added last, so its index follows from the size: 2 when Continue is present and 1
    // when it is not.
    alert.escapeButton = int(alert.buttons.size()) - 1;
    qv::appkit::AlertPresenter::current().showSheet(wizard_, alert, [handlers](int index) {
        // An index outside the list runs no handler, so a sheet that ends without a button press
        // has no effect.
        if (index >= 0 && index < handlers.size()) handlers.at(index)();
    });
}

// Opens the first page of a new run, for result 0 as well as for the alert's new-run button.
// Nothing is dispatched yet.
void QVHMoveTypeViewCtl::newAction() {
    const bool exporting = selectedActionTag == SelectedActionTag::Export;
    QWidget* page = exporting ? dataVtrl.data() : importDataVtcl.data();
    if (!wizard_ || !page) return;
    wizard_->loadContainerView(page);
    wizard_->setWindowTitle(exporting ? text("IDS_UserData_ImExport_ExportWindow_Title")
                                      : text("IDS_UserData_ImExport_ImportWindow_Title"));
    // The way back is stored twice: as a dynamic property that works for any widget, and in the
    // typed previousVctrl of the two known pages.
    page->setProperty("previousVctrl", QVariant::fromValue<QObject*>(this));
    if (page == importPage_) importPage_->previousVctrl = this;
    if (page == exportPage_) exportPage_->previousVctrl = this;
}

// Finds the sidebar node that should refresh when an import is continued. It returns null when the
// continuation record is unusable, and continueAction then posts no notification.
SidebarNode QVHMoveTypeViewCtl::getReloadFolder() {
    const auto entry = importRecordEntry();
    if (!entry) return {};
    const QVariant folder = entry->value(QStringLiteral("ImportFolder"));
    if (folder.typeId() != QMetaType::QString) return {};
    QString parent = folder.toString();
    while (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    const int slash = parent.lastIndexOf(QLatin1Char('/'));
    // A target of "/Users/x/Data" gives "/Users/x". With the only slash at the start, or with none
    // at all, the parent is "/".
    parent = slash <= 0 ? QStringLiteral("/") : parent.left(slash);
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    for (const SidebarNode& record : std::as_const(table.dicFolderMap))
        if (QVHUserDataFolderTree::urlPathOf(QVHUserDataFolderTree::infoRecord(record)) == parent)
            return record;
    // A parent that is not in the folder map falls back to This PC, the top of the tree.
    return table.thisPCFolder;
}

// Turns the recorded target into the path shown to the user, with the location's display name in
// place of its real path. With the target "/Users/x/Docs", the folder "Data" and a location
// "/Users/x/Docs" that has the alias "Documents", the result is "Documents/Data". An unusable
// record or a missing This PC gives an empty string.
QString QVHMoveTypeViewCtl::getImportDstFolderPath() {
    const auto entry = importRecordEntry();
    if (!entry) return {};
    const QVariant folder = entry->value(QStringLiteral("ImportFolder"));
    const QVariant folders = entry->value(QStringLiteral("Folders"));
    if (folder.typeId() != QMetaType::QString || folders.typeId() != QMetaType::QVariantList) return {};
    QString folderName;
    if (!folders.toList().isEmpty()) {
        const QVariant first = folders.toList().first();
        if (first.typeId() == QMetaType::QVariantMap) {
            const QVariant name = first.toMap().value(QStringLiteral("FolderName"));
            if (name.typeId() == QMetaType::QString) folderName = name.toString();
        }
    }
    const QString defaultPath =
        folderName.isEmpty() ? folder.toString() : folder.toString() + QLatin1Char('/') + folderName;

    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    if (!table.thisPCFolder) return {};
    const QVariant items = table.thisPCFolder->value(QStringLiteral("subFolders"));
    if (!items.canConvert<SidebarNodeList>()) return {};
    for (const SidebarNode& location : items.value<SidebarNodeList>()) {
        const SidebarNode full = table._getSidebarInfoItem(location);
        const QString path = urlPath(full);
        if (path.isEmpty() || !defaultPath.startsWith(path)) continue;
        const QString rest = defaultPath.mid(path.size());
        // A prefix must end at a whole component: "/Users/x/Doc" leaves "s/Docs" style remains
        // without a leading slash and is skipped. The root is exempt, since cutting "/" off always
        // removes that slash.
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')) && path != QLatin1String("/")) continue;
        if (!full) return {};
        const QVariant name = full->value(QStringLiteral("name"));
        if (name.typeId() != QMetaType::QString) return folderName;
        // The alias is read from the location node, while the name comes from its full record. An
        // alias wins over the name.
        const QVariant alias = location->value(QStringLiteral("aliasName"));
        const QString display = alias.typeId() == QMetaType::QString ? alias.toString() : name.toString();
        const QString result = display + rest;
        return result.isEmpty() ? folderName : result;
    }
    // No location holds the target, so the bare folder name is the best that can be shown.
    return folderName;
}

// Resumes the interrupted run. For both actions the page that watches the store is loaded and
// filled before the dispatch, so it already has its paths when the first state change arrives.
void QVHMoveTypeViewCtl::continueAction() {
    // The alert that led here is a sheet on the wizard, and it is ended before the progress window
    // opens over the same parent.
    if (wizard_) qv::appkit::SheetRegistry::shared().endSheets(wizard_);
    if (selectedActionTag == SelectedActionTag::Export) {
        const QString display =
            wizard_ ? std::get<0>(wizard_->getRelativeExportFolderPath(QString())) : QString();
        const QString zip = QVHImportOrExportDataWindowCtl::getOriginalZipFilePath(false);
        // The data page's store watcher follows the export and hands its end to the confirmation page.
        if (exportPage_) {
            exportPage_->loadViewIfNeeded();
            exportPage_->exportFolderPath = display;
            exportPage_->strExportZipPath = zip;
        }
        // Without a successful dispatch no run is under way, so the progress window must not open.
        // The import branch follows the same rule.
        if (!continueDispatch()(SelectedActionTag::Export)) return;
        progressOpener()(1, wizard_, display, zip);
        return;
    }
    // The refresh is announced before the import is dispatched, and only if a node was found.
    if (const SidebarNode reload = getReloadFolder())
        NotificationCenter::defaultCenter().post(
            QStringLiteral("ShouldUpdateFolderWithSelectedFolderNotification"), this,
            {{QStringLiteral("UpdateFolder"), QVariant::fromValue(reload)}});
    const QString destination = getImportDstFolderPath();
    const QString zip = QVHImportOrExportDataWindowCtl::getOriginalZipFilePath(true);
    // The destination page's store watcher follows the import and fills the finished page.
    if (wizard_) {
        QVHImportFolderSelectViewController* destinationPage = wizard_->folderSelectViewCtrl();
        destinationPage->loadViewIfNeeded();
        destinationPage->selectedFolderPath = destination;
        destinationPage->zipFilePath = zip;
    }
    if (!continueDispatch()(SelectedActionTag::Import)) return;
    // Type 0 is the import and takes the zip first and then the destination. Type 1, used for the
    // export above, takes the folder first and then the zip.
    progressOpener()(0, wizard_, zip, destination);
}

// No run has been started from this page, so the wizard closes at once, without the cancel message
// that the import pages show.
void QVHMoveTypeViewCtl::cancel() {
    if (wizard_) wizard_->close();
}

void QVHMoveTypeViewCtl::helpAction() {
    openURLInBrowserByTopicId(QStringLiteral("ope_mgr_import_export"));
}

} // namespace qv::dazu
