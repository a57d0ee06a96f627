#include "qv/devicetrace/USBDriver.h"

#include "qv/Clock.h"
#include "qv/usb/LibusbBackend.h"
#include "qv/usb/UsbErrors.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace qv::devicetrace {

namespace {

void SignalHandler(int) {
    // Only async-signal-safe calls; ending the process releases the shared lock's flock.
    static const char line[] = "\nInterrupted.\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(0);
}

} // namespace

USBDriver& USBDriver::sharedInstance() {
    static USBDriver driver;
    return driver;
}

void USBDriver::setBackend(std::shared_ptr<usb::UsbBackend> backend) {
    m_backend = std::move(backend);
}

bool USBDriver::beginLoop(Callback connected, Callback disconnected, const DeviceDic& deviceDic,
                          Callback semCallback, uint32_t semIntervalMicros, int64_t semMax) {
    m_connected = std::move(connected);
    m_disconnected = std::move(disconnected);
    m_deviceDic = deviceDic;
    m_lastError = 0;
    m_lastWarning = 0;
    semInit(std::move(semCallback), semIntervalMicros, semMax);
    if (semGet()) m_hasBegun = initLoop();
    return m_hasBegun;
}

void USBDriver::semInit(Callback semCallback, uint32_t intervalMicros, int64_t count) {
    m_lock.open();
    m_semCallback = std::move(semCallback);
    m_semInterval = intervalMicros;
    m_semMax = count;
}

bool USBDriver::semGet() {
    if (m_lock.held()) return true;
    if (!m_lock.isOpen() || m_semMax <= 0) return false;
    for (int64_t attempt = 0; attempt < m_semMax; ++attempt) {
        if (m_lock.tryTake()) return true;
        if (m_semCallback) m_semCallback(*this);
        Clock::shared()->sleepMicros(m_semInterval);
    }
    return false;
}

void USBDriver::semRelease() {
    if (!m_lock.release()) m_lastWarning = kWarnLockRelease;
}

bool USBDriver::initLoop() {
    m_hasFound = false;
    struct sigaction sa {};
    sa.sa_handler = SignalHandler;
    if (::sigaction(SIGINT, &sa, nullptr) != 0) {
        std::fputs("Could not establish new signal handler.", stderr);
        return false;
    }
    if (!m_backend) m_backend = std::make_shared<usb::LibusbBackend>();
    deviceAdded(m_backend->enumerate());
    return true;
}

bool USBDriver::deviceAvailability(const QString& name, bool alreadyFound) {
    const auto entry = m_deviceDic.find(name);
    if (entry == m_deviceDic.end()) return false;
    if (entry->second != kAvailable) {
        m_lastWarning = kWarnNotAvailable;
        return false;
    }
    if (alreadyFound) {
        m_lastWarning = kWarnMulti;
        return false;
    }
    return true;
}

void USBDriver::deviceAdded(const std::vector<usb::UsbDeviceInfo>& devices) {
    bool foundNow = false;
    for (const usb::UsbDeviceInfo& device : devices) {
        if (device.productName.empty()) continue; // no registry name to match
        const QString name = QString::fromStdString(device.productName);
        if (!deviceAvailability(name, m_hasFound)) continue;
        ++m_findNumber;
        uint32_t openError = 0;
        std::unique_ptr<usb::UsbLink> link = m_backend->open(device, &openError);
        if (!link) {
            m_lastError = openError == usb::kUsbErrNoDevice ? kErrInterface : kErrOpen;
            continue;
        }
        // The pipes: of the bulk endpoints the last one seen in each direction.
        const std::vector<usb::UsbEndpoint> endpoints = link->endpoints();
        uint8_t readPipe = 0, writePipe = 0;
        for (const usb::UsbEndpoint& e : endpoints) {
            if (e.type != usb::TransferType::Bulk) continue;
            (e.direction == usb::Direction::In ? readPipe : writePipe) = e.address;
        }
        if (endpoints.empty() || readPipe == 0 || writePipe == 0) {
            m_lastError = kErrPipes;
            link->close();
            continue;
        }
        m_deviceName = name;
        m_vendorId = device.vendorId;
        m_productId = device.productId;
        m_locationId = device.locationId;
        m_deviceAddress = device.deviceAddress;
        if (m_vendorId == 0) m_lastWarning = kWarnVendor;
        if (m_productId == 0) m_lastWarning = kWarnProduct;
        if (m_locationId == 0) m_lastWarning = kWarnLocation;
        if (m_deviceAddress == 0) m_lastWarning = kWarnAddress;
        m_numPipes = uint8_t(endpoints.size());
        m_readPipe = readPipe;
        m_writePipe = writePipe;
        m_link = std::move(link);
        m_hasFound = true;
        foundNow = true;
    }
    if (foundNow) {
        m_isValid = true;
        if (m_connected) m_connected(*this);
    }
}

void USBDriver::deviceRemoved() {
    if (!m_hasFound) return;
    m_hasFound = false;
    m_deviceName.clear();
    std::fputs("Device removed.\n", stderr);
    if (m_link) m_link->close();
    m_link.reset();
    if (m_disconnected) m_disconnected(*this);
    clear();
    m_isValid = false;
}

void USBDriver::endLoop() {
    if (!m_hasBegun) return;
    deviceRemoved();
    m_hasBegun = false;
    m_isValid = false;
}

void USBDriver::clear() {
    if (m_link) m_link->close();
    m_link.reset();
    m_hasFound = false;
    semRelease();
    resetProperty();
}

void USBDriver::resetProperty() {
    m_vendorId = m_productId = m_locationId = 0;
    m_deviceAddress = 0;
    m_lastError = 0;
    m_lastWarning = 0;
    m_deviceName.clear();
    m_findNumber = 0;
}

bool USBDriver::writeData(const uint8_t* data, uint32_t size) {
    if (!m_hasBegun || !m_link) return false;
    uint32_t sent = 0;
    const uint32_t error = m_link->bulkWrite(m_writePipe, data, size, kTransferTimeoutMs, &sent);
    if (error == usb::kUsbOk && sent == size) return true;
    if (error == usb::kUsbErrNoDevice) deviceRemoved(); // pulled out: the scanner is gone
    m_lastError = kErrWrite;
    return false;
}

bool USBDriver::readData(uint8_t* buffer, uint32_t* sizeRef) {
    if (!m_hasBegun || !m_link) return false;
    uint32_t received = 0;
    const uint32_t error = m_link->bulkRead(m_readPipe, buffer, *sizeRef, kTransferTimeoutMs, &received);
    if (error == usb::kUsbOk && received <= *sizeRef) {
        *sizeRef = received;
        return true;
    }
    if (error == usb::kUsbErrNoDevice) deviceRemoved();
    m_lastError = kErrRead;
    return false;
}

} // namespace qv::devicetrace
