// The magnification tool's start-up, window, device arrival and removal, reads and writes.

#include "QVMagAdjustController.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/device/QVDevCtlEgret.h"
#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/QVDevCtlHeron.h"
#include "qv/device/QVDevCtlPetrel.h"
#include "qv/device/QVDevCtlThrush.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/device/QVIOServiceClient.h"
#include "qv/device/QVMagAdjustValue.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/devicetrace/SuitePrograms.h"
#include "qv/strings/LocalizedString.h"
#include "qv/usb/UsbBackend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <syslog.h>
#include <unistd.h>

namespace qv::magadjust {

namespace {

using namespace qv::device;

// The first three are compared with the driver's LastError() after CreateDevice, while
// kFirmwareDownloadFailed is compared with the result of CreateDevice itself.
constexpr uint32_t kNoResources = 0xe00002be, kNoDevice = 0xe00002c0, kNotResponding = 0xe00002ed;
constexpr uint32_t kFirmwareDownloadFailed = 0x10009;

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The window: its close box is Cancel.
class MagAdjustWindow : public QWidget {
public:
    explicit MagAdjustWindow(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from closing the window on its own. The callback runs
        // doCancel, whose exitApp hides it, and the controller goes on owning the widget.
        event->ignore();
        m_onClose();
    }

private:
    std::function<void()> m_onClose;
};

// The fallback depends on the step. A type outside the five cases is named one way while the
// scanner is being opened and as the Condor once OK has been pressed.
QString shortName(uint8_t type, bool okStep) {
    switch (type) {
    case HW_RAVEN:
        return QStringLiteral("Raven");
    case HW_FALCON:
        return QStringLiteral("Falcon");
    case HW_KESTREL:
        return QStringLiteral("Kestrel");
    case HW_PLOVER:
        return QStringLiteral("Plover");
    case HW_CONDOR:
        return QStringLiteral("Condor");
    default:
        return okStep ? QStringLiteral("Condor") : QStringLiteral("unkown device");
    }
}

} // namespace

QVMagAdjustController::QVMagAdjustController(MagAdjustPlatform platform) : m_platform(std::move(platform)) {}

QVMagAdjustController::~QVMagAdjustController() {
    // After exitApp this finds the watch flag cleared and the slots empty, so it does nothing a
    // second time. The daemon is not started again here, only in exitApp.
    releaseDevice();
}

// Returns the owning pointer by reference, so deviceChange can empty and refill the slot in place.
// Slot::None shares the Curlew's pointer through the default case.
std::unique_ptr<QVDevCtl>& QVMagAdjustController::slot(Slot s) {
    switch (s) {
    case Slot::Petrel:
        return m_PetrelDevCtl;
    case Slot::Thrush:
        return m_ThrushDevCtl;
    case Slot::Wren:
        return m_WrenDevCtl;
    case Slot::Egret:
        return m_EgretDevCtl;
    case Slot::Heron:
        return m_HeronDevCtl;
    case Slot::Finch:
        return m_FinchDevCtl;
    default:
        return m_CurlewDevCtl;
    }
}

void QVMagAdjustController::setMagAdjust(float value) {
    // Rounding goes through text: 0.26 is formatted as "0.3" and parsed back to 0.3, so the stored
    // value and the field agree. The field is null until buildWindow has run, and until then only
    // the member is set.
    m_fAdjust = QString::number(double(value), 'f', 1).toFloat();
    if (m_textAdjust) m_textAdjust->setText(QString::number(double(m_fAdjust), 'f', 1));
}

void QVMagAdjustController::setMagAdjustReturn(float value) {
    m_fAdjustReturn = QString::number(double(value), 'f', 1).toFloat();
    if (m_textAdjust_Return) m_textAdjust_Return->setText(QString::number(double(m_fAdjustReturn), 'f', 1));
}

// ------------------------------------------------------------------------------------------ alerts

void QVMagAdjustController::stop(const char* key, const QString& message) {
    // Once the tool has ended, later failures stay silent, so a chain of failing steps shows a
    // single message. Callers must return straight after stop, because exitApp destroys the device
    // objects and the driver.
    if (m_bEnded) return;
    qv::appkit::Alert alert;
    alert.key = QLatin1String(key);
    alert.title = text("AlertPanelTitle");
    alert.message = message.isEmpty() ? text(key) : message;
    alert.buttons = {text("AlertOKBtn")};
    // While this flag is set switchHandler ignores session changes, so the device is not released
    // or reopened underneath an open alert.
    m_bRunAlertOnce = true;
    qv::appkit::AlertPresenter::current().runModal(alert);
    m_bRunAlertOnce = false;
    exitApp();
}

int QVMagAdjustController::ask(const char* key, const char* defaultButton, const char* otherButton,
                               const QString& title, const QString& informative) {
    qv::appkit::Alert alert;
    alert.key = QLatin1String(key);
    alert.title = text("AlertPanelTitle");
    // A given title takes the place of the key's own text as the main message. The key still
    // identifies the alert.
    alert.message = title.isEmpty() ? text(key) : title;
    alert.informative = informative;
    alert.buttons = {text(defaultButton), text(otherButton)};
    alert.escapeButton = 1;
    m_bRunAlertOnce = true;
    const int answer = qv::appkit::AlertPresenter::current().runModal(alert);
    m_bRunAlertOnce = false;
    // Every answer but the first button counts as 1, so Escape, mapped to button 1 above, means
    // the same as Cancel.
    return answer == 0 ? 0 : 1;
}

// -------------------------------------------------------------------------- fast user switching

void QVMagAdjustController::watchSession() {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus or a login session the tool simply runs unwatched: m_bCurrentUser
    // starts as true and then stays so.
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    call << uint(::getpid());
    // This blocks the start-up for up to five seconds if the login manager does not answer.
    const QDBusReply<QDBusObjectPath> session = bus.call(call, QDBus::Block, 5000);
    if (!session.isValid()) {
        syslog(LOG_WARNING, "The login session cannot be watched: %s", qPrintable(session.error().message()));
        return;
    }
    // The slot is matched by its text signature at run time. Renaming sessionPropertiesChanged or
    // changing its parameters still compiles, but the session changes would no longer arrive.
    bus.connect(QStringLiteral("org.freedesktop.login1"), session.value().path(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void QVMagAdjustController::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList&) {
    // The signal covers other interfaces and properties of the session too, so only a change that
    // carries Active is passed on.
    if (interface == QLatin1String("org.freedesktop.login1.Session") &&
        changed.contains(QStringLiteral("Active")))
        switchHandler(changed.value(QStringLiteral("Active")).toBool());
}

void QVMagAdjustController::switchHandler(bool active) {
    // Nothing is done before the start-up has opened a scanner, since awakeFromNib is still
    // working through its own steps until m_bIsUSBInit is set.
    if (!m_bIsUSBInit || m_bRunAlertOnce || m_bEnded) return;
    if (!active) {
        m_bCurrentUser = false;
        // States 1 and 2 are a read and a write of the scanner's memory in progress, which must
        // not lose the device halfway. Otherwise the scanner is released for the other session,
        // but its object stays in the slot until deviceChange replaces it.
        if (m_IsDeviceConnected && m_iAppState != 1 && m_iAppState != 2) {
            if (m_DeviceCtl) m_DeviceCtl->ReleaseDevice();
            m_IsDeviceConnected = false;
        }
        return;
    }
    m_bCurrentUser = true;
    // A removal during the other session has cleared m_bRealDeviceConnected without a message.
    // Reporting it again now, with this session active, shows the alert and ends the tool.
    if (!m_bRealDeviceConnected) return deviceChange(false, m_usbDriver.get());
    QPointer<QVMagAdjustController> self(this);
    // The scanner is reopened a second later, and only if this session is still the active one by
    // then. A quick switch back and forth therefore does not open it for the wrong user.
    QTimer::singleShot(1000, this, [self] {
        if (self && self->m_bCurrentUser) self->deviceChange(true, self->m_usbDriver.get());
    });
}

// ----------------------------------------------------------------------------------------- start-up

void QVMagAdjustController::awakeFromNib() {
    watchSession();
    if (const int rc = m_platform.adminRight()) {
        syslog(LOG_ERR, "checkAdminRight failed (%d)", rc);
        return stop("AlertUserUnaccessMsg");
    }
    if (m_platform.anotherCopyRuns()) return stop("AlertLaunchingMsg");
    // Each round asks about all the programs again, because the user may have closed one and
    // started another before pressing Try Again. The loop ends when the daemon has quit, or
    // through Cancel, which ends the tool.
    for (;;) {
        const bool manager = m_platform.programRuns(QStringLiteral("Quvindra Manager"));
        const bool trace = m_platform.programRuns(QStringLiteral("DeviceTracePull"));
        const bool home = m_platform.programRuns(QStringLiteral("QuvindraDazuMain"));
        const char* message = nullptr;
        if (manager || trace) {
            message = "AlertManagerLaunchedMsg";
        } else if (home) {
            message = "AlertDazuLaunchedMsg";
        } else {
            // The daemon is asked to quit only once nothing else holds the scanner.
            bool wasRunning = false;
            if (qv::devicetrace::quitScanDaemon(m_platform.daemon, &wasRunning)) {
                // Remembered so that exitApp starts the daemon again only if it was running before
                // the tool.
                if (wasRunning) m_bQvhResidentLaunched = true;
                break;
            }
            message = "AlertDazuLaunchedMsg";
        }
        if (ask(message, "AlertTryAgainBtn", "AlertCancelBtn") != 0) return exitApp();
    }

    // The driver must exist before the first report, because onUsbDevice returns at once without
    // it.
    m_usbDriver = std::make_unique<QVUSBDriver>(m_platform.usb(), this, nullptr, 51);
    // The scanners attached now are reported before the next step; the watch then reports what
    // arrives and goes later (the ones already reported are not reported twice).
    for (const qv::usb::UsbDeviceInfo& info : m_platform.usb().enumerate()) {
        onUsbDevice(info, true);
        // Handling a report can stop the tool, which also destroys m_usbDriver, so nothing below
        // may run after that.
        if (m_bEnded) return;
    }
    // Arrivals and removals are handled on the main thread: a report from the bus's own thread is
    // queued there, and dropped once the controller has gone.
    m_bHotplugStarted = true;
    // The flag is set before the call, so that a report handled during it which ends the tool
    // still makes releaseDevice stop the watch.
    const uint32_t watch =
        m_platform.usb().startHotplug([this](const qv::usb::UsbDeviceInfo& info, bool arrived) {
            if (qv::isMainThread())
                onUsbDevice(info, arrived);
            else
                qv::mainQueueAsync(this, [this, info, arrived] { onUsbDevice(info, arrived); });
        });
    // A watch that fails to start does not end the start-up, which goes on with the scanner
    // enumerate() has already found.
    if (watch != 0) m_bHotplugStarted = false;
    if (m_bEnded) return;
    // Also reached when deviceChange returned without a message because the device was gone or not
    // responding while it was opened.
    if (!m_DeviceCtl || !m_IsDeviceConnected) return stop("AlertConnectFailedMsg");
    m_bIsUSBInit = true;
    const uint16_t product = m_usbDriver->ProductID();
    const ProductRow* row = productRow(product);
    // A product can have a row, and so be opened, without the tool having a value for it. That
    // case is turned away here, before the first memory read.
    if (!row || !row->supported) return stop("AlertDeviceUnsupportMsg");

    // State 1 marks the read, so that a change of session does not release the scanner during it.
    // It goes back to 0 before any stop message is shown.
    m_iAppState = 1;
    uint16_t rc = isConfDataProduct(product) ? readROMInfoHARRIER() : readROMInfo();
    // The Plover's second value is read only after the first succeeded, and the image from this
    // second read is the one the writes later change.
    if (rc == 0 && isPloverProduct(product)) rc = readROMInfoReturn();
    m_iAppState = 0;
    if (rc != 0) return stop("AlertReadEEPROMFailedMsg");

    buildWindow();
    const bool plover = isPloverProduct(product);
    m_sliderView_Return->setVisible(plover);
    m_textADF->setVisible(plover);
    m_textReturn->setVisible(plover);
    // The taller size makes room for the return-path group and the two captions, which are hidden
    // for other products.
    m_mainWindow->setFixedSize(473, plover ? 364 : 246);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_mainWindow->move(screen->availableGeometry().center() - m_mainWindow->rect().center());
    qv::appkit::orderFront(m_mainWindow.get());
    m_btnOK->setFocus();
}

void QVMagAdjustController::buildWindow() {
    m_mainWindow = std::make_unique<MagAdjustWindow>([this] { doCancel(); });
    m_mainWindow->setWindowTitle(text("MagAdjustWindowTitle"));
    auto* layout = new QVBoxLayout(m_mainWindow.get());
    // Builds one value group and hands its widgets back through the pointers. The parent widgets
    // own them, so the members must not be deleted, and they are valid only as long as
    // m_mainWindow.
    const auto group = [](QWidget* parent, QLineEdit** field, QLabel** max, QLabel** min, QLabel** def) {
        auto* box = new QWidget(parent);
        auto* grid = new QGridLayout(box);
        *field = new QLineEdit(box);
        (*field)->setAccessibleName(QStringLiteral("value"));
        *max = new QLabel(QStringLiteral("3.1"), box);
        *min = new QLabel(QStringLiteral("-3.1"), box);
        *def = new QLabel(QStringLiteral("0.0"), box);
        grid->addWidget(*min, 0, 0);
        grid->addWidget(*def, 0, 1, Qt::AlignHCenter);
        grid->addWidget(*max, 0, 2, Qt::AlignRight);
        grid->addWidget(*field, 1, 1);
        return box;
    };
    m_textADF = new QLabel(text("MagAdjustADFCaption"), m_mainWindow.get());
    layout->addWidget(m_textADF);
    layout->addWidget(group(m_mainWindow.get(), &m_textAdjust, &m_textMax, &m_textMin, &m_textDefault));
    m_textReturn = new QLabel(text("MagAdjustReturnCaption"), m_mainWindow.get());
    layout->addWidget(m_textReturn);
    m_sliderView_Return = group(m_mainWindow.get(), &m_textAdjust_Return, &m_textMax_Return,
                                &m_textMin_Return, &m_textDefault_Return);
    m_textAdjust->setObjectName(QStringLiteral("MagAdjust"));
    m_textAdjust_Return->setObjectName(QStringLiteral("MagAdjustReturn"));
    layout->addWidget(m_sliderView_Return);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(text("AlertCancelBtn"), m_mainWindow.get());
    m_btnOK = new QPushButton(text("AlertOKBtn"), m_mainWindow.get());
    m_btnOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_btnOK);
    layout->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, &QVMagAdjustController::doOK);
    connect(cancel, &QPushButton::clicked, this, &QVMagAdjustController::doCancel);
    connect(m_textAdjust, &QLineEdit::returnPressed, this, &QVMagAdjustController::doOK);
    connect(m_textAdjust_Return, &QLineEdit::returnPressed, this, &QVMagAdjustController::doOK);
    // The values were read before the fields existed, so they are set again here to appear in the
    // window.
    setMagAdjust(m_fAdjust);
    setMagAdjustReturn(m_fAdjustReturn);
}

// ------------------------------------------------------------------------------------- the buttons

void QVMagAdjustController::doCancel() {
    // Nothing is written to the scanner on this path.
    exitApp();
}

void QVMagAdjustController::doOK() {
    if (m_bEnded) return;
    // A value the scanner's byte cannot hold is refused, never written wrapped.
    const bool plover = isPloverProduct(m_usbDriver ? m_usbDriver->ProductID() : 0);
    // For products other than the Plover the second entry is null and is skipped, so the hidden
    // return field can never block OK.
    for (QLineEdit* field : {m_textAdjust, plover ? m_textAdjust_Return : nullptr}) {
        bool ok = false;
        const float v = field ? field->text().trimmed().toFloat(&ok) : 0;
        // Empty or non-numeric text fails the conversion and gets the same message as a number out
        // of range. The window stays open for another try.
        if (field && (!ok || !MagAdjustInRange(v))) {
            qv::appkit::Alert alert;
            alert.key = QStringLiteral("MagAdjustValueRangeMsg");
            alert.title = text("AlertPanelTitle");
            alert.message = text("MagAdjustValueRangeMsg");
            alert.buttons = {text("AlertOKBtn")};
            qv::appkit::AlertPresenter::current().runModal(alert);
            return;
        }
    }
    // The title text becomes the main message and the confirmation text the informative part.
    // Declining returns to the window with nothing written.
    if (ask("AlertConfirmMsg", "AlertYESBtn", "AlertCancelBtn", text("AlertPanelTitle"),
            text("AlertConfirmMsg")) != 0)
        return;
    const bool tamarack = m_ucHardWareType == HW_HARRIER || m_ucHardWareType == HW_MERLIN;
    // These programs may have been started while the window was open, so they are looked for again
    // just before the write. Cancel returns to the window and does not end the tool.
    while (m_platform.programRuns(QStringLiteral("DeviceTracePull")) ||
           m_platform.programRuns(QStringLiteral("QueltQvWifiTool"))) {
        if (ask(tamarack ? "AlertTAMARACKOccupyMsg" : "AlertOtherAppLaunchedMsg", "AlertTryAgainBtn",
                "AlertCancelBtn") != 0)
            return;
    }
    const uint8_t t = m_ucHardWareType;
    // The status is read afresh, since someone may have begun to use the scanner after the check
    // in deviceChange. For these types a missing Curlew object counts as a failed read and ends
    // the tool.
    if ((t >= 16 && t <= 19) || (t >= 50 && t <= 52)) {
        ToolHardwareStatus status;
        if (!readHardwareStatus(&status)) return stop("AlertReadHardwareStatusFailedMsg");
        QString message;
        if (const char* key = occupancyMessage(status, &message, true); key) return stop(key, message);
    }
    adjustEEPROMInfo();
    // If the write failed, stop has already ended the tool and this call returns at once.
    exitApp();
}

bool QVMagAdjustController::readHardwareStatus(ToolHardwareStatus* status) {
    // The cast gives null when the slot is empty, and the function then reports failure. Only
    // deviceChange fills this slot, and with a MagAdjustCurlew.
    auto* curlew = dynamic_cast<MagAdjustCurlew*>(m_CurlewDevCtl.get());
    *status = ToolHardwareStatus{};
    return curlew && curlew->GetToolHardwareStatus(status) == QV_OK;
}

const char* QVMagAdjustController::occupancyMessage(const ToolHardwareStatus& s, QString* message,
                                                    bool fromOK) const {
    const uint8_t t = m_ucHardWareType;
    // For these two only the occupied flag counts. The message stays empty, so stop looks the text
    // up by the key.
    if (t == HW_HARRIER || t == HW_MERLIN) return s.occupied ? "AlertTAMARACKOccupyMsg" : nullptr;
    if (!s.mobile) return nullptr;
    // The touch panel is considered only when mobile is set too. A Falcon with mobile 1,
    // touchPanel1 1 and the other two 0 does not count as panel in use, so it gets the mobile
    // message with the name "Falcon".
    if ((t == HW_FALCON || t == HW_CONDOR) && MagAdjustCurlew::touchPanelInUse(s))
        return "ALERT_USED_TOUCH_PANEL_MSG";
    const QString name = shortName(t, fromOK);
    *message = text("AlertMobileOccupyScannerMsg").arg(name, name);
    return "AlertMobileOccupyScannerMsg";
}

void QVMagAdjustController::adjustEEPROMInfo() {
    // doOK has already checked this field's range, which the conversion to a byte relies on.
    const uint8_t first = MagAdjustToByte(m_textAdjust->text().trimmed().toFloat());
    // Converted for every product, but written only for a Plover. Elsewhere the hidden field just
    // holds the default 0.0.
    const uint8_t second = MagAdjustToByte(m_textAdjust_Return->text().trimmed().toFloat());
    const uint16_t product = m_usbDriver ? m_usbDriver->ProductID() : 0;
    // State 2 marks the write, during which a session change leaves the device open.
    m_iAppState = 2;
    uint16_t rc = isConfDataProduct(product) ? writeROMInfoHARRIER(first) : writeROMInfo(first);
    // The return value is written only after the first write succeeded. If this second write
    // fails, the first value is already in the scanner.
    if (rc == 0 && isPloverProduct(product)) rc = writeROMInfoReturn(second);
    m_iAppState = 0;
    if (rc != 0) stop("AlertWriteEEPROMFailedMsg");
}

// ----------------------------------------------------------------------------- reads and writes

uint16_t QVMagAdjustController::readROMInfo() {
    if (!m_DeviceCtl) {
        syslog(LOG_ERR, "g_pobjActiveDeviceCtl is NULL");
        return uint16_t(QV_ERR_GENERAL);
    }
    std::vector<uint8_t> image(256, 0);
    uint32_t received = 0;
    if (const uint32_t rc = m_DeviceCtl->GetEEPROMInfo(image.data(), 256, &received)) {
        syslog(LOG_ERR, "read EEPROM failed");
        return uint16_t(rc);
    }
    // The image is kept because the write functions change it in place and refuse to run without
    // 256 bytes of it.
    m_pEEPROMInfo = image;
    // The byte at index p is there only if at least p + 1 bytes arrived. The rest of the buffer is
    // zeros, and without this test a short read would pass one of them off as the scanner's value.
    if (received < kMagAdjustPosition + 1) {
        syslog(LOG_ERR, "can't get MagAdjust value");
        return uint16_t(QV_ERR_GENERAL);
    }
    setMagAdjust(MagAdjustFromByte(image[kMagAdjustPosition]));
    return 0;
}

uint16_t QVMagAdjustController::readROMInfoReturn() {
    if (!m_DeviceCtl) {
        syslog(LOG_ERR, "g_pobjActiveDeviceCtl is NULL");
        return uint16_t(QV_ERR_GENERAL);
    }
    // The whole image is read again, not taken from readROMInfo, and replaces the stored one.
    std::vector<uint8_t> image(256, 0);
    uint32_t received = 0;
    if (const uint32_t rc = m_DeviceCtl->GetEEPROMInfo(image.data(), 256, &received)) {
        syslog(LOG_ERR, "read EEPROM failed");
        return uint16_t(rc);
    }
    m_pEEPROMInfo = image;
    if (received < kMagAdjustReturnPosition + 1) {
        syslog(LOG_ERR, "can't get MagAdjust value");
        return uint16_t(QV_ERR_GENERAL);
    }
    setMagAdjustReturn(MagAdjustFromByte(image[kMagAdjustReturnPosition]));
    return 0;
}

uint16_t QVMagAdjustController::readROMInfoHARRIER() {
    auto* curlew = dynamic_cast<MagAdjustCurlew*>(m_CurlewDevCtl.get());
    if (!curlew) return uint16_t(QV_ERR_GENERAL);
    uint8_t value = 0;
    if (const uint32_t rc = curlew->ConfDataRead(&value, kMagAdjustConfAddress, 1)) {
        syslog(LOG_ERR, "read EEPROM failed");
        return uint16_t(rc);
    }
    // Here the stored data is this single byte, not an image. writeROMInfoHARRIER uses index 0,
    // and the other two write functions would reject it for its size.
    m_pEEPROMInfo = {value};
    setMagAdjust(MagAdjustFromByte(value));
    return 0;
}

uint16_t QVMagAdjustController::writeROMInfo(uint8_t value) {
    // The size test proves that an image has been read and keeps the index below inside it.
    if (!m_DeviceCtl || m_pEEPROMInfo.size() < 256) {
        syslog(LOG_ERR, "g_pobjActiveDeviceCtl is NULL");
        return uint16_t(QV_ERR_GENERAL);
    }
    m_pEEPROMInfo[kMagAdjustPosition] = value;
    // The pointer is to the start of the image, not to the changed byte. The length of 1 and the
    // position select what is written, so the other bytes are not sent as new values.
    const uint32_t rc = m_DeviceCtl->WriteEEPROMInfo(m_pEEPROMInfo.data(), 1, kMagAdjustPosition);
    if (rc != 0) syslog(LOG_ERR, "write EEPROM failed");
    return uint16_t(rc);
}

uint16_t QVMagAdjustController::writeROMInfoReturn(uint8_t value) {
    if (!m_DeviceCtl || m_pEEPROMInfo.size() < 256) {
        syslog(LOG_ERR, "g_pobjActiveDeviceCtl is NULL");
        return uint16_t(QV_ERR_GENERAL);
    }
    m_pEEPROMInfo[kMagAdjustReturnPosition] = value;
    const uint32_t rc = m_DeviceCtl->WriteEEPROMInfo(m_pEEPROMInfo.data(), 1, kMagAdjustReturnPosition);
    if (rc != 0) syslog(LOG_ERR, "write EEPROM failed");
    return uint16_t(rc);
}

uint16_t QVMagAdjustController::writeROMInfoHARRIER(uint8_t value) {
    auto* curlew = dynamic_cast<MagAdjustCurlew*>(m_CurlewDevCtl.get());
    // An empty buffer means that no read has succeeded, and index 0 below would not exist.
    if (!curlew || m_pEEPROMInfo.empty()) return uint16_t(QV_ERR_GENERAL);
    m_pEEPROMInfo[0] = value;
    if (const uint32_t rc = curlew->ConfDataSend(kMagAdjustConfAddress, 1, m_pEEPROMInfo.data())) {
        syslog(LOG_ERR, "Conf Data Send failed");
        return uint16_t(rc);
    }
    // Saving is a separate step after sending, and it is skipped when the send failed. The write
    // counts as successful only if both return 0.
    if (const uint32_t rc = curlew->ConfDataSave()) {
        syslog(LOG_ERR, "Conf Data Save failed");
        return uint16_t(rc);
    }
    return 0;
}

// ------------------------------------------------------------------------- arrival and removal

void QVMagAdjustController::onUsbDevice(const qv::usb::UsbDeviceInfo& info, bool arrived) {
    if (m_bEnded || !m_usbDriver) return;
    if (info.vendorId != QVProductFilter::kVendorId1 && info.vendorId != QVProductFilter::kVendorId2) return;
    if (!productRow(info.productId)) return;
    // The pair tells one attachment from the next. If enumerate() reported session 7, location 3
    // and the watch reports the same pair again, the insert fails and the report is dropped. A
    // removal erases the pair, so a later arrival counts again.
    const std::pair<uint64_t, uint32_t> attachment{info.sessionId, info.locationId};
    if (arrived && !m_reported.insert(attachment).second) return;
    if (!arrived) m_reported.erase(attachment);
    if (arrived) {
        if (!m_bCurrentUser) return;
        // A second scanner meets the first one's open object.
        if (!(m_DeviceCtl && m_DeviceCtl->DeviceOpened())) {
            // While a scanner is open its IDs and location stay in the driver. The removal test
            // below depends on that location, and deviceChange answers the second arrival with its
            // own stop message.
            m_usbDriver->SetIDs(info.vendorId, info.productId);
            m_usbDriver->SetLocationID(info.locationId);
        }
    } else if (info.locationId != m_usbDriver->LocationID()) {
        // Another scanner was unplugged, so the one in use is not affected.
        return;
    }
    deviceChange(arrived, m_usbDriver.get());
}

void QVMagAdjustController::deviceChange(bool connected, QVUSBDriver* driver) {
    if (m_bEnded) return;
    // Recorded before the session test, so that switchHandler knows on return whether the scanner
    // was removed in the meantime.
    m_bRealDeviceConnected = connected;
    if (!m_bCurrentUser) {
        // In another user's session a removal only releases the device, without an alert. The
        // message follows when this session becomes active again.
        if (!connected && m_iAppState != 1 && m_iAppState != 2 && m_IsDeviceConnected) {
            if (m_DeviceCtl) m_DeviceCtl->ReleaseDevice();
            m_IsDeviceConnected = false;
        }
        return;
    }
    if (!connected) {
        if (m_IsDeviceConnected && m_DeviceCtl) m_DeviceCtl->ReleaseDevice();
        m_IsDeviceConnected = false;
        return stop("AlertConnectFailedMsg");
    }
    if (m_DeviceCtl && m_DeviceCtl->DeviceOpened()) return stop("AlertManyScannerMsg");
    const ProductRow* row = driver ? productRow(driver->ProductID()) : nullptr;
    if (!row) return stop("AlertFailedSTICreateInstanceMsg");
    std::unique_ptr<QVDevCtl>& s = slot(row->slot);
    // The old object, such as one released by a session switch, is destroyed before its successor
    // is built. m_DeviceCtl is set to the new one only after Initialize has succeeded.
    s.reset();
    switch (row->slot) {
    case Slot::Petrel:
        s = std::make_unique<QVDevCtlPetrel>(this);
        break;
    case Slot::Thrush:
        s = std::make_unique<QVDevCtlThrush>(this);
        break;
    case Slot::Wren:
        s = std::make_unique<QVDevCtlWren>(this);
        break;
    case Slot::Egret:
        s = std::make_unique<MagAdjustEgret>(this);
        break;
    case Slot::Heron:
        s = std::make_unique<QVDevCtlHeron>(this);
        break;
    case Slot::Finch:
        s = std::make_unique<QVDevCtlFinch>(this);
        break;
    default:
        s = std::make_unique<MagAdjustCurlew>(this);
        break;
    }
    s->SetHardwareType(row->hardwareType);
    if (s->Initialize(driver) != QV_OK) return stop("AlertFailedSTICreateInstanceMsg");
    // A plain pointer to the object the slot owns. It must be cleared or replaced whenever that
    // slot is emptied.
    m_DeviceCtl = s.get();
    uint32_t rc = m_DeviceCtl->CreateDevice();
    if (rc == QV_ERR_ALREADY_OPEN) return stop("AlertManyScannerMsg");
    const uint32_t last = driver->LastError();
    if (rc == QV_ERR_OPEN_FAILED) {
        // The device is gone or cannot be reached, so the function returns with
        // m_IsDeviceConnected unset and shows no message. During start-up awakeFromNib then gives
        // the connection message.
        if (last == kNoResources || last == kNoDevice || last == kNotResponding) return;
        // Any other open failure gets one more try after half a second, which blocks the calling
        // thread. A second failure ends the tool.
        QThread::msleep(500);
        rc = m_DeviceCtl->CreateDevice();
        if (rc != QV_OK) return stop("AlertFailedCreateDeviceMsg");
    } else if (rc == kFirmwareDownloadFailed) {
        // A last error of 0 is grouped with the two codes for an absent device, so it too selects
        // the device-list message.
        return stop(last == kNoDevice || last == kNotResponding || last == 0 ? "AlertFailedGetDeviceListMsg"
                                                                             : "AlertFailedCreateDeviceMsg");
    } else if (rc != QV_OK && (last == kNoDevice || last == kNotResponding)) {
        return stop("AlertFailedLockDeviceMsg");
    }
    // Set before the status is read, so the device already counts as connected if that read fails
    // and the tool stops.
    m_IsDeviceConnected = true;
    m_ucHardWareType = row->hardwareType;
    if (row->slot == Slot::Curlew) {
        ToolHardwareStatus status;
        if (!readHardwareStatus(&status)) return stop("AlertReadHardwareStatusFailedMsg");
        QString message;
        if (const char* key = occupancyMessage(status, &message, false); key) return stop(key, message);
    }
}

// ------------------------------------------------------------------------------------------ ending

void QVMagAdjustController::releaseDevice() {
    // The watch goes first, so that no new report comes in while the devices are being torn down.
    if (m_bHotplugStarted) m_platform.usb().stopHotplug();
    m_bHotplugStarted = false;
    for (auto* s : {&m_PetrelDevCtl, &m_ThrushDevCtl, &m_WrenDevCtl, &m_EgretDevCtl, &m_HeronDevCtl,
                    &m_FinchDevCtl, &m_CurlewDevCtl}) {
        if (*s && (*s)->DeviceOpened()) (*s)->ReleaseDevice();
        s->reset();
    }
    m_DeviceCtl = nullptr;
    // The driver goes last, because the device objects were initialised with a pointer to it.
    m_usbDriver.reset();
}

void QVMagAdjustController::exitApp() {
    if (m_bEnded) return;
    // Set before anything is released, so that a nested call, a queued device report or a late
    // session change finds the tool ended and does nothing.
    m_bEnded = true;
    releaseDevice();
    if (m_bQvhResidentLaunched) {
        m_bQvhResidentLaunched = false;
        // The daemon comes back only after releaseDevice has let go of the scanner, which both of
        // them use.
        qv::devicetrace::relaunchScanDaemon(m_platform.daemon);
    }
    m_pEEPROMInfo.clear();
    // Hidden and not destroyed, because this can run from the window's own close event or from a
    // click on one of its buttons.
    if (m_mainWindow) m_mainWindow->hide();
    // The exit is posted to the event loop. QCoreApplication::exit has no effect before the loop
    // runs, and a stop during start-up may come that early. It also lets the callers on the stack
    // return first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace qv::magadjust
