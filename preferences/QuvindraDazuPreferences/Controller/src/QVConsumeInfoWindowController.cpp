/*
 * Shows how much a device has scanned and how far its roller and assy parts are used, next to the
 * suggested replacement figures, and lets the user reset the two counters. updateOnMain takes the
 * device detail and the device list from the state, and reloadUI finds the device by serial number
 * to choose labels and rows for its type. A reset button first asks for confirmation; the answer
 * goes to a callback, which dispatches the reset. The counters are not changed here: new figures
 * arrive through the next state change.
 */
#include "qv/preferences/controller/QVConsumeInfoWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/QVProfileCommon.h"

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
using qv::profiles::QVDeviceInfo;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;
using EnvCode = QVProfileError::QVEnvErrorCode;

namespace {

// Right alignment with a common minimum width lines the figures up by their last digit, one below
// the other.
QLabel* number(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

} // namespace

QVConsumeInfoWindowController::QVConsumeInfoWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog leads to windowWillClose, which asks the store to close the window; the
    // dialog has no OK or Cancel button of its own.
    dialog->onClose = [this] { windowWillClose(); };
    dialog->setObjectName(QStringLiteral("QVConsumeInfoWnd"));
    dialog->setWindowTitle(localizedString("IDS_CONSUME_WINDOWTITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    consumeDes = new QLabel(localizedString("IDS_CONSUME_DES"), dialog);
    consumeDes->setWordWrap(true);
    layout->addWidget(consumeDes);
    auto* grid = new QGridLayout;
    consumeTotalEx = new QLabel(localizedString("IDS_CONSUME_TOTALEX"), dialog);
    consumeTotal = number(dialog);
    rollerSetCountEx = new QLabel(localizedString("IDS_CONSUME_COUNTEX"), dialog);
    rollerSetCount = number(dialog);
    rollerSetCountReset = new QPushButton(localizedString("IDS_CONSUME_RESET"), dialog);
    rollerSetCountReset->setObjectName(QStringLiteral("QVPConsumeBtnRollerReset"));
    assySetCountEx = new QLabel(localizedString("IDS_CONSUME_ASSY_EX"), dialog);
    assySetCount = number(dialog);
    assySetCountReset = new QPushButton(localizedString("IDS_CONSUME_RESET"), dialog);
    assySetCountReset->setObjectName(QStringLiteral("QVPConsumeBtnAssyReset"));
    grid->addWidget(consumeTotalEx, 0, 0);
    grid->addWidget(consumeTotal, 0, 1);
    grid->addWidget(rollerSetCountEx, 1, 0);
    grid->addWidget(rollerSetCount, 1, 1);
    grid->addWidget(rollerSetCountReset, 1, 2);
    grid->addWidget(assySetCountEx, 2, 0);
    grid->addWidget(assySetCount, 2, 1);
    grid->addWidget(assySetCountReset, 2, 2);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    boxConsume = new QGroupBox(localizedString("IDS_CONSUME_BOXTITLE"), dialog);
    auto* box = new QGridLayout(boxConsume);
    rollerSuggestDes = new QLabel(localizedString("IDS_CONSUME_BOXEX"), boxConsume);
    rollerSuggest = number(boxConsume);
    rollerSuggestMeature = new QLabel(localizedString("IDS_CONSUME_BOXMEASURE"), boxConsume);
    assySuggestDes = new QLabel(localizedString("IDS_CONSUME_BOX_ASSY"), boxConsume);
    assySuggest = number(boxConsume);
    assySuggestMeasure = new QLabel(localizedString("IDS_CONSUME_BOXMEASURE"), boxConsume);
    box->addWidget(rollerSuggestDes, 0, 0);
    box->addWidget(rollerSuggest, 0, 1);
    box->addWidget(rollerSuggestMeature, 0, 2);
    box->addWidget(assySuggestDes, 1, 0);
    box->addWidget(assySuggest, 1, 1);
    box->addWidget(assySuggestMeasure, 1, 2);
    box->setColumnStretch(0, 1);
    layout->addWidget(boxConsume);
    dialog->setMinimumWidth(440);
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
    connect(rollerSetCountReset, &QPushButton::clicked, this,
            &QVConsumeInfoWindowController::clickRollerReset);
    connect(assySetCountReset, &QPushButton::clicked, this, &QVConsumeInfoWindowController::clickAssyReset);
    rollerSetCountReset->setFocus();
    // Comes after the labels and connections are made, so that whatever it sets off can already
    // fill them.
    windowDidLoad();
}

// Stops listening while the labels still exist, so no late state change runs reloadUI on a
// controller being destroyed.
QVConsumeInfoWindowController::~QVConsumeInfoWindowController() {
    removeReduxListener();
}

// Queued to a later pass of the event loop, so the figures and the focus are set after the caller
// has finished. The kept deviceInfo is shown again, without waiting for a state change.
void QVConsumeInfoWindowController::prepareShowWindow(const QVariant&) {
    QPointer<QVConsumeInfoWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->reloadUI();
            self->rollerSetCountReset->setFocus();
        },
        Qt::QueuedConnection);
}

std::pair<QVariant, QVariant> QVConsumeInfoWindowController::pickState(const QVariant& oldState,
                                                                       const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// Both the detail and the list are needed, because reloadUI looks up the device type in the list;
// if one is missing, the figures shown before stay.
void QVConsumeInfoWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto detail = deviceDetailIn(newValue);
    const auto list =
        qv::profiles::devicesFrom(newValue.toMap().value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
    if (!detail || !list) return;
    // A detail with DeviceState 0 is not taken over, so the window keeps the last figures it
    // received.
    if (detail->DeviceState == 0) return;
    // An unchanged detail ends here, so unrelated state changes do not redraw the window.
    if (const auto before = deviceDetailIn(oldValue); before && *before == *detail) return;
    // Both members are set before reloadUI, which matches them by serial number; a new detail with
    // an old list might find no device.
    devices = *list;
    deviceInfo = *detail;
    reloadUI();
}

void QVConsumeInfoWindowController::setAssyHidden(bool hidden) {
    // The element type is spelled out because the list mixes labels and a button, from which no
    // common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{assySetCountEx, assySetCount, assySetCountReset,
                                                      assySuggestDes, assySuggest, assySuggestMeasure})
        w->setHidden(hidden);
}

// Fills the roller figures from deviceInfo first, then looks up the device to adapt the window to
// its type. The order means the general figures are current even when no device matches.
void QVConsumeInfoWindowController::reloadUI() {
    consumeTotal->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.ScanCount));
    rollerSetCount->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.RollerSetCount));
    rollerSuggest->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.RollerSet));
    // Points into devices and stays valid because the list is not changed during this call.
    const QVDevice* device = nullptr;
    for (const QVDevice& d : devices)
        if (d.DeviceSerialNo == deviceInfo.DeviceSerialNo) {
            device = &d;
            break;
        }
    // Without a match the type is unknown, so the labels and the assy rows keep their last look.
    if (!device) return;
    switch (device->DeviceType) {
    case 16: // Raven
    case 18: // Kestrel
    case 52: // Merlin
        // These types show the roller rows alone. The labels are set back as well, since the
        // window may have shown a Heroni or Plover before.
        setAssyHidden(true);
        rollerSetCountEx->setText(localizedString("IDS_CONSUME_COUNTEX"));
        rollerSuggestDes->setText(localizedString("IDS_CONSUME_BOXEX"));
        break;
    case 23: // Heroni
    case 50: // Plover
        // These types count two parts, so the assy rows come back, the roller labels change to
        // their own wording and the assy figures are filled in.
        setAssyHidden(false);
        rollerSetCountEx->setText(localizedString("IDS_CONSUME_ROLLSET_HERONI"));
        rollerSuggestDes->setText(localizedString("IDS_CONSUME_BOX_ROLLSET_HERONI"));
        assySetCount->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.PadAssyCount));
        assySuggest->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.PadSet));
        break;
    default:
        setAssyHidden(false);
        break;
    }
}

void QVConsumeInfoWindowController::clickRollerReset() {
    QVProfileError e;
    // Chooses the question by what reloadUI last showed: assy rows hidden means the plain roller
    // text, otherwise the Heroni wording. isHidden reports the explicit hide flag, so the result
    // does not depend on the dialog being on screen.
    e.value = assySetCountEx->isHidden() ? EnvCode::rollerReset : EnvCode::rollerResetHERONI;
    QPointer<QVConsumeInfoWindowController> self(this);
    QVProfileMessage::showMessage(dialog_.get(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                  [self](int answer) {
                                      if (self) self->resetRollerMsgCallBack(answer);
                                  });
}

void QVConsumeInfoWindowController::clickAssyReset() {
    QVProfileError e;
    e.value = EnvCode::assyReset;
    QPointer<QVConsumeInfoWindowController> self(this);
    QVProfileMessage::showMessage(dialog_.get(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                  [self](int answer) {
                                      if (self) self->resetAssyMsgCallBack(answer);
                                  });
}

// Common end of both resets: resetType 0 stands for the roller counter and 1 for the assy counter.
// The serial number is the one of the detail shown when the answer arrives.
void QVConsumeInfoWindowController::reset(qint64 resetType, const char* operation) {
    dispatchPreferenceAction(
        PreferencesMainActionCreator::deviceExpendReset(deviceInfo.DeviceSerialNo, resetType), operation);
}

// The first alert button confirms; with another answer nothing is dispatched and the counter
// stays.
void QVConsumeInfoWindowController::resetRollerMsgCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn) reset(0, "resetRollerMsgCallBack(response:)");
}

void QVConsumeInfoWindowController::resetAssyMsgCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn) reset(1, "resetAssyMsgCallBack(response:)");
}

// Names this window and the preference window to return to, and leaves the closing itself to the
// store.
void QVConsumeInfoWindowController::windowWillClose() {
    PreWndActionParam p;
    p.windowID = PreferenceState::consumeWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "windowWillClose(_:)");
}

} // namespace qv::preferences
