/*
 * Shows the known scanners, lets the user make one of them the active device, and starts the
 * wizard that adds another. State updates replace the device array and rebuild the table from it.
 * Choosing a scanner is a round trip: doSelect puts up the waiting sheet and dispatches the
 * change, and a later updateOnMain takes the sheet down and either activates the device and closes
 * the window or warns. While a launched helper program runs, showWizard keeps the controls, Return
 * and closing locked until that program ends.
 */
#include "qv/preferences/controller/QVDeviceSelectionWndController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/controller/QVScannerSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Common/QVScanerListView.h"
#include "dazu/common/QVWaitingController.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVDevice;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;

namespace {

// Limit for the Add button: with 9 scanners it is enabled, with 10 it is not.
constexpr int kMaxScanners = 10;

} // namespace

QVDeviceSelectionWndController::QVDeviceSelectionWndController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    waitingController = new qv::dazu::QVWaitingController(this);
    // Held as a replaceable function; doNewDeviceSelect does nothing when it is unset.
    launchWizard = [](const QString& mode, QWidget* window) { launchWizardWithMode(mode, window, true); };
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    dialog->onClose = [this] {
        // Closing is ignored while the helper runs, to match the disabled Cancel button.
        if (!showWizard) doCancel();
    };
    dialog->setObjectName(QStringLiteral("QVDeviceSelectionWnd"));
    dialog->setWindowTitle(localizedString("IDS_ACCOUNT_DEVICE_SELECTION_WND_TITLE"));
    dialog->setModal(true);
    // Lets eventFilter see the dialog's key presses before the dialog handles them.
    dialog->installEventFilter(this);
    auto* layout = new QVBoxLayout(dialog);
    title = new QLabel(localizedString("IDS_ACCOUNT_DEVICE_SELECTION_WND_DESC"), dialog);
    title->setWordWrap(true);
    layout->addWidget(title);
    tableBrackenList = new qv::dazu::QVScanerListView(dialog);
    tableBrackenList->setObjectName(QStringLiteral("QVPDSWScannerDeviceList"));
    // One column, no rows yet; the view is the parent and deletes the model.
    model_ = new QStandardItemModel(0, 1, tableBrackenList);
    tableBrackenList->setModel(model_);
    tableBrackenList->horizontalHeader()->setStretchLastSection(true);
    tableBrackenList->verticalHeader()->hide();
    tableBrackenList->verticalHeader()->setDefaultSectionSize(30);
    tableBrackenList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableBrackenList->setSelectionMode(QAbstractItemView::SingleSelection);
    tableBrackenList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableBrackenList->setMinimumHeight(180);
    layout->addWidget(tableBrackenList);
    btnScannerAdd = new QPushButton(localizedString("IDS_ACCOUNT_BTN_SCANNER_ADD"), dialog);
    btnScannerAdd->setObjectName(QStringLiteral("QVPDSWCustomBtnScannerAdd"));
    btnScannerSelect = new QPushButton(localizedString("IDS_ACCOUNT_CERTIFICATE_BTN_SCANNER_SELECT"), dialog);
    btnScannerSelect->setObjectName(QStringLiteral("QVPDSWCustomBtnSelect"));
    // Stays off until reloadDeviceList finds a device to select.
    btnScannerSelect->setEnabled(false);
    btnCancel = new QPushButton(localizedString("IDS_ACCOUNT_BTN_SCANNER_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPDSWCustomBtnCancel"));
    // Keeps Qt from moving the default to whichever button has the focus; setDefaultButton alone
    // decides it.
    for (QPushButton* b : {btnScannerAdd, btnScannerSelect, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnScannerAdd);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnScannerSelect);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(420);
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
    connect(btnScannerAdd, &QPushButton::clicked, this, &QVDeviceSelectionWndController::doNewDeviceSelect);
    connect(btnScannerSelect, &QPushButton::clicked, this, &QVDeviceSelectionWndController::doSelect);
    connect(btnCancel, &QPushButton::clicked, this, &QVDeviceSelectionWndController::doCancel);
    setDefaultButton();

    // Reports helper programs starting and ending; the two slots set and clear the lock.
    auto* helpers = new LaunchedHelperWatch(this);
    connect(helpers, &LaunchedHelperWatch::launched, this,
            &QVDeviceSelectionWndController::noteApplicationLaunch);
    connect(helpers, &LaunchedHelperWatch::ended, this,
            &QVDeviceSelectionWndController::noteApplicationTerminated);
    windowDidLoad();
}

QVDeviceSelectionWndController::~QVDeviceSelectionWndController() {
    removeReduxListener();
}

void QVDeviceSelectionWndController::prepareShowWindow(const QVariant&) {
    reloadDeviceList();
}

bool QVDeviceSelectionWndController::eventFilter(QObject* watched, QEvent* event) {
    // Return presses the default button: Select with scanners, Add without.
    if (watched == dialog_.get() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // During the lock the key goes on to the base class instead of pressing a button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !showWizard) {
            QPushButton* b = scanSettingViewDevicesArr.isEmpty() ? btnScannerAdd : btnScannerSelect;
            if (b->isEnabled()) b->click();
            // The key counts as handled even if the button is disabled, so the dialog does not act
            // on it as well.
            return true;
        }
    }
    return QVProfileBaseWindowController::eventFilter(watched, event);
}

// Must follow the same rule as eventFilter, so that the button drawn as default is the one Return
// presses.
void QVDeviceSelectionWndController::setDefaultButton() {
    const bool empty = scanSettingViewDevicesArr.isEmpty();
    btnScannerSelect->setDefault(!empty);
    btnScannerAdd->setDefault(empty);
}

std::pair<QVariant, QVariant> QVDeviceSelectionWndController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

void QVDeviceSelectionWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    const QVariantMap m = newValue.toMap();
    const auto devices = qv::profiles::devicesFrom(m.value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
    // Both the device list and the device info must be present with the right type; otherwise the
    // list on screen stays as it is.
    if (!devices || m.value(QLatin1String(PREFERENCESINFO_KEY_DEVICEINFO)).userType() !=
                        qMetaTypeId<qv::profiles::QVDeviceInfo>())
        return;
    // The table is rebuilt before the result is judged, because getDeviceInfo below reads the row
    // that reloadDeviceList selects in the new array.
    scanSettingViewDevicesArr = *devices;
    reloadDeviceList();
    const auto common = qv::profiles::QVProfileCommon::getCommonState();
    if (!common) return;
    const QVariant running = common->value(QStringLiteral("ChangeDeviceState"));
    // A value of 1 means the change is still under way, so the sheet stays up for a later update.
    // A missing or non-integer value does not hold things back.
    if (qv::plist::variantIsInteger(running) && running.toLongLong() == 1) return;
    // Without the sheet no choice is pending, and the update only refreshes the list.
    if (!waitingController->m_bSheetShowing()) return;
    waitingController->closeWaitingSheet();
    const auto last = getLastSelectDevice();
    const auto chosen = getDeviceInfo();
    const QString serial = chosen ? chosen->DeviceSerialNo : QString();
    // Success needs both parts: the selected serial number equals that of the last device, and its
    // State is 1 or 2. The same serial with State 0 leads to the warning, and the window stays
    // open for another try.
    if (serial == last.DeviceSerialNo && (last.State == 1 || last.State == 2)) {
        changeSelectDevice();
        return;
    }
    QVProfileError e;
    e.value = QVProfileError::QVEnvErrorCode::selectDeviceOFF;
    QVProfileMessage::showMessage(dialog_.get(), e, {}, QVProfileMessage::AlertStyle::Warning, {});
}

void QVDeviceSelectionWndController::reloadDeviceList() {
    // Clearing and refilling would otherwise announce selection changes for rows that are about to
    // go.
    const QSignalBlocker quiet(tableBrackenList->selectionModel());
    model_->setRowCount(0);
    for (int i = 0; i < scanSettingViewDevicesArr.size(); ++i) {
        const QVDevice& d = scanSettingViewDevicesArr[i];
        auto* item = new QStandardItem(QVScannerSettingViewController::scannerName(d));
        // Only the first device in the array carries the check mark.
        item->setData(i == 0, qv::dazu::QVScannerListCellView::CheckRole);
        item->setTextAlignment(qv::appkit::isArabicOC() ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
        model_->appendRow(item);
    }
    // An empty list must be kept out: the upper bound of the clamp would be -1, below its lower
    // bound. With three devices a stored row of 4 becomes 2.
    if (!scanSettingViewDevicesArr.isEmpty()) {
        selectRow = std::clamp(selectRow, 0, int(scanSettingViewDevicesArr.size()) - 1);
        tableBrackenList->selectRowIndexes({selectRow}, false);
        tableBrackenList->selectRow(selectRow);
        tableBrackenList->scrollTo(model_->index(selectRow, 0));
    }
    // A list update during the lock must not enable the buttons again; noteApplicationTerminated
    // works out their state when the lock ends.
    if (showWizard) return;
    btnScannerSelect->setEnabled(!scanSettingViewDevicesArr.isEmpty());
    btnScannerAdd->setEnabled(scanSettingViewDevicesArr.size() < kMaxScanners);
    setDefaultButton();
}

std::optional<QVDevice> QVDeviceSelectionWndController::getDeviceInfo() const {
    const auto rows = tableBrackenList->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    const int row = rows.first().row();
    // Rows and array can differ for a moment, since updateOnMain replaces the array before the
    // table is rebuilt; a row outside the array gives no device.
    if (row < 0 || row >= scanSettingViewDevicesArr.size()) return std::nullopt;
    return scanSettingViewDevicesArr[row];
}

void QVDeviceSelectionWndController::doSelect() {
    const auto device = getDeviceInfo();
    if (!device) {
        closeWindow();
        return;
    }
    // The sheet goes up before the dispatch because updateOnMain reads a showing sheet as a
    // pending choice. An answer arriving with no sheet would be passed over.
    if (!waitingController->m_bSheetShowing()) waitingController->showWaitingSheetOnParent(dialog_.get());
    dispatchPreferenceAction(
        qv::profiles::ProfileCommonActionCreator::changeDeviceAction(device->DeviceSerialNo), "doSelect(_:)");
}

// Second half of a choice, run from updateOnMain once the change has succeeded. With no selected
// row an empty serial number is sent.
void QVDeviceSelectionWndController::changeSelectDevice() {
    const auto device = getDeviceInfo();
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(PreferencesMainActionTypes::updateActivateDevice,
                                            device ? device->DeviceSerialNo : QString()),
        "changeSelectDevice()");
    closeWindow();
}

void QVDeviceSelectionWndController::doNewDeviceSelect() {
    // The controls are not locked here but in noteApplicationLaunch, so a wizard that fails to
    // start leaves the window usable.
    if (launchWizard) launchWizard(QStringLiteral("-account"), dialog_.get());
}

void QVDeviceSelectionWndController::doCancel() {
    closeWindow();
}

// Asks for the close through the state, naming the preference window as the one before it; the
// dialog is not hidden directly.
void QVDeviceSelectionWndController::closeWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::deviceSelectionWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeWindow()");
}

// The process id is not looked at: any launch the watch reports locks the window.
void QVDeviceSelectionWndController::noteApplicationLaunch(pid_t /*pid*/) {
    showWizard = true;
    for (QWidget* w :
         std::initializer_list<QWidget*>{tableBrackenList, btnScannerAdd, btnScannerSelect, btnCancel})
        w->setEnabled(false);
    // The program's end unlocks the window (noteApplicationTerminated).
}

void QVDeviceSelectionWndController::noteApplicationTerminated(pid_t pid) {
    const auto last = appProcessIdentifier();
    // Only the end of the process that appProcessIdentifier() names lifts the lock. Another id, or
    // none on record, leaves it in place.
    if (!last || *last != pid) return;
    showWizard = false;
    tableBrackenList->setEnabled(true);
    btnCancel->setEnabled(true);
    // Worked out from the array rather than simply switched on, since devices may have been added
    // or removed during the lock: at 10 scanners Add stays off.
    btnScannerAdd->setEnabled(scanSettingViewDevicesArr.size() < kMaxScanners);
    btnScannerSelect->setEnabled(!scanSettingViewDevicesArr.isEmpty());
}

} // namespace qv::preferences
