#include "wifitool/QueltAppContext.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int64_t> g_logLevel{0};
std::atomic<bool> g_protoType{false};
std::atomic<bool> g_apSecurityLow{false};
std::atomic<bool> g_robinBcpFirm{false};
std::atomic<int64_t> g_certKind{0};
std::mutex g_hooksMutex;
std::function<bool(int)> g_funcVersionTest;
std::function<QString()> g_deviceNameSource;

} // namespace

int64_t QueltAppContext::theLogLevel() {
    return g_logLevel.load();
}

void QueltAppContext::setTheLogLevel(int64_t level) {
    g_logLevel.store(level);
}

bool QueltAppContext::theIsProtoType() {
    return g_protoType.load();
}

void QueltAppContext::setTheIsProtoType(bool on) {
    g_protoType.store(on);
}

bool QueltAppContext::theIsAPSecurityLow() {
    return g_apSecurityLow.load();
}

void QueltAppContext::setTheIsAPSecurityLow(bool on) {
    g_apSecurityLow.store(on);
}

bool QueltAppContext::theIsROBINBCPFirm() {
    return g_robinBcpFirm.load();
}

void QueltAppContext::setIsROBINBCPFirm(bool on) {
    g_robinBcpFirm.store(on);
}

bool QueltAppContext::isSupportFuncVersion(int index) {
    std::function<bool(int)> test;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        test = g_funcVersionTest;
    }
    return test ? test(index) : false;
}

void QueltAppContext::setFuncVersionTest(std::function<bool(int)> test) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_funcVersionTest = std::move(test);
}

int64_t QueltAppContext::theCertKind() {
    return g_certKind.load();
}

void QueltAppContext::setTheCertKind(int64_t kind) {
    g_certKind.store(kind);
}

QString QueltAppContext::get_UsbDeviceName4Wiz() {
    std::function<QString()> source;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        source = g_deviceNameSource;
    }
    return source ? source() : QString();
}

void QueltAppContext::setUsbDeviceNameSource(std::function<QString()> source) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_deviceNameSource = std::move(source);
}

bool QueltAppContext::isSupportForHawthorn(const QString& name) {
    return name == QLatin1String("Quvindra Plover");
}

bool QueltAppContext::isSupportBrackenSerials(const QString& name) {
    return name == QLatin1String("Quvindra Falcon") || name == QLatin1String("Quvindra Condor") ||
           name == QLatin1String("Quvindra Harrier");
}

bool QueltAppContext::isSupportForTamarack(const QString& name) {
    return !name.isNull() && name == QLatin1String("Quvindra Harrier");
}

bool QueltAppContext::isSupportForRaven(const QString& name) {
    return name == QLatin1String("Quvindra Raven");
}

void QueltAppContext::reset() {
    g_logLevel.store(0);
    g_protoType.store(false);
    g_apSecurityLow.store(false);
    g_robinBcpFirm.store(false);
    g_certKind.store(0);
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_funcVersionTest = nullptr;
    g_deviceNameSource = nullptr;
}
