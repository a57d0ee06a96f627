/*
 * Connects to a scanner by an IPv4 address typed as four octets. OK dispatches the address and
 * locks the window; connectionAnswered then shows success, returns to editing after a warning, or
 * opens a second window for admission, whose result comes back as a notification to
 * deviceAdmitCheck. Both answers can lead to a second, forced attempt with the same address.
 * IPAddressDesign ends an attempt either way, and on success it also stores the address with the
 * device. A hidden Cancel button marks the success state, in which OK just closes.
 */
#include "qv/preferences/controller/QVIPAddressWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "qv/appkit/Appearance.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QUuid>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVDevice;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;

namespace {

// Device type treated specially twice: doOk forces the connection for it, and linkAction opens
// another help page.
constexpr qint64 kPlover = 50;
constexpr int kHolderNameMax = 64;

// Without a state the map is empty, so lookups in it find nothing and callers need no check of
// their own.
QVariantMap preferenceSlice() {
    const auto state = preferencesSnapshot();
    return state ? state->value(QLatin1String(kPreferenceCommonKey)).toMap() : QVariantMap{};
}

// Tries the digits of the default locale, which fillOctets writes in Arabic, then plain ones.
// Leading zeros do not count, so "010" is 10; text neither reading accepts gives 0.
qint64 octetValue(const QLineEdit* field) {
    bool ok = false;
    const qint64 v = QLocale().toLongLong(field->text(), &ok);
    return ok ? v : QLocale::c().toLongLong(field->text());
}

// Takes codes of both error enums used here. The answer arrives in the callback, so callers pass
// one that checks whether the controller still exists.
template <class Code>
void show(QWidget* on, Code code, QVariantList arguments, QVProfileMessage::Callback done) {
    QVProfileError e;
    e.value = code;
    QVProfileMessage::showMessage(on, e, arguments, QVProfileMessage::AlertStyle::Warning, std::move(done));
}

} // namespace

// Gives the nearest accepted value, or nothing when v is fine as it is. For octet 1, 0 becomes 1,
// 127 becomes 126 and 240 becomes 223; for octets 2 and 3, 300 becomes 255; for octet 4, 0 becomes
// 1 and 255 becomes 254.
std::optional<int> QVIPAddressWindowController::correctedOctet(int octet, qint64 v) {
    switch (octet) {
    case 1:
        if (v < 1) return 1;
        if (v == 127) return 126;
        if (v >= 224) return 223;
        return std::nullopt;
    case 2:
    case 3:
        if (v > 255) return 255;
        if (v < 0) return 0;
        return std::nullopt;
    case 4:
        if (v < 1) return 1;
        if (v >= 255) return 254;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> QVIPAddressWindowController::octetsOf(const QString& address) {
    // Empty parts are dropped before counting: "10..0.1" has three parts and is refused, while
    // "10.0.0.1." still has four. Whether the parts are numbers is not checked here.
    const QStringList parts = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    return parts;
}

// Fits a name into one line of a message. Each line break character becomes a space, so "\r\n"
// turns into two, and the result is cut to 64 characters.
QString QVIPAddressWindowController::holderName(const QString& name) {
    QString plain = name;
    plain.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return plain.left(kHolderNameMax);
}

QVIPAddressWindowController::QVIPAddressWindowController(QWidget* parentWindow, QObject* parent)
    : QObject(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    dialog->onClose = [this] {
        // An attempt in progress cannot be left by closing the dialog, just as Cancel is disabled
        // then.
        if (connecting_) return;
        doCancel();
    };
    dialog->setObjectName(QStringLiteral("QVIPAddressWnd"));
    dialog->setWindowTitle(localizedString("IDS_IPADDRESS_WINDOWTITLE"));
    dialog->setModal(true);
    dialog->setMinimumWidth(459);
    auto* layout = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    waittingImg = new QLabel(QStringLiteral("…"), dialog);
    waittingImg->setObjectName(QStringLiteral("waittingImg"));
    waittingImg->hide();
    txtDes = new QLabel(localizedString("IDS_IPADDRESS_DES"), dialog);
    txtDes->setWordWrap(true);
    top->addWidget(waittingImg);
    top->addWidget(txtDes, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Builds one field and adds it to the row, with a dot after the first three. The calls below
    // must therefore run in the order 1 to 4.
    const auto octet = [&](int tag) {
        auto* f = new QLineEdit(dialog);
        f->setObjectName(QStringLiteral("txtIP%1").arg(tag));
        // Read back in controlTextDidChange to know which octet's range applies.
        f->setProperty("tag", tag);
        f->setMaxLength(3);
        f->setFixedWidth(44);
        f->setAlignment(Qt::AlignCenter);
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), f));
        // textEdited fires for the user's edits only, so filling or correcting a field with
        // setText does not start the range check again.
        connect(f, &QLineEdit::textEdited, this, [this, f] { controlTextDidChange(f); });
        row->addWidget(f);
        if (tag < 4) row->addWidget(new QLabel(QStringLiteral("."), dialog));
        return f;
    };
    txtIP1 = octet(1);
    txtIP2 = octet(2);
    txtIP3 = octet(3);
    txtIP4 = octet(4);
    row->addStretch();
    // The address reads left to right in every language.
    for (QLineEdit* f : octets())
        f->setLayoutDirection(Qt::LeftToRight);
    layout->addLayout(row);
    txtLink = new qv::dazu::QVLinkedTextField(dialog);
    txtLink->setTextFormat(Qt::RichText);
    // The label shows rich text for the underline, so the translated string is escaped to keep "&"
    // or "<" in it from being read as markup.
    txtLink->setText(
        QStringLiteral("<u>%1</u>").arg(localizedString("IDS_IPADDRESS_HELPLINK").toHtmlEscaped()));
    txtLink->awakeFromNib();
    txtLink->action = [this](qv::dazu::QVLinkedTextField*) { linkAction(); };
    layout->addWidget(txtLink);
    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), dialog);
    btnHelp->setFixedSize(24, 24);
    btnOk = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOk->setObjectName(QStringLiteral("QVPIPAddressBtnOk"));
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPIPAddressBtnCancel"));
    for (QPushButton* b : {btnOk, btnCancel, btnHelp})
        b->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
    connect(btnOk, &QPushButton::clicked, this, &QVIPAddressWindowController::doOk);
    connect(btnCancel, &QPushButton::clicked, this, &QVIPAddressWindowController::doCancel);
    connect(btnHelp, &QPushButton::clicked, this, &QVIPAddressWindowController::helpAction);
    btnCancel->setFocus();

    QPointer<QVIPAddressWindowController> self(this);
    // Wraps a handler so that it runs later from this object's event loop instead of inside the
    // notification's sender. The user info is copied for that, and the pointer is checked twice,
    // as the controller can go between the posting and the run.
    const auto queued = [self](std::function<void(QVIPAddressWindowController*, const QVariantMap&)> f) {
        return [self, f](const qv::Notification& n) {
            if (!self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, f, info = n.userInfo] {
                    if (self) f(self.data(), info);
                },
                Qt::QueuedConnection);
        };
    };
    auto& centre = qv::NotificationCenter::defaultCenter();
    // The tokens are kept because the destructor needs them to take the observers out again.
    observers_ << centre.addObserver(QStringLiteral("QVPreDeviceAdmitCheck"), nullptr,
                                     queued([](auto* w, const QVariantMap& m) { w->deviceAdmitCheck(m); }));
    observers_ << centre.addObserver(QStringLiteral("QVResetIPAddressWnd"), nullptr,
                                     queued([](auto* w, const QVariantMap&) { w->IPAddressDesign(false); }));
}

QVIPAddressWindowController::~QVIPAddressWindowController() {
    for (qv::ObserverToken t : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(t);
}

// Undoes what an earlier showing may have left: success hides Cancel and disables the octets, and
// an attempt locks everything.
void QVIPAddressWindowController::prepareShowWindow(const QVariant& param) {
    editTag = 0;
    txtDes->setText(localizedString("IDS_IPADDRESS_DES"));
    setConnecting(false);
    btnCancel->show();
    btnCancel->setFocus();
    const QVariantList list = param.toList();
    // Expects a list that starts with the serial number and ends with the QVDevice. Anything else
    // leaves the device of the earlier showing in place.
    if (!list.isEmpty() && list.first().typeId() == QMetaType::QString &&
        list.last().userType() == qMetaTypeId<QVDevice>()) {
        deviceSerialNo = list.first().toString();
        selDevice = list.last().value<QVDevice>();
    }
    // Has to come after the serial number is set, since getScannerIp looks the device up by it.
    fillOctets();
}

// Prefers the address stored with the device. If that is empty, the list of scanners connected
// over Wi-Fi is searched for the same MAC address. An empty result means no address is known.
QString QVIPAddressWindowController::getScannerIp() const {
    const QVariantMap slice = preferenceSlice();
    const auto common = qv::profiles::comSettingFrom(slice.value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
    const auto devices = qv::profiles::devicesFrom(slice.value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
    if (!common || !devices) return {};
    // Points into the local device list, so it must not outlive this call.
    const QVDevice* record = nullptr;
    for (const QVDevice& d : *devices)
        if (d.DeviceSerialNo == deviceSerialNo) {
            record = &d;
            break;
        }
    if (record && !record->Ip.isEmpty()) return record->Ip;
    for (const QVariantMap& entry : common->WifiConnectedScanner) {
        const QVariantMap info = entry.value(QStringLiteral("AutoConnectInfo_ScannerInfo")).toMap();
        const QVariant mac = info.value(QStringLiteral("MacAddress"));
        const QVariant ip = info.value(QStringLiteral("Ip"));
        if (mac.typeId() != QMetaType::QString || ip.typeId() != QMetaType::QString) continue;
        // A device that is not in the list has no MAC address to compare, so no entry can match.
        if (record && record->MacAddress == mac.toString()) return ip.toString();
    }
    return {};
}

// Without a usable address all four fields are cleared and OK is off until the user has filled
// them.
void QVIPAddressWindowController::fillOctets() {
    const auto parts = octetsOf(getScannerIp());
    for (int i = 0; i < 4; ++i) {
        QString text = parts ? (*parts)[i] : QString();
        if (parts && qv::appkit::isArabicOC()) {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            // A part that is not a number is shown as it stands.
            if (ok) text = QLocale().toString(v);
        }
        octets()[i]->setText(text);
    }
    btnOk->setEnabled(parts.has_value());
}

void QVIPAddressWindowController::controlTextDidChange(QLineEdit* field) {
    bool full = true;
    for (QLineEdit* f : octets())
        full = full && !f->text().isEmpty();
    btnOk->setEnabled(full);
    // An emptied field is no range error: the user must be able to clear it and type anew.
    if (field->text().isEmpty()) return;
    // Remembered for the callback below, which runs only after the warning has been answered.
    editTag = field->property("tag").toInt();
    if (!correctedOctet(editTag, octetValue(field))) return;
    QPointer<QVIPAddressWindowController> self(this);
    show(dialog_.get(), QVProfileError::QVEnvErrorCode::IPAddressOutOfRange, {}, [self](int) {
        // prepareShowWindow may have set editTag to 0 in the meantime; then there is no field to
        // correct.
        if (!self || self->editTag < 1 || self->editTag > 4) return;
        QLineEdit* f = self->octets()[self->editTag - 1];
        // The value is read and judged again, as the field may have changed while the warning was
        // up. For 300 in the second field, 255 is written.
        if (const auto fixed = correctedOctet(self->editTag, octetValue(f)))
            f->setText(qv::appkit::isArabicOC() ? QLocale().toString(*fixed) : QString::number(*fixed));
    });
}

QString QVIPAddressWindowController::typedAddress() const {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(octetValue(txtIP1))
        .arg(octetValue(txtIP2))
        .arg(octetValue(txtIP3))
        .arg(octetValue(txtIP4));
}

void QVIPAddressWindowController::dispatchDesign(qint64 forceConnect) {
    dispatchPreferenceAction(
        PreferencesMainActionCreator::IPAddressDesign(typedAddress(), deviceSerialNo, forceConnect),
        "doOk(_:)");
}

// Also sets the flag that blocks closing the dialog, so the flag and the disabled controls cannot
// drift apart.
void QVIPAddressWindowController::setConnecting(bool connecting) {
    connecting_ = connecting;
    for (QLineEdit* f : octets())
        f->setEnabled(!connecting);
    for (QWidget* w : std::initializer_list<QWidget*>{btnOk, btnCancel, btnHelp, txtLink})
        w->setEnabled(!connecting);
    waittingImg->setVisible(connecting);
}

void QVIPAddressWindowController::doOk() {
    // isHidden() tells whether the button itself was hidden, whatever the state of the dialog
    // around it.
    if (btnCancel->isHidden()) {
        closeWindow();
        return;
    }
    const QVDevice selected = getSelectScanner();
    // The comparison covers both devices before the choice is made: if either the selected scanner
    // or the one passed in is of type 50, 1 is sent, otherwise 0.
    dispatchDesign(selected.DeviceType == kPlover || selDevice.DeviceType == kPlover ? 1 : 0);
    txtDes->setText(localizedString("IDS_IPADDRESS_DES_CONNECTING"));
    setConnecting(true);
}

// Used when the user or the scanner has agreed. The lock from doOk still holds the fields, so the
// address sent is the one first tried.
void QVIPAddressWindowController::scannerForceConnect() {
    dispatchDesign(1);
}

void QVIPAddressWindowController::IPAddressDesign(bool isDesigned) {
    // Must come before the success branch: it enables the octets, which that branch then disables
    // again, while OK stays enabled for closing.
    setConnecting(false);
    if (isDesigned) {
        for (QLineEdit* f : octets())
            f->setEnabled(false);
        btnOk->setFocus();
        btnCancel->hide();
        txtDes->setText(localizedString("IDS_IPADDRESS_DES_CONNECTSUCCESS"));
        // The address kept is the one connected to: the octets' values ("010" is 10).
        const QString address = typedAddress();
        const auto devices =
            qv::profiles::devicesFrom(preferenceSlice().value(QLatin1String(PREFERENCESINFO_KEY_DEVICES)));
        // Without a device list the success still shows; only storing the address is skipped.
        if (!devices) return;
        // Each device is copied, so the change is made to the copy and reaches the state only
        // through the action.
        for (QVDevice d : *devices)
            if (d.DeviceSerialNo == deviceSerialNo) {
                d.Ip = address;
                dispatchPreferenceAction(
                    PreferencesMainActionCreator::plain(PreferencesMainActionTypes::changeDeviceIp,
                                                        QVariant::fromValue(d)),
                    "changeSelectDevice(Ip:)");
                return;
            }
        return;
    }
    // After a failure the typed address is left in the fields, so the user can correct it and try
    // again.
    btnCancel->show();
    btnCancel->setFocus();
    txtDes->setText(localizedString("IDS_IPADDRESS_DES"));
}

void QVIPAddressWindowController::connectionAnswered(const QVariant& error) {
    using UI = QVProfileError::QVUIErrorCode;
    using Env = QVProfileError::QVEnvErrorCode;
    QPointer<QVIPAddressWindowController> self(this);
    const auto back = [self](int) {
        if (self) self->IPAddressDesign(false);
    };
    // A string is the name to put into the question whether to connect anyway. The first button
    // starts the forced attempt; any other answer returns to editing.
    if (error.typeId() == QMetaType::QString) {
        show(dialog_.get(), UI::scannerToPcConnect, {holderName(error.toString())}, [self](int answer) {
            if (!self) return;
            if (answer == qv::profiles::kAlertFirstButtonReturn)
                self->scannerForceConnect();
            else
                self->IPAddressDesign(false);
        });
        return;
    }
    // An integer or a WndActionError supplies the code, and an invalid variant means success. Any
    // other type keeps -1 and ends in the general error below.
    qint64 code = -1;
    if (qv::plist::variantIsInteger(error))
        code = error.toLongLong();
    else if (error.userType() == qMetaTypeId<qv::profiles::WndActionError>())
        code = error.value<qv::profiles::WndActionError>().code;
    else if (!error.isValid())
        code = 0;
    switch (code) {
    case 0:
        IPAddressDesign(true);
        return;
    case 6:
        // No return to editing here: the window stays locked until deviceAdmitCheck brings the
        // result.
        deviceAdmitWndOpen();
        return;
    case 2:
        show(dialog_.get(), Env::IPAddressDesignError2, {}, back);
        return;
    case 4:
        show(dialog_.get(), UI::scannerNotFind, {}, back);
        return;
    case 5:
        show(dialog_.get(), UI::scannerProfileLimit, {}, back);
        return;
    default:
        show(dialog_.get(), Env::IPAddressDesignError1, {}, back);
        return;
    }
}

// Opens the check window on top of this one, which is therefore named as the window before it.
// Type and name come from the device given to prepareShowWindow.
void QVIPAddressWindowController::deviceAdmitWndOpen() {
    PreWndActionParam p;
    p.windowID = PreferenceState::scanCheckAgainWindow;
    p.beforeWindowID = PreferenceState::IPAddressWindow;
    p.action = PreWndAction::open;
    p.modal = true;
    p.param = QVariantList{selDevice.DeviceType, selDevice.DeviceName, true};
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "deviceAdmitWndOpen()");
}

void QVIPAddressWindowController::closeCheckAgainWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::scanCheckAgainWindow;
    p.beforeWindowID = PreferenceState::IPAddressWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeCheckAgainWindow()");
}

void QVIPAddressWindowController::deviceAdmitCheck(const QVariantMap& info) {
    using UI = QVProfileError::QVUIErrorCode;
    // The check window goes first, whatever the result, so that a warning appears over this
    // window.
    closeCheckAgainWindow();
    const QVariant admit = info.value(QStringLiteral("DeviceAdmit"));
    // A notification without an integer result ends the attempt silently and returns to editing.
    if (!qv::plist::variantIsInteger(admit)) {
        IPAddressDesign(false);
        return;
    }
    QPointer<QVIPAddressWindowController> self(this);
    const auto back = [self](int) {
        if (self) self->IPAddressDesign(false);
    };
    switch (admit.toLongLong()) {
    case 0:
        // Admitted: the attempt goes on with force, and the window stays locked until the next
        // answer.
        scannerForceConnect();
        return;
    case 1:
        show(dialog_.get(), UI::deviceAdmitFailed, {}, back);
        return;
    case 2:
        show(dialog_.get(), UI::deviceAdmitCancelOrTimeOut, {}, back);
        return;
    case 3:
        show(dialog_.get(), UI::deviceAdmitInUse, {}, back);
        return;
    default:
        IPAddressDesign(false);
        return;
    }
}

void QVIPAddressWindowController::doCancel() {
    closeWindow();
}

void QVIPAddressWindowController::closeWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::IPAddressWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    // A new id each time makes two close requests differ even though everything else in them is
    // equal.
    p.param = QVariantMap{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeWindow()");
}

void QVIPAddressWindowController::helpAction() {
    qv::profiles::QVHelp::openURLInBrowser(getSelectScannerType(), QStringLiteral("wf_info_ip"), 0, false, {},
                                           {});
}

void QVIPAddressWindowController::linkAction() {
    // For type 50 both the page and the flag after the 0 change; other types get the same page as
    // the help button.
    const bool plover = getSelectScannerType() == kPlover;
    qv::profiles::QVHelp::openURLInBrowser(
        getSelectScannerType(), plover ? QStringLiteral("wf_wifitool_ip") : QStringLiteral("wf_info_ip"), 0,
        plover, {}, QStringLiteral("QVDazu302"));
}

} // namespace qv::preferences
