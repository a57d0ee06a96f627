// QvhResident: the resident scanning program. One instance per user; it registers on the bus as
// QVXPC_PROCESS_DEVICE and coordinates the scan flows. Quits on SIGTERM or SIGINT: windows that only
// wait for the user are dismissed, then the quit is asked as any quit request, which is refused
// while a scan runs or a profile is being created.
//
// Test switches (environment): QVH_RESIDENT_USB=off runs without the USB watch;
// QVH_RESIDENT_XPC_RETRY_MS sets the bus connection retry interval; QVH_TEST_MODE_DIR names the folder
// of the test-mode file (the no-device mode's settings) in place of the data folders. In the no-device
// mode SIGUSR1 is the scanner's button. The USB bus is made by the makeResidentUsb() linked with the
// program: the machine's bus, or in a test build a simulated one, whose own button SIGUSR1 presses.

#include "MonitorConfigStore.h"
#include "ProcessLock.h"
#include "QVMainController.h"
#include "QVScanController.h"
#include "QVScanRun.h"
#include "QVUIController.h"
#include "ResidentConfigEnvironment.h"
#include "ResidentUsb.h"
#include "ScanMessageProgramLink.h"
#include "SettingCommands.h"
#include "TraceLog.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace qv::resident;

namespace {

int g_signalPipe[2] = {-1, -1};

constexpr char kQuitByte = 1;
constexpr char kButtonByte = 2;

void onQuitSignal(int) {
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &kQuitByte, 1);
}

void onButtonSignal(int) {
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &kButtonByte, 1);
}

void stderrSink(int level, const char* text) {
    if (level == qv::log::kDiagnosticLevel) return;
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

// Whether the processor offers SSE2 (handed on to the image-confirmation program).
unsigned char gHasSSE2 = 0;

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qv::launch::startChildrenWithOneMatrixThread();
    const int lock = GetUserProcessLock(kResidentLockProjectId);
    if (!TryProcessLock(lock)) return 0;
    if (isGuestUser()) {
        QVLOG_ERROR("Guest user can't use the app.");
        return 0;
    }
#if defined(__x86_64__) || defined(__i386__)
    gHasSSE2 = __builtin_cpu_supports("sse2") ? 1 : 0;
#endif
    WriteTraceLog();
    qv::log::setLogSink(stderrSink, true);

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    if (::pipe2(g_signalPipe, O_CLOEXEC) == 0) {
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        action.sa_handler = onButtonSignal;
        ::sigaction(SIGUSR1, &action, nullptr);
    }

    // A customised installation's options (firmware updates, profile options) hold from the start.
    initCustomInstallInfo();

    // The configuration store learns the connected scanner and the installed languages from here.
    qv::config::QVMonitorConfigController::setEnvironment(qv::resident::scan::residentConfigEnvironment());
    MonitorConfigStore config;
    ResidentUsb usb = makeResidentUsb();
    QVUIController::setCheckScanMessageLinkFactory(qv::resident::scan::makeCheckScanMessageLink);

    int rc = 0;
    {
        QVMainController delegate(app.arguments(), &config, usb.backend.get());
        delegate.init();
        delegate.m_errCode = delegate.construct();
        std::unique_ptr<qv::resident::scan::QVScanRun> scanRun;
        if (delegate.scanController() && delegate.uiController())
            scanRun = std::make_unique<qv::resident::scan::QVScanRun>(
                *delegate.scanController(), *delegate.uiController(), delegate.xpcController(), &config);

        QSocketNotifier quitNotifier(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&quitNotifier, &QSocketNotifier::activated, [&delegate, &usb] {
            char byte = 0;
            while (::read(g_signalPipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
            if (byte == kButtonByte) {
                if (usb.pressButton)
                    usb.pressButton();
                else if (QVScanController* scan = delegate.scanController())
                    scan->pressNoDeviceButton();
                return;
            }
            delegate.requestTerminate();
        });
        // The profile writes reach the panel scanners through the scan controller's exchange.
        if (QVScanController* scan = delegate.scanController(); scan && delegate.uiController())
            config.setScannerProfileAccess(
                [scan](uint32_t mode, const QByteArray& send, QByteArray* reply) {
                    connection::QVSettingCommands* commands = scan->settingCommands();
                    return commands ? commands->DoProfileConfiguration(mode, send, reply, true) : 0xF0000001u;
                },
                [ui = delegate.uiController()] { return ui->connectedSerial(); });
        if (usb.attachTestControls) usb.attachTestControls(delegate.uiController());
        QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
        rc = app.exec();
        if (usb.attachTestControls) usb.attachTestControls(nullptr);
        config.setScannerProfileAccess({}, {});
        delegate.applicationWillTerminate();
    }
    WriteTraceLog();
    ProcessUnlock(lock);
    return rc;
}
