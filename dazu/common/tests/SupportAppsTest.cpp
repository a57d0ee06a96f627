// The open-with lists on desktop entries and a mimeapps.list of the private home: the default first,
// duplicates by desktop id, equal names marked, programs in the trash left out, the type-based list.
#include "dazu/common/Routes/SupportApps.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QString dataHome() {
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
}

void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
}

QStringList idsOf(const QList<AppInfo>& apps) {
    QStringList ids;
    for (const AppInfo& a : apps)
        ids << a.appBundleID;
    return ids;
}

// Written once, before the desktop's application list is first read in this program.
class SupportApps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The desktop's folders hold the system's types and none of the system's programs (an
        // image viewer there claims PDF and TIFF).
        const QString system = dataHome() + QStringLiteral("/system");
        QDir().mkpath(system);
        QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
        const QString bin = dataHome() + QStringLiteral("/test-bin");
        const QString trashed = dataHome() + QStringLiteral("/Trash/files/beta");
        for (const QString& program :
             {bin + "/alpha", bin + "/zeta", bin + "/gamma", bin + "/tiffy", trashed})
            writeFile(program, "#!/bin/sh\n", true);
        auto entry = [&](const char* id, const char* name, const QString& exec, const char* mime) {
            writeFile(dataHome() + "/applications/" + id,
                      "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) +
                          "\nExec=" + exec.toUtf8() + " %f\nMimeType=" + mime + ";\n");
        };
        entry("alpha.desktop", "Alpha Viewer", bin + "/alpha", "application/pdf");
        entry("zeta.desktop", "Zeta Reader", bin + "/zeta", "application/pdf");
        entry("gamma-one.desktop", "Gamma", bin + "/gamma", "application/pdf");
        entry("gamma-two.desktop", "Gamma", bin + "/gamma", "application/pdf");
        entry("beta.desktop", "Beta", trashed, "application/pdf");
        entry("tiffy.desktop", "Tiffy", bin + "/tiffy", "image/tiff");
        // The desktop's index of the entries by type, as its database tool writes it.
        writeFile(
            dataHome() + "/applications/mimeinfo.cache",
            "[MIME Cache]\napplication/pdf=alpha.desktop;zeta.desktop;gamma-one.desktop;gamma-two.desktop;"
            "beta.desktop;\nimage/tiff=tiffy.desktop;\n");
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        writeFile(config + "/mimeapps.list",
                  "[Default Applications]\napplication/pdf=zeta.desktop\nimage/tiff=tiffy.desktop\n");
    }
};

} // namespace

TEST_F(SupportApps, DefaultFirstDuplicatesOnceEqualNamesMarkedTrashLeftOut) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    const QList<AppInfo> apps = getSupportAppsWith(QUrl::fromLocalFile(pdf));
    // The default sorts last by name yet comes first, and only once; the trashed program is gone.
    EXPECT_EQ(idsOf(apps),
              (QStringList{"zeta.desktop", "alpha.desktop", "gamma-one.desktop", "gamma-two.desktop"}));
    ASSERT_EQ(apps.size(), 4);
    EXPECT_TRUE(apps[0].isOnly);
    EXPECT_FALSE(apps[2].isOnly);
    EXPECT_FALSE(apps[3].isOnly);
    EXPECT_EQ(apps[0].openFileUrl, QUrl::fromLocalFile(pdf));
    EXPECT_EQ(apps[1].appName, QStringLiteral("Alpha Viewer"));
    EXPECT_TRUE(apps[1].appPath.endsWith(QStringLiteral("/test-bin/alpha")));
    EXPECT_TRUE(apps[0].appVersion.isEmpty());
}

TEST_F(SupportApps, TypeListAndEntriesThatNameNoApplication) {
    const QList<AppInfo> tiff = getSupportAppsWith(QStringLiteral("public.tiff"), QUrl());
    EXPECT_EQ(idsOf(tiff), QStringList{"tiffy.desktop"});
    EXPECT_FALSE(tiff.front().openFileUrl);
    const QList<AppInfo> pdf = getSupportAppsWith(QStringLiteral("com.adobe.pdf"), QUrl());
    EXPECT_EQ(idsOf(pdf).front(), QStringLiteral("zeta.desktop"));
    EXPECT_FALSE(idsOf(pdf).contains(QStringLiteral("beta.desktop")));
    EXPECT_TRUE(getSupportAppsWith(QStringLiteral("public.unknown"), QUrl()).isEmpty());

    EXPECT_EQ(setAppInfoWith(QUrl::fromLocalFile(QStringLiteral("/no/such.desktop"))), AppInfo{});
    EXPECT_TRUE(setAppInfoWith(QUrl()).isOnly);
    const AppInfo alpha =
        setAppInfoWith(QUrl::fromLocalFile(dataHome() + QStringLiteral("/applications/alpha.desktop")));
    EXPECT_EQ(alpha.appName, QStringLiteral("Alpha Viewer"));
    EXPECT_EQ(alpha.appBundleID, QStringLiteral("alpha.desktop"));
}
