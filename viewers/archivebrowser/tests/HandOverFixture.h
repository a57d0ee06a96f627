#pragma once

// The home application's side of a hand-over: where it keeps a stored content's raw pages and the
// send-info archive it writes into its editor folder.

#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

namespace qv::archivebrowser {

inline QString storedContentFolder(const QString& id) {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + "/Managed/Content/raw/" + id.left(2) + "/" +
           id;
}

// The send-info archive of content `id` with results folder `results`, sent by `from`.
inline QString writeHandOverArchive(const QString& id, const QString& results,
                                    const QString& from = QStringLiteral("jp.co.quelt.QuvindraDazu")) {
    const QString folder =
        QString::fromStdString(qv::paths::joinPath(qv::paths::workDir(), "Editors")) + "/SendInfo-" + id;
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTime();
    auto content = QVHContentInfo::make(id, QVHContentType::document, "News", now, now,
                                        QUrl::fromLocalFile(folder + "/"), nullptr, {}, QVHSaveType::replace,
                                        QUrl::fromLocalFile(folder + "/"), std::nullopt);
    auto info =
        QVHSendInfo::make(QVHAppInfo::withBundleIdentifier(from),
                          QVHAppInfo::withBundleIdentifier("jp.co.quelt.Quvindra.ArchiveBrowser"), "id",
                          {content}, QUrl::fromLocalFile(folder + "/"), QUrl::fromLocalFile(results + "/"));
    QFile f(folder + "/SendInfo.archive");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(info->archivedData());
    return f.fileName();
}

} // namespace qv::archivebrowser
