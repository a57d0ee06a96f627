#include "PowerHandler.h"

#include "QVLog/QVLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QThread>

#include <mutex>
#include <unistd.h>

namespace qv::resident::connection {

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
constexpr char kConnectionName[] = "qv-resident-power";
constexpr char kWho[] = "QvhResident";
constexpr int kBusCallTimeoutMs = 10000;
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// Device types whose open jobs are ended before sleep when they are not released.
bool endsJobBeforeSleep(uint8_t t) {
    return t == kHwHeroni || (t >= 16 && t <= 19) || t == kHwRobin || (t >= 50 && t <= 52);
}

} // namespace

class PowerWorker : public QObject {
    Q_OBJECT
public:
    explicit PowerWorker(QVPowerHandler* handler) : m_handler(handler) {}
    ConnectionHost* host = nullptr;

public Q_SLOTS:
    void PrepareForSleep(bool start) {
        if (start)
            m_handler->systemWillSleep();
        else
            m_handler->systemHasPoweredOn();
    }
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface != QLatin1String(kSessionInterface) || !changed.contains(QStringLiteral("Active")))
            return;
        const bool active = changed.value(QStringLiteral("Active")).toBool();
        QVPowerHandler* handler = m_handler;
        host->postToMain([handler, active] { handler->switchHandler(active); });
    }

private:
    QVPowerHandler* m_handler;
};

struct QVPowerHandler::Thread {
    QThread thread;
    PowerWorker* worker = nullptr;
    std::mutex mutex; // the inhibitors
    QDBusUnixFileDescriptor delay;
    QDBusUnixFileDescriptor block;
    bool connected = false;

    QDBusConnection bus() const { return QDBusConnection(QString::fromLatin1(kConnectionName)); }
    QDBusUnixFileDescriptor inhibit(const char* mode) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep") << QString::fromLatin1(kWho)
             << QStringLiteral("The scanners are released before the computer sleeps.")
             << QString::fromLatin1(mode);
        const QDBusMessage reply = bus().call(call, QDBus::Block, kBusCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            QVLOG_WARN("The login manager refused a %s inhibitor: %s", mode,
                       qPrintable(reply.errorMessage()));
            return {};
        }
        return qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    }
};

QVPowerHandler::QVPowerHandler(QVUsbConnection& connection, ConnectionHost& host, qv::Clock* clock)
    : m_connection(connection), m_host(host), m_clock(clock ? clock : qv::Clock::shared().get()),
      m_thread(std::make_unique<Thread>()) {}

QVPowerHandler::~QVPowerHandler() {
    stop();
}

bool QVPowerHandler::CreateSystemPowerThread() {
    if (m_registered) return true;
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, QString::fromLatin1(kConnectionName));
    if (!bus.isConnected()) {
        QVLOG_WARN("No system bus: the computer's sleep is not followed.");
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnectionName));
        return false;
    }
    m_thread->connected = true;
    m_thread->thread.setObjectName(QStringLiteral("QvhResident power"));
    // The worker is made before its thread starts, so that the thread sees it whole.
    m_thread->worker = new PowerWorker(this);
    m_thread->worker->host = &m_host;
    m_thread->worker->moveToThread(&m_thread->thread);
    m_thread->thread.start();
    // Signals are delivered on the power thread, where the worker lives.
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), m_thread->worker,
                     SLOT(PrepareForSleep(bool)))) {
        QVLOG_WARN("The login manager's sleep signal cannot be followed.");
        stop();
        return false;
    }
    if (!takeDelayInhibitor()) {
        stop();
        return false;
    }
    m_registered = true;
    // The user's own session: its Active property tells when another user takes the screen.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetSessionByPID"));
    call << uint(::getpid());
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_sessionPath = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        m_followsSession =
            bus.connect(kService, m_sessionPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                        m_thread->worker, SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
        // The match rule goes to the bus without an answer; a call to the bus itself is answered only
        // after the rule is in force, so no change of the session after this point is missed.
        bus.call(QDBusMessage::createMethodCall(
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                 QDBus::Block, kBusCallTimeoutMs);
    }
    if (!m_followsSession)
        QVLOG_WARN("The user's session is not followed: %s", qPrintable(reply.errorMessage()));
    return true;
}

void QVPowerHandler::switchHandler(bool sessionActive) {
    ConnectionHost* host = &m_host;
    if (!sessionActive) {
        m_connection.setCurrentUser(false);
        m_host.stopAutoConnect();
        const bool connected =
            m_connection.isDeviceConnected() || m_host.isMobileOccupy() || m_host.isDeviceQCloudOccupied();
        const int status = m_host.monitorStatus();
        // Nothing is let go while a scan or one of its windows runs.
        if (!connected || status == 7 || (status >= 9 && status <= 12)) return;
        std::unique_lock lock(g_Lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs)))
            QVLOG_ERROR("The device lock stayed busy; the devices are released without it.");
        device::QVDevCtl* primary = m_connection.primary();
        device::QVDevCtl* overhead = m_connection.overhead();
        const int primaryStatus = m_connection.primaryStatus();
        int primaryType = -1;
        bool overheadReleased = false;
        if (primary && primary->DeviceOpened()) {
            primaryType = primary->HardwareType();
            m_connection.releaseSlot(0);
        }
        if (overhead && overhead->DeviceOpened()) {
            m_connection.releaseSlot(1);
            overheadReleased = true;
        }
        m_connection.setDevicePowerOff(true);
        lock.unlock();
        if (primaryType >= 0) m_host.deviceChange(primaryType, false, primaryStatus);
        if (overheadReleased) m_host.deviceChange(kHwOsprey, false, primaryStatus);
        return;
    }
    m_connection.setCurrentUser(true);
    m_connection.clearOtherUsedLocations();
    m_connection.setNeedDeviceChangeByManyScanner();
    device::QVDevCtl* active = m_connection.active();
    if (!(active && active->DeviceOpened()) && !m_host.wifiPrimaryOpen())
        host->startAutoConnect(host->autoConnectInfo(), false, 0);
    if (m_host.checkCanDeviceAdd()) m_host.replayUsbArrivals();
    m_host.postOccupyError();
}

void QVPowerHandler::stop() {
    if (!m_thread) return;
    if (m_thread->worker) {
        QDBusConnection bus = m_thread->bus();
        bus.disconnect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), m_thread->worker,
                       SLOT(PrepareForSleep(bool)));
        if (m_followsSession)
            bus.disconnect(kService, m_sessionPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                           m_thread->worker, SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
        m_followsSession = false;
    }
    m_thread->thread.quit();
    m_thread->thread.wait();
    delete m_thread->worker;
    m_thread->worker = nullptr;
    {
        std::lock_guard lock(m_thread->mutex);
        m_thread->delay = QDBusUnixFileDescriptor();
        m_thread->block = QDBusUnixFileDescriptor();
    }
    if (m_thread->connected) {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnectionName));
        m_thread->connected = false;
    }
    m_registered = false;
}

bool QVPowerHandler::takeDelayInhibitor() {
    {
        std::lock_guard lock(m_thread->mutex);
        if (m_thread->delay.isValid()) return true;
    }
    QDBusUnixFileDescriptor fd = m_thread->inhibit("delay");
    std::lock_guard lock(m_thread->mutex);
    m_thread->delay = fd;
    return fd.isValid();
}

void QVPowerHandler::releaseDelayInhibitor() {
    if (!m_thread) return; // not registered with the login manager
    std::lock_guard lock(m_thread->mutex);
    m_thread->delay = QDBusUnixFileDescriptor();
}

void QVPowerHandler::setScanRunning(bool running) {
    if (!m_registered) return;
    if (running) {
        {
            std::lock_guard lock(m_thread->mutex);
            if (m_thread->block.isValid()) return;
        }
        QDBusUnixFileDescriptor fd = m_thread->inhibit("block");
        std::lock_guard lock(m_thread->mutex);
        m_thread->block = fd;
    } else {
        std::lock_guard lock(m_thread->mutex);
        m_thread->block = QDBusUnixFileDescriptor();
    }
}

void QVPowerHandler::endJobsForSleep() {
    if (!m_connection.isDeviceConnected()) return;
    device::QVDevCtl* primary = m_connection.primary();
    if (primary && primary->DeviceOpened() && endsJobBeforeSleep(primary->HardwareType())) {
        device::QVUSBDriver* driver = primary->Driver();
        if (driver && driver->LockDevice() == kConnOk) {
            primary->DoBatch(false);
            driver->UnlockDevice();
        }
    }
    device::QVDevCtl* overhead = m_connection.overhead();
    if (overhead && overhead->DeviceOpened()) {
        device::QVUSBDriver* driver = overhead->Driver();
        if (driver && driver->LockDevice() == kConnOk) {
            overhead->DoBatch(false);
            driver->UnlockDevice();
        }
    }
}

void QVPowerHandler::systemWillSleep() {
    QVLOG_INFO("messageType %08lx, arg %08lx\n", 0xE0000280ul, 0ul);
    // The auto-connect stops on the main thread, before the device lock is taken: the main thread's
    // arrival handling takes that lock too.
    ConnectionHost* host = &m_host;
    if (!m_host.runOnMainAndWait([host] { host->stopAutoConnect(); }, kMainThreadWaitMs))
        QVLOG_WARN("The main thread did not stop the Wi-Fi auto-connect in time.");

    std::unique_lock lock(g_Lock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs)))
        QVLOG_ERROR("The device lock stayed busy; the devices are prepared for sleep without it.");

    const bool connected =
        m_connection.isDeviceConnected() || m_host.isMobileOccupy() || m_host.isDeviceQCloudOccupied();
    if (connected) m_connection.flags(0).asleep = m_connection.flags(1).asleep = true;

    device::QVDevCtl* primary = m_connection.primary();
    device::QVDevCtl* overhead = m_connection.overhead();
    device::QVDevCtl* active = m_connection.active();
    bool released = false;
    int reportType = -1;
    // The network scanner: a scan on it ends (the Harrier's job first) and it is released, as it is
    // when the window state allows the release; otherwise only the Harrier's job ends.
    device::QVDevCtlRavenWifi* network = m_wifi && m_wifi->primaryOpen() ? m_wifi->device() : nullptr;
    device::QVDevCtlTamarack* harrier = network ? m_wifi->tamarackDevice() : nullptr;
    if (network && network->Scanning()) {
        m_lostBySleep = true;
        m_host.setAbsoluteError();
        if (harrier)
            if (const uint32_t rc = m_wifi->DoEndJobWhenSleepForTamarack(); rc != 0)
                QVLOG_WARN("The Harrier's job could not be ended before sleep (0x%X).", rc);
        m_wifi->releaseForSleep();
    } else if (network && m_host.checkDoReleaseDeviceSleep()) {
        m_lostBySleep = true;
        m_wifi->releaseForSleep();
    } else if (harrier && m_host.checkNeedDoEndJobWindowSleep()) {
        if (const uint32_t rc = m_wifi->DoEndJobWhenSleepForTamarack(); rc != 0)
            QVLOG_WARN("The Harrier's job could not be ended before sleep (0x%X).", rc);
    }
    if (active && active->Scanning()) {
        m_lostBySleep = true;
        if (active == primary || active == overhead) m_connection.setSleepingAlertPending(true);
        m_host.setAbsoluteError();
        m_connection.addErrorLocation(m_connection.connectingLocation(active == overhead ? 1 : 0));
        if (primary && primary->DeviceOpened()) {
            reportType = primary->HardwareType();
            m_connection.releaseSlot(0);
        }
        released = true;
    } else if (m_host.checkDoReleaseDeviceSleep()) {
        // A button read in progress ends first (it holds the device lock for its round, so this
        // wait is short); bounded all the same.
        const uint64_t deadline = m_clock->nowMillis() + kDeviceWaitMs;
        while ((m_connection.flags(0).polling || m_connection.flags(1).polling) &&
               m_clock->nowMillis() < deadline)
            m_clock->sleepMillis(100);
        m_lostBySleep = true;
        if (primary && primary->DeviceOpened()) {
            reportType = primary->HardwareType();
            m_connection.releaseSlot(0);
        }
        released = true;
    } else {
        endJobsForSleep();
    }
    if (released) {
        if (overhead && overhead->DeviceOpened()) m_connection.releaseSlot(1);
        m_connection.setDevicePowerOff(true);
    }
    const int status = m_connection.primaryStatus();
    lock.unlock();
    if (reportType >= 0)
        m_host.postToMain([host, reportType, status] { host->deviceChange(reportType, false, status); });
    ++m_sleeps;
    // Letting the inhibitor go lets the sleep proceed.
    releaseDelayInhibitor();
    QVLOG_INFO("System can sleep.");
}

void QVPowerHandler::checkAfterWake(int slot) {
    device::QVDevCtl* dev = slot == 1 ? m_connection.overhead() : m_connection.primary();
    if (!dev || !dev->DeviceOpened() || !m_connection.flags(slot).asleep) return;
    device::QVUSBDriver* driver = dev->Driver();
    if (!driver || lockDeviceWhileOpen(dev, *m_clock, kDeviceWaitMs) != kConnOk) {
        QVLOG_WARN("The scanner could not be taken for its check after the wake.");
        return;
    }
    const uint32_t rc = dev->DoCheckScanReady();
    if (rc != kConnOk) {
        driver->UnlockDevice();
        QVLOG_WARN("The scanner failed its check after the wake (0x%x); it is dropped.", rc);
        QVUsbConnection* connection = &m_connection;
        m_host.postToMain([connection, driver] { connection->deviceChange(false, driver); });
        return;
    }
    const uint8_t t = dev->HardwareType();
    const bool isActive = m_connection.active() == dev;
    uint32_t batch = kConnOk;
    if (slot == 1) {
        if (isActive) batch = dev->DoBatch(true);
    } else if ((t == kHwHeroni && isActive) || t == kHwRaven || t == kHwRobin) {
        batch = dev->DoBatch(true);
    }
    if (batch != kConnOk) dev->DoCheckReturnError(batch);
    driver->UnlockDevice();
}

void QVPowerHandler::systemHasPoweredOn() {
    QVLOG_INFO("messageType %08lx, arg %08lx\n", 0xE0000300ul, 0ul);
    // The next sleep waits for this handler again.
    takeDelayInhibitor();
    ConnectionHost* host = &m_host;
    {
        std::unique_lock lock(g_Lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs)))
            QVLOG_ERROR("The device lock stayed busy; the devices are checked after the wake without it.");
        device::QVDevCtl* active = m_connection.active();
        if (!(active && active->DeviceOpened()) && !m_host.wifiPrimaryOpen())
            m_host.postToMain([host] { host->startAutoConnect(host->autoConnectInfo(), false, 0); });
        const bool connected =
            m_connection.isDeviceConnected() || m_host.isMobileOccupy() || m_host.isDeviceQCloudOccupied();
        if (connected) m_connection.flags(0).woke = m_connection.flags(1).woke = true;
        checkAfterWake(0);
        checkAfterWake(1);
        m_connection.flags(0).asleep = m_connection.flags(1).asleep = false;
    }
    // Scanners released for the sleep are still attached: their arrival is replayed.
    if (m_lostBySleep.exchange(false) && m_connection.devicePowerOff())
        m_host.postToMain([host] { host->replayUsbArrivals(); });
    ++m_wakes;
}

} // namespace qv::resident::connection

#include "PowerHandler.moc"
