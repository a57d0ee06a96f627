/*
 * Lets the user set a device's power-off time, battery power-off time and start mode in a modal
 * dialog. A newly selected or changed device arrives in updateOnMain, is kept as selectedDevice
 * and shown by showWindowWithAutoSleepTime, which picks the rows for the device type and ends in
 * setPosition for the texts and the height. Choices stay in the combo boxes until doOk copies them
 * into selectedDevice and dispatches it. doCancel first puts the boxes back to selectedDevice and
 * then asks the store to close the window.
 */
#include "qv/preferences/controller/QVAutoPowerOffWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/PopupFillers.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVDevice;
using qv::strings::localizedString;

namespace {

constexpr qint64 kRobin = 32;
constexpr qint64 kPlover = 50;
constexpr qint64 kMerlin = 52;
constexpr int kMinWidth = 467;

QList<qint64> tagsOf(const QList<qv::profiles::UIInfo>& list) {
    QList<qint64> out;
    for (const auto& i : list)
        out << i.value;
    return out;
}

// Leaves the current index as it was when no item carries the tag, so a caller that wants no stale
// choice has to reset the index first.
void selectTag(QComboBox* b, qint64 tag) {
    for (int i = 0; i < b->count(); ++i)
        if (qv::profiles::itemTag(b, i) == tag) {
            b->setCurrentIndex(i);
            return;
        }
}

// An index of -1 gives nullopt, which keeps "nothing chosen" apart from a real tag of 0.
std::optional<qint64> selectedTag(const QComboBox* b) {
    if (b->currentIndex() < 0) return std::nullopt;
    return qv::profiles::itemTag(b, b->currentIndex());
}

// A slice that is not a map converts to an empty one and ends in nullopt. The exact type test
// keeps value() from returning a default device for some other type.
std::optional<QVDevice> selectDeviceIn(const QVariant& slice) {
    const QVariant v = slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_SELECT_DEVICE));
    if (v.userType() != qMetaTypeId<QVDevice>()) return std::nullopt;
    return v.value<QVDevice>();
}

// AdjustToContents lets the box change its width when its list is replaced, as happens to the
// power-off box for each device shown.
QComboBox* popUp(const char* id, QWidget* parent) {
    auto* b = new QComboBox(parent);
    if (id) b->setObjectName(QString::fromLatin1(id));
    b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return b;
}

} // namespace

// nh is the height of the wrapped note and picks a band; each band adds 18 pixels. A Robin with nh
// 30 gets 180, a Plover with nh 40 gets 246.
int QVAutoPowerOffWindowController::windowHeight(qint64 deviceType, int nh) {
    const int band = nh > 17 && nh < 35 ? 1 : nh > 35 ? 2 : 0; // low, middle, high
    static constexpr int robin[] = {162, 180, 198};
    static constexpr int launch[] = {210, 228, 246};
    static constexpr int others[] = {144, 162, 180};
    if (deviceType == kRobin) return robin[band];
    if (deviceType == kPlover || deviceType == kMerlin) return launch[band];
    return others[band];
}

// Decides by device type which optional rows appear: battery for Robin, launch mode for Plover and
// Merlin. Merlin also has its own list of power-off times, and showWindowWithAutoSleepTime makes
// the same choice when it fills the box.
QVAutoPowerOffWindowController::Rows QVAutoPowerOffWindowController::rowsFor(qint64 deviceType) {
    Rows r;
    r.battery = deviceType == kRobin;
    r.launchMode = deviceType == kPlover || deviceType == kMerlin;
    r.powerOffTimes = tagsOf(deviceType == kMerlin ? getAutoPowerListTamarackL() : getAutoPowerList());
    return r;
}

QVAutoPowerOffWindowController::QVAutoPowerOffWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog takes the same path as the Cancel button, so abandoned choices are put
    // back there too.
    dialog->onClose = [this] { doCancel(); };
    dialog->setObjectName(QStringLiteral("QVAutoPowerOffWnd"));
    dialog->setWindowTitle(localizedString("IDS_AUTOPOWER_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    txtUSBConnection = new QLabel(localizedString("IDS_AUTOPOWER_POWEROFF"), dialog);
    btnUSBConnection = popUp("QVPAutoPowerPopBtnUSB", dialog);
    txtNormalModeDes = new QLabel(localizedString("IDS_PREFERENCEWND_NORMALMODE_DES"), dialog);
    txtNormalModeDes->setWordWrap(true);
    txtBatteryDrive = new QLabel(localizedString("IDS_AUTOPOWER_BATTERYPOWEROFF"), dialog);
    btnBatteryDrive = popUp("QVPAutoPowerPopBtnBattery", dialog);
    txtLaunchMode = new QLabel(localizedString("IDS_LAUNCHMODE"), dialog);
    btnLaunchMode = popUp("QVPAutoPowerPopBtnLaunchMode", dialog);
    txtLaunchDes = new QLabel(localizedString("IDS_LAUNCHMODE_NORMAL_DES"), dialog);
    txtLaunchDes->setWordWrap(true);
    txtQuickModeDes = new QLabel(localizedString("IDS_PREFERENCEWND_QUICKMODE_DES"), dialog);
    txtQuickModeDes->hide();
    for (QLabel* l : {txtUSBConnection, txtBatteryDrive, txtLaunchMode})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(txtLaunchMode, 0, 0);
    grid->addWidget(btnLaunchMode, 0, 1, Qt::AlignLeading);
    grid->addWidget(txtLaunchDes, 1, 1);
    grid->addWidget(txtUSBConnection, 2, 0);
    grid->addWidget(btnUSBConnection, 2, 1, Qt::AlignLeading);
    grid->addWidget(txtNormalModeDes, 3, 1);
    grid->addWidget(txtBatteryDrive, 4, 0);
    grid->addWidget(btnBatteryDrive, 4, 1, Qt::AlignLeading);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    btnOk = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOk->setObjectName(QStringLiteral("QVPAutoPowerBtnOk"));
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPAutoPowerBtnCancel"));
    // In a QDialog, auto-default buttons can be triggered by Enter; switching this off keeps the
    // key from saving or cancelling by accident.
    for (QPushButton* b : {btnOk, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    qv::profiles::addItemsByContent(btnUSBConnection, QVariant::fromValue(getAutoPowerList()));
    qv::profiles::addItemsByContent(btnBatteryDrive, QVariant::fromValue(getBatteryOffTimerList()));
    qv::profiles::addItemsByContent(btnLaunchMode, QVariant::fromValue(getLaunchModeList()));
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
    connect(btnOk, &QPushButton::clicked, this, &QVAutoPowerOffWindowController::doOk);
    connect(btnCancel, &QPushButton::clicked, this, &QVAutoPowerOffWindowController::doCancel);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so filling the box
    // from a device does not run changeStartMode.
    connect(btnLaunchMode, qOverload<int>(&QComboBox::activated), this,
            &QVAutoPowerOffWindowController::changeStartMode);
    btnCancel->setFocus();
    // Comes last, so that whatever it sets off finds the widgets and connections in place.
    windowDidLoad();
}

// Stops listening while the members still exist, so no state change reaches updateOnMain during
// destruction.
QVAutoPowerOffWindowController::~QVAutoPowerOffWindowController() {
    removeReduxListener();
}

// Queued so that the focus is set on a later pass of the event loop, after the caller has
// finished. The QPointer turns null if the controller is gone by then.
void QVAutoPowerOffWindowController::prepareShowWindow(const QVariant&) {
    QPointer<QVAutoPowerOffWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->btnCancel->setFocus();
        },
        Qt::QueuedConnection);
}

std::pair<QVariant, QVariant> QVAutoPowerOffWindowController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// An unchanged device is skipped, so unrelated state changes do not overwrite choices the user has
// made but not yet confirmed.
void QVAutoPowerOffWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = selectDeviceIn(newValue);
    if (!now) return;
    if (const auto before = selectDeviceIn(oldValue); before && *before == *now) return;
    showWindowWithAutoSleepTime(*now);
}

void QVAutoPowerOffWindowController::showWindowWithAutoSleepTime(const QVDevice& device) {
    selectedDevice = device;
    const qint64 type = device.DeviceType;
    {
        const QSignalBlocker quiet(btnUSBConnection);
        qv::profiles::addItemsByContent(
            btnUSBConnection,
            QVariant::fromValue(type == kMerlin ? getAutoPowerListTamarackL() : getAutoPowerList()));
        // Clears the choice first: if the new list has no item for the device's time, the box
        // stays empty instead of showing an unrelated time.
        btnUSBConnection->setCurrentIndex(-1);
        selectTag(btnUSBConnection, device.PowerOffTime);
    }
    selectTag(btnBatteryDrive, device.BatteryPowerOffTime);
    selectTag(btnLaunchMode, device.StartMode);
    const Rows rows = rowsFor(type);
    btnBatteryDrive->setHidden(!rows.battery);
    txtBatteryDrive->setHidden(!rows.battery);
    btnLaunchMode->setHidden(!rows.launchMode);
    txtLaunchMode->setHidden(!rows.launchMode);
    txtLaunchDes->setHidden(!rows.launchMode);
    // Has to follow the selection of the start mode and the hiding of rows, since it reads the
    // mode from the box and measures the layout.
    setPosition();
}

// Runs after a device is loaded and after each start mode chosen by the user. On Plover and Merlin
// a mode other than 0 hides the power-off row and its note.
void QVAutoPowerOffWindowController::setPosition() {
    const qint64 type = selectedDevice.DeviceType;
    const bool launch = type == kPlover || type == kMerlin;
    // The box goes first because it holds the user's unsaved choice; the device's own mode serves
    // when nothing is selected.
    const qint64 mode = selectedTag(btnLaunchMode).value_or(selectedDevice.StartMode);
    txtLaunchDes->setText(
        localizedString(mode != 0 ? "IDS_LAUNCHMODE_CLICK_DES" : "IDS_LAUNCHMODE_NORMAL_DES"));
    const bool powerOffHidden = launch && mode != 0;
    btnUSBConnection->setHidden(powerOffHidden);
    txtUSBConnection->setHidden(powerOffHidden);
    txtNormalModeDes->setHidden(type == kMerlin || powerOffHidden);
    txtQuickModeDes->hide();
    // The window's size by the model and the note's height at the description's width.
    const int noteWidth = 322;
    const int nh = txtNormalModeDes->heightForWidth(noteWidth);
    dialog_->setMinimumWidth(kMinWidth);
    // The table height is a lower bound. If it gives 228 but the layout needs 240, for instance
    // with longer translated texts, the dialog becomes 240 high.
    dialog_->setFixedHeight(std::max(windowHeight(type, nh), dialog_->layout()->minimumSize().height()));
    dialog_->adjustSize();
}

void QVAutoPowerOffWindowController::changeStartMode() {
    if (btnLaunchMode->currentIndex() < 0) return;
    setPosition();
}

void QVAutoPowerOffWindowController::doOk() {
    const auto powerOff = selectedTag(btnUSBConnection);
    const auto battery = selectedTag(btnBatteryDrive);
    const auto mode = selectedTag(btnLaunchMode);
    // Boxes in hidden rows are read as well, so each of the three needs a selection whatever the
    // device type. If one has none, the window closes and nothing is saved.
    if (!powerOff || !battery || !mode) {
        closeWindow();
        return;
    }
    selectedDevice.PowerOffTime = *powerOff;
    // The on/off flag is derived from the time so that the two agree: a tag of 0 gives 0, a tag of
    // 30 gives 1.
    selectedDevice.PowerOff = *powerOff != 0 ? 1 : 0;
    selectedDevice.BatteryPowerOffTime = *battery;
    selectedDevice.StartMode = *mode;
    dispatchPreferenceAction(PreferencesMainActionCreator::changeAutoSleepWaitTime(selectedDevice),
                             "doOk(_:)");
}

void QVAutoPowerOffWindowController::doCancel() {
    // updateOnMain ignores an unchanged device, so without this step the next opening would still
    // show the abandoned choices.
    showWindowWithAutoSleepTime(selectedDevice);
    closeWindow();
}

// Closing is a request to the store, naming this window and the one to go back to; the dialog is
// not hidden directly here.
void QVAutoPowerOffWindowController::closeWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::autoPowerOffWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeWindow()");
}

} // namespace qv::preferences
