// The tool's settings file: the installed one carries every value the communication reads, and a
// file of another shape reads as the controller's typed reads have it.
#include "wifitool/QueltApp.h"
#include "wifitool/QueltAppContext.h"

#include <gtest/gtest.h>

#include <qv/plist/QtPlist.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class ToolSettings : public ::testing::Test {
protected:
    void TearDown() override { QueltAppContext::reset(); }

    QString write(const QVariantMap& values) {
        const QString path = m_dir.filePath(QStringLiteral("QueltQvWifiTool.plist"));
        EXPECT_TRUE(qv::plist::writePlist(path, values, qv::plist::Format::Xml));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(ToolSettings, TheInstalledFileSetsEveryTimeOutAndRound) {
    ASSERT_TRUE(QueltApp::readToolSettings()) << QueltApp::toolSettingsPath().toStdString();
    const QVariantMap plist = QueltAppContext::thePList();
    for (const char* key : {"UsbTimeout_s", "WpsTimeout_s", "8021XAuthTimeout_s", "IPWait_s", "NetTimeout_s",
                            "NetDisConnectTimeout_s", "NetSerachTimeout_s", "NetCertificatelistTimeout_s",
                            "Icmp1Count", "Icmp1Interval", "Icmp2Count", "Icmp2Interval", "LogLevel"}) {
        const auto value = qv::plist::variantAsInteger(plist.value(QString::fromLatin1(key)));
        ASSERT_TRUE(value.has_value()) << key;
        EXPECT_GT(*value, 0) << key;
    }
    EXPECT_EQ(QueltAppContext::theUsbTimeout_s(), plist.value("UsbTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theWpsTimeout_s(), plist.value("WpsTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::the8021XAuthTimeout_s(), plist.value("8021XAuthTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theIPWait_s(), plist.value("IPWait_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theNetTimeout_s(), plist.value("NetTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theNetDisConnectTimeout_s(),
              plist.value("NetDisConnectTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theNetSerachTimeout_s(), plist.value("NetSerachTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theNetCertificatelistTimeout_s(),
              plist.value("NetCertificatelistTimeout_s").toLongLong());
    EXPECT_EQ(QueltAppContext::theIcmp1Count(), plist.value("Icmp1Count").toLongLong());
    EXPECT_EQ(QueltAppContext::theIcmp2Interval(), plist.value("Icmp2Interval").toLongLong());
    EXPECT_EQ(QueltAppContext::theLogLevel(), plist.value("LogLevel").toLongLong());
    EXPECT_FALSE(QueltAppContext::theIsProtoType());
}

TEST_F(ToolSettings, ValuesAreReadAsWholeNumbersAndAnythingElseIsZero) {
    QVariantMap values;
    values["UsbTimeout_s"] = qint64(45);
    values["WpsTimeout_s"] = QStringLiteral("120"); // a text is no number
    values["NetTimeout_s"] = qint64(-1);
    values["Icmp1Count"] = qint64(4);
    values["Icmp1Interval"] = qint64(5);
    values["ProtoType"] = true; // a flag reads as 1
    values["Profile_Check"] = qint64(1);
    ASSERT_TRUE(QueltApp::readToolSettings(write(values)));
    EXPECT_EQ(QueltAppContext::theUsbTimeout_s(), 45);
    EXPECT_EQ(QueltAppContext::theWpsTimeout_s(), 0);
    EXPECT_EQ(QueltAppContext::theNetTimeout_s(), -1);
    EXPECT_EQ(QueltAppContext::the8021XAuthTimeout_s(), 0);
    EXPECT_EQ(QueltAppContext::theIcmp1Count(), 4);
    EXPECT_EQ(QueltAppContext::theIcmp1Interval(), 5);
    EXPECT_EQ(QueltAppContext::theIcmp2Count(), 0);
    EXPECT_TRUE(QueltAppContext::theIsProtoType());
    EXPECT_EQ(QueltAppContext::thePList().value("Profile_Check").toLongLong(), 1);
}

TEST_F(ToolSettings, AMissingOrDamagedFileLeavesNothingOfAnEarlierRead) {
    QVariantMap values;
    values["UsbTimeout_s"] = qint64(45);
    values["LogLevel"] = qint64(4);
    const QString good = write(values);
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.plist"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><plist><dict><key>UsbTimeout_s</key>");
    file.close();
    const QString array = m_dir.filePath(QStringLiteral("array.plist"));
    ASSERT_TRUE(qv::plist::writePlist(array, QVariantList{qint64(1)}, qv::plist::Format::Xml));
    for (const QString& bad : {m_dir.filePath(QStringLiteral("missing.plist")), damaged, array}) {
        ASSERT_TRUE(QueltApp::readToolSettings(good));
        EXPECT_FALSE(QueltApp::readToolSettings(bad)) << bad.toStdString();
        EXPECT_EQ(QueltAppContext::theUsbTimeout_s(), 0) << bad.toStdString();
        EXPECT_EQ(QueltAppContext::theLogLevel(), 0) << bad.toStdString();
        EXPECT_TRUE(QueltAppContext::thePList().isEmpty()) << bad.toStdString();
    }
}

} // namespace
