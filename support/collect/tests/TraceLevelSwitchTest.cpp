// The log-level switch run as a program with a machine data folder of the test's own: the codes it
// prints and exits with, and the settings file it leaves, read with plistutil.
#include "qv/testing/ProgramBounds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs the switch as a process of its own, with the only machine data folder pointing
// into scratch_, and then inspects the file it leaves.
class TraceLevelSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        // Must agree with the data folder set in run() followed by the relative path built into
        // the switch.
        file_ = scratch_.path() + "/machine/Quelt/Quvindra/Manager/SupportToolInfo.plist";
    }
    // Prints and exit code of a run.
    std::pair<QString, int> run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_DIRS", scratch_.path() + "/machine");
        p.setProcessEnvironment(env);
        p.start(QV_TRACE_LEVEL_SWITCH, arguments);
        const int bound = qv::testing::programBoundMs(30000);
        EXPECT_TRUE(p.waitForFinished(bound)) << "the switch did not end within " << bound << " ms";
        // A process can hand back only the low eight bits of its exit code, so -50 arrives as 206
        // and 206 - 256 restores it. Codes up to 127 are taken as they are.
        const int code = p.exitCode() > 127 ? p.exitCode() - 256 : p.exitCode();
        return {QString::fromUtf8(p.readAllStandardOutput()), code};
    }
    // The file as XML, by plistutil.
    QString xml() {
        QProcess p;
        p.start("plistutil", {"-i", file_, "-f", "xml", "-o", "-"});
        EXPECT_TRUE(p.waitForFinished(qv::testing::programBoundMs(30000))) << "plistutil did not end";
        // All white space is taken out, so the checks do not depend on indentation. Spaces inside
        // keys and values go too, so the expected texts must have none.
        return QString::fromUtf8(p.readAllStandardOutput()).simplified().remove(' ');
    }
    void seed(const QByteArray& xmlText) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file_).path()));
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xmlText);
    }
    QTemporaryDir scratch_;
    QString file_;
};

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";

// "detail" in lower case must count as normal logging, whose level 0x7FFF reads as 32767 in the
// file.
TEST_F(TraceLevelSwitch, ANewFileHoldsOnlyTheTwoKeysAndOnlyDetailInItsOwnCaseIsDetailed) {
    struct Case {
        const char* argument;
        const char* logMode;
        const char* level;
    };
    for (const Case& c :
         {Case{"Detail", "0", "0"}, Case{"detail", "1", "32767"}, Case{"Normal", "1", "32767"}}) {
        SCOPED_TRACE(c.argument);
        QFile::remove(file_);
        const auto [printed, code] = run({c.argument});
        EXPECT_EQ(printed, "0");
        EXPECT_EQ(code, 0);
        // Begins at the opening dict tag, so an additional key anywhere in the dictionary would
        // break the match.
        const QString expected =
            QString("<dict><key>LogMode</key><integer>%1</integer><key>QVLogLevel</key><integer>%2</integer>"
                    "</dict></plist>")
                .arg(c.logMode, c.level);
        EXPECT_TRUE(xml().endsWith(expected)) << xml().toStdString();
    }
}

TEST_F(TraceLevelSwitch, OtherKeysAreKeptAndAWrongArgumentCountLeavesTheFileAsItWas) {
    const QByteArray before = QByteArray(kHead) +
                              "<key>Keep</key><string>me</string><key>LogMode</key><integer>1</integer>"
                              "</dict></plist>";
    seed(before);
    // One argument too few and one too many. Both must be refused before the file is touched,
    // hence the comparison byte for byte.
    for (const QStringList& arguments : {QStringList{}, QStringList{"Detail", "x"}}) {
        const auto [printed, code] = run(arguments);
        EXPECT_EQ(printed, "-50");
        EXPECT_EQ(code, -50);
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    EXPECT_EQ(run({"Detail"}).second, 0);
    EXPECT_TRUE(xml().contains("<key>Keep</key><string>me</string>")) << xml().toStdString();
    EXPECT_TRUE(xml().contains("<key>LogMode</key><integer>0</integer>")) << xml().toStdString();
}

TEST_F(TraceLevelSwitch, AFolderThatCannotBeMadeOrAFileThatCannotBeWrittenIsAFailure) {
    // A plain file where the settings folder belongs.
    QFile blocker(scratch_.path() + "/machine");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto [printed, code] = run({"Detail"});
    // Only the sign is fixed here, together with the rule that the printed code and the exit code
    // agree.
    EXPECT_LT(code, 0);
    EXPECT_EQ(printed, QString::number(code));
    // The blocking file has to go before a folder of the same name can be made below.
    QFile::remove(blocker.fileName());
    // A folder in the file's place.
    ASSERT_TRUE(QDir().mkpath(file_));
    // The parent folder exists this time, so the switch gets as far as writing and fails there
    // with its write code.
    EXPECT_EQ(run({"Detail"}).second, -44);
}

} // namespace
