#pragma once

// What the home application's program tests share: the launch registry of its companions (read
// through QV_LAUNCH_REGISTRY): the test run's real engine, the scan daemon real or a scripted peer,
// scripted peers for the menu bar and the cloud watcher, and a set-up wizard that is not there; the
// daemon's path and the outside tools the tests drive the windows with.

#include "qv/testing/BusPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv::testing {

// The standard output of a tool run to its end (killed after `ms`), trimmed.
inline QString tool(const QStringList& arguments, int ms = 20000) {
    QProcess p;
    p.start(arguments.front(), arguments.mid(1));
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The non-empty lines of a file; none when it cannot be read.
inline QStringList linesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The scan daemon of this build, beside the engine.
inline QString daemonPath() {
    return QFileInfo(qEnvironmentVariable("QV_TEST_ENGINE")).absolutePath() + QStringLiteral("/QvhResident");
}

// Writes the registry into `folder` and answers its path. `daemon`: the real daemon's executable, or
// empty for a scripted peer under the daemon's name.
inline QString writeHomeCompanionRegistry(const QString& folder, const QString& daemon = {}) {
    QJsonObject root;
    const struct {
        const char *bundleId, *executable, *registerName;
    } peers[] = {
        {"jp.co.quelt.QvhResident", "QvhResident", "QVXPC_PROCESS_DEVICE"},
        {"jp.co.quelt.QVMenuBar", "QVMenuBar", "QVXPC_PROCESS_MENUBAR"},
        {"jp.co.quelt.QvhQCloudWatch", "QCloudWatch", "QVXPC_PROCESS_QCLOUD"},
    };
    for (const auto& p : peers) {
        const QString registerName = QString::fromLatin1(p.registerName);
        if (!daemon.isEmpty() && registerName == QLatin1String("QVXPC_PROCESS_DEVICE"))
            root.insert(QString::fromLatin1(p.bundleId),
                        QJsonObject{{"executable", daemon}, {"registerName", registerName}});
        else
            root.insert(QString::fromLatin1(p.bundleId),
                        QJsonObject{{"executable", busPeerAs(QString::fromLatin1(p.executable))},
                                    {"arguments", QJsonArray{"--name", registerName}},
                                    {"registerName", registerName}});
    }
    root.insert(QStringLiteral("jp.co.quelt.QvhRegister"),
                QJsonObject{{"executable", qEnvironmentVariable("QV_TEST_ENGINE")},
                            {"registerName", "QVXPC_PROCESS_DBREGISTE"}});
    root.insert(QStringLiteral("jp.co.quelt.Quvindra.QVDazuWizard"),
                QJsonObject{{"executable", folder + "/missing/QVDazuWizard"},
                            {"registerName", "QVXPC_PROCESS_DAZU_WIZARD"}});
    const QString path = folder + QStringLiteral("/registry.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(root).toJson());
    return path;
}

} // namespace qv::testing
