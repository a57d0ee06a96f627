// The application entries: dictionary keys with the blank, property names as setValue names,
// equality rules and the display object.

#include "qv/profiles/Applications.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "qv/testing/TestEnv.h"

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

TEST(Applications, LoadReadsTheKeysWithTheBlank) {
    const auto app = QVCustomApplication().load({{"Application Name", "Mail"}, {"Support Format", 2}});
    EXPECT_EQ(app.ApplicationName, "Mail");
    EXPECT_EQ(app.SupportFormat, 2);
    EXPECT_TRUE(app.ApplicationLocation.isEmpty());
    EXPECT_TRUE(app.ApplicationDescription.isEmpty());
    EXPECT_EQ(app.ApplicationCommand, 0);

    // Property names are no keys of the dictionary form.
    EXPECT_EQ(QVCustomApplication().load({{"ApplicationName", "Mail"}}), QVCustomApplication());
    const QVariantMap d = app.toDict();
    EXPECT_EQ(d.keys(), (QStringList{"Application Command", "Application Description", "Application Location",
                                     "Application Name", "Support Format"}));
    EXPECT_EQ(QVExtApplication().toDict().size(), 6);
    EXPECT_EQ(QVPredefineApplication().toDict().keys(),
              (QStringList{"Application Command", "Application Location", "Application Name"}));
}

TEST(Applications, SetValueTakesPropertyNames) {
    LogCapture log;
    QVPredefineApplication app;
    app.setValue("3", "ApplicationCommand");
    app.setValue(3, "Application Command");
    app.setValue(QVariant(), "ApplicationName");
    const QStringList errors = log.at(1);
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("Unsupport value type for the key name.[ApplicationCommand]"));
    EXPECT_TRUE(errors[1].contains("Unsupport the key name.[Application Command]"));
    EXPECT_TRUE(errors[2].contains("Unsupport value type for the key name.[ApplicationName]"));
    EXPECT_EQ(app, QVPredefineApplication());
    app.setValue(4, "ApplicationCommand");
    EXPECT_EQ(app.ApplicationCommand, 4);
}

TEST(Applications, ExtensionEqualityIgnoresTheCommand) {
    QVExtApplication a;
    a.ApplicationBundle = "jp.co.quelt.sendto.mail";
    QVExtApplication b = a;
    b.ApplicationCommand = 9;
    EXPECT_EQ(a, b);
    b.ApplicationPlistInstallLocation = "/opt";
    EXPECT_NE(a, b);
    EXPECT_EQ(QList<QVExtApplication>{a}, QList<QVExtApplication>{a});
}

TEST(Applications, DisplayObjectCopyIsIndependent) {
    QVDisplayAppObject fresh;
    EXPECT_EQ(fresh.IFVersion, 10);
    EXPECT_EQ(fresh.ApplicationType, 0);
    EXPECT_TRUE(fresh.ApplicationName.isEmpty());
    EXPECT_FALSE(fresh.beScanModeSupport);
    EXPECT_FALSE(fresh.bNotRegisterToDazu);
    EXPECT_FALSE(fresh.isEqual(nullptr));

    QVDisplayAppObject app(2, "Mail", "", 3, "jp.co.quelt.sendto.mail", 1, 1, "/opt/mail", "", "", true, 11,
                           true);
    auto copy = app.copy();
    EXPECT_TRUE(app.isEqual(copy.get()));
    copy->ApplicationName = "Other";
    EXPECT_EQ(app.ApplicationName, "Mail");
    EXPECT_FALSE(app.isEqual(copy.get()));
}

TEST(Applications, BundleIconPathOnlyWhenTheFileExists) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("app"));
    const QString bundle = root + "/Mail.app";
    EXPECT_TRUE(QDir().mkpath(bundle + "/Contents/Resources"));
    EXPECT_EQ(QVDisplayAppObject::bundleIconPath(bundle, "AppIcon"), QString());
    QFile icon(bundle + "/Contents/Resources/AppIcon.icns");
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.close();
    EXPECT_EQ(QVDisplayAppObject::bundleIconPath(bundle, "AppIcon"), icon.fileName());
    EXPECT_EQ(QVDisplayAppObject::bundleIconPath(bundle, "AppIcon.icns"), icon.fileName());
}
