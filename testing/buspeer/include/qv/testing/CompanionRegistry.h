#pragma once

// The launch registry of the home application's companions (read through QV_LAUNCH_REGISTRY), as
// its program tests give it: the test run's real engine, the scan daemon real or a scripted peer,
// scripted peers for the menu bar and the cloud watcher, and a set-up wizard that is not there.

#include "qv/testing/BusPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace qv::testing {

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
