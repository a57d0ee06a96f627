#include "QVApplicationProfileController.h"

#include "qv/SuiteIdentifiers.h"

#include <gtest/gtest.h>

using namespace qv::config;

namespace {

QVariantMap app(const QString& bundle, int command = -1) {
    QVariantMap m{{"Application Bundle", bundle}};
    if (command >= 0) m.insert("Application Command", command);
    return m;
}

TEST(ExtAppList, CommandIds) {
    QVApplicationProfileController c;
    EXPECT_EQ(c.getExtAppValidCommandByBundleID(QString()), 200);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID(QString(qv::kSuitePrefix) + ".QBOBridge"), 402);
    // A custom application found again keeps its id; a new one gets the first free id after the index.
    c.setExtAppListData({app("org.example.kept", 230)});
    c.setExtAppIndex(230);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.kept"), 230);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.new"), 231);
    c.setExtAppIndex(206);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.new"), 207);

    // All of 207-299 taken: 207.
    QVariantList all;
    for (int i = 207; i <= 299; ++i)
        all << app(QStringLiteral("org.example.a%1").arg(i), i);
    c.setExtAppListData(all);
    EXPECT_EQ(c.getNextExtAppCommand(250), 207);

    // A built-in id never lowers an index above 206.
    QVApplicationProfileController d;
    d.setExtAppIndex(250);
    const QString mailer = QString(qv::kShortPrefix) + ".Quvindra.ZODAvu";
    d.addExtAppToExtAppList(app(mailer));
    EXPECT_EQ(d.extAppIndex(), 250);
    d.addExtAppToExtAppList(app("org.example.one"));
    EXPECT_EQ(d.extAppIndex(), 251);
    EXPECT_EQ(d.validExtAppCount(), 2);
    EXPECT_EQ(d.getExtAppWithApplicationID(200).value("Application Bundle"), mailer);
    // Adding the same bundle again replaces its entry.
    d.addExtAppToExtAppList(app("org.example.one"));
    EXPECT_EQ(d.extAppListData().size(), 2);
    EXPECT_EQ(d.getExtAppWithBundleID("org.example.one").value("Application Command").toInt(), 251);
}

} // namespace
