// Numbered destination names, property-list writes, help addresses and cloud error classes.
#include "QVSyncClientSetting.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Opening with WriteOnly creates the file, or empties one that exists. The ASSERT only returns
// from this helper, so a caller goes on after a failure.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The chosen name is the plain one while it is free, else the base name with a three-digit number
// counted up from 000. getDestFileName only looks at the folder and creates nothing, so each step
// touches the last answer to make it taken.
TEST(Utilities, NumberedDestinationNames) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("dest"));
    const QString source = QString::fromStdString(qv::testing::makeTempDir("src")) + "/scan.pdf";
    touch(source);
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan.pdf");
    touch(dir + "/scan.pdf");
    // With scan.pdf taken the count starts at 000, and the number goes before the extension.
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan000.pdf");
    touch(dir + "/scan000.pdf");
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan001.pdf");
    // A name without extension ends in "."; the destination of a file names its folder.
    const QString bare = QFileInfo(source).path() + "/notes";
    touch(bare);
    touch(dir + "/notes");
    // The last argument is false here, so the second one is read as a file's path and its folder
    // is used; with true it is the folder itself.
    EXPECT_EQ(getDestFileName(bare, dir + "/notes", false), dir + "/notes000.");
    // A name with format characters is taken as text.
    const QString percent = QFileInfo(source).path() + "/%d%s.pdf";
    touch(percent);
    touch(dir + "/%d%s.pdf");
    EXPECT_EQ(getDestFileName(percent, dir, true), dir + "/%d%s000.pdf");
    // An empty source gives an empty name, not the bare folder.
    EXPECT_EQ(getDestFileName(QString(), dir, true), QString());

    // Starting at 1 shows that a successful copy writes 0 itself.
    int code = 1;
    // scan.pdf and scan000.pdf are taken by now, so the copy gets the next number, as
    // getDestFileName foretold above.
    EXPECT_EQ(copyFileToPath(source, dir, &code, false), dir + "/scan001.pdf");
    EXPECT_EQ(code, 0);
    // A missing source is reported twice: by the empty path returned and by -4 in the code.
    EXPECT_EQ(copyFileToPath(dir + "/none.pdf", dir, &code, false), QString());
    EXPECT_EQ(code, -4);
    EXPECT_EQ(deleteFile(dir + "/none.pdf"), -20);
    // scan001.pdf exists only through the copy above, so this 0 also shows that the copy really
    // made a file.
    EXPECT_EQ(deleteFile(dir + "/scan001.pdf"), 0);
    EXPECT_EQ(deleteFile(QString()), -2);
}

// Each failed write is followed by a load that must still give a = 1, so a write may not damage
// the old file before the new content is complete.
TEST(Utilities, PlistWritesKeepTheOldFileOnFailure) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("plist"));
    const QString path = dir + "/settings.plist";
    ASSERT_EQ(overwritePlist(path, {{"a", 1}}), 0);
    QVariantMap back;
    ASSERT_EQ(loadPlist(path, &back), 0);
    EXPECT_EQ(back.value("a").toInt(), 1);
    // A value a property list cannot hold fails the write; the old file stays.
    EXPECT_EQ(overwritePlist(path, {{"a", QVariant::fromValue(QObjectList())}}), -21);
    ASSERT_EQ(loadPlist(path, &back), 0);
    EXPECT_EQ(back.value("a").toInt(), 1);
    // A folder that cannot be written to.
    if (::geteuid() != 0) {
        // Root ignores permission bits, so the step runs for other users only. Read and execute
        // still let the old file be opened, but no new entry can be made in the folder.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(overwritePlist(path, {{"a", 2}}), -21);
        // Write permission has to come back here, or empty.plist could not be created further
        // down.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(loadPlist(path, &back), 0);
        EXPECT_EQ(back.value("a").toInt(), 1);
    }
    // Three load failures are told apart: a missing file gives -4, a file without a readable list
    // gives -7, and a null target gives -2.
    EXPECT_EQ(loadPlist(dir + "/none.plist", &back), -4);
    touch(dir + "/empty.plist");
    EXPECT_EQ(loadPlist(dir + "/empty.plist", &back), -7);
    EXPECT_EQ(loadPlist(path, nullptr), -2);
    // Wrong types read as the defaults.
    const QVariantMap d{{"n", "12"}, {"b", true}, {"i", 70}};
    // The text "12" is not converted, so the default 5 comes back, while a bool counts as a number
    // and true reads as 1.
    EXPECT_EQ(getIntValueFromDict(d, "n", 5), 5);
    EXPECT_EQ(getIntValueFromDict(d, "b", 5), 1);
    // 70 lies outside the range 32 to 64 and is replaced by the default 48; it is not clamped to
    // 64.
    EXPECT_EQ(getIntFromDict(d, "i", 48, 32, 64), 48);
    EXPECT_EQ(getStringFromDict(d, "i"), QString());
}

// The help pages use codes of their own: ko becomes hn, ja becomes jp and it becomes al. The
// region is dropped, but for Chinese the script decides, Hans giving zh and Hant giving zt. A
// language without help pages, such as sv, and an empty name fall back to en.
TEST(Utilities, HelpLanguageCodesAndAddresses) {
    const std::pair<const char*, const char*> languages[] = {
        {"en-GB", "en"}, {"fr", "fr"},         {"pt-BR", "pt"},      {"ru", "ru"},
        {"ko-KR", "hn"}, {"ja-JP", "jp"},      {"de", "de"},         {"it-IT", "al"},
        {"es", "es"},    {"zh-Hans-CN", "zh"}, {"zh-Hant-TW", "zt"}, {"nl", "nl"},
        {"pl", "pl"},    {"ar-EG", "ar"},      {"sv", "en"},         {"", "en"}};
    for (const auto& [language, code] : languages)
        EXPECT_EQ(helpLanguageCodeFor(language), code) << language;
    // GetHelpLanguageCode follows the process-wide default locale, and so do the addresses below,
    // whose expected base contains "al".
    QLocale::setDefault(QLocale("it_IT"));
    EXPECT_EQ(GetHelpLanguageCode(), "al");
    const QString base = "https://www.quelt.example/manual/quvindra_help/al/pc/topic/";
    // A device of -1 adds no model to the address, and an empty anchor adds no "#".
    struct Case {
        int device;
        bool os;
        const char* anchor;
        QString address;
    } cases[] = {
        {-1, false, "", base + "scan.html"},
        {-1, true, "", base + "scan.html?os=mac"},
        {50, false, "", base + "scan.html?model=plover"},
        {99, true, "top", base + "scan.html?model=harrier&os=mac#top"},
    };
    // The parts have a fixed order: the model, then the system, then the anchor. Device 99 with
    // both extras gives "?model=harrier&os=mac#top"; without a model, "os=mac" follows the "?"
    // directly.
    for (const Case& c : cases)
        EXPECT_EQ(helpAddress(c.device, "scan", c.os, c.anchor), c.address);
    // The default locale outlives the test, so it is put back for whatever runs next in this
    // process.
    QLocale::setDefault(QLocale::c());
}

// Of the inputs tried, only code 0x30002 gives class 1. The neighbouring code 0x30003, a map
// without the key and a null map all give 3, so callers need not check for null first.
TEST(Utilities, CloudErrorClassesAndKinds) {
    const QVariantMap network{{"cloud_error_code", 0x30002}};
    const QVariantMap other{{"cloud_error_code", 0x30003}};
    EXPECT_EQ(getErrType(&network), 1);
    EXPECT_EQ(getErrType(&other), 3);
    EXPECT_EQ(getErrType(nullptr), 3);
    const QVariantMap empty;
    EXPECT_EQ(getErrType(&empty), 3);
    // Pairs of command number and expected kind. 0 is the answer for numbers without a kind, even
    // inside the range: 301 gives 0 between 300 and 302.
    const std::pair<int, int> kinds[] = {{300, 1}, {301, 0}, {302, 3}, {303, 4}, {306, 0}, {56, 0}};
    for (const auto& [command, kind] : kinds)
        EXPECT_EQ(getCloudServiceKind(command), kind);
    EXPECT_EQ(getSyncFolderForICloud(), QString());
}

// The last argument of copyFilesToPath chooses between moving (true) and copying (false). The list
// it fills holds the destination paths in the order of the sources.
TEST(Utilities, SeveralFilesCopiedOrMoved) {
    const QString from = QString::fromStdString(qv::testing::makeTempDir("many"));
    const QString to = QString::fromStdString(qv::testing::makeTempDir("into"));
    QStringList sources;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        touch(from + u'/' + name);
        sources << from + u'/' + name;
    }
    // Takes the name a.pdf in the destination, so the first of the three files must arrive as
    // a000.pdf while the other two keep their names.
    touch(to + "/a.pdf");
    QStringList made;
    ASSERT_EQ(copyFilesToPath(sources, to, &made, true), 0);
    EXPECT_EQ(made, (QStringList{to + "/a000.pdf", to + "/b.pdf", to + "/c.pdf"}));
    for (const QString& source : sources)
        EXPECT_FALSE(QFile::exists(source)) << source.toStdString();
    // One file is moved; a missing one ends the copy with its code.
    touch(from + "/one.pdf");
    // The list is emptied before each call so that the comparison after it covers that call alone.
    made.clear();
    ASSERT_EQ(copyFilesToPath({from + "/one.pdf"}, to, &made, true), 0);
    EXPECT_EQ(made, QStringList{to + "/one.pdf"});
    made.clear();
    // b.pdf was moved out of this folder above, so its name is free again and its copy succeeds
    // before the missing file stops the run. The filled list still names b.pdf, which tells the
    // caller what was made before the -4.
    EXPECT_EQ(copyFilesToPath({to + "/b.pdf", from + "/none.pdf"}, from, &made, false), -4);
    EXPECT_EQ(made, QStringList{from + "/b.pdf"});
    // An empty source list is a bad argument (-2), not a success with nothing to do.
    EXPECT_EQ(copyFilesToPath({}, to, &made, false), -2);

    // Sizes and free space: a missing file counts nothing; a folder not made yet asks its volume.
    QFile sized(to + "/sized.bin");
    ASSERT_TRUE(sized.open(QIODevice::WriteOnly));
    sized.write(QByteArray(1000, 'x'));
    sized.close();
    // Only the 1000 bytes of sized.bin count; the missing file adds 0 and does not fail the sum.
    EXPECT_EQ(getFilesSize({to + "/sized.bin", to + "/none.bin"}), 1000u);
    // The last argument raises the room asked for: the same 1000 bytes fit with 2.0 and are
    // refused with 1e18.
    EXPECT_TRUE(isDiskHaveFreeSize({to + "/sized.bin"}, to + "/later/deeper", 2.0));
    EXPECT_FALSE(isDiskHaveFreeSize({to + "/sized.bin"}, to, 1e18));
}

// The photo library application, when installed, follows the last of its send-to neighbours that
// the home application lists (or comes first), once; the older one is never taken as installed.
TEST(Utilities, PhotoApplicationsFollowTheirSendToNeighbours) {
    const auto entry = [](const QString& id) { return QVariant(QVariantMap{{"Application Bundle", id}}); };
    // Reduces a list to its bundle ids in order, so that the comparison checks positions and
    // ignores other keys that an added entry carries.
    const auto ids = [](const QVariantList& list) {
        QStringList out;
        for (const QVariant& e : list)
            out << e.toMap().value("Application Bundle").toString();
        return out;
    };
    QVariantList list{entry("org.example.Other")};
    EXPECT_EQ(addPhotosToExtApp(&list), -4); // not installed
    EXPECT_EQ(addPhotosToExtApp(nullptr), -2);
    EXPECT_EQ(addiPhotoToExtApp(&list), -4);
    // Registration is what makes the application count as installed, so it has to come after the
    // -4 checks. The path given here is the location expected at the end of the test.
    qv::launch::Registry::shared().setProgram({"com.apple.Photos", "/bin/true", {}, {}});
    // The ids in the list before the call and the order expected after it. In the second case the
    // neighbours stand at index 0 and 2, so the new entry goes to index 3, ahead of
    // org.example.Last.
    struct Case {
        const char* name;
        QStringList before, after;
    } cases[] = {
        {"no neighbour: first", {"org.example.Other"}, {"com.apple.Photos", "org.example.Other"}},
        {"after the last neighbour",
         {"jp.co.quelt.Quvindra.MailSendLauncher", "org.example.Other", "jp.co.quelt.Nomiro",
          "org.example.Last"},
         {"jp.co.quelt.Quvindra.MailSendLauncher", "org.example.Other", "jp.co.quelt.Nomiro",
          "com.apple.Photos", "org.example.Last"}},
        {"listed already",
         {"com.apple.Photos", "jp.co.quelt.Nomiro"},
         {"com.apple.Photos", "jp.co.quelt.Nomiro"}},
    };
    // An entry that is listed already also returns 0; the list is just left as it was.
    for (const Case& c : cases) {
        QVariantList l;
        for (const QString& id : c.before)
            l << entry(id);
        EXPECT_EQ(addPhotosToExtApp(&l), 0) << c.name;
        EXPECT_EQ(ids(l), c.after) << c.name;
    }
    // Read from the home settings domain, with its location.
    const QString prefs = getPrefsPath();
    QDir().mkpath(prefs);
    ASSERT_TRUE(qv::plist::writePlist(
        prefs + "/jp.co.quelt.QuvindraDazuSetting.plist",
        QVariantMap{
            {"Common", QVariantMap{{"Extension App List", QVariantList{entry("org.example.Other")}}}}},
        qv::plist::Format::Xml));
    QVariantList extensions, customs;
    ASSERT_EQ(loadR10u10Memory(&extensions, &customs), 0);
    // The file holds one entry; the second is the photo application, added while loading. It has
    // no neighbour here, so it comes first, at index 0.
    ASSERT_EQ(extensions.size(), 2);
    EXPECT_EQ(extensions.at(0).toMap().value("Application Location").toString(), "/bin/true");
}

TEST(Utilities, HomeSettingsAndInformationFiles) {
    const QString prefs = getPrefsPath();
    QDir().mkpath(prefs);
    const QString home = prefs + "/jp.co.quelt.QuvindraDazuSetting.plist";
    // A missing settings group and a folder of the wrong type give the same -8 and leave the
    // folder text empty.
    struct Case {
        const char* name;
        QVariantMap content;
        int folderCode;
        QString folder;
    } cases[] = {
        {"no quick-menu settings", {{"Other", 1}}, -8, {}},
        {"a folder of the wrong type",
         {{"Zereverer Settings", QVariantMap{{"AppSettingsFolder", 5}}}},
         -8,
         {}},
        {"a folder",
         {{"Zereverer Settings", QVariantMap{{"AppSettingsFolder", "/srv/apps"}}}},
         0,
         "/srv/apps"},
    };
    // Each round replaces the whole file. The last one leaves "/srv/apps" in it, which the check
    // after the array update relies on.
    for (const Case& c : cases) {
        ASSERT_TRUE(qv::plist::writePlist(home, c.content, qv::plist::Format::Xml));
        QString folder;
        EXPECT_EQ(loadR10u103rdPartySettingFolder(&folder), c.folderCode) << c.name;
        EXPECT_EQ(folder, c.folder) << c.name;
    }
    ASSERT_EQ(updateR10u10Array(QVariantList{"x", "y"}, "Extension App List"), 0);
    QVariant list;
    ASSERT_EQ(getR10u10Array("Extension App List", &list), 0);
    EXPECT_EQ(list.toList().size(), 2);
    // The others' keys stay.
    EXPECT_EQ(
        qv::plist::readPlist(home).toMap().value("Zereverer Settings").toMap().value("AppSettingsFolder"),
        "/srv/apps");
    // The value 7 must survive the failed read: a list is not a number, so -8 comes back and the
    // target is not written.
    int number = 7;
    EXPECT_EQ(getR10u10Int("Extension App List", &number), -8);
    EXPECT_EQ(number, 7);
    // Despite its name the function stores a plain number as well, and getR10u10Int finds it under
    // the same key.
    ASSERT_EQ(updateR10u10Array(3, "Count"), 0);
    EXPECT_EQ(getR10u10Int("Count", &number), 0);
    EXPECT_EQ(number, 3);

    // The lists from the domain; a brightness setting of the earlier release is told.
    ASSERT_TRUE(qv::plist::writePlist(
        home,
        QVariantMap{
            {"Common",
             QVariantMap{{"Application List", QVariantList{QVariantMap{{"Application Command", 100}}}},
                         {"Extension App List", QVariantList{QVariantMap{}, QVariantMap{}}}}}},
        qv::plist::Format::Xml));
    QVariantList extensions, customs;
    // "Application List" fills the custom entries and "Extension App List" the extensions. The two
    // empty maps count too, as loading does not drop them.
    EXPECT_EQ(loadR10u10Memory(&extensions, &customs), 0);
    EXPECT_EQ(customs.size(), 1);
    EXPECT_EQ(extensions.size(), 2);
    // The same load gave 0 just before, so this key alone turns the result into -6.
    ASSERT_EQ(updateR10u10Array(1, "BW Brightness Setting"), 0);
    EXPECT_EQ(loadR10u10Memory(&extensions, &customs), -6);

    // Account files: nothing without the file, an empty text when unreadable, else the value.
    const QString account = prefs + "/jp.co.quelt.QuvindraDazuQCloudInfo.plist";
    // Removes what an earlier test may have left, since the first check needs the file to be
    // absent.
    QFile::remove(account);
    EXPECT_FALSE(getQVAccountInfo("CountryInfo").isValid());
    QFile damaged(account);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The tags are never closed, so the file exists but cannot be parsed.
    damaged.write("<plist><dict>");
    damaged.close();
    EXPECT_EQ(getQVAccountInfo("CountryInfo"), QVariant(QString()));
    ASSERT_EQ(overwritePlist(account, {{"CountryInfo", "EU"}}), 0);
    EXPECT_EQ(getQVAccountInfo("CountryInfo"), "EU");
    EXPECT_FALSE(getServiceFolderInfo("Dropbox").isValid());
    EXPECT_EQ(getObjectFromPlist(account, "CountryInfo"), "EU");
    EXPECT_FALSE(getObjectFromPlist(prefs + "/none.plist", "CountryInfo").isValid());

    // The quick menu's texts: a key without one is never given back as the text.
    const QString share = QString::fromStdString(qv::testing::makeTempDir("share"));
    ::setenv("QV_SHARE_DIR", share.toUtf8().constData(), 1);
    EXPECT_EQ(getLocalString("IDS_ISV_DES"), QString());
    // The table is made after a first lookup that found none, and the next lookup sees it, so a
    // missing table is not remembered. The placeholder %@ comes back unreplaced.
    QDir().mkpath(share + "/ActionPicker");
    ASSERT_EQ(overwritePlist(share + "/ActionPicker/Localizable.plist", {{"IDS_ISV_DES", "Sends to %@."}}),
              0);
    EXPECT_EQ(getLocalString("IDS_ISV_DES"), "Sends to %@.");
    EXPECT_EQ(getLocalString("IDS_NONE"), QString());
    ::unsetenv("QV_SHARE_DIR");
}

} // namespace
