/*
 * Runs the scanner page of the preferences: a list of scanners, the selected scanner's fields and
 * setting buttons, and the reception port. State updates enter through updateOnMain, which refills
 * the list and the shared values; daemon notices enter through observe and refresh the selected
 * scanner. Selecting a row lays out the buttons by model, puts them in the unconnected state and
 * requests the detail. User actions mostly dispatch to the store, and the page changes when the
 * new state or a notice comes back. selectRow carries the selection across reloads, so it must be
 * set before the list is refilled.
 */
#include "qv/preferences/controller/QVScannerSettingViewController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/state/ScannerTypes.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

// The model names and list icons of the vocabulary, whose header cannot sit beside the messages'.
namespace qv::profiles {
// Declared by hand, so the signatures have to be kept equal to the definitions; no header checks
// them here.
QString getDeviceName(QVDeviceType type);
QString getDeviceIconNameForPre(QVDeviceType type);
bool isBlackKestrelRegion(const QLocale& locale);
} // namespace qv::profiles

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVDevice;
using qv::profiles::QVDeviceType;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::profiles::QVSelectDevice;
using qv::strings::localizedString;
using EnvCode = QVProfileError::QVEnvErrorCode;
using ManagerCode = QVProfileError::QVManagerErrorCode;
using T = PreferencesMainActionTypes;

namespace {

constexpr int kPageWidth = 600;
// The two page heights between which setReceptionPortHidden switches, without and with the network
// box.
constexpr int kHeightWithoutPort = 404;
constexpr int kHeightWithPort = 543;
constexpr int kInfoBoxHeight = 370;
// Top and left edge of the setting buttons in the information box. The list ends at x = 14 + 186 =
// 200, so 215 leaves a gap of 15.
constexpr int kRowTop = 176;
constexpr int kRowX = 215;
constexpr int kRowTextGap = 4;
constexpr int kRowButtonHeight = 28;
// Serves both as the value that the restore button sets and as the lowest port that portValue
// accepts.
constexpr qint64 kDefaultPort = 53220;
constexpr qint64 kMaxPort = 65535;
// At this many scanners reloadDeviceList disables the add button.
constexpr int kMaxScanners = 10;
constexpr int kModelNameMaxLength = 64;

// Has to be constexpr, because the results are used as case labels over the plain integer
// DeviceType.
constexpr qint64 raw(QVDeviceType t) {
    return static_cast<qint64>(t);
}

// Decides three things: whether the serial number is left out of the list name, which connection
// help opens, and whether clickWifiSet may start the Wi-Fi tool.
bool isWireless(qint64 type) {
    switch (type) {
    case raw(QVDeviceType::Raven):
    case raw(QVDeviceType::Falcon):
    case raw(QVDeviceType::Condor):
    case raw(QVDeviceType::Robin):
    case raw(QVDeviceType::Plover):
    case raw(QVDeviceType::Harrier):
        return true;
    default:
        return false;
    }
}

// Tells whether the number names an enumerator. Callers test it before casting to QVDeviceType,
// since the number comes from outside and may match none.
bool isKnownModel(qint64 type) {
    for (const auto& c : qv::profiles::QVEnumTraits<QVDeviceType>::cases)
        if (raw(c.value) == type) return true;
    return false;
}

// Firmware versions compare by character code from the left.
bool below(const QString& version, const char* than) {
    // No number is parsed: "0G01" is below "0P00" because G precedes P. An empty version is below
    // every threshold used here, so it counts as old firmware.
    return QString::compare(version, QLatin1String(than), Qt::CaseSensitive) < 0;
}

// States 0 and 4 count as not connected; every other number, including one unknown here, counts as
// connected.
bool isConnected(qint64 state) {
    return state != 0 && state != 4;
}

// Shared opening of a modal window from the preference window. The param is handed on untouched,
// so its form is agreed between the calling action and the window opened.
void openWindow(PreferenceState window, const QVariant& param, const char* operation) {
    PreWndActionParam p;
    p.windowID = window;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::open;
    p.modal = true;
    p.param = param;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), operation);
}

// Wraps the bare code in a QVProfileError and shows it as a warning. The overload below does the
// same for manager codes, and the code's enum type picks between them.
void showMessage(QWidget* on, EnvCode code, QVProfileMessage::Callback callback = {}) {
    QVProfileError e;
    e.value = code;
    QVProfileMessage::showMessage(on, e, {}, QVProfileMessage::AlertStyle::Warning, std::move(callback));
}

void showMessage(QWidget* on, ManagerCode code, QVProfileMessage::Callback callback = {}) {
    QVProfileError e;
    e.value = code;
    QVProfileMessage::showMessage(on, e, {}, QVProfileMessage::AlertStyle::Warning, std::move(callback));
}

// An empty result keeps a missing or wrongly typed entry apart from a real 0, which toLongLong
// alone would not do.
std::optional<qint64> integerIn(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

// A missing key yields an invalid QVariant, whose type is not QString, so it is covered by the
// same test as a wrong type.
std::optional<QString> stringIn(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A scanner record from the daemon's dictionary. A field of the wrong kind is not read as another
// kind (a text "DeviceType" would otherwise name a model): the record then counts as no model.
QVDevice deviceFrom(const QVariantMap& dict) {
    QVDevice d = QVDevice().load(dict);
    const QVariant type = dict.value(QStringLiteral("DeviceType"));
    if (type.isValid() && !qv::plist::variantIsInteger(type)) d.DeviceType = 0;
    // An absent field is left as load made it; a field present with another type is cleared, so no
    // converted text gets into names or serial comparisons.
    for (const char* text : {"DeviceName", "DeviceSerialNo", "FirmwareVersion"}) {
        const QVariant v = dict.value(QLatin1String(text));
        if (v.isValid() && v.typeId() != QMetaType::QString) {
            if (qstrcmp(text, "DeviceName") == 0) d.DeviceName.clear();
            if (qstrcmp(text, "DeviceSerialNo") == 0) d.DeviceSerialNo.clear();
            if (qstrcmp(text, "FirmwareVersion") == 0) d.FirmwareVersion.clear();
        }
    }
    return d;
}

// The typed form of one state slice, as updateOnMain compares it between old and new.
struct Decoded {
    QVComSetting common;
    QList<QVDevice> devices;
    bool fromMenu = false;
};

// Returns nothing unless both the common settings and the device list can be read, so callers
// never work with half a slice. The open-from-menu flag is demanded for the new state only; for
// the old state it is not read and stays false.
std::optional<Decoded> decode(const QVariant& slice, bool needFromMenu) {
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = slice.toMap();
    const auto common = qv::profiles::comSettingFrom(m.value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
    const auto devices = qv::profiles::devicesFrom(m.value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
    if (!common || !devices) return std::nullopt;
    Decoded d{*common, *devices, false};
    const QVariant menu = m.value(QLatin1String(PREFERENCESINFO_KEY_OPENFROMMENU));
    if (needFromMenu) {
        if (menu.typeId() != QMetaType::QVariantMap) return std::nullopt;
        const QVariant from = menu.toMap().value(QStringLiteral("fromMenu"));
        // The type is tested strictly: a number or text in place of the flag makes the whole slice
        // unreadable.
        if (from.typeId() != QMetaType::Bool) return std::nullopt;
        d.fromMenu = from.toBool();
    }
    return d;
}

// Returns an entry only if it is a dictionary, so updateOnMain can tell an absent entry from an
// empty one.
std::optional<QVariantMap> dictIn(const QVariant& slice, const char* key) {
    const QVariant v = slice.toMap().value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

QLabel* label(const QString& text, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    // Names and versions come from the scanner, so text that looks like markup is shown literally.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(const char* identifier, const char* titleKey, QWidget* parent) {
    auto* b = new QPushButton(localizedString(titleKey), parent);
    if (identifier) b->setObjectName(QString::fromLatin1(identifier));
    return b;
}

} // namespace

// ---- the model rules ----

QList<QVScannerSettingViewController::SettingRow>
QVScannerSettingViewController::falconRows(const QString& firmwareVersion, qint64 wifiDisableMode) {
    // Older firmware, or a non-zero disable mode, puts the certificate row in place of the Wi-Fi
    // row. Both modelLayout and selectDeviceStateChanged use this, so the rows follow the same
    // rule for listed and freshly reported values.
    if (below(firmwareVersion, NEW_FIRM_WIFITOOL_SUPPORT_VERSION) || wifiDisableMode != 0)
        return {SettingRow::IPAddress, SettingRow::CertificateEntry};
    return {SettingRow::IPAddress, SettingRow::Wifi};
}

// Gives the setting rows in display order, whether the reception port is shown, and which
// synchronisation box appears. It touches no widget; tableViewSelectionDidChange applies the
// result. Models not listed get no rows, no port and no box.
QVScannerSettingViewController::ModelLayout
QVScannerSettingViewController::modelLayout(const QVDevice& device, qint64 profileManagedType) {
    using R = SettingRow;
    const QString& fw = device.FirmwareVersion;
    // Used for the two models with a synchronisation box when profileManagedType is 1: the box is
    // then left out.
    const SyncBox managed = SyncBox::none;
    switch (device.DeviceType) {
    case raw(QVDeviceType::Raven):
        return {{R::Wifi, R::Consumables, R::AutoPowerOff}, true, SyncBox::none};
    case raw(QVDeviceType::Falcon):
        return {falconRows(fw, device.WifiDisableMode), true, SyncBox::none};
    case raw(QVDeviceType::Kestrel):
    case raw(QVDeviceType::Heroni):
        return {{R::Consumables, R::AutoPowerOff}, false, SyncBox::none};
    case raw(QVDeviceType::Condor): {
        // The network time row starts at a different version by AEDevice. Firmware "0Q00" has the
        // row on an ordinary Condor, being not below "0P00", but lacks it when AEDevice is 1,
        // being below "0R00".
        const char* from = device.AEDevice == 1 ? "0R00" : "0P00";
        if (below(fw, from)) return {{R::IPAddress, R::Wifi}, true, SyncBox::none};
        return {{R::IPAddress, R::Wifi, R::NetworkTime}, true, SyncBox::none};
    }
    case raw(QVDeviceType::Robin):
        return {{R::Wifi, R::AutoPowerOff}, true, SyncBox::none};
    case raw(QVDeviceType::Osprey):
        return {{R::AutoPowerOff}, false, SyncBox::none};
    case raw(QVDeviceType::Plover):
        return {{R::IPAddress, R::Wifi, R::Consumables, R::AutoPowerOff}, true, SyncBox::none};
    case raw(QVDeviceType::Harrier): {
        // The row appears from "0G01" on, except in the range from "0S00" up to but not including
        // "0T00". So "0H00" and "0T00" have it, while "0F00" and "0S10" do not.
        const bool time = !below(fw, "0G01") && (below(fw, "0S00") || !below(fw, "0T00"));
        QList<R> rows{R::IPAddress, R::Wifi};
        if (time) rows << R::NetworkTime;
        return {rows, true, profileManagedType == 1 ? managed : SyncBox::sync};
    }
    case raw(QVDeviceType::Merlin):
        return {{R::Consumables, R::AutoPowerOff},
                false,
                profileManagedType == 1 ? managed : SyncBox::syncTamarackL};
    default:
        return {{}, false, SyncBox::none};
    }
}

// Gives the name shown to the user, or an empty string for an unknown type. With AEDevice at 1
// just Condor and Harrier have a name, worded by the french flag; other types then come back
// empty.
QString QVScannerSettingViewController::modelName(const QVDevice& device, bool french) {
    if (!isKnownModel(device.DeviceType)) return {};
    const auto type = QVDeviceType(device.DeviceType);
    if (device.AEDevice == 1) {
        if (type == QVDeviceType::Condor)
            return french ? QStringLiteral("Quvindra Condor Édition Reçus")
                          : QStringLiteral("Quvindra Condor Receipt Edition");
        if (type == QVDeviceType::Harrier)
            return french ? QStringLiteral("Quvindra Harrier Édition Reçus")
                          : QStringLiteral("Quvindra Harrier Receipt Edition");
        return {};
    }
    if (type == QVDeviceType::Robin) {
        // The first three characters of the serial number decide the name, compared by character
        // code with both ends included. "D2A" and "ZZZ" match, "D29" does not because 9 sorts
        // before A, and a serial shorter than three characters keeps the ordinary name.
        const QString head = device.DeviceSerialNo.left(3);
        if (head.size() == 3 && QString::compare(head, QLatin1String("D2A")) >= 0 &&
            QString::compare(head, QLatin1String("ZZZ")) <= 0)
            return QStringLiteral("Quvindra Auklet");
    }
    return qv::profiles::getDeviceName(type);
}

// Wireless models go by their own name. For the others the serial number is appended to tell equal
// names apart: "Desk" with serial "K123" becomes "Desk-K123".
QString QVScannerSettingViewController::scannerName(const QVDevice& device) {
    if (isWireless(device.DeviceType)) return device.DeviceName;
    return device.DeviceName + QLatin1Char('-') + device.DeviceSerialNo;
}

// Decodes the connection number; an empty result means that it names no known connection, and
// callers put "-" in its place. Bits 12 to 15 hold the kind: 0x1000 gives the network text, while
// kind 0 carries a USB version, so 0x0200 gives "USB 2.0" and 0x0301 gives "USB 3.1".
QString QVScannerSettingViewController::connectTypeText(qint64 connectType) {
    if (connectType == 0) return {};
    const qint64 kind = (connectType >> 12) & 0xF;
    if (kind == 1) return localizedString("IDS_NETWORK");
    // The mask looks at four bits only, so 0x20000 would also seem to be kind 0; the range test
    // turns away such values and negative ones.
    if (kind == 0 && connectType >= 0 && connectType < 0x10000)
        return QStringLiteral("USB %1.%2").arg((connectType >> 8) & 0xF).arg(connectType & 0xFF);
    return {};
}

// Has three outcomes: true or false sets the network time button, and an empty result, for no
// device or another model, tells the caller to leave the button alone.
std::optional<bool> QVScannerSettingViewController::networkTimeEnabled(const QVDevice* device,
                                                                       bool connected) {
    if (!device) return std::nullopt;
    const QString& fw = device->FirmwareVersion;
    if (device->DeviceType == raw(QVDeviceType::Condor))
        return connected && !below(fw, device->AEDevice == 1 ? "0R00" : "0P00");
    // A Harrier with AEDevice at 1 needs just the connection; otherwise its firmware must be
    // "0G01" or later.
    if (device->DeviceType == raw(QVDeviceType::Harrier))
        return connected && (device->AEDevice == 1 || !below(fw, "0G01"));
    return std::nullopt;
}

// Returns the code of the message that stands in the way of an update, or nothing when the update
// may go ahead. State 0 stops every model and state 3 does too, with the wording chosen by model;
// states 1 and 2 stop only the models named. updateFirmware casts the number back to EnvCode.
std::optional<qint64> QVScannerSettingViewController::firmwareUpdateMessage(qint64 deviceState,
                                                                            qint64 deviceType) {
    const auto code = [](EnvCode c) { return std::optional<qint64>(qint64(c)); };
    if (deviceState == 0) return code(EnvCode::deviceNotConnectForFirmUpdate);
    if (deviceState == 1 &&
        (deviceType == raw(QVDeviceType::Heroni) || deviceType == raw(QVDeviceType::Finch) ||
         deviceType == raw(QVDeviceType::Finchi)))
        return code(EnvCode::updateFirm);
    if (deviceState == 2 &&
        (deviceType == raw(QVDeviceType::Raven) || deviceType == raw(QVDeviceType::Robin)))
        return code(EnvCode::updateFirmWifi);
    if (deviceState == 3) {
        // These three models get updateFirmDRC, the rest updateFirmDRCNOLCD.
        const bool lcd = deviceType == raw(QVDeviceType::Falcon) || deviceType == raw(QVDeviceType::Condor) ||
                         deviceType == raw(QVDeviceType::Harrier);
        return code(lcd ? EnvCode::updateFirmDRC : EnvCode::updateFirmDRCNOLCD);
    }
    return std::nullopt;
}

// Reads a typed port, giving nothing for empty text, a non-digit or a number outside 53220 to
// 65535. So " 53220 " is accepted after trimming, while "53219" and "65536" are refused. The digit
// test comes first, which keeps signs and group separators from reaching the locale's parser.
std::optional<qint64> QVScannerSettingViewController::portValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    bool ok = false;
    // Digits of the interface's language read as well as Latin ones.
    qint64 v = QLocale().toLongLong(t, &ok);
    if (!ok) v = QLocale::c().toLongLong(t, &ok);
    if (!ok || v < kDefaultPort || v > kMaxPort) return std::nullopt;
    return v;
}

// Being stable, the sort keeps scanners with equal dates in the order received. deviceDidAdd
// relies on this: it works out a row from its own sorted copy, and updateOnMain sorts the state's
// list by the same rule.
QList<QVDevice> QVScannerSettingViewController::sortedByCreation(QList<QVDevice> devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const QVDevice& a, const QVDevice& b) { return a.CreateDate < b.CreateDate; });
    return devices;
}

// ---- set-up ----

QVScannerSettingViewController::QVScannerSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("scannerSettingView"));
    delScanWaitingCtl = new qv::dazu::QVWaitingController(this);
    updateWaitingCtl = new qv::dazu::QVPWaitingController(this);
    profileSyncWaitingCtl = new qv::dazu::QVWaitingController(this);
    resize(kPageWidth, kHeightWithoutPort);

    boxScannerInfo = new QGroupBox(localizedString("IDS_SETTING_SCANNER_INFORMATION"), this);
    boxScannerInfo->setObjectName(QStringLiteral("boxScannerInfo"));
    boxScannerInfo->setGeometry(17, 17, kPageWidth - 34, kInfoBoxHeight);
    QWidget* box = boxScannerInfo;

    scannerTable = new QVScannerTableView(box);
    scannerTable->setObjectName(QStringLiteral("QVPScannerDeviceList"));
    // One column holds the whole entry: the text is the scanner name, and the item data keeps the
    // icon name for showEvent.
    model_ = new QStandardItemModel(0, 1, scannerTable);
    scannerTable->setModel(model_);
    scannerTable->horizontalHeader()->hide();
    scannerTable->verticalHeader()->hide();
    scannerTable->horizontalHeader()->setStretchLastSection(true);
    scannerTable->verticalHeader()->setDefaultSectionSize(30);
    scannerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    scannerTable->setSelectionMode(QAbstractItemView::SingleSelection);
    scannerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    scannerTable->setIconSize(QSize(24, 24));
    scannerTable->setGeometry(14, 28, 186, 290);
    // The selection model is created by setModel, so this connection has to come after it.
    connect(scannerTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });

    btnAddScanner = button("QVPScannerBtnAdd", "IDS_SETTING_TITLE_ADD", box);
    btnDelScanner = button("QVPScannerBtnDel", "IDS_SETTING_TITLE_DELETE", box);
    btnAddScanner->setGeometry(14, 326, 90, kRowButtonHeight);
    btnDelScanner->setGeometry(110, 326, 90, kRowButtonHeight);

    txtModelNameEx = label(localizedString("IDS_SETTING_SCANNER_MODELNAME"), box);
    txtScannerNameEx = label(localizedString("IDS_SETTING_SCANNER_NAME"), box);
    txtConnectTypeEx = label(localizedString("IDS_DEVICEINFO_TYPE"), box);
    txtFirmwareEx = label(localizedString("IDS_SETTING_SCANNER_FIRMWAREVERSION"), box);
    txtModelName = label({}, box);
    txtScannerName = label({}, box);
    txtConnectType = label({}, box);
    txtFirmware = label({}, box);
    txtModelName->setObjectName(QStringLiteral("txtModelName"));
    txtScannerName->setObjectName(QStringLiteral("txtScannerName"));
    txtConnectType->setObjectName(QStringLiteral("txtConnectType"));
    txtFirmware->setObjectName(QStringLiteral("txtFirmware"));
    const QList<QLabel*> captions{txtModelNameEx, txtScannerNameEx, txtConnectTypeEx, txtFirmwareEx};
    setTxtWidth(captions);
    // The values start right of the widest caption, at least 110 wide. With a caption of 100 that
    // is 215 + 110 + 8 = 333, which in a box of 566 leaves 566 - 333 - 14 = 219 for the value.
    const int valueX = kRowX + std::max(110, txtModelNameEx->width()) + 8;
    const int valueWidth = boxScannerInfo->width() - valueX - 14;
    for (int i = 0; i < captions.size(); ++i) {
        captions[i]->move(kRowX, 30 + i * 26);
        captions[i]->adjustSize();
    }
    const QList<QLabel*> values{txtModelName, txtScannerName, txtConnectType, txtFirmware};
    for (int i = 0; i < values.size(); ++i)
        values[i]->setGeometry(valueX, 30 + i * 26, valueWidth, captions[i]->height());
    // Narrowed so that the update button fits beside it at valueX + 66.
    txtFirmware->setFixedWidth(60);

    txtScannerNotConnect = new qv::dazu::QVLinkedTextField(box);
    txtScannerNotConnect->setObjectName(QStringLiteral("txtScannerNotConnect"));
    // The text is shown as rich text for the underline, so the translated words are escaped first.
    txtScannerNotConnect->setText(
        QStringLiteral("<u>%1</u>").arg(localizedString("IDS_SCANNER_DEVICEOFF").toHtmlEscaped()));
    txtScannerNotConnect->setTextFormat(Qt::RichText);
    txtScannerNotConnect->awakeFromNib();
    txtScannerNotConnect->adjustSize();
    // Sits on the same spot as the connection text. setConnectTypeBtn clears that text whenever it
    // shows this link, so the two do not overlap.
    txtScannerNotConnect->move(valueX, txtConnectType->y());
    txtScannerNotConnect->action = [this](qv::dazu::QVLinkedTextField*) { connectDeviceAction(); };

    btnUpdate = button("QVPScannerBtnUpdate", "IDS_SETTING_SCANNER_BTNUPDATE", box);
    btnUpdate->adjustSize();
    btnUpdate->move(valueX + 66, txtFirmware->y() - 5);
    btnDetail = button("QVPScannerBtnDetail", "IDS_SETTING_SCANNER_DETAIL", box);
    btnDetail->adjustSize();
    btnDetail->move(kRowX, 30 + 4 * 26 + 2);

    // Makes one setting row, a button and its wrapped description, both hidden and without a
    // place. layOut positions and shows the rows that the selected model has.
    const auto row = [&](const char* id, const char* titleKey, const char* textKey, QPushButton*& b,
                         QLabel*& t) {
        b = button(id, titleKey, box);
        t = label(localizedString(textKey), box, true);
        b->hide();
        t->hide();
    };
    row("QVPScannerBtnWifiSet", "IDS_SETTING_SCANNER_WIRELESSSETUP", "IDS_SETTING_SCANNER_WIRELESSSETUPDES",
        btnWifiSet, txtWifiDes);
    row("QVPScannerBtnConsume", "IDS_SETTING_SCANNER_CONSUMABLE", "IDS_SETTING_SCANNER_CONSUMABLEDES",
        btnConsum, txtConsumDes);
    row("QVPScannerBtnAutoPower", "IDS_SETTING_SCANNER_BTNAUTOPOWEROFF",
        "IDS_SETTING_SCANNER_AUTOPOWEROFFDES", btnAutoPowerOff, txtAutoPowerOffDes);
    row("QVPScannerBtnCertificateEntry", "IDS_SETTING_CERTIFICATE_ENTRY", "IDS_SETTING_CERTIFICATE_ENTRY_DES",
        btnCertificateEntry, txtCertificateEntry);
    row("QVPScannerBtnIPAddress", "IDS_SETTING_SCANNER_IPADDRESS", "IDS_SETTING_SCANNER_IPADDRESS_DES",
        btnIPAddress, txtIPAddress);
    row("QVPScannerBtnNetworkTimeSet", "IDS_PREFERENCEWND_NETWORKTIMESET",
        "IDS_PREFERENCEWND_NETWORKTIMESET_DES", btnNetworkTimeSet, txtNetworkTimeSet);

    // The profile synchronisation: a check box (one of two by model), its help and its note.
    btnTamarackProfileSync = new QCheckBox(localizedString("IDS_SETTING_SCANNER_PROFILESYNC_TITLE"), box);
    btnTamarackProfileSync->setObjectName(QStringLiteral("btnTamarackProfileSync"));
    btnTamarackProfileSyncTamarackL =
        new QCheckBox(localizedString("IDS_SETTING_SCANNER_PROFILESYNC_TITLE"), box);
    btnTamarackProfileSyncTamarackL->setObjectName(QStringLiteral("btnTamarackProfileSyncTamarackL"));
    txtTamarackProfileSync = label(localizedString("IDS_SETTING_SCANNER_TXTPROFILESYNC_TITLE"), box, true);
    btnHelpProfileSync = new QPushButton(QStringLiteral("?"), box);
    btnHelpProfileSync->setFixedSize(24, 24);
    btnHelpProfileSync->setObjectName(QStringLiteral("btnHelpProfileSync"));
    // Both boxes share one place, 370 - 78 = 292 from the top, because at most one is visible at a
    // time.
    for (QCheckBox* c : {btnTamarackProfileSync, btnTamarackProfileSyncTamarackL}) {
        c->adjustSize();
        c->move(kRowX, kInfoBoxHeight - 78);
    }
    btnHelpProfileSync->move(kRowX + btnTamarackProfileSync->width() + 4, btnTamarackProfileSync->y());
    txtTamarackProfileSync->setGeometry(kRowX + 20, kInfoBoxHeight - 52, boxScannerInfo->width() - kRowX - 34,
                                        40);

    // The reception port.
    boxNetwork = new QGroupBox(localizedString("IDS_SETTING_NETWORK_TITLE"), this);
    boxNetwork->setObjectName(QStringLiteral("boxNetwork"));
    // The box begins 8 below the information box, at 17 + 370 + 8 = 395, and is 543 - 370 - 17 - 8
    // - 17 = 131 high. It therefore ends at 526, leaving a margin of 17 in the tall page.
    boxNetwork->setGeometry(17, 17 + kInfoBoxHeight + 8, kPageWidth - 34,
                            kHeightWithPort - kInfoBoxHeight - 17 - 8 - 17);
    txtNetworkDes = label(localizedString("IDS_SETTING_NETWORK_DES"), boxNetwork, true);
    txtNetworkDes->setGeometry(14, 26, boxNetwork->width() - 28, 44);
    txtPortEx = label(localizedString("IDS_SETTING_NETWORK_EX"), boxNetwork);
    txtPortEx->adjustSize();
    txtPortEx->move(14, 84);
    txtPort = new QLineEdit(boxNetwork);
    txtPort->setObjectName(QStringLiteral("QVPScannerTxtReception"));
    txtPort->setMaxLength(5);
    // An empty field passes the pattern too, so editingFinished still fires for it and
    // changeReceptionPort can put the current port back.
    txtPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), txtPort));
    txtPort->setGeometry(txtPortEx->x() + txtPortEx->width() + 2, 80, 80, 24);
    btnRestore = button("QVPScannerBtnInitial", "IDS_SETTING_NETWORK_RESTORE", boxNetwork);
    btnRestore->adjustSize();
    if (btnRestore->width() < 106) btnRestore->resize(106, btnRestore->height());
    btnRestore->move(txtPort->x() + txtPort->width() + 2, 78);

    connect(btnAddScanner, &QPushButton::clicked, this, &QVScannerSettingViewController::addScanner);
    connect(btnDelScanner, &QPushButton::clicked, this, &QVScannerSettingViewController::deleteScanner);
    connect(btnDetail, &QPushButton::clicked, this, &QVScannerSettingViewController::showScannerDetailInfo);
    connect(btnUpdate, &QPushButton::clicked, this, &QVScannerSettingViewController::updateFirmware);
    connect(btnIPAddress, &QPushButton::clicked, this, &QVScannerSettingViewController::clickIPAddressSet);
    connect(btnWifiSet, &QPushButton::clicked, this, &QVScannerSettingViewController::clickWifiSet);
    connect(btnConsum, &QPushButton::clicked, this, &QVScannerSettingViewController::showConsumeInfo);
    connect(btnAutoPowerOff, &QPushButton::clicked, this, &QVScannerSettingViewController::clickAutoPower);
    connect(btnCertificateEntry, &QPushButton::clicked, this,
            &QVScannerSettingViewController::clickCertificateEntry);
    connect(txtPort, &QLineEdit::editingFinished, this, &QVScannerSettingViewController::changeReceptionPort);
    connect(btnRestore, &QPushButton::clicked, this, &QVScannerSettingViewController::doDefault);
    connect(btnNetworkTimeSet, &QPushButton::clicked, this,
            &QVScannerSettingViewController::clickNetworkTimeSet);
    // Connected to clicked, which setCheckState does not emit. setSyncBoxes can thus set the boxes
    // from the state without dispatching a change again.
    connect(btnTamarackProfileSync, &QCheckBox::clicked, this,
            [this] { changeProfileSync(btnTamarackProfileSync); });
    connect(btnTamarackProfileSyncTamarackL, &QCheckBox::clicked, this,
            [this] { changeProfileSync(btnTamarackProfileSyncTamarackL); });
    connect(btnHelpProfileSync, &QPushButton::clicked, this,
            &QVScannerSettingViewController::profileSyncHelpAction);

    // Right to left: the list, its buttons and the scanner's fields change sides in their box.
    if (qv::appkit::isArabicOC()) {
        // The values are aligned before the boxes are mirrored as a whole. The setting rows are
        // not finished here: layOut places them anew for each selection and mirrors them itself.
        for (QLabel* l : values)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mirrorForView(boxScannerInfo);
        mirrorForView(boxNetwork);
    }

    // Puts the page into its empty form before the first state arrives: no setting rows, no
    // details and no port box.
    setButtonHidden();
    reloadDeviceList();

    // The notices are registered last, when the widgets and the table model that their handlers
    // use exist.
    observe("QVDeviceOn", [this](const QVariantMap& m) { deviceDidAdd(m); });
    observe("QVDeviceStateChange", [this](const QVariantMap& m) { deviceStateChange(m); });
    observe(QVSelectDeviceState, [this](const QVariantMap& m) { selectDeviceStateChanged(m); });
    observe(QVDeleteDevice, [this](const QVariantMap&) { selectDeviceDel(); });
    observe(QVDeviceFirmUpdate, [this](const QVariantMap& m) { firmUpdate(m); });
    // The notice is shared by several senders, so one whose mode is missing or is not this page's
    // is ignored. A missing err is passed on as no error.
    observe(QVUserSettingChange, [this](const QVariantMap& m) {
        const QVariant mode = m.value(QStringLiteral("mode"));
        if (!qv::plist::variantIsInteger(mode) ||
            mode.toLongLong() != qint64(qv::profiles::SyncFromVC::scannerVc))
            return;
        const QVariant err = m.value(QStringLiteral("err"));
        userSettingChange(qv::plist::variantIsInteger(err) ? std::optional(err.toLongLong()) : std::nullopt);
    });
}

// Ends the registrations made by observe. A call already queued is dropped by its guarded pointer.
QVScannerSettingViewController::~QVScannerSettingViewController() {
    for (qv::ObserverToken t : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(t);
}

void QVScannerSettingViewController::observe(const char* name,
                                             std::function<void(const QVariantMap&)> handler) {
    // The notices may come from any thread: the page handles them on its own, after the current event.
    QPointer<QVScannerSettingViewController> self(this);
    // The token is kept for the destructor. The dictionary is copied into the queued call, because
    // the notification is only a reference for the length of this callback.
    observers_ << qv::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), nullptr, [self, handler](const qv::Notification& n) {
            if (!self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, handler, info = n.userInfo] {
                    if (self) handler(info);
                },
                Qt::QueuedConnection);
        });
}

void QVScannerSettingViewController::showEvent(QShowEvent* event) {
    QVProfileBaseViewController::showEvent(event);
    // The Kestrel's icon follows the region's colour.
    const bool black = qv::profiles::isBlackKestrelRegion(QLocale());
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStandardItem* item = model_->item(r);
        // fillTable stored the icon's name under this role; comparing names finds the Kestrel rows
        // without going back to the devices.
        const QString icon = item->data(Qt::UserRole + 1).toString();
        if (icon == QLatin1String("icn_Kestrel_s") || icon == QLatin1String("icn_Kestrel_b_s")) {
            const QString now = black ? QStringLiteral("icn_Kestrel_b_s") : QStringLiteral("icn_Kestrel_s");
            item->setData(now, Qt::UserRole + 1);
            item->setIcon(QIcon(QPixmap::fromImage(qv::profiles::namedImage(now))));
        }
    }
    const auto selected = getDeviceInfo();
    const QVSelectDevice last = getLastSelectDevice();
    // When the selected scanner is also the last one reported, in state 1 or 2, its details are
    // asked for again on showing. The buttons stay in the unconnected form until a notice sets
    // them.
    if (selected && selected->DeviceSerialNo == last.DeviceSerialNo && (last.State == 1 || last.State == 2)) {
        updateBtnForDeviceState(0, 0);
        requestDetail(selected->DeviceSerialNo);
    }
}

void QVScannerSettingViewController::keyPressEvent(QKeyEvent* event) {
    // No key is taken while the Wi-Fi setup tool or the set-up wizard runs.
    for (qint64 type : {qint64(QVPAppType::QueltQvWifiTool), qint64(QVPAppType::wizard)}) {
        const auto program = qv::launch::Registry::shared().program(helperBundleId(type));
        if (program && qv::launch::runningPid(*program) != 0) {
            // Accepting the event keeps it from travelling on to the parent widget.
            event->accept();
            return;
        }
    }
    QVProfileBaseViewController::keyPressEvent(event);
}

// ---- the list ----

std::optional<QVDevice> QVScannerSettingViewController::getDeviceInfo() const {
    // Gives a copy of the selected scanner, or nothing without a selection. The row is checked
    // against the array as well, because updateOnMain replaces the array before the table is
    // refilled and the two can differ in length in between.
    const QModelIndexList rows = scannerTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    const int row = rows.first().row();
    if (row < 0 || row >= scanSettingViewDevicesArr.size()) return std::nullopt;
    return scanSettingViewDevicesArr[row];
}

// Adds 50 to the widest name, which is counted as at least 149. So 199 is the smallest result, the
// same as for an empty list, and a name of 180 gives 230.
qreal QVScannerSettingViewController::getColumnMaxWidth() const {
    if (txtWidthArray.isEmpty()) return 199;
    return std::max<qreal>(149, *std::max_element(txtWidthArray.begin(), txtWidthArray.end())) + 50;
}

// Rebuilds the rows from scanSettingViewDevicesArr. The selection signals are blocked meanwhile,
// since emptying the table would otherwise run tableViewSelectionDidChange on half-filled rows. It
// ends with no row selected, and reloadDeviceList selects one afterwards.
void QVScannerSettingViewController::fillTable() {
    const QSignalBlocker quiet(scannerTable->selectionModel());
    txtWidthArray.clear();
    model_->setRowCount(0);
    const QFontMetricsF metrics(scannerTable->font());
    for (const QVDevice& d : scanSettingViewDevicesArr) {
        const QString name = scannerName(d);
        auto* item = new QStandardItem(name);
        // A type that names no model gets an empty icon name and is still listed.
        const QString icon = isKnownModel(d.DeviceType)
                                 ? qv::profiles::getDeviceIconNameForPre(QVDeviceType(d.DeviceType))
                                 : QString();
        item->setData(icon, Qt::UserRole + 1);
        if (!icon.isEmpty()) item->setIcon(QIcon(QPixmap::fromImage(qv::profiles::namedImage(icon))));
        item->setTextAlignment(qv::appkit::isArabicOC() ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
        model_->appendRow(item);
        txtWidthArray << metrics.horizontalAdvance(name);
    }
}

void QVScannerSettingViewController::reloadDeviceList(std::optional<bool> updateOpenFromMenu) {
    // The menu request has been met by now, so its flag is set back to false in the state; left
    // on, a later device change would move the selection to the menu's scanner again.
    if (updateOpenFromMenu.value_or(false))
        dispatchPreferenceAction(PreferencesMainActionCreator::plain(T::changeOpenFromMenu, false),
                                 "reloadDeviceList");
    fillTable();
    const int count = int(scanSettingViewDevicesArr.size());
    // Between 1 and 9 scanners both buttons are usable; an empty list blocks deleting and ten
    // scanners block adding.
    btnAddScanner->setEnabled(count < kMaxScanners);
    btnDelScanner->setEnabled(count >= 1);
    if (count > 0) {
        // A selection outside a shrunken list becomes its last row.
        selectRow = std::clamp(selectRow, 0, count - 1);
        btnDetail->show();
        btnUpdate->show();
        scannerTable->selectionModel()->clearSelection();
        scannerTable->selectRow(selectRow);
        tableViewSelectionDidChange();
    } else {
        for (QLabel* l : {txtModelName, txtScannerName, txtConnectType, txtFirmware})
            l->clear();
        // Clears just the shown text; receptionPort keeps its number.
        txtPort->clear();
        btnDetail->hide();
        btnUpdate->hide();
        setButtonHidden();
        setReceptionPortHidden(true);
    }
    // With an empty list the index is invalid and nothing is scrolled.
    if (const QModelIndex i = model_->index(selectRow, 0); i.isValid()) scannerTable->scrollTo(i);
}

// Turns the scanner chosen in the menu into a row, matched by serial number. If it is not listed,
// selectRow stays as it was. The caller must reload the list afterwards for the row to be
// selected.
void QVScannerSettingViewController::setSelectRow() {
    const QString serial = getMenuSelectDevice();
    for (int i = 0; i < scanSettingViewDevicesArr.size(); ++i)
        if (scanSettingViewDevicesArr[i].DeviceSerialNo == serial) {
            selectRow = i;
            return;
        }
}

// Brings the right side in line with the selected row: texts first, then the model's rows, the
// port box, the button states, and last the request for fresh details. Both the selection signal
// and reloadDeviceList lead here.
void QVScannerSettingViewController::tableViewSelectionDidChange() {
    const QModelIndexList rows = scannerTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // One scanner stays selected: taking the selection away puts the row back.
        if (selectRow >= 0 && selectRow < scanSettingViewDevicesArr.size())
            scannerTable->selectRow(selectRow);
        return;
    }
    selectRow = rows.first().row();
    const auto device = getDeviceInfo();
    if (!device) return;
    txtModelName->setText(modelName(*device, QLocale().language() == QLocale::French));
    setTxtToolTip(txtModelName);
    txtScannerName->setText(scannerName(*device));
    setTxtToolTip(txtScannerName);
    txtFirmware->setText(device->FirmwareVersion);
    setTxtToolTip(txtFirmware);

    // The callback is optional; without it the type counts as 0, which leaves the synchronisation
    // box available.
    const ModelLayout layout = modelLayout(*device, profileManagedType ? profileManagedType() : 0);
    if (layout.rows.isEmpty())
        setButtonHidden();
    else
        layOut(rowButtons(layout.rows), rowTexts(layout.rows));
    // Has to follow the layout above, since layOut and setButtonHidden both hide the
    // synchronisation controls.
    if (layout.sync == SyncBox::sync) setSyncCtlIsHidden(false);
    if (layout.sync == SyncBox::syncTamarackL) setSyncCtlTamarackLIsHidden(false);
    setReceptionPortHidden(!layout.receptionPort);
    // The new scanner's state is not known yet, so the page shows it as unconnected until
    // selectDeviceStateChanged reports otherwise.
    updateBtnForDeviceState(0, 0);
    requestDetail(device->DeviceSerialNo);
}

// Sends the request and returns at once. The callers first reset the buttons with
// updateBtnForDeviceState(0, 0), so the previous state is not shown while the answer is pending.
void QVScannerSettingViewController::requestDetail(const QString& serial) {
    dispatchPreferenceAction(PreferencesMainActionCreator::getDeviceDetailInfo(serial),
                             "getDeviceDetailInfo");
}

// Keeps the order of the rows. rowTexts must return the matching labels in the same order, as
// layOut pairs the two lists by index; a new SettingRow therefore needs a case in both.
QList<QPushButton*> QVScannerSettingViewController::rowButtons(const QList<SettingRow>& rows) const {
    QList<QPushButton*> out;
    for (SettingRow r : rows)
        switch (r) {
        case SettingRow::IPAddress:
            out << btnIPAddress;
            break;
        case SettingRow::Wifi:
            out << btnWifiSet;
            break;
        case SettingRow::Consumables:
            out << btnConsum;
            break;
        case SettingRow::AutoPowerOff:
            out << btnAutoPowerOff;
            break;
        case SettingRow::CertificateEntry:
            out << btnCertificateEntry;
            break;
        case SettingRow::NetworkTime:
            out << btnNetworkTimeSet;
            break;
        }
    return out;
}

// Counterpart of rowButtons for the descriptions, with the same cases in the same order.
QList<QLabel*> QVScannerSettingViewController::rowTexts(const QList<SettingRow>& rows) const {
    QList<QLabel*> out;
    for (SettingRow r : rows)
        switch (r) {
        case SettingRow::IPAddress:
            out << txtIPAddress;
            break;
        case SettingRow::Wifi:
            out << txtWifiDes;
            break;
        case SettingRow::Consumables:
            out << txtConsumDes;
            break;
        case SettingRow::AutoPowerOff:
            out << txtAutoPowerOffDes;
            break;
        case SettingRow::CertificateEntry:
            out << txtCertificateEntry;
            break;
        case SettingRow::NetworkTime:
            out << txtNetworkTimeSet;
            break;
        }
    return out;
}

// ---- rows and buttons ----

void QVScannerSettingViewController::setButtonHidden() {
    // Also hides the not-connected link, which is not a setting row. Code that rebuilds the rows
    // therefore calls updateBtnForDeviceState afterwards, which shows the link again where it is
    // due.
    for (QWidget* w : std::initializer_list<QWidget*>{
             txtScannerNotConnect, txtWifiDes, btnWifiSet, txtCertificateEntry, btnCertificateEntry,
             txtConsumDes, btnConsum, txtAutoPowerOffDes, btnAutoPowerOff, txtIPAddress, btnIPAddress,
             txtNetworkTimeSet, btnNetworkTimeSet})
        w->hide();
    setSyncCtlIsHidden(true);
    setSyncCtlTamarackLIsHidden(true);
}

// Shows or hides the first check box with its note and help button, and puts the other model's box
// away in either case.
void QVScannerSettingViewController::setSyncCtlIsHidden(bool hidden) {
    btnTamarackProfileSyncTamarackL->hide();
    btnTamarackProfileSync->setHidden(hidden);
    txtTamarackProfileSync->setHidden(hidden);
    btnHelpProfileSync->setHidden(hidden);
}

// The variant for the second check box: the note stays hidden and only the help button is shared.
// Called with true after setSyncCtlIsHidden(true), it leaves both boxes hidden.
void QVScannerSettingViewController::setSyncCtlTamarackLIsHidden(bool hidden) {
    btnTamarackProfileSync->hide();
    txtTamarackProfileSync->hide();
    btnTamarackProfileSyncTamarackL->setHidden(hidden);
    btnHelpProfileSync->setHidden(hidden);
}

// Switches the page between heights 404 and 543 along with the port box. onHeightChanged runs only
// if the height really changed, so moving between two models with a port does not disturb the
// surrounding window.
void QVScannerSettingViewController::setReceptionPortHidden(bool isHidden) {
    const int before = height();
    boxNetwork->setHidden(isHidden);
    resize(width(), isHidden ? kHeightWithoutPort : kHeightWithPort);
    if (height() != before && onHeightChanged) onHeightChanged();
}

// Hides the previous model's rows, then stacks the given ones from the top. The lists are walked
// together and the shorter one ends the loop.
void QVScannerSettingViewController::layOut(const QList<QPushButton*>& btnArray,
                                            const QList<QLabel*>& textArray) {
    setButtonHidden();
    // Every setting button takes the widest fitted width.
    int widest = 0;
    for (QPushButton* b :
         {btnIPAddress, btnWifiSet, btnCertificateEntry, btnConsum, btnAutoPowerOff, btnNetworkTimeSet}) {
        b->adjustSize();
        widest = std::max(widest, b->width());
    }
    for (QPushButton* b :
         {btnIPAddress, btnWifiSet, btnCertificateEntry, btnConsum, btnAutoPowerOff, btnNetworkTimeSet})
        b->resize(widest, kRowButtonHeight);
    // What remains beside the buttons for the descriptions. With a widest button of 120 in the box
    // of 566 it is 566 - (120 + 215 + 4 + 14) = 213.
    const int desWidth = boxScannerInfo->width() - (widest + kRowX + kRowTextGap + 14);
    int y = kRowTop;
    const bool rtl = qv::appkit::isArabicOC();
    for (int i = 0; i < btnArray.size() && i < textArray.size(); ++i) {
        QPushButton* b = btnArray[i];
        QLabel* t = textArray[i];
        t->setFixedWidth(desWidth);
        // The height depends on how the text wraps at this width, so it is worked out for desWidth
        // rather than taken from the label's size hint.
        t->setFixedHeight(t->heightForWidth(desWidth) + 2);
        b->move(kRowX, y);
        // A description lower than its button is centred on it: 18 against 28 moves it down by 5.
        // A taller one starts level with the button.
        const int textY = b->height() >= t->height() ? y + (b->height() - t->height()) / 2 : y;
        t->move(kRowX + widest + kRowTextGap, textY);
        // Mirrors the place just computed: a button at x = 215 and 120 wide moves to 566 - 215 -
        // 120 = 231. The vertical position is not touched, so the next row's y comes out the same.
        if (rtl) {
            b->move(boxScannerInfo->width() - b->x() - b->width(), b->y());
            t->move(boxScannerInfo->width() - t->x() - t->width(), t->y());
            t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        b->show();
        t->show();
        // The next row starts 4 below the taller of the two. From y = 176, with a button of 28 and
        // a text of 40, it starts at 220.
        y = std::max(b->y() + b->height(), t->y() + t->height()) + 4;
    }
}

// Shows either the connection text or the not-connected link. A connected scanner whose type
// cannot be named shows "-", and the link also stays away while the list is empty.
void QVScannerSettingViewController::setConnectTypeBtn(qint64 deviceState, qint64 connectType) {
    const bool connected = isConnected(deviceState);
    if (connected) {
        const QString text = connectTypeText(connectType);
        txtConnectType->setText(text.isEmpty() ? QStringLiteral("-") : text);
    } else {
        txtConnectType->clear();
    }
    txtScannerNotConnect->setVisible(!connected && !scanSettingViewDevicesArr.isEmpty());
}

// Remembers the state for updateFirmware. The button stays enabled in state 0 on purpose of that
// check: a click then explains that the scanner is not connected. A non-zero state without a
// selected scanner disables the button and leaves the remembered state alone.
void QVScannerSettingViewController::setFirmUpBtnState(qint64 deviceState) {
    if (deviceState != 0 && !getDeviceInfo()) {
        btnUpdate->setEnabled(false);
        return;
    }
    btnUpdate->setEnabled(true);
    selectDeviceState = deviceState;
}

// Applies one reported state to the whole page. Called with 0 and 0 it serves as a reset while an
// answer is awaited. Wi-Fi, IP address and auto power-off are not switched here, so they remain
// usable without a connection.
void QVScannerSettingViewController::updateBtnForDeviceState(qint64 deviceState, qint64 connectType) {
    setConnectTypeBtn(deviceState, connectType);
    setFirmUpBtnState(deviceState);
    const bool connected = isConnected(deviceState);
    for (QPushButton* b : {btnDetail, btnCertificateEntry, btnConsum})
        b->setEnabled(connected);
    const auto device = getDeviceInfo();
    // No value means that the model has no say here, and the button keeps its state.
    if (const auto on = networkTimeEnabled(device ? &*device : nullptr, connected))
        btnNetworkTimeSet->setEnabled(*on);
}

// ---- the notices ----

void QVScannerSettingViewController::selectDeviceStateChanged(const QVariantMap& info) {
    const auto state = integerIn(info, "deviceState");
    const auto firmware = stringIn(info, "FirmwareVersion");
    const auto connect = integerIn(info, "ConnectType");
    const auto wifi = integerIn(info, "WifiDisableMode");
    const auto serial = stringIn(info, "DeviceSerialNo");
    // The five fields are used together, so a notice lacking one, or carrying it in another type,
    // is dropped whole.
    if (!state || !firmware || !connect || !wifi || !serial) return;
    const auto device = getDeviceInfo();
    // The selection may have moved on since the request; an answer about another scanner must not
    // alter the page.
    if (!device || device->DeviceSerialNo != *serial) return;
    // The Falcon's rows depend on the firmware and disable mode, which the notice may report
    // differently from the list. The new layout hides the not-connected link, so the button update
    // has to come after it.
    if (device->DeviceType == raw(QVDeviceType::Falcon) && *state != 0) {
        const auto rows = falconRows(*firmware, *wifi);
        layOut(rowButtons(rows), rowTexts(rows));
    }
    updateBtnForDeviceState(*state, *connect);
    // While unconnected, the version from the list stays on show.
    if (*firmware != txtFirmware->text() && isConnected(*state)) txtFirmware->setText(*firmware);
}

// Takes in a scanner that was added or switched on. The whole notice is checked before anything is
// dispatched, so a malformed one changes neither the state nor the selection.
void QVScannerSettingViewController::deviceDidAdd(const QVariantMap& info) {
    const QVariant devicesValue = info.value(QStringLiteral("Devices"));
    const QVariant selectValue = info.value(QStringLiteral("SelectDevice"));
    QList<QVDevice> devices;
    // A single element that is not a dictionary rejects the entire list, rather than letting the
    // scanner in question vanish from it.
    bool allDicts = devicesValue.typeId() == QMetaType::QVariantList;
    if (allDicts)
        for (const QVariant& v : devicesValue.toList()) {
            if (v.typeId() != QMetaType::QVariantMap) {
                allDicts = false;
                break;
            }
            devices << deviceFrom(v.toMap());
        }
    if (!allDicts) {
        QVLOG_ERROR("device on reply device type is not a array of dictionary! [%s]",
                    devicesValue.isValid() ? devicesValue.typeName() : "nil");
        return;
    }
    if (selectValue.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("select device on reply device type is not a dictionary! [%s]",
                    selectValue.isValid() ? selectValue.typeName() : "nil");
        return;
    }
    const QVSelectDevice select = QVSelectDevice::from(selectValue.toMap());
    // The reported scanner must be in the list sent with it; this also turns away an empty list.
    const bool listed = std::any_of(devices.begin(), devices.end(), [&](const QVDevice& d) {
        return d.DeviceSerialNo == select.DeviceSerialNo;
    });
    if (!listed) {
        QVLOG_ERROR("can not get select device in device list! DeviceSerialNo = [%s]",
                    qPrintable(select.DeviceSerialNo));
        return;
    }
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(T::updateSelectDevice, QVariant::fromValue(select)),
        "deviceDidAdd(_:)");
    int known = -1;
    for (int i = 0; i < scanSettingViewDevicesArr.size(); ++i)
        if (scanSettingViewDevicesArr[i].DeviceSerialNo == select.DeviceSerialNo) known = i;
    // For the scanner already selected the details are read again. One listed on another row
    // changes no selection.
    if (known == selectRow) {
        updateBtnForDeviceState(0, 0);
        requestDetail(select.DeviceSerialNo);
    } else if (known < 0) {
        // A scanner new to the page is selected where the sorted list puts it (one added again keeps
        // its first creation date, so it need not be the last).
        const auto sorted = sortedByCreation(devices);
        for (int i = 0; i < sorted.size(); ++i)
            if (sorted[i].DeviceSerialNo == select.DeviceSerialNo) selectRow = i;
    }
    // Dispatched last, because the resulting updateOnMain reloads the list and selects selectRow,
    // which has to hold the new row by then.
    dispatchPreferenceAction(PreferencesMainActionCreator::plain(T::deviceAdd, QVariant::fromValue(devices)),
                             "deviceDidAdd(_:)");
}

// Records the reported scanner in the state whichever row it is on, but refreshes the page only
// when it is the selected one.
void QVScannerSettingViewController::deviceStateChange(const QVariantMap& info) {
    const QVariant selectValue = info.value(QStringLiteral("SelectDevice"));
    if (selectValue.typeId() != QMetaType::QVariantMap) {
        QVLOG_WARN("state change reply type is not a dictionary! [%s]",
                   selectValue.isValid() ? selectValue.typeName() : "nil");
        return;
    }
    const QVSelectDevice select = QVSelectDevice::from(selectValue.toMap());
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(T::updateSelectDevice, QVariant::fromValue(select)),
        "deviceStateChange(_:)");
    for (int i = 0; i < scanSettingViewDevicesArr.size(); ++i)
        if (scanSettingViewDevicesArr[i].DeviceSerialNo == select.DeviceSerialNo) {
            if (i == selectRow) {
                updateBtnForDeviceState(0, 0);
                requestDetail(select.DeviceSerialNo);
            }
            return;
        }
}

// Chooses the row to select once the scanner is gone, while the array still holds it. Of three
// scanners, deleting row 2 selects row 1; deleting row 1 keeps 1, where the next scanner moves up;
// deleting the sole one gives 0. Without a selection nothing changes.
void QVScannerSettingViewController::selectDeviceDel() {
    const QModelIndexList rows = scannerTable->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    if (row >= 0 && row + 1 == scanSettingViewDevicesArr.size())
        selectRow = std::max(0, row - 1);
    else if (row >= 0)
        selectRow = row;
}

// Handles the daemon's answer to an update request. Code 0 starts the separate update tool and
// leaves the waiting sheet up; the other outcomes close the sheet, and those with a code show a
// message.
void QVScannerSettingViewController::firmUpdate(const QVariantMap& info) {
    auto code = integerIn(info, "errorcode");
    if (!code) {
        if (updateWaitingCtl->m_bSheetShowing()) updateWaitingCtl->closeWaitingSheet();
        return;
    }
    if (*code == 0) {
        const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString path =
            support + QLatin1String(PATH_QUVINDRA_DAZU_WIZARD) + QLatin1String(PLIST_FILE_FIRMUPDATE);
        // A missing file is treated as a failure: -1 matches none of the special codes below and
        // so ends in the general error message.
        if (support.isEmpty() || !QFileInfo::exists(path)) {
            code = -1;
        } else {
            if (!launchApp(qint64(QVPAppType::firmwareUpdate), {path}, window(), true)) {
                if (updateWaitingCtl->m_bSheetShowing()) updateWaitingCtl->closeWaitingSheet();
                QVLOG_ERROR("lauch QueltQvFirmwareUpdate failed");
                return;
            }
            const auto launched = appLaunching();
            // Without a recorded launch the pid is passed as 0, which waitForFirmTool treats as a
            // tool that never opens.
            waitForFirmTool(launched ? launched->pid : 0);
            return;
        }
    }
    if (updateWaitingCtl->m_bSheetShowing()) updateWaitingCtl->closeWaitingSheet();
    // These two codes have to be tested before the range, as they also lie above 196608 but have a
    // message of their own.
    if (*code == 196609 || *code == 196610) {
        showMessage(window(), EnvCode::updateFirmNetwork);
    } else if (*code > 196608) {
        QVLOG_ERROR("firmware update error: %lld", static_cast<long long>(*code));
        showMessage(window(), EnvCode::updateFirmErr);
    } else if (*code == -9998) {
        // The update was refused, so the buttons go back to the unconnected state before the
        // message appears.
        updateBtnForDeviceState(0, 0);
        showMessage(window(), EnvCode::cannotFirmUpdate);
    } else if (*code == 66564) {
        showMessage(window(), EnvCode::updateFirm);
    } else {
        QVLOG_ERROR("firmware update error: %lld", static_cast<long long>(*code));
        showMessage(window(), EnvCode::updateFirmErr);
    }
}

void QVScannerSettingViewController::waitForFirmTool(pid_t pid) {
    // The tool has finished launching once it holds its name on the bus; it is given a bound to.
    const auto launched = appLaunching();
    const auto program = launched ? qv::launch::Registry::shared().program(launched->bundleId)
                                  : std::optional<qv::launch::Program>();
    // Only the newest tool is watched; an earlier watcher is removed first so that its signal
    // cannot arrive any more.
    delete firmToolWatcher_;
    firmToolWatcher_ = nullptr;
    if (pid > 0) {
        firmToolWatcher_ = new qv::launch::TerminationWatcher(pid, this);
        connect(firmToolWatcher_, &qv::launch::TerminationWatcher::terminated, this,
                [this, pid] { noteApplicationTerminated(pid); });
    }
    if (firmToolWait_) firmToolWait_->deleteLater();
    auto* timer = new QTimer(this);
    firmToolWait_ = timer;
    timer->setInterval(100);
    // Shared, because the handler has to be copyable and each tick must look at the same deadline.
    auto deadline = std::make_shared<QDeadlineTimer>(firmToolStartTimeoutMs);
    connect(timer, &QTimer::timeout, this, [this, timer, program, pid, deadline] {
        // The running pid has to be the one just launched, so another instance of the program does
        // not count as opened.
        const bool opened = program && pid > 0 && qv::launch::runningPid(*program) == pid;
        if (!opened && !deadline->hasExpired()) return;
        timer->stop();
        timer->deleteLater();
        if (opened) {
            // From now on the user can switch to the tool through the sheet's button. The sheet
            // itself stays until the tool ends.
            if (updateWaitingCtl->m_bSheetShowing()) {
                updateWaitingCtl->btnOpen()->setEnabled(true);
                updateWaitingCtl->btnOpen()->setFocus();
            }
            return;
        }
        QVLOG_ERROR("lauch QueltQvFirmwareUpdate failed");
        if (updateWaitingCtl->m_bSheetShowing()) updateWaitingCtl->closeWaitingSheet();
    });
    timer->start();
}

// Compares with the pid recorded last, so the end of an earlier tool does not close the sheet of a
// newer one.
void QVScannerSettingViewController::noteApplicationTerminated(pid_t pid) {
    const auto recorded = appProcessIdentifier();
    if (!recorded || *recorded != pid) return;
    if (updateWaitingCtl->m_bSheetShowing()) updateWaitingCtl->closeWaitingSheet();
}

// Finishes the saving that addCallBack began. Code 25 shows the version message and leaves the
// window open; code 16 closes it after the message is answered; no error, or any other number,
// closes it straight away. An empty optional equals neither code.
void QVScannerSettingViewController::userSettingChange(std::optional<qint64> error) {
    if (delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->closeWaitingSheet();
    if (error == 25) {
        QVProfileMessage::showVersionMessage(window());
        return;
    }
    if (error == 16) {
        QPointer<QVScannerSettingViewController> self(this);
        showMessage(window(), ManagerCode::deviceInUseSyncErr, [self](int) {
            if (self) self->closeWindowCallBack();
        });
        return;
    }
    closeWindowCallBack();
}

// Reached directly from userSettingChange or through the answer to its message. Unlike the windows
// opened from this page, it names no window before it.
void QVScannerSettingViewController::closeWindowCallBack() {
    PreWndActionParam p;
    p.windowID = PreferenceState::preferenceWindow;
    p.beforeWindowID = PreferenceState::none;
    p.action = PreWndAction::close;
    p.modal = true;
    p.param = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeWindowCallBack(response:)");
}

// ---- adding and deleting ----

void QVScannerSettingViewController::addScanner() {
    QPointer<QVScannerSettingViewController> self(this);
    // The question is answered later through the callback, by which time the page may be gone;
    // hence the guarded pointer instead of this.
    showMessage(window(), EnvCode::scanAdd, [self](int answer) {
        if (self) self->addCallBack(answer);
    });
}

// Confirming saves the preferences under this page's mode. The QVUserSettingChange notice with the
// same mode then reaches userSettingChange, which takes the sheet down and usually closes the
// window.
void QVScannerSettingViewController::addCallBack(int response) {
    if (response != qv::profiles::kAlertFirstButtonReturn) return;
    if (!delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->showWaitingSheetOnParent(window());
    dispatchPreferenceAction(PreferencesMainActionCreator::saveAction(
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 qv::profiles::SyncFromVC::scannerVc, 1, std::nullopt),
                             "addCallBack(response:)");
}

// Asks before deleting, along one of two paths. Falcon, Condor and Harrier go through
// deleteCallBack, which may ask a second time; the other models are deleted on the first
// confirmation.
void QVScannerSettingViewController::deleteScanner() {
    const auto device = getDeviceInfo();
    if (!device) return;
    QPointer<QVScannerSettingViewController> self(this);
    const qint64 t = device->DeviceType;
    if (t == raw(QVDeviceType::Falcon) || t == raw(QVDeviceType::Condor) || t == raw(QVDeviceType::Harrier)) {
        showMessage(window(), EnvCode::scanDel, [self](int answer) {
            if (self) self->deleteCallBack(answer);
        });
        return;
    }
    showMessage(window(), EnvCode::scanDelNOBRACKEN, [self](int answer) {
        if (self) self->deleteOffCallBack(answer);
    });
}

void QVScannerSettingViewController::deleteCallBack(int response) {
    if (response != qv::profiles::kAlertFirstButtonReturn) return;
    // The selection is read afresh, since it may have changed or gone while the question was open.
    const auto device = getDeviceInfo();
    if (!device) return;
    const QVSelectDevice last = getLastSelectDevice();
    // When the last reported state of this very scanner is 1 or 2, deletion starts at once.
    // Otherwise a second question, scanOffDel, has to be confirmed as well.
    if (last.DeviceSerialNo == device->DeviceSerialNo && (last.State == 1 || last.State == 2)) {
        delScanner();
        return;
    }
    QPointer<QVScannerSettingViewController> self(this);
    showMessage(window(), EnvCode::scanOffDel, [self](int answer) {
        if (self) self->deleteOffCallBack(answer);
    });
}

void QVScannerSettingViewController::deleteOffCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn) delScanner();
}

void QVScannerSettingViewController::delScanner() {
    // Without a selected row inside the list there is nothing to delete.
    const auto device = getDeviceInfo();
    if (!device) return;
    // The sheet comes down when updateOnMain sees a changed device list or a status with an error,
    // or when deleteProfileOnScanner runs.
    if (!delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->showWaitingSheetOnParent(window());
    dispatchPreferenceAction(PreferencesMainActionCreator::deviceDelete(device->DeviceSerialNo),
                             "delScanner()");
}

// Called by updateOnMain when the state brings a new or altered entry about profiles left on the
// scanner. The sheet is closed first, so the message does not open on top of it.
void QVScannerSettingViewController::deleteProfileOnScanner() {
    if (delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->closeWaitingSheet();
    showMessage(window(), ManagerCode::deleteScannerReserveErr);
}

// ---- the other actions ----

void QVScannerSettingViewController::showScannerDetailInfo() {
    openWindow(PreferenceState::scannerDetailWindow, {}, "showScannerDetailInfo(_:)");
}

void QVScannerSettingViewController::showConsumeInfo() {
    openWindow(PreferenceState::consumeWindow, {}, "showConsumeInfo(_:)");
}

void QVScannerSettingViewController::clickIPAddressSet() {
    const auto device = getDeviceInfo();
    if (!device) return;
    openWindow(PreferenceState::IPAddressWindow,
               QVariantList{device->DeviceSerialNo, QVariant::fromValue(*device)}, "clickIPAddressSet(_:)");
}

void QVScannerSettingViewController::clickCertificateEntry() {
    const auto device = getDeviceInfo();
    if (!device) return;
    openWindow(PreferenceState::certificateEntryWindow, device->DeviceSerialNo, "clickCertificateEntry(_:)");
}

void QVScannerSettingViewController::clickAutoPower() {
    const auto device = getDeviceInfo();
    if (!device) return;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(T::showAutoPowerOffWindow, QVariant::fromValue(*device)),
        "clickAutoPower(_:)");
}

void QVScannerSettingViewController::connectDeviceAction() {
    const auto device = getDeviceInfo();
    if (!device) {
        QVLOG_ERROR("deviceInfo is nil");
        return;
    }
    // The model picks the help topic: wireless ones open the page about failed connections, the
    // others the USB page.
    if (isWireless(device->DeviceType))
        qv::profiles::QVHelp::openURLInBrowser(device->DeviceType, QStringLiteral("tb_connect_cannot"), 0,
                                               false, {}, {});
    else
        qv::profiles::QVHelp::openURLInBrowser(device->DeviceType, QStringLiteral("tb_connect_usb"), 0, true,
                                               {}, QStringLiteral("QVDazu301"));
}

void QVScannerSettingViewController::profileSyncHelpAction() {
    qv::profiles::QVHelp::openURLInBrowser(-1, QStringLiteral("ope_profile_sync"), 0, false, {}, {});
}

void QVScannerSettingViewController::clickWifiSet() {
    const auto device = getDeviceInfo();
    // The tool is meant for wireless models; it receives the type number as its single argument.
    if (!device || !isWireless(device->DeviceType)) return;
    isLauchedWifiTool = true;
    launchApp(qint64(QVPAppType::QueltQvWifiTool), {QString::number(device->DeviceType)}, window(), true);
}

// Either explains why the update cannot start or asks the daemon for it. The check uses
// selectDeviceState, which is 0 after each reset, so a click before the scanner's state has
// arrived gets the not-connected message.
void QVScannerSettingViewController::updateFirmware() {
    const auto device = getDeviceInfo();
    if (!device) {
        QVLOG_ERROR("deviceInfo is nil");
        return;
    }
    if (const auto message = firmwareUpdateMessage(selectDeviceState, device->DeviceType)) {
        showMessage(window(), EnvCode(*message));
        return;
    }
    // Shown before the request goes out; firmUpdate or the end of the update tool takes it down.
    if (!updateWaitingCtl->m_bSheetShowing())
        updateWaitingCtl->showWaitingSheetOnParent(window(), int(device->DeviceType));
    dispatchPreferenceAction(PreferencesMainActionCreator::firmUpdate(device->DeviceSerialNo),
                             "updateFirmware(_:)");
}

// Sets the field and receptionPort together, so the number to fall back on matches what was last
// shown.
void QVScannerSettingViewController::showPort(qint64 port) {
    if (qv::appkit::isArabicOC()) {
        // The language's digits, without grouping: a port is not an amount.
        QLocale digits;
        // Without this option 53220 would be written with a group separator, which portValue's
        // digit test refuses.
        digits.setNumberOptions(QLocale::OmitGroupSeparator);
        txtPort->setText(digits.toString(port));
    } else {
        txtPort->setText(QString::number(port));
    }
    receptionPort = port;
}

// Runs when editing ends. Unusable text is replaced by the current port and an unchanged one is
// ignored. A new one is just dispatched here; receptionPort follows when updateOnMain sees the
// changed state.
void QVScannerSettingViewController::changeReceptionPort() {
    const auto value = portValue(txtPort->text());
    if (!value) {
        showPort(receptionPort);
        return;
    }
    if (*value == receptionPort) return;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::changeCommonData(QStringLiteral("ReceptionPort"), *value, 0),
        "changeReceptionPort(_:)");
}

void QVScannerSettingViewController::doDefault() {
    // Nothing needs saving when the default is already in force, but the field is rewritten in
    // case it holds unfinished typing.
    if (receptionPort == kDefaultPort) {
        showPort(kDefaultPort);
        return;
    }
    dispatchPreferenceAction(
        PreferencesMainActionCreator::changeCommonData(QStringLiteral("ReceptionPort"), kDefaultPort, 0),
        "doDefault(_:)");
}

void QVScannerSettingViewController::clickNetworkTimeSet() {
    // Uses the same sheet as adding and deleting, so an error in the preferences status ends this
    // wait too.
    if (!delScanWaitingCtl->m_bSheetShowing()) {
        if (!window())
            QVLOG_ERROR("window is nil");
        else
            delScanWaitingCtl->showWaitingSheetOnParent(window());
    }
    const auto device = getDeviceInfo();
    if (!device) {
        if (delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->closeWaitingSheet();
        return;
    }
    QPointer<QVScannerSettingViewController> self(this);
    // Copied now, so the window that opens later concerns the scanner asked about, even if the
    // selection has changed by then.
    const QString serial = device->DeviceSerialNo;
    qv::profiles::QVTaskController::shared().XPCGetNTPInfo(
        serial,
        [self, serial](const qv::profiles::NTPInfoResult& r) {
            // The answer may come on another thread and is moved to the application's. It is
            // posted to the application object because the page may already be gone, which is
            // checked once the call runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, serial, r] {
                    if (!self) return;
                    if (self->delScanWaitingCtl->m_bSheetShowing())
                        self->delScanWaitingCtl->closeWaitingSheet();
                    // Both fields are needed to open the window; an answer without them just takes
                    // the sheet down and is logged.
                    if (!r.ServerType || !r.ServerName) {
                        QVLOG_ERROR("reply is nil");
                        return;
                    }
                    // Type 0 is handed to the window as 1, and other types pass unchanged.
                    const qint64 tag = *r.ServerType == 0 ? 1 : *r.ServerType;
                    openWindow(PreferenceState::networkTimeSetWindow,
                               QVariantList{serial, tag, *r.ServerName, false}, "clickNetworkTimeSet(_:)");
                },
                Qt::QueuedConnection);
        },
        [self](const auto& error) {
            // Made into text here, because the error is a reference that the queued call could not
            // rely on.
            const QString text = QStringLiteral("%1 %2").arg(error.code).arg(error.localizedFailureReason);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, text] {
                    if (!self) return;
                    if (self->delScanWaitingCtl->m_bSheetShowing())
                        self->delScanWaitingCtl->closeWaitingSheet();
                    QVLOG_ERROR("clickNetworkTimeSet(_:): %s", qPrintable(text));
                },
                Qt::QueuedConnection);
        });
}

// Sends the box's new position for the selected scanner. The click has already switched the box,
// so isChecked is the wanted value. The sheet stays up after a successful dispatch until
// updateOnMain sees the changed setting or an error.
void QVScannerSettingViewController::changeProfileSync(QCheckBox* sender) {
    if (!profileSyncWaitingCtl->m_bSheetShowing()) {
        if (!window())
            QVLOG_ERROR("window is nil");
        else
            profileSyncWaitingCtl->showWaitingSheetOnParent(window());
    }
    const auto device = getDeviceInfo();
    if (!device) {
        if (profileSyncWaitingCtl->m_bSheetShowing()) profileSyncWaitingCtl->closeWaitingSheet();
        QVLOG_ERROR("Get deviceInfo is Failed.");
        return;
    }
    const QVariantMap value{{QStringLiteral("ProfileSyncValue"), qint64(sender->isChecked() ? 1 : 0)},
                            {QStringLiteral("DeviceSerialNo"), device->DeviceSerialNo}};
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    // An exception means that no state change will follow to end the wait, so the sheet is closed
    // here.
    try {
        store->dispatch(
            PreferencesMainActionCreator::changeCommonData(QStringLiteral("ProfileSync"), value, 0));
    } catch (const std::exception& e) {
        if (profileSyncWaitingCtl->m_bSheetShowing()) profileSyncWaitingCtl->closeWaitingSheet();
        QVLOG_ERROR("changeProfileSync(_:): %s", e.what());
    }
}

// ---- the preferences state ----

std::pair<QVariant, QVariant> QVScannerSettingViewController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// Both boxes carry the same value, so whichever one a model shows is right. Values other than 1
// count as off.
void QVScannerSettingViewController::setSyncBoxes(qint64 value) {
    const Qt::CheckState s = value == 1 ? Qt::Checked : Qt::Unchecked;
    btnTamarackProfileSync->setCheckState(s);
    btnTamarackProfileSyncTamarackL->setCheckState(s);
}

void QVScannerSettingViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    // Any error the preferences status reports ends the waiting of an addition, a deletion, a
    // time-server query and a synchronisation change.
    const QVariant status = newValue.toMap().value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
    const bool statusIsParam = status.userType() == qMetaTypeId<PreWndActionParam>();
    // A status of another type becomes an empty param, whose invalid error lets the tests below
    // run without a special case.
    const PreWndActionParam param = statusIsParam ? status.value<PreWndActionParam>() : PreWndActionParam{};
    if (statusIsParam && param.error.isValid()) {
        if (delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->closeWaitingSheet();
        if (profileSyncWaitingCtl->m_bSheetShowing()) profileSyncWaitingCtl->closeWaitingSheet();
    }

    // An unreadable new state still redraws the list, from the scanners already held.
    const auto now = decode(newValue, true);
    if (!now) {
        reloadDeviceList();
        return;
    }
    const auto before = decode(oldValue, false);
    // A changed device list, or an old state that cannot be read, leads to a full refresh that
    // ends the update; the finer comparisons below are then not made.
    if (!before || before->devices != now->devices) {
        // The order matters: setSelectRow searches this array, and reloadDeviceList then selects
        // the row found.
        scanSettingViewDevicesArr = sortedByCreation(now->devices);
        if (now->fromMenu) setSelectRow();
        reloadDeviceList(now->fromMenu);
        if (delScanWaitingCtl->m_bSheetShowing()) delScanWaitingCtl->closeWaitingSheet();
        setSyncBoxes(now->common.ProfileSync);
        // Comes after the reload, which clears the port field when the list is empty.
        showPort(now->common.ReceptionPort);
        return;
    }

    // The entry stays in the state, so the message is shown only when it is new or differs from
    // the previous one.
    const auto errNow = dictIn(newValue, PREFERENCESINFO_KEY_DEL_PROFILESONSCANNER);
    const auto errBefore = dictIn(oldValue, PREFERENCESINFO_KEY_DEL_PROFILESONSCANNER);
    if (errNow && (!errBefore || !qv::profiles::compareDictionaries(*errNow, *errBefore)))
        deleteProfileOnScanner();

    const auto menuNow = dictIn(newValue, PREFERENCESINFO_KEY_OPENFROMMENU);
    const auto menuBefore = dictIn(oldValue, PREFERENCESINFO_KEY_OPENFROMMENU);
    // menuNow can be read without a test, as decode has already insisted that the new state holds
    // this dictionary. A request equal to the previous one is not carried out again.
    if (now->fromMenu && (!menuBefore || !qv::profiles::compareDictionaries(*menuNow, *menuBefore))) {
        setSelectRow();
        reloadDeviceList(true);
    }

    // An unchanged value normally needs nothing. The exception is a refused save: the user's click
    // has already moved the box, so it is put back to the value in the state.
    if (now->common.ProfileSync == before->common.ProfileSync) {
        const qint64 configSaveErr = qint64(ManagerCode::configSaveErr);
        const auto error = param.error.userType() == qMetaTypeId<qv::profiles::WndActionError>()
                               ? std::optional(param.error.value<qv::profiles::WndActionError>())
                               : std::nullopt;
        const bool refused = statusIsParam && error &&
                             error->kind == qv::profiles::WndActionError::Kind::manager &&
                             error->code == configSaveErr;
        if (refused) setSyncBoxes(now->common.ProfileSync);
    } else {
        // The new value has arrived, which is what the sheet put up by changeProfileSync was
        // waiting for.
        if (profileSyncWaitingCtl->m_bSheetShowing()) profileSyncWaitingCtl->closeWaitingSheet();
        setSyncBoxes(now->common.ProfileSync);
    }
    // Rewritten only on a real change, so other updates leave a port that is being typed alone.
    if (now->common.ReceptionPort != before->common.ReceptionPort) showPort(now->common.ReceptionPort);
}

} // namespace qv::preferences
