#pragma once

// The desktop's accessibility layer on a test's private session bus, as a desktop session starts it:
// the bus launcher, which starts the accessibility bus and its registry and tells the programs started
// afterwards to show their controls there, and the assistive tool (python3-pyatspi) that reads them.

#include "qv/testing/ProgramBounds.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv::testing {

// The bus launcher and the arguments that start the accessibility bus at once; empty when
// at-spi2-core or python3-pyatspi is missing.
inline QString accessibilityLauncher() {
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFileInfo(launcher).isExecutable()) return {};
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!python.waitForFinished(programBoundMs(30000)) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        return {};
    return launcher;
}
inline QStringList accessibilityLauncherArguments() {
    return {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")};
}

// Whether the accessibility bus has taken its name on the session bus.
inline bool accessibilityBusUp() {
    QProcess send;
    send.start(QStringLiteral("dbus-send"),
               {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"});
    return send.waitForFinished(programBoundMs(10000)) &&
           send.readAllStandardOutput().contains("boolean true");
}

} // namespace qv::testing
