#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVScanHost.h"

#include <QVLog/QVLog.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace qv::device {

namespace {
std::mutex g_sinkMutex;
std::function<void(const DevLogLine&)> g_sink;
} // namespace

void SetConsoleLogSink(std::function<void(const DevLogLine&)> sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void ConsoleLogPrint(int line, const char* sourcePath, const char* function, uint32_t code,
                     const char* message) {
    DevLogLine l;
    const char* slash = std::strrchr(sourcePath, '/');
    l.source = sourcePath;
    l.function = function ? function : "";
    l.line = line;
    l.code = code;
    l.message = message ? message : "";
    std::function<void(const DevLogLine&)> sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(l);
        return;
    }
    printLog(QVLOG_LEVEL_ERROR, slash ? slash + 1 : sourcePath, l.function.c_str(), line, "%.8X %s", code,
             l.message.c_str());
}

std::string QV_PROPVALUE::text(size_t maxLen) const {
    std::string s;
    const uint8_t* p = scalar;
    for (size_t i = 0; i < maxLen && i < sizeof scalar + sizeof data && p[i]; ++i)
        s.push_back(char(p[i]));
    return s;
}

bool hardwareTypeHasLongTimeout(uint8_t t) {
    return t == 17 || t == 18 || t == 19 || t == 50 || t == 51 || t == 52;
}

std::string hardwareTypeComment(uint8_t t, bool wifi) {
    const char* name = nullptr;
    switch (t) {
    case 0:
        name = "PetrelX2M";
        break;
    case 1:
        name = "PetrelX3M";
        break;
    case 2:
        name = "PetrelXM";
        break;
    case 10:
    case 12:
        name = "ThrushM";
        break;
    case 11:
    case 13:
        name = "PipitM";
        break;
    case 14:
        name = "EgretM";
        break;
    case 15:
        name = "EgretMi";
        break;
    case 16:
        name = "Raven";
        break;
    case 17:
        name = "Falcon";
        break;
    case 18:
        name = "Kestrel";
        break;
    case 19:
        name = "Condor";
        break;
    case 20:
    case 21:
        name = "WrenM";
        break;
    case 22:
        name = "Heron";
        break;
    case 23:
        name = "Heroni";
        break;
    case 30:
        name = "Finch";
        break;
    case 31:
        name = "Finchi";
        break;
    case 32:
        name = "Robin";
        break;
    case 50:
        name = "Plover";
        break;
    case 51:
        name = "Harrier";
        break;
    case 52:
        name = "Merlin";
        break;
    default:
        name = "Osprey";
        break;
    }
    std::string s = std::string(" #") + name;
    if (wifi && (t == 16 || t == 17 || t == 19 || t == 32 || t == 50 || t == 51)) s += " (W)";
    return s;
}

std::string monitorNotificationName(uint32_t code) {
    switch (code) {
    case fourCC("qvsc"):
        return "StatusScanning";
    case fourCC("LoPa"):
        return "Scan Start and Load Paper";
    case fourCC("qvso"):
        return "ScanPaperOver";
    case fourCC("baip"):
        return "ScanButtonAtImageProcessing";
    case fourCC("bapo"):
        return "ScanButtonAtPaperOut";
    case fourCC("bacs"):
        return "ScanButtonAtContinueScanWndOpenning";
    default:
        return {};
    }
}

} // namespace qv::device
