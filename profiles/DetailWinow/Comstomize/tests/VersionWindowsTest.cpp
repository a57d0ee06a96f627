// The version and sub-version windows on a private X server, with the installed things faked: the
// build information, the custom installation's supplement, the updater and its version file, the
// OCR packages and the open-source notice.
#include "qv/profiles/QVVersionController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/Vocabulary.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::profiles;

namespace {

// Each test gets a new fixture, and with it an empty temporary folder and an empty list of opened
// addresses.
class VersionWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the test is skipped, body included, instead of failing.
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvprofiles_version_tests");
        // Label widths depend on style and font, so both are fixed before a window is built; the
        // expected 582 and the stored pictures rely on that.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        ASSERT_TRUE(dir.isValid());
    }
    // The profile environment outlives a test, so it is reset even after a body that stopped at a
    // failed assertion.
    void TearDown() override { resetProfileEnvironment(); }

    // The build of the tests: fixed name, versions and copyright; no updater, no packages.
    VersionEnvironment fake(const QString& supplement = QString(), const QString& language = "en-US") {
        VersionEnvironment e;
        e.bundleInfo = [](const char* key) -> std::optional<QString> {
            const QString k = QString::fromLatin1(key);
            if (k == "CFBundleName") return QStringLiteral("Zove");
            if (k == "CFBundleShortVersionString") return QStringLiteral("2.1.0");
            if (k == "CFBundleVersion") return QStringLiteral("2100");
            if (k == "NSHumanReadableCopyright") return QStringLiteral("(c) 2026 The makers");
            return std::nullopt;
        };
        // Captured by value, because the function runs after fake() has returned and its reference
        // parameters may be gone.
        e.versionSupplement = [supplement] { return supplement; };
        e.firstPreferredLanguage = [language] { return language; };
        e.onlineUpdaterExecutable = [] { return QString(); };
        e.onlineUpdaterVersionFile = [] { return QString(); };
        // The functions hold the fixture's address, so a controller built on them must not outlive
        // the test. This folder is also where package() puts its bundles.
        e.libraryFolder = [this] { return dir.path(); };
        e.licenseDocument = [this] { return dir.filePath("OSS_Copyright.pdf"); };
        // Records the address instead of opening it, so that tests can compare it.
        e.open = [this](const QString& address) { opened << address; };
        return e;
    }
    // A file at `relative` below the temporary folder.
    QString write(const QString& relative, const QByteArray& content) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content reaches the disk when f is destroyed at the return, before a caller reads
        // the path.
        f.write(content);
        return path;
    }
    // A null version writes a plist without the version key, for the case of a package that gets
    // no line.
    void package(int n, const char* version) {
        QVariantMap info;
        if (version) info.insert("CFBundleShortVersionString", QString::fromLatin1(version));
        const QString contents =
            dir.filePath(QStringLiteral("PlugIns/OCRPackage00%1.bundle/Contents").arg(n));
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(QDir().mkpath(contents));
        ASSERT_TRUE(qv::plist::writePlist(contents + "/Info.plist", info, qv::plist::Format::Xml));
    }

    QTemporaryDir dir;
    QStringList opened;
};

QRect frameOf(const QWidget* w) {
    return w->geometry();
}

} // namespace

TEST_F(VersionWindows, VersionLineAndPagesByLanguage) {
    for (const QString language : {"ja-JP", "en-US"}) {
        SCOPED_TRACE(language.toStdString());
        const bool jp = language.startsWith("ja");
        QVVersionController c(fake("CI 7", language));
        QWidget* w = c.window();
        // isVisible() is false for children of a window not yet shown, so the visibility checks
        // below need this.
        w->show();
        EXPECT_EQ(c.labelDazuVersion->text(), "Zove 2.1.0 (2100) CI 7");
        EXPECT_EQ(c.labelCopyRight->text(), "(c) 2026 The makers");
        EXPECT_EQ(w->windowTitle(), localizedString("IDS_TITLE_ABOUTWINDOW"));
        EXPECT_EQ(c.labelInquiryWindow->isVisible(), jp);
        EXPECT_EQ(c.labelInquiryWindowInfo->isVisible(), jp);
        EXPECT_FALSE(c.labelOnlineVersion->isVisible());
        c.dazuPageAction();
        // Stops the test here if nothing was opened, before opened[0] reads past the end.
        ASSERT_EQ(opened.size(), 1);
        // The Japanese page is told apart by "/jp/" in its address, which the other page must not
        // contain.
        EXPECT_EQ(opened[0].contains("/jp/"), jp) << opened[0].toStdString();
        opened.clear();
        // The notice opens where it is installed; nothing is copied.
        c.licenseAction();
        EXPECT_EQ(opened, QStringList{dir.filePath("OSS_Copyright.pdf")});
        opened.clear();
    }
}

TEST_F(VersionWindows, LongLineWidensTheWindowShortKeepsIt) {
    {
        QVVersionController c(fake());
        c.window()->show();
        EXPECT_EQ(c.window()->width(), 582);
        // QRect::right() is x + width - 1, so 1 is added to get the true edge. The button keeps 19
        // pixels to the window's edge.
        EXPECT_EQ(c.btnLicense->geometry().right() + 1, 582 - 19);
    }
    // Sixty letters make the version line too long for 582, so it is the line that sets the width.
    QVVersionController c(fake(QString(60, u'x')));
    QWidget* w = c.window();
    w->show();
    ASSERT_GT(w->width(), 582);
    const QRect line = frameOf(c.labelDazuVersion), button = frameOf(c.btnLicense);
    // The 6 follows from setPosition: 5 and 20 are added around the button, which then sits 19
    // from the edge.
    EXPECT_EQ(button.x(), line.right() + 1 + 6);
    EXPECT_EQ(button.right() + 1, w->width() - 19);
    // Coordinates of the fixed rows, y up from the bottom of a 270-high window.
    EXPECT_EQ(270 - line.bottom() - 1, 241);
    EXPECT_EQ(270 - c.labelCopyRight->geometry().bottom() - 1, 12);
    EXPECT_EQ(c.labelCopyRight->width(), w->width());
}

TEST_F(VersionWindows, TheUpdaterLineNeedsTheUpdaterAndItsVersionFile) {
    // A plain file is enough, since the controller asks whether the path exists and the fake skips
    // the test for an executable.
    const QString updater = write("bin/RKXUpdater", "#!/bin/sh\n");
    QVariantMap version{{"Version", QStringLiteral("3.4.1")}};
    const QString versionFile = dir.filePath("share/Software/updater.version.plist");
    QDir().mkpath(QFileInfo(versionFile).path());
    ASSERT_TRUE(qv::plist::writePlist(versionFile, version, qv::plist::Format::Xml));
    struct Row {
        bool program, file;
    };
    // One row has both parts and two have one missing; the case without either is what fake()
    // gives the other tests.
    for (const Row r : {Row{true, true}, Row{false, true}, Row{true, false}}) {
        VersionEnvironment e = fake();
        e.onlineUpdaterExecutable = [&] { return r.program ? updater : QString(); };
        e.onlineUpdaterVersionFile = [&] { return r.file ? versionFile : QString(); };
        QVVersionController c(e);
        c.window()->show();
        EXPECT_EQ(c.labelOnlineVersion->isVisible(), r.program && r.file);
        if (r.program && r.file) EXPECT_EQ(c.labelOnlineVersion->text(), "RKXUpdater 3.4.1");
    }
}

TEST_F(VersionWindows, SubVersionListsTheInstalledPackagesInOrder) {
    package(5, "5.0.2");
    package(2, "2.7.0");
    package(4, nullptr); // no version: no line
    QVSubVersionController c(fake());
    // Called for its effect: the first call loads the window and fills txtVersionShow. The
    // packages were made as 5, 2, 4 but are listed as 2, 5.
    c.window();
    EXPECT_EQ(c.txtVersionShow->text(), localizedString("IDS_TITLE_OCR_PACKAGE2") + " 2.7.0\n" +
                                            localizedString("IDS_TITLE_OCR_PACKAGE5") + " 5.0.2\n");
    EXPECT_EQ(c.window()->windowTitle(), localizedString("IDS_TITLE_ABOUTSUBWIN"));
}

TEST_F(VersionWindows, Screenshots) {
    for (const bool arabic : {false, true}) {
        // The language has to be set before window() runs, because the layout is mirrored while
        // the window loads.
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        // Japanese makes the inquiry row visible, so the pictures cover it too.
        QVVersionController c(fake(QString(), "ja-JP"));
        QWidget* w = c.window();
        w->show();
        if (arabic) {
            // Mirrored: the version line at the right, the picture at the right edge.
            EXPECT_GT(c.labelDazuVersion->x(), w->width() / 2);
            EXPECT_EQ(c.imgDazuIcon->geometry().right() + 1, w->width() - 19);
        }
        // Gives the window's pending events time to run before its picture is taken.
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "version-window-arabic" : "version-window");
        resetProfileEnvironment();
    }
}
