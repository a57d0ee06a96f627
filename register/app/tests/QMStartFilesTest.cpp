// The quick menu's start files, read back with plistutil: the scan information unchanged, and the
// scan summary's counts, file kinds, largest file and cloud-recognition switch.
#include "Connection/QMStartFiles.h"
#include "Connection/QMSettings.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// The file as plistutil reads it, back as a dictionary.
QVariantMap readWithPlistutil(const QString& path) {
    // Asking plistutil for XML makes the result independent of the format the file was written in.
    // The output is read after the process has ended, so a long dictionary is not cut short.
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml"});
    p.waitForFinished(30000);
    return qv::plist::fromPlistData(p.readAllStandardOutput()).toMap();
}

// The size is what counts here, not the content. The folder must already exist; the file is closed
// on return, so its full length is on disk before the caller uses the path.
QString sized(const QString& dir, const QString& name, qint64 bytes) {
    QFile f(dir + '/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
    return f.fileName();
}

// The paths are stored unchecked, so a record may hold an empty one. Without a profile the setting
// stays unset rather than becoming an empty path.
ActionInfoScanPtr record(int64_t type, const QStringList& files, const QString& profile = {}) {
    auto r = std::make_shared<ActionInfo_SCAN>();
    r->_contentType = type;
    r->_notRegisterToDazu = 0;
    if (!profile.isEmpty()) r->_profileSetting = profile;
    // The list is put in place first because push_back below reaches it through the arrow; a
    // record without files thus has an empty list, not an absent one.
    r->_scanData = ScanDataList{};
    for (const QString& f : files) {
        auto s = std::make_shared<ScanData>();
        s->imgPath = f;
        r->_scanData->push_back(s);
    }
    return r;
}

} // namespace

TEST(QMStartFiles, TheSummaryCountsKindsFilesAndTheCloudSwitch) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("qm"));
    // The sizes sit around whole kilobytes: 1023 / 1024 gives 0, and 5000 / 1024 gives 4, the
    // largest of the first case.
    const QString a = sized(dir, "a.pdf", 1023), b = sized(dir, "b.pdf", 1024), c = sized(dir, "c.pdf", 5000);
    const QString upper = sized(dir, "d.PDF", 10), jpeg = sized(dir, "e.jpeg", 10);
    // The counter gives each call its own file (profile1.plist, profile2.plist and so on), so the
    // records of one case do not overwrite the profile of another.
    const auto profile = [&](const QVariantMap& m) {
        static int n = 0;
        const QString p = dir + QString("/profile%1.plist").arg(++n);
        EXPECT_TRUE(qv::plist::writePlist(p, m, qv::plist::Format::Xml));
        return p;
    };
    // The file kinds are bits chosen by content type: type 1 gives 1, type 2 gives 2, type 3 gives
    // 4. Two PDF documents and a PDF receipt therefore make 1 | 1 | 4 = 5, not a sum of 6, and a
    // JPEG in a type 2 record makes 2.
    struct Case {
        const char* what;
        std::vector<ActionInfoScanPtr> records;
        QVariantMap expected; // the entries checked
    } cases[] = {
        {"two documents and a receipt as PDF",
         {record(1, {a}), record(1, {b}), record(3, {c})},
         {{"DocType",
           QVariantMap{{"DocumentCount", 2}, {"CardCount", 0}, {"ReceiptCount", 1}, {"PhotoCount", 0}}},
          {"FileType", QVariantMap{{"HasJPGFile", 0}, {"HasPDFFile", 5}}},
          {"FirstContentDocType", 1},
          {"MaxFileSizeKB", 4}}},
        {"one file of 1023 bytes", {record(1, {a})}, {{"MaxFileSizeKB", 0}}},
        {"an upper-case extension sets nothing, jpeg sets the JPEG bit, an empty first path is passed over",
         {record(1, {upper}), record(2, {QString(), jpeg})},
         {{"FileType", QVariantMap{{"HasJPGFile", 2}, {"HasPDFFile", 0}}}}},
        {"cloud recognition on",
         {record(1, {a}, profile({{"UseAISettings", 1}, {"Document Mode", 1}}))},
         {{"IsShowAI", 1}, {"IsUseAI", 1}}},
        {"cloud recognition in mode 4",
         {record(1, {a}, profile({{"UseAISettings", 1}, {"Document Mode", 4}}))},
         {{"IsShowAI", 0}, {"IsUseAI", 0}}},
        {"no document mode", {record(1, {a}, profile({{"UseAISettings", 1}}))}, {{"IsShowAI", 0}}},
        {"a serial without a device type",
         {record(1, {a}, profile({{"Device Serial", "X1"}}))},
         {{"DeviceType", 0}, {"DeviceSerial", ""}}},
        {"a device type and serial",
         {record(1, {a}, profile({{"Device Type", 23}, {"Device Serial", "X1"}}))},
         {{"DeviceType", 23}, {"DeviceSerial", "X1"}}},
        {"no records",
         {},
         {{"FirstContentDocType", 1}, {"NotRegisterToDazu", 1}, {"MaxFileSizeKB", 0}, {"DeviceSerial", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps a summary written by an earlier one from being read
        // in its place.
        const QString folder = QString::fromStdString(qv::testing::makeTempDir("qmcase"));
        const auto path = writeScanResultFileForQM(folder, c.records);
        ASSERT_TRUE(path);
        const QVariantMap read = readWithPlistutil(*path);
        // The number of entries is the same for every case, even without records: what is unknown
        // gets a default instead of being left out.
        EXPECT_EQ(read.size(), 11);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    }

    // The scan information goes out unchanged, nested values included.
    const QVariantMap info{{"ScanMode", 5}, {"Nested", QVariantMap{{"List", QVariantList{1, "two"}}}}};
    // The start folder does not exist yet, so the writer has to create it.
    const auto infoPath = writeScanInfoFileForQM(dir + "/start", info);
    ASSERT_TRUE(infoPath);
    EXPECT_EQ(readWithPlistutil(*infoPath), info);
    // A hand-over path that is a file: no start file.
    EXPECT_FALSE(writeScanInfoFileForQM(a, info));
    // An empty record list is accepted in the last case above, so here it is the path that makes
    // the call fail.
    EXPECT_FALSE(writeScanResultFileForQM(a, {}));
}

TEST(QMSettings, AChoiceIsRememberedAsTheLastApplicationAndInTheKindsHistory) {
    const QString path = quickMenuSettingsPath();
    // With the folder there, the missing file alone is the reason that nothing is written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // The quick menu owns the file: without it nothing is written.
    QFile::remove(path);
    const QString app = QString::fromStdString(qv::testing::makeTempDir("app"));
    updateNewQMSetPlist(
        {{"Application Bundle", "B"}, {"Application Type", 1}, {"ExtAppPath", app}, {"ScanMode", 1}});
    EXPECT_FALSE(QFile::exists(path));

    QVariantList full;
    for (int i = 0; i < 15; ++i)
        full << QString("old%1").arg(i);
    ASSERT_TRUE(qv::plist::writePlist(
        path, QVariantMap{{"Other", "kept"}, {"App Launch Info", QVariantMap{{"Receipt", full}}}},
        qv::plist::Format::Xml));
    // The cases share one settings file and run in order, each starting from what the one before
    // left. A choice that joins no history still becomes the last application.
    struct Case {
        const char* what;
        QVariantMap choice;
        QString bundle; // "Application Bundle" written, "-" for none
        QString kind;   // the history it joins, "" for none
    } cases[] = {
        {"an application of type 1 for receipts",
         {{"Application Bundle", "B"},
          {"Application Type", 1},
          {"ExtAppPath", app},
          {"ScanMode", 1},
          {"DocType", 3}},
         "B",
         "Receipt"},
        {"a command of type 4",
         {{"Application Command", 12}, {"Application Type", 4}, {"ExtAppPath", "/none"}, {"ScanMode", 4}},
         "12",
         "Auto"},
        {"type 4 without a command number",
         {{"Application Type", 4}, {"ExtAppPath", app}, {"ScanMode", 1}},
         "-",
         "Auto"},
        {"a partner service that does not count",
         {{"Application Bundle", "P"},
          {"ISVInfo", QVariantMap{{"bAccountLess", 1}}},
          {"ExtAppPath", app},
          {"ScanMode", 1}},
         "P",
         ""},
        {"type 6",
         {{"Application Bundle", "S"}, {"Application Type", 6}, {"ExtAppPath", app}, {"ScanMode", 1}},
         "S",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, since the previous choice has changed the histories.
        const QVariantMap before = qv::plist::readPlist(path).toMap().value("App Launch Info").toMap();
        updateNewQMSetPlist(c.choice);
        const QVariantMap after = readWithPlistutil(path);
        EXPECT_EQ(after.value("Other"), "kept");
        const QVariantMap last = after.value("LastConnect App Info").toMap();
        // Without a bundle the key itself is absent, which makes 8 entries instead of 9.
        EXPECT_EQ(last.size(), c.bundle == "-" ? 8 : 9);
        if (c.bundle != "-") {
            EXPECT_EQ(last.value("Application Bundle"), c.bundle);
        }
        // The expected histories are built from the earlier ones and compared whole, so a change
        // to another kind fails too. With no kind they must stay exactly as they were.
        QVariantMap expected = before;
        if (!c.kind.isEmpty()) {
            QVariantList h = before.value(c.kind).toList();
            // The oldest entry goes before the new one is added: 15 become 14, then 15 again. A
            // shorter or missing history just grows.
            if (h.size() >= 15) h.removeFirst();
            // A choice without a bundle still takes a place, as an empty string: after the third
            // case "Auto" holds "12" and "".
            h << (c.bundle == "-" ? QString() : c.bundle);
            expected.insert(c.kind, h);
        }
        EXPECT_EQ(after.value("App Launch Info").toMap(), expected);
    }
    // The receipt history stays at 15 entries, the oldest gone.
    const QVariantList receipts =
        readWithPlistutil(path).value("App Launch Info").toMap().value("Receipt").toList();
    // Only the first case adds a receipt, so exactly one old entry has made way. The size is
    // asserted first because front and back need a list that is not empty.
    ASSERT_EQ(receipts.size(), 15);
    EXPECT_EQ(receipts.front(), "old1");
    EXPECT_EQ(receipts.back(), "B");
}
