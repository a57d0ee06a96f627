// The machine's bus over libusb, polkit for the administrator right, and this session's programs.

#include "MagAdjustPlatform.h"

#include "qv/authorization/Authorization.h"
#include "qv/devicetrace/SuitePrograms.h"
#include "qv/usb/LibusbBackend.h"

#include <QCoreApplication>

namespace qv::magadjust {

MagAdjustPlatform machinePlatform() {
    MagAdjustPlatform p;
    p.usb = []() -> qv::usb::UsbBackend& {
        static qv::usb::LibusbBackend bus;
        return bus;
    };
    // polkit asks for an administrator; the helper is this program's own check, which does nothing.
    p.adminRight = [] {
        qv::authorization::Authorization authorization(std::make_shared<qv::authorization::PkexecRunner>(
            QCoreApplication::applicationFilePath().toStdString()));
        return authorization.preAuthorize();
    };
    p.anotherCopyRuns = [] { return qv::launch::takeInstanceLock(QStringLiteral("QVMagAdjust")) != 0; };
    p.programRuns = [](const QString& name) { return !qv::devicetrace::ownProcessesNamed(name).empty(); };
    p.daemon = qv::devicetrace::scanDaemonProgram(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/QvhResident"));
    return p;
}

} // namespace qv::magadjust
