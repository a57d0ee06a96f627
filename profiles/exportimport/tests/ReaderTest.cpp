// Reading an archive: the round trip, the result codes, the upgrade of older profiles, and a corpus
// of damaged and hostile archives that must change nothing.

#include "ExportImportFixture.h"

#include "../src/ProfileArchive.h"

#include "QVLog/QVLog.h"

#include <QFile>
#include <QJsonDocument>

namespace qv::profiles::exportimport::testing {

namespace {

// Bytes and not a QString, because one of the cases below needs a name that is not valid UTF-8.
const QByteArray kPrefix = "QuvindraDazuExportProfile/Mac/ProfileInfo/";

QByteArray json(const QVariant& v) {
    return QJsonDocument::fromVariant(v).toJson();
}

// The smallest tree the reader accepts, with both JSON files passed as raw bytes so that a test
// can also supply broken ones.
QList<RawEntry> tree(const QByteArray& info, const QByteArray& profiles) {
    return {{"QuvindraDazuExportProfile/", {}},
            {"QuvindraDazuExportProfile/Mac/", {}},
            {kPrefix, {}},
            {kPrefix + "Info", info},
            {kPrefix + "Profiles", profiles},
            {kPrefix + "ProfileExtraInfos/", {}}};
}

// There is deliberately no "AEDevice" key here: ResultCodes uses that to show that a missing flag
// reads as 0.
QVariantMap infoOf(qint64 version, qint64 device) {
    return {{"ExportFileVersion", 10},        {"DazuVersion", "4.1.0"}, {"ProfileVersion", version},
            {"ExportTime", "20260101000000"}, {"DeviceType", device},   {"Common", QVariantMap()}};
}

// Tests write an archive to path() and call read(), which leaves the outputs in the members below
// for inspection.
class ReaderTest : public ExportImportTest {
protected:
    QString path() const { return home() + QStringLiteral("/in.qvmp"); }
    // The outputs are reset to -1 and empty first, so a value left from an earlier call cannot
    // pass for a new one. The reader dies on return and takes its working folder with it, which is
    // why callers can expect workEntries() to be empty even after a successful read.
    UIError read(qint64 target, QList<QVProfile>* out = nullptr) {
        ProfileArchiveReader reader(methods());
        QList<QVProfile> profiles;
        device = -1;
        version.clear();
        ae = -1;
        const UIError e = reader.getProfilesFromBackUpFile(target, path(), profiles, device, version, ae);
        if (out) *out = profiles;
        return e;
    }
    qint64 device = -1, ae = -1;
    QString version;
};

// Export and read are run against each other. Whatever differs between the given and the returned
// profile must be named in the expectation below.
TEST_F(ReaderTest, ExportThenReadGivesTheProfilesBack) {
    QList<QVProfile> profiles;
    for (int i = 0; i < 3; ++i) {
        QVProfile p = profileNamed(QStringLiteral("Round %1").arg(i), i + 1);
        p.Configs[1].FileSplit = 1; // business cards of an older archive would be set so anyway
        p.Configs[3].FileSplit = 1;
        profiles.append(p);
    }
    ASSERT_EQ(methods().exportProfiles(51, 1, path(), profiles), UIError());
    // A reader of its own instead of read(), because the working folder has to be still there when
    // it is inspected at the end.
    ProfileArchiveReader reader(methods());
    QList<QVProfile> back;
    ASSERT_EQ(reader.getProfilesFromBackUpFile(51, path(), back, device, version, ae), UIError());
    EXPECT_EQ(device, 51);
    EXPECT_EQ(version, QStringLiteral("5.2.0"));
    EXPECT_EQ(ae, 1);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVProfile expected = profiles[i];
        // What the export changes: the markers of the source model, the tilde and the settings folder.
        expected.ContinueScanForReturnPath = expected.AutoScan = -1;
        // The reader hands the tilde back as written; turning it into a real path is not its task.
        expected.SaveFolder = QStringLiteral("~/Documents");
        EXPECT_EQ(back[i].toDict(), expected.toDict()) << i;
    }
    const QString folder = reader.importInfo().value("FolderPath").toString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The unpacked profiles are private to the user, so neither the group nor others may have read
    // permission on the folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// The codes covered are 21 for contents that do not hold together, 22 for a profile version above
// the computer's own, 23 for a device mismatch and 24 for a missing working folder.
TEST_F(ReaderTest, ResultCodes) {
    const QByteArray one = json(QVariantList{profileNamed("A").toDict()});
    // Removes one key from an otherwise valid Info, so the refusal can only be due to that key.
    auto infoWithout = [](const char* key) {
        QVariantMap m = infoOf(7, 17);
        m.remove(QLatin1String(key));
        return json(m);
    };
    // Type 40 goes only with itself: 40 to 17 and 17 to 40 both give 23, while 40 to 40 is
    // accepted. Version 8 is refused because the computer stands at the default 7.
    const struct {
        const char* what;
        QByteArray info, profiles;
        qint64 target, code;
    } cases[] = {
        {"good", json(infoOf(7, 17)), one, 51, 0},
        {"newer profile version", json(infoOf(8, 17)), one, 17, 22},
        {"Osprey archive, other target", json(infoOf(7, 40)), one, 17, 23},
        {"other archive, Osprey target", json(infoOf(7, 17)), one, 40, 23},
        {"Osprey both sides", json(infoOf(7, 40)), one, 40, 0},
        {"empty Info", "", one, 17, 21},
        {"Info not JSON", "{", one, 17, 21},
        {"Info an array", "[]", one, 17, 21},
        {"no ProfileVersion", infoWithout("ProfileVersion"), one, 17, 21},
        {"no Common", infoWithout("Common"), one, 17, 21},
        {"DeviceType a string", json(QVariantMap(infoOf(7, 17)).insert("DeviceType", "17").value()), one, 17,
         21},
        {"Profiles an object", json(infoOf(7, 17)), "{}", 17, 21},
        {"a profile not an object", json(infoOf(7, 17)), "[1]", 17, 21},
    };
    for (const auto& c : cases) {
        writeRawArchive(path(), tree(c.info, c.profiles));
        EXPECT_EQ(read(c.target).errCode, c.code) << c.what;
        // The folder must be gone after each outcome, including a refusal that comes only after
        // unpacking.
        EXPECT_TRUE(workEntries().isEmpty()) << c.what;
    }
    // The version outputs are set before the refusal; a missing AE flag reads as 0.
    writeRawArchive(path(), tree(json(infoOf(8, 19)), one));
    EXPECT_EQ(read(19).errCode, 22);
    // A caller can still name the source scanner and its software when it reports the refusal.
    EXPECT_EQ(device, 19);
    EXPECT_EQ(version, QStringLiteral("4.1.0"));
    EXPECT_EQ(ae, 0);
    // No working folder can be made.
    QFile blocker(workBase());
    // The directory is replaced by a plain file of the same name, so creating a folder below it
    // must fail.
    ASSERT_TRUE(QDir(workBase()).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(read(19).errCode, 24);
    EXPECT_TRUE(errorLines().filter(QStringLiteral("failed to create unzip folder!")).size() == 1);
    ASSERT_TRUE(QFile::remove(workBase()));
}

// Each row is one archive with one configuration, and the last three columns are the expected
// values. The rows come in pairs on both sides of a limit, so moving a limit by one version breaks
// a row.
TEST_F(ReaderTest, OlderProfilesAreBroughtUpToDate) {
    // File Split is raised to 1 for DocType 3 below version 5 and for DocType 2 and 4 below
    // version 7. The index digits are cleared only when NotRegisterToDazu is 1 and the naming
    // method is 2; either one alone leaves them at 1.
    const struct {
        qint64 version, docType, notRegister, naming;
        bool hasAutoHosei;
        qint64 split, autoHosei, useDigits;
    } cases[] = {
        {4, 3, 0, 0, true, 1, 1, 1}, {5, 3, 0, 0, true, 0, 1, 1}, {6, 2, 0, 0, true, 1, 1, 1},
        {7, 2, 0, 0, true, 0, 1, 1}, {6, 4, 0, 0, true, 1, 1, 1}, {7, 4, 0, 0, false, 0, 0, 1},
        {7, 1, 1, 2, true, 0, 1, 0}, {7, 1, 0, 2, true, 0, 1, 1}, {7, 1, 1, 1, true, 0, 1, 1},
    };
    for (const auto& c : cases) {
        // File Split starts at 0 and the digits at 1, so each expected change is visible against
        // its starting value.
        QVariantMap config{{"DocType", c.docType},
                           {"File Split", 0},
                           {"File naming method", c.naming},
                           {"Use File index digits", 1}};
        // One row leaves the key out, to show that a missing AutoHosei reads as 0 and is not
        // filled with a default of 1.
        if (c.hasAutoHosei) config.insert("AutoHosei", 1);
        QVariantMap profile = profileNamed("Old").toDict();
        profile.insert("Configs", QVariantList{config});
        profile.insert("NotRegisterToDazu", c.notRegister);
        // The computer's version is 9, above that of every archive here. Version 7 still gets no
        // split, so the limits are tied to fixed versions and not to the gap between archive and
        // computer.
        profileVersion = QStringLiteral("9");
        writeRawArchive(path(), tree(json(infoOf(c.version, 17)), json(QVariantList{profile})));
        QList<QVProfile> out;
        ASSERT_EQ(read(17, &out), UIError()) << c.version << "/" << c.docType;
        ASSERT_EQ(out.size(), 1);
        const QVConfig& got = out[0].Configs.at(0);
        EXPECT_EQ(got.FileSplit, c.split) << c.version << "/" << c.docType;
        EXPECT_EQ(got.AutoHosei, c.autoHosei) << c.version << "/" << c.docType;
        if (!c.hasAutoHosei) {
            EXPECT_EQ(got.RedEyeHosei + got.FadingHosei, 0);
        }
        EXPECT_EQ(got.UseFileIndexDigits, c.useDigits) << c.version << "/" << c.docType << "/" << c.naming;
    }
}

// Each case is a name and a function that writes one archive to path(). The functions run later,
// in the loop at the end, so the lambdas they capture by reference have to stay in scope until
// then.
TEST_F(ReaderTest, HostileArchivesChangeNothing) {
    const QByteArray info = json(infoOf(7, 17)), profiles = json(QVariantList{profileNamed("A").toDict()});
    // The added entries follow a complete, valid tree, so a refusal can only come from them.
    auto with = [&](QList<RawEntry> extra) {
        QList<RawEntry> entries = tree(info, profiles);
        entries += extra;
        return entries;
    };
    QList<std::pair<const char*, std::function<void()>>> corpus;
    corpus.append({"absolute name", [&] { writeRawArchive(path(), with({{"/tmp/x165-escape", "x"}})); }});
    corpus.append({"dot-dot", [&] {
                       writeRawArchive(path(), with({{kPrefix + "../../../../escape", "x"}}));
                   }});
    // The name is one the tree allows, so the entry has to be refused for being a link; the data
    // is the link's target.
    corpus.append({"link entry", [&] {
                       writeRawArchive(path(), with({{kPrefix + "ProfileExtraInfos/" + newID().toLatin1() +
                                                          "/org.example.a.AppSettings.plist",
                                                      "/etc/passwd", true}}));
                   }});
    corpus.append({"name outside the tree", [&] { writeRawArchive(path(), with({{"evil.sh", "x"}})); }});
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    corpus.append({"non-UTF-8 name", [&] {
                       writeRawArchive(path(), with({{kPrefix + "ProfileExtraInfos/\xff\xfe/", {}}}));
                   }});
    corpus.append({"10,001 entries", [&] {
                       QList<RawEntry> many = tree(info, profiles);
                       // Adds folders until the list holds 10,001 entries, the six of the tree
                       // included. The numbers are padded to 32 digits so that each name looks
                       // like a profile ID and only the count is at fault.
                       for (int i = 0; many.size() <= 10000; ++i)
                           many.append({kPrefix + "ProfileExtraInfos/" +
                                            QByteArray::number(i).rightJustified(32, '0') + "/",
                                        {}});
                       writeRawArchive(path(), many);
                   }});
    corpus.append(
        {"JSON nested 10,000 deep",
         [&] { writeRawArchive(path(), tree(QByteArray(10000, '[') + QByteArray(10000, ']'), profiles)); }});
    // Byte patches of a good archive: the declared size, the CRC, the central directory.
    auto patched = [&](const std::function<void(QByteArray&)>& patch) {
        // Starts from a good archive each time, so patches never add up.
        writeRawArchive(path(), tree(info, profiles));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        patch(bytes);
        // After readAll() the position is at the end of the file. Without the seek the new bytes
        // would follow a gap of zeros, and without the resize a shortened archive would keep its
        // old tail.
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    };
    // The central directory entry of "Info".
    auto centralOf = [](const QByteArray& bytes, const QByteArray& name) {
        qsizetype at = 0;
        // "PK\x01\x02" opens a central directory entry. Its name length is a little-endian pair at
        // offset 28 and the name starts at offset 46. A match with another name moves on by one
        // byte and searches again.
        while ((at = bytes.indexOf("PK\x01\x02", at)) >= 0) {
            const int length = uchar(bytes[at + 28]) | (uchar(bytes[at + 29]) << 8);
            if (bytes.mid(at + 46, length) == name) return at;
            ++at;
        }
        return qsizetype(-1);
    };
    // The local header of an entry: its name follows the header's 30 bytes.
    auto localOf = [](const QByteArray& bytes, const QByteArray& name) { return bytes.indexOf(name) - 30; };
    corpus.append({"entry declaring 4 GiB", [&] {
                       patched([&](QByteArray& b) {
                           const qsizetype c = centralOf(b, kPrefix + "Info");
                           ASSERT_GE(c, 0);
                           // The uncompressed size is at offset 24 here and at 22 in the local
                           // header. Four bytes of 0xfe make 4,278,124,286, just under the
                           // all-ones value that Zip64 reserves. Both headers are changed so that
                           // they agree and the size itself is the reason for refusal.
                           for (int i = 0; i < 4; ++i)
                               b[c + 24 + i] = char(0xfe);
                           // The local headers come before the central directory, so the first
                           // occurrence of the name is the one in the local header.
                           const qsizetype l = localOf(b, kPrefix + "Info");
                           for (int i = 0; i < 4; ++i)
                               b[l + 22 + i] = char(0xfe);
                       });
                   }});
    corpus.append({"bad CRC", [&] {
                       patched([&](QByteArray& b) {
                           const qsizetype c = centralOf(b, kPrefix + "Info");
                           ASSERT_GE(c, 0);
                           // XOR with a value other than zero always changes the byte. The same
                           // change in the local header, at offset 14, keeps the two in agreement,
                           // so the error shows only against the data.
                           b[c + 16] = char(b[c + 16] ^ 0x5a);
                           const qsizetype l = localOf(b, kPrefix + "Info");
                           b[l + 14] = char(b[l + 14] ^ 0x5a);
                       });
                   }});
    // The closing record is 22 bytes long when it has no comment. Cutting 40 removes it and part
    // of the last directory entry.
    corpus.append({"truncated central directory", [&] { patched([&](QByteArray& b) { b.chop(40); }); }});

    writeRawArchive(path(), tree(info, profiles)); // the archive's own file is no change
    QVLOG_WARN("the hostile corpus starts");       // nor the logging framework's own settings
    // Taken after the first archive and the first log line, since both create files that would
    // otherwise look like changes.
    const QStringList before = filesOutsideWork();
    for (const auto& [what, make] : corpus) {
        make();
        // A fatal failure inside a lambda ends only that lambda. Without this check the loop would
        // read an archive that was never patched.
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << what;
        // All cases share code 21, so the label is what tells a reader of the log which one
        // failed.
        EXPECT_EQ(read(17).errCode, 21) << what;
        EXPECT_TRUE(workEntries().isEmpty()) << what;
        EXPECT_EQ(filesOutsideWork(), before) << what;
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x165-escape"))) << what;
    }
}

// Tests the name check by itself, without a fixture or any file.
TEST(ArchiveNames, OnlyTheExportTree) {
    // Has 32 hexadecimal digits in both cases, as upper and lower case are accepted alike.
    const QString id = QStringLiteral("0123456789ABCDEF0123456789abcdef");
    for (const QString& good :
         {QStringLiteral("QuvindraDazuExportProfile/"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/Info"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/ProfileExtraInfos/") + id + u'/',
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/ProfileExtraInfos/") + id +
              QStringLiteral("/org.example.app.AppSettings.plist")})
        EXPECT_TRUE(isExportTreeName(good)) << qPrintable(good);
    // The refused names are near misses: a leading "./", a file name with a folder's slash,
    // climbing with "..", an ID of four characters, and a newline at the end. The last one would
    // slip through a pattern that ends in a plain "$", which also matches before a final newline.
    for (const QString& bad :
         {QStringLiteral("./QuvindraDazuExportProfile/"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/Info/"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/ProfileExtraInfos/../Info"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/ProfileExtraInfos/") + id +
              QStringLiteral("/../../x.AppSettings.plist"),
          QStringLiteral(
              "QuvindraDazuExportProfile/Mac/ProfileInfo/ProfileExtraInfos/1234/a.b.AppSettings.plist"),
          QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/Info\n")})
        EXPECT_FALSE(isExportTreeName(bad)) << qPrintable(bad);
}

} // namespace

} // namespace qv::profiles::exportimport::testing
