// The shared parts of the export and import pages: the progress sheet, the table model, the base
// page with its result handling and change log, and the standard import runner.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "ExpImpMessages.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::profiles::exportimport {

namespace {
// The Destination value treated as a network folder here; its rows depend on `bSupportNP`.
constexpr qint64 kDestinationNetworkFolder = 4;
}

// ---- progress sheet ---------------------------------------------------------------------------

QVProfileExpImpProgressBar::QVProfileExpImpProgressBar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVProfileExpImpProgressBar"));
    auto* layout = new QVBoxLayout(this);
    txtLabel = new QLabel(this);
    progressIndicator = new QProgressBar(this);
    // With minimum and maximum both 0 Qt draws a busy bar, since no progress figure is ever set.
    progressIndicator->setRange(0, 0);
    progressIndicator->setTextVisible(false);
    layout->addWidget(txtLabel);
    layout->addWidget(progressIndicator);
    setMinimumWidth(320);
    // The sheet closes only when the work ends, never by Escape.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

// Shows the sheet with the text held in `strLabel` at that moment, so callers set the label first.
// A second call while it is up changes neither the text nor the parent.
void QVProfileExpImpProgressBar::showWaitingSheetOnParent(QWidget* wndParent) {
    if (!wndParent) {
        QVLOG_ERROR("window is nil");
        return;
    }
    if (bSheetShowing) return;
    parent_ = wndParent;
    txtLabel->setText(strLabel);
    bSheetShowing = true;
    qv::appkit::SheetRegistry::shared().beginSheet(wndParent, this);
}

// Hides the sheet without destroying it, so the same object serves the next run. The flag drops
// first, which turns a repeated call into a no-op and lets a later show go through.
void QVProfileExpImpProgressBar::closeWaitingSheet() {
    if (!bSheetShowing) return;
    bSheetShowing = false;
    hide();
    setResult(QDialog::Accepted);
    txtLabel->clear();
}

// ---- table model ------------------------------------------------------------------------------

ProfileTableModel::ProfileTableModel(QVProfileExpImpBaseViewController& page)
    : QAbstractTableModel(&page), page_(page) {}

int ProfileTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(page_.profileData.size());
}
int ProfileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

// Reads straight from the page's `profileData`, with no copy in the model. Whoever changes those
// rows has to call `reload()`, or the view keeps painting the old state.
QVariant ProfileTableModel::data(const QModelIndex& index, int role) const {
    // A view may still ask for an index taken before the rows were cleared.
    if (!index.isValid() || index.row() >= page_.profileData.size()) return {};
    const ProfileData& row = page_.profileData[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.displayProfile.SettingName;
    case Qt::CheckStateRole:
        return row.checkState ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return row.toolTip.isEmpty() ? QVariant() : QVariant(row.toolTip);
    case Qt::UserRole:
    case Qt::ForegroundRole:
        return page_.isGreyed(index.row())
                   ? QVariant(QApplication::palette().brush(QPalette::Disabled, QPalette::Text))
                   : QVariant();
        return page_.supportType(index.row());
    default:
        return {};
    }
}

// Passes a click on a check box to the page and changes nothing itself. The new value is ignored
// because the page toggles its own row, and may refuse to.
bool ProfileTableModel::setData(const QModelIndex& index, const QVariant&, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= page_.profileData.size())
        return false;
    // The page decides what a click means; it reloads the table itself.
    const int row = index.row();
    // Queued, because the page's handler resets the model; done inside this call, that would
    // happen while the view is still finishing its edit. The row number is captured by value and
    // the page weakly, as it may be destroyed before the queue runs.
    QMetaObject::invokeMethod(
        &page_,
        [p = QPointer<QVProfileExpImpBaseViewController>(&page_), row] {
            if (p) p->updateControllerFromCheck(row);
        },
        Qt::QueuedConnection);
    return true;
}

Qt::ItemFlags ProfileTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // An unsupported row cannot be chosen; a network-folder row the target cannot take is only greyed,
    // and checking it explains the firmware it needs.
    if (page_.supportType(index.row()) != PROFILE_SUPPORT)
        return Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

// A full reset makes views drop their current index and selection, which is why `profileLoad()`
// notes the row before calling this.
void ProfileTableModel::reload() {
    beginResetModel();
    endResetModel();
}

// ---- base page --------------------------------------------------------------------------------

QVProfileExpImpBaseViewController::QVProfileExpImpBaseViewController(const QString& identifier,
                                                                     QWidget* parent)
    : QWidget(parent), identifier_(identifier) {
    setObjectName(identifier);
    progressBar = new QVProfileExpImpProgressBar(this);
    model = new ProfileTableModel(*this);

    auto* layout = new QVBoxLayout(this);
    labelTitle = new QLabel(this);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    QFont f = labelTitle->font();
    f.setBold(true);
    labelTitle->setFont(f);
    layout->addWidget(labelTitle);

    controlsRow = new QWidget(this);
    auto* controls = new QHBoxLayout(controlsRow);
    controls->setContentsMargins(0, 0, 0, 0);
    labelSelDevice = new QLabel(controlsRow);
    txtSelDevice = new QLabel(controlsRow);
    txtSelDevice->setObjectName(QStringLiteral("txtSelDevice"));
    controls->addWidget(labelSelDevice);
    controls->addWidget(txtSelDevice, 1);
    layout->addWidget(controlsRow);

    headerView = new QWidget(this);
    auto* header = new QHBoxLayout(headerView);
    header->setContentsMargins(4, 0, 0, 0);
    btnAllCheck = new QCheckBox(headerView);
    btnAllCheck->setObjectName(QStringLiteral("btnAllCheck"));
    labelAllCheck = new QLabel(headerView);
    header->addWidget(btnAllCheck);
    header->addWidget(labelAllCheck, 1);
    layout->addWidget(headerView);

    profileTableView = new QTableView(this);
    profileTableView->setObjectName(QStringLiteral("profileTableView"));
    profileTableView->setModel(model);
    profileTableView->horizontalHeader()->hide();
    profileTableView->horizontalHeader()->setStretchLastSection(true);
    profileTableView->verticalHeader()->hide();
    profileTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    profileTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    profileTableView->setShowGrid(false);
    layout->addWidget(profileTableView, 1);

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedWidth(32);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnBack = new QPushButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnImpProfile = new QPushButton(this);
    btnImpProfile->setObjectName(QStringLiteral("btnImpProfile"));
    btnImpProfile->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnImpProfile);
    layout->addLayout(buttons);

    btnCancel->setText(localizedString("IDS_TITLE_CANCEL"));
    btnBack->setText(localizedString("IDS_PROFILE_IMPEXP_BTN_BACK"));
    labelAllCheck->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_ALLSELECT"));

    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelAction(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { backAction(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });

    // The notice may come from any thread; it is handled on the main thread.
    observer_ = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kImportProfileResult), nullptr,
        [p = QPointer<QVProfileExpImpBaseViewController>(this)](const qv::Notification& n) {
            // The map is copied out of the notice so that it is still there when the queued call
            // runs.
            const QVariantMap info = n.userInfo;
            // Queued on the application object rather than the page, since the page may be gone by
            // then; the weak pointer is tested when the call runs.
            QMetaObject::invokeMethod(
                qApp,
                [p, info] {
                    if (p) p->importProfileCallBack(info);
                },
                Qt::QueuedConnection);
        });
}

QVProfileExpImpBaseViewController::~QVProfileExpImpBaseViewController() {
    // Without this the centre would keep calling a lambda for a page that is gone.
    qv::NotificationCenter::defaultCenter().removeObserver(observer_);
}

// Appends one row per profile and does not clear first, so callers empty `profileData` before. A
// row starts checked unless its destination is unsupported. For example, destination 3 starts
// unchecked, destination 0 checked, and destination 4 checked but with a firmware tip when
// `bSupportNP` is false, so that flag must be set beforehand.
void QVProfileExpImpBaseViewController::updateDataSource(const QList<QVProfile>& displayProfiles) {
    // Asked once for the whole list, as the answer needs the shared state and does not depend on
    // the row.
    const bool falcon = isImpFrmDeviceViewAndFalconSeries();
    for (const QVProfile& p : displayProfiles) {
        ProfileData row{p, !isUnsupportedDestination(p.Destination, falcon), {}};
        if (p.Destination == kDestinationNetworkFolder && !bSupportNP)
            row.toolTip = localizedString("IDS_MSG_FIRMUPDATE_IMPORTFORNP");
        profileData << row;
    }
}

// The base takes no action on a click; a page with selectable rows puts its own toggle and limit
// rules here.
void QVProfileExpImpBaseViewController::updateControllerFromCheck(int) {}

// True just for the import-from-scanner page with a Falcon, Condor or Harrier selected. It is what
// lets destination 2 through in `isUnsupportedDestination()`. A missing state or device counts as
// no, the stricter answer.
bool QVProfileExpImpBaseViewController::isImpFrmDeviceViewAndFalconSeries() const {
    if (identifier_ != QLatin1String(PROFILE_IMPFROMDEVICEVIEW)) return false;
    const auto state = QVProfileCommon::getCommonState();
    if (!state) return false;
    const auto device = deviceFrom(state->value(QStringLiteral("SelectDevice")));
    return device && isFalconSeries(device->DeviceType);
}

// Judges a row by its destination; firmware plays no part, see `isGreyed()`. An out-of-range row
// is reported as supported, so callers must check the range themselves before they index.
int QVProfileExpImpBaseViewController::supportType(int row) const {
    if (row < 0 || row >= profileData.size()) return PROFILE_SUPPORT;
    return isUnsupportedDestination(profileData[row].displayProfile.Destination,
                                    isImpFrmDeviceViewAndFalconSeries())
               ? PROFILE_NOSUPPORT_CLOUD
               : PROFILE_SUPPORT;
}

// Covers more than `supportType()`: a network-folder row without `bSupportNP` is grey too, yet
// still counts as supported and can be clicked.
bool QVProfileExpImpBaseViewController::isGreyed(int row) const {
    if (row < 0 || row >= profileData.size()) return false;
    if (supportType(row) != PROFILE_SUPPORT) return true;
    return profileData[row].displayProfile.Destination == kDestinationNetworkFolder && !bSupportNP;
}

// Reloads the table and puts focus and selection back on the row that had them, so that a keyboard
// user keeps the place after a toggle.
void QVProfileExpImpBaseViewController::profileLoad() {
    const QModelIndex selected = profileTableView->currentIndex();
    const int row = selected.isValid() ? selected.row() : -1;
    model->reload();
    if (row >= 0 && row < profileData.size()) {
        profileTableView->setFocus();
        profileTableView->selectRow(row);
    }
}

int QVProfileExpImpBaseViewController::checkedCount() const {
    int n = 0;
    for (const auto& r : profileData)
        n += r.checkState ? 1 : 0;
    return n;
}

void QVProfileExpImpBaseViewController::showUIMessage(qint64 uiCode, const QVariantList& arguments,
                                                      std::function<void(int)> done) {
    messages::show(hostWindow(), messages::Group::UI, uiCode, arguments, std::move(done));
}

void QVProfileExpImpBaseViewController::showSettingMessage(qint64 settingCode,
                                                           std::function<void(int)> done) {
    messages::show(hostWindow(), messages::Group::Setting, settingCode, {}, std::move(done));
}

// Ends an import: closes the waiting sheet, reads the result number and picks the message for it.
// The number arrives through the notice posted by the import runner.
void QVProfileExpImpBaseViewController::importProfileCallBack(const QVariantMap& userInfo) {
    // Each page built on this base observes the same notice, so a hidden one must stay silent or
    // the user could get the message more than once.
    if (!isVisible()) return;
    if (progressBar->bSheetShowing) progressBar->closeWaitingSheet();
    const QVariant code = userInfo.value(QStringLiteral("Error Code"));
    // Text is refused although Qt could convert it, because a string such as "abc" would turn into
    // 0 and be taken for a real code.
    if (!code.isValid() || !code.canConvert<qint64>() || code.typeId() == QMetaType::QString) return;
    auto completion = [p = QPointer<QVProfileExpImpBaseViewController>(this)](int answer) {
        if (p) p->expImpMsgCallBack(answer);
    };
    const qint64 raw = code.toLongLong();
    switch (importResultMessage(raw, !modifiedProfiles.isEmpty())) {
    case ImportResultMessage::SuccessWithChanges: {
        auto help = [] {
            const auto state = QVProfileCommon::getCommonState();
            const auto device =
                state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
            if (!device) {
                QVLOG_ERROR("alertShowHelp error!");
                return;
            }
            QVHelp::openURLInBrowser(device->DeviceType, QStringLiteral("ope_profile_import_export"), 0, true,
                                     QStringLiteral("ope_profile_import_export_04_m"), QString());
        };
        // `modifiedProfiles` is not empty here, so the message also carries the link to the change
        // log. The link is built anew for each message.
        messages::show(hostWindow(), messages::Group::UI, qint64(QVUIErrorCode::profileImpSuccessModify), {},
                       completion, setlinkView(), help);
        break;
    }
    case ImportResultMessage::Success:
        messages::show(hostWindow(), messages::Group::UI, qint64(QVUIErrorCode::profileImpSuccess), {},
                       completion);
        break;
    case ImportResultMessage::ManagerError:
        messages::show(hostWindow(), messages::Group::Manager, raw, {}, completion);
        break;
    case ImportResultMessage::VersionTooLow:
        // No completion is passed, so this notice does not close the window.
        messages::showVersion(hostWindow());
        break;
    case ImportResultMessage::Nothing:
        break;
    case ImportResultMessage::Failed:
        // Also without completion: running it would close the window and take away the chance to
        // try again.
        messages::show(hostWindow(), messages::Group::UI, qint64(QVUIErrorCode::profileImpFailed));
        // The scanner's rows are still there: the user may try again.
        if (identifier_ == QLatin1String(PROFILE_IMPFROMDEVICEVIEW))
            btnImpProfile->setEnabled(checkedCount() > 0);
        break;
    }
}

// Runs once the result message is answered. The log is deleted at this point, so its link works
// only while the message is up; then the host window closes, unless that is the page itself. After
// an export there is no log and only the closing remains.
void QVProfileExpImpBaseViewController::expImpMsgCallBack(int) {
    if (!strOutFilepath.isEmpty() && QFile::exists(strOutFilepath)) QFile::remove(strOutFilepath);
    if (QWidget* w = hostWindow(); w && w != this) w->close();
}

// Stores the path that the link and the clean-up use. It is empty when the log could not be
// written, and both then do nothing with it.
void QVProfileExpImpBaseViewController::createProfilelogFile() {
    strOutFilepath = writeChangeLog(modifiedProfiles, QDateTime::currentDateTime());
}

// Builds the hidden holder for the log link and remembers it in `linkView_`. The one from an
// earlier message is deleted first, so that holders do not pile up on the page.
QWidget* QVProfileExpImpBaseViewController::setlinkView() {
    delete linkView_;
    auto* holder = new QWidget(this);
    holder->hide();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(3, 5, 7, 5);
    auto* link = new QLabel(holder);
    link->setObjectName(QStringLiteral("changeLogLink"));
    // The localised text is escaped because the label reads it as HTML, where an ampersand in a
    // translation would be taken as markup. The href is only a trigger: the handler opens the
    // stored path.
    link->setText(QStringLiteral("<a href=\"log\">%1</a>")
                      .arg(localizedString("IDS_PROFILE_WAITWND_SETTINGSHOW").toHtmlEscaped()));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this] { settingShowAction(); });
    layout->addWidget(link);
    linkView_ = holder;
    return holder;
}

void QVProfileExpImpBaseViewController::settingShowAction() {
    if (!strOutFilepath.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(strOutFilepath));
}

QString QVProfileExpImpBaseViewController::getDefaultPath() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) QVLOG_ERROR("get defaultPath error");
    return path;
}

// One query shared by all pages, returned by reference so that it can be replaced. While it is
// empty, `diskSizeCheck()` asks the volume itself.
FreeBytesQuery& QVProfileExpImpBaseViewController::freeBytesQuery() {
    static FreeBytesQuery query;
    return query;
}

int QVProfileExpImpBaseViewController::diskSizeCheck(const QString& path) {
    return exportimport::diskSizeCheck(path, freeBytesQuery());
}

void QVProfileExpImpBaseViewController::cancelAction() {
    if (QWidget* w = hostWindow(); w && w != this) w->close();
}

void QVProfileExpImpBaseViewController::backAction() {
    if (viewChanged) viewChanged(PROFILE_IMPEXPVIEW_ID);
}

void QVProfileExpImpBaseViewController::helpAction() {
    const auto state = QVProfileCommon::getCommonState();
    const auto device = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    if (!device) {
        QVLOG_ERROR("helpAction error!");
        return;
    }
    QString id = pageHelpId(identifier_);
    // `pageHelpId()` has no entry for the export page and returns an empty id for it, so the id is
    // set here.
    if (identifier_ == QLatin1String(PROFILE_EXPVIEW)) id = QStringLiteral("ope_profile_import_export_02_m");
    QVHelp::openURLInBrowser(device->DeviceType, QStringLiteral("ope_profile_import_export"), 0, true, id,
                             QString());
}

// ---- the standard import runner ---------------------------------------------------------------

ImportRunner daemonImportRunner() {
    // Sends the save to the daemon and turns either outcome into the one notice the pages observe.
    // That notice is what closes the waiting sheet, so both handlers must post it.
    return [](const ImportRequest& request) {
        auto post = [](qint64 code) {
            // Stored under the key that `importProfileCallBack()` reads, and as an integer, since
            // that method rejects text.
            qv::NotificationCenter::defaultCenter().post(QLatin1String(kImportProfileResult), nullptr,
                                                         {{QStringLiteral("Error Code"), code}});
        };
        QVTaskController::shared().XPCProfileSaveAll(
            request.allProfiles, request.devices, std::nullopt, qint64(0), std::nullopt,
            [post](const qint64& code) { post(code); },
            [post](const QVXPCError& error) {
                QVLOG_ERROR("import save failed: %lld", static_cast<long long>(error.code));
                // A request that never reached the daemon is a failed save.
                post(qint64(QVManagerErrorCode::configSaveErr));
            });
    };
}

} // namespace qv::profiles::exportimport
