/*
 * Builds the modal window that lists the details of one scanner and fills it from the preferences
 * state. updateOnMain takes the device list and the detail record out of the new state, keeps them
 * in devices and deviceInfo, and calls reloadUI, which finds the device with the matching serial
 * number and writes the labels. prepareShowWindow runs the same fill from the kept values. The
 * window does not close itself: the OK button and the dialog's own close both end in clickOKBtn,
 * which dispatches a close action.
 */
#include "qv/preferences/controller/QVScannerDetailWndController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/controller/QVScannerSettingViewController.h"
#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVDevice;
using qv::profiles::QVDeviceInfo;
using qv::strings::localizedString;

namespace {

// DeviceType for which reloadUI adds the battery percentage and picture; other types show the
// power source alone.
constexpr qint64 kRobin = 32;

} // namespace

// Turns a percentage into the picture number 1 to 5. The upper bounds are exclusive, so 39 gives
// 2, 40 gives 3 and 99 gives 4, and 5 is kept for exactly 100. A value outside 0 to 100 falls back
// to 1.
int QVScannerDetailWndController::batteryLevel(qint64 b) {
    if (b < 0 || b > 100) return 1;
    if (b < 10) return 1;
    if (b < 40) return 2;
    if (b < 70) return 3;
    if (b < 100) return 4;
    return 5;
}

QVScannerDetailWndController::QVScannerDetailWndController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    dialog->onClose = [this] { clickOKBtn(); };
    dialog->setObjectName(QStringLiteral("QVScannerDetailWnd"));
    dialog->setWindowTitle(localizedString("IDS_DEVICEINFO_WINDOW_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    boxScannerDetail = new QGroupBox(localizedString("IDS_DEVICEINFO_TITLE"), dialog);
    auto* grid = new QGridLayout(boxScannerDetail);
    // The label pointers are taken by reference, so the call fills the members that reloadUI
    // writes to later.
    const auto row = [&](int r, const char* key, QLabel*& caption, QLabel*& value) {
        caption = new QLabel(localizedString(key), boxScannerDetail);
        value = new QLabel(boxScannerDetail);
        // Plain text keeps a value that happens to contain markup from being rendered as rich
        // text.
        value->setTextFormat(Qt::PlainText);
        value->setMinimumWidth(200);
        grid->addWidget(caption, r, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, r, 1);
    };
    row(0, "IDS_DEVICEINFO_MODEL", textfieldScannerNameEx, textfieldScannerName);
    row(1, "IDS_DEVICEINFO_SERIAL", textfieldSerialNumberEx, textfieldSerialNumber);
    row(2, "IDS_DEVICEINFO_FIRMWARE", textfieldFirmwareVerEx, textfieldFirmwareVer);
    row(3, "IDS_DEVICEINFO_TYPE", textfieldUSBTypeEx, textfieldUSBType);
    textfieldBatteryEx = new QLabel(localizedString("IDS_DEVICEINFO_BATTERY"), boxScannerDetail);
    textfieldBattery = new QLabel(boxScannerDetail);
    textfieldBattery->setTextFormat(Qt::PlainText);
    imageViewBattery = new QLabel(boxScannerDetail);
    imageViewBattery->setObjectName(QStringLiteral("imageViewBattery"));
    imageViewBattery->hide();
    // Row 4 is built by hand because its value cell holds two widgets, the power text and the
    // battery picture.
    auto* power = new QHBoxLayout;
    power->addWidget(textfieldBattery);
    power->addWidget(imageViewBattery);
    power->addStretch();
    grid->addWidget(textfieldBatteryEx, 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(power, 4, 1);
    row(5, "IDS_DEVICEINFO_SCANCOUNT", textfieldScanNumberEx, textfieldScanNumber);
    layout->addWidget(boxScannerDetail);
    btnOK = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOK->setObjectName(QStringLiteral("QVPScannerDetailBtnOk"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
    connect(btnOK, &QPushButton::clicked, this, &QVScannerDetailWndController::clickOKBtn);
    windowDidLoad();
}

QVScannerDetailWndController::~QVScannerDetailWndController() {
    removeReduxListener();
}

// The fill is queued, so it runs after the current event, and the guarded pointer drops it if the
// controller is gone by then.
void QVScannerDetailWndController::prepareShowWindow(const QVariant&) {
    QPointer<QVScannerDetailWndController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->reloadUI();
        },
        Qt::QueuedConnection);
}

std::pair<QVariant, QVariant> QVScannerDetailWndController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

void QVScannerDetailWndController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto detail = deviceDetailIn(newValue);
    const auto list =
        qv::profiles::devicesFrom(newValue.toMap().value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
    if (!detail || !list) return;
    // A scanner that is not connected has no details to show.
    if (detail->DeviceState == 0) return;
    // An unchanged detail ends the update here, before devices is replaced, so a state that
    // differs in the list alone redraws nothing.
    if (const auto before = deviceDetailIn(oldValue); before && *before == *detail) return;
    devices = *list;
    deviceInfo = *detail;
    reloadUI();
}

void QVScannerDetailWndController::reloadUI() {
    const QVDevice* device = nullptr;
    for (const QVDevice& d : devices)
        if (d.DeviceSerialNo == deviceInfo.DeviceSerialNo) {
            device = &d;
            break;
        }
    // Without a device of that serial number the labels keep their previous text.
    if (!device) return;
    textfieldScannerName->setText(
        QVScannerSettingViewController::modelName(*device, QLocale().language() == QLocale::French));
    textfieldFirmwareVer->setText(deviceInfo.FirmwareVersion);
    textfieldSerialNumber->setText(deviceInfo.DeviceSerialNo);
    const QString connection = QVScannerSettingViewController::connectTypeText(deviceInfo.ConnectType);
    textfieldUSBType->setText(connection.isEmpty() ? QStringLiteral("-") : connection);
    textfieldScanNumber->setText(setCurrencyGroupSeparatorForDisplay(deviceInfo.ScanCount));
    QString power;
    switch (deviceInfo.Power) {
    case 0:
        power = localizedString("IDS_DEVICEINFO_ACPOWER");
        break;
    case 1:
        power = localizedString("IDS_DEVICEINFO_USBBUSPOWER");
        break;
    case 2:
        power = localizedString("IDS_DEVICEINFO_BATTERYPOWER");
        break;
    default:
        power = QStringLiteral("-");
        break;
    }
    batteryImageName.clear();
    if (device->DeviceType == kRobin) {
        const qint64 b = deviceInfo.BatteryLeft;
        const int level = batteryLevel(b);
        power += QStringLiteral("  ");
        // Right to left, the number and the percent sign come from the locale; otherwise plain
        // digits and '%' are used.
        power += qv::appkit::isArabicOC() ? QLocale().toString(double(b), 'f', 0) + QLocale().percent()
                                          : QString::number(b) + QLatin1Char('%');
        // Reads back the label set above, so the connection text has to be written first. On USB,
        // 45 gives Battery_Remain_3_C and the charging note; off USB it gives Battery_Remain_3_N.
        // At 100 the note is left out.
        if (textfieldUSBType->text().contains(QLatin1String("USB"))) {
            if (b != 100) power += localizedString("IDS_DEVICEINFO_POWERCHARGING");
            batteryImageName = QStringLiteral("Battery_Remain_%1_C").arg(level);
        } else {
            batteryImageName = QStringLiteral("Battery_Remain_%1_N").arg(level);
        }
        imageViewBattery->setPixmap(QPixmap::fromImage(qv::profiles::namedImage(batteryImageName)));
        imageViewBattery->show();
    } else {
        imageViewBattery->hide();
    }
    textfieldBattery->setText(power);
    // Comes after the texts are set, since the tips belong to the labels' current contents.
    setTxtsToolTip({textfieldScannerName, textfieldSerialNumber, textfieldFirmwareVer, textfieldUSBType,
                    textfieldScanNumber});
}

// Dispatches the closing of the detail window with the preference window named as the one before
// it.
void QVScannerDetailWndController::clickOKBtn() {
    PreWndActionParam p;
    p.windowID = PreferenceState::scannerDetailWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "clickOKBtn(_:)");
}

} // namespace qv::preferences
