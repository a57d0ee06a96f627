// Notice files on a private home: the conversion of input notices with each marker in both
// property-list formats, the loading rules, the cap, the record's copy, the reader's refusals, the
// mended losses (inputs kept until their notice is written, one queue for every pass) and a
// mutated input corpus.
#include "NoticeTestSupport.h"

#include <QRegularExpression>
#include <QThread>

#include <random>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace qv::dazu;
using namespace notice_test;
using qv::plist::Format;

namespace {

// SetUp() and TearDown() both put back an empty private home and the default load flags. The flags
// are process-wide callbacks, so one left replaced would hide kinds in later tests.
// NoFoldersGiveNothing also relies on SetUp() leaving neither the input folder nor the notice
// folder behind.
class NoticeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolders();
        resetNoticeLoadFlags();
    }
    void TearDown() override {
        clearFolders();
        resetNoticeLoadFlags();
    }
};

// Pairs the key looked for in an input dictionary with the raw type string the resulting notice
// must report.
struct MarkerRow {
    const char* marker;
    const char* type;
};
// The type cannot be derived from the marker: MetaInfo_Feedback gives contentInfoChange, for
// example. Each row is converted on its own, so the order here says nothing about which marker
// wins when one input holds two.
const MarkerRow kMarkers[] = {
    {"Firm_Update_ID", "firmUpdate"},
    {"Remove_Streak_Error", "removeStreakError"},
    {"Quvindra Improvement Program", "quvindraImprovement"},
    {"Qcloud PdfPages Error", "qcloudPdfPagesError"},
    {"MetaInfo_Feedback", "contentInfoChange"},
    {"DataConvert", "dataConvert"},
    {"Register_Quvindra_Account", "registerQuvindraAccount"},
    {"Add_User_Folder", "addUserFolder"},
    {"Remove_Streak_Error_NotDazu", "removeStreakErrorNotDazu"},
    {"OCR_Error", "ocrError"},
    {"AssistantDB_Migration_Error", "migrationError"},
};

} // namespace

TEST_F(NoticeFiles, EveryMarkerInBothFormatsMakesItsKind) {
    for (const Format format : {Format::Xml, Format::Binary}) {
        for (const MarkerRow& row : kMarkers) {
            SCOPED_TRACE(std::string(row.marker) + (format == Format::Xml ? " xml" : " binary"));
            // The marker's value is a nested dictionary and "extra" is no marker, so the info
            // check below fails if the conversion keeps only the marker's part.
            const QVariantMap input{{row.marker, QVariantMap{{"detail", 7}}}, {"extra", "kept"}};
            writeInput("Notice_0001.plist", input, format);
            const QVHNoticeFileList made = createNoticesIfNecessary();
            // Has to stop the test on failure, since the checks below index made[0].
            ASSERT_EQ(made.size(), 1);
            EXPECT_EQ(made[0]->type(), QLatin1String(row.type));
            EXPECT_EQ(made[0]->info(), input) << "the whole dictionary is the notice's info";
            EXPECT_FALSE(made[0]->isHasRead());
            EXPECT_EQ(made[0]->folderPath(), noticeFolder());
            // The name is an upper-case UUID without braces, in groups of 8-4-4-4-12 hex digits.
            EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                            .match(made[0]->noticeFileName())
                            .hasMatch())
                << made[0]->noticeFileName().toStdString();
            // Both sides are names without the ".not" suffix that the file on disk carries.
            EXPECT_EQ(noticeNames(), QStringList{made[0]->noticeFileName()});
            EXPECT_TRUE(entries(inputFolder()).isEmpty());
            // Each round must start from empty folders, or the check for a single notice name
            // would count the notices of earlier rows as well.
            clearFolders();
        }
    }
    // Raw values are matched whole and with their case: "FirmUpdate" is refused although
    // "firmUpdate" is a kind.
    EXPECT_EQ(noticeTypeFromRawValue("firmware"), std::nullopt);
    EXPECT_EQ(noticeTypeFromRawValue("FirmUpdate"), std::nullopt);
}

TEST_F(NoticeFiles, OneMarkedInputAmongOthers) {
    writeInput("a.plist", QVariantMap{{"OCR_Error", QVariantMap{{"logPath", "/x"}}}});
    writeRaw(inputFolder() + "/b.txt", "text");
    // A readable dictionary without a known marker yields no notice, yet its file is still
    // deleted, as is the unreadable d.plist below.
    writeInput("c.plist", QVariantMap{{"Other", 1}});
    writeRaw(inputFolder() + "/d.plist", "not a property list");
    // What writers still write, under their temporary names.
    writeRaw(inputFolder() + "/.notice-AbC123", "<?xml");
    // This name contains ".plist" but does not end in it, so the pass has to go by the end of the
    // name to leave it alone.
    writeRaw(inputFolder() + "/Notice_dataConvert.plist.AbC123", "<?xml");
    const QVHNoticeFileList made = createNoticesIfNecessary();
    EXPECT_EQ(typesOf(made), QStringList{"ocrError"});
    EXPECT_EQ(entries(inputFolder()),
              QStringList({".notice-AbC123", "Notice_dataConvert.plist.AbC123", "b.txt"}))
        << "every .plist is deleted, the rest stays";
    // Clears the two temporary files away before the second part, which looks at an input with two
    // markers.
    QFile::remove(inputFolder() + "/.notice-AbC123");
    QFile::remove(inputFolder() + "/Notice_dataConvert.plist.AbC123");

    // An input gives at most one notice, even with two markers in it: the result is the
    // removeStreakError notice alone, not one of each.
    writeInput("both.plist", QVariantMap{{"OCR_Error", 1}, {"Remove_Streak_Error", QVariantList{"c1"}}});
    EXPECT_EQ(typesOf(createNoticesIfNecessary()), QStringList{"removeStreakError"})
        << "the earlier marker wins";
}

// Follows five inputs into four notices. Notice_0005 is the only kind without the single-instance
// rule and comes first. The three others follow in a fixed order of kinds, not of files: the
// added-folder notice comes from Notice_0001 and still ends up last.
TEST_F(NoticeFiles, SingleInstanceKindsComeLastAndTheLaterFileWins) {
    writeInput("Notice_0001.plist", QVariantMap{{"Add_User_Folder", "addUserFolder"}});
    writeInput("Notice_0002.plist", QVariantMap{{"Firm_Update_ID", "DeviceType17"}});
    writeInput("Notice_0003.plist", QVariantMap{{"Register_Quvindra_Account", "https://sign-in.example"}});
    writeInput("Notice_0004.plist", QVariantMap{{"Firm_Update_ID", "DeviceType21"}});
    writeInput("Notice_0005.plist", QVariantMap{{"DataConvert", "dataConvert"}});
    const QVHNoticeFileList made = createNoticesIfNecessary();
    EXPECT_EQ(typesOf(made),
              QStringList({"dataConvert", "firmUpdate", "registerQuvindraAccount", "addUserFolder"}));
    // Notice_0002 and Notice_0004 both ask for the firmware notice; the later file's DeviceType21
    // replaces DeviceType17.
    EXPECT_EQ(made[1]->info().value("Firm_Update_ID"), "DeviceType21");
    EXPECT_EQ(noticeNames().size(), 4) << "the replaced firmware notice is never written";
    EXPECT_TRUE(entries(inputFolder()).isEmpty());
}

TEST_F(NoticeFiles, TheFileFormat) {
    writeInput("n.plist", QVariantMap{{"DataConvert", "dataConvert"}});
    const QVHNoticeFileList made = createNoticesIfNecessary();
    ASSERT_EQ(made.size(), 1);
    // filePath() is an optional that is empty for a record without folder or name; a notice made
    // by the pass has both, so it can be dereferenced here.
    const QString path = *made[0]->filePath();
    EXPECT_TRUE(path.endsWith(made[0]->noticeFileName() + ".not"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<?xml")) << "notice files are XML";
    const QString xml = plistutilXml(path);
    ASSERT_FALSE(xml.isEmpty());
    // The four are CreateDate, IsHasRead, Type and Info, and the fifth is DataConvert inside Info.
    // The count fails if another field, such as the file name, is ever written into the
    // dictionary.
    EXPECT_EQ(xml.count("<key>"), 5) << "four keys and the one of Info";
    // The date must be a property-list date and not a string: LoadingRules shows that a file with
    // a string there is not loaded.
    EXPECT_TRUE(xml.contains(QRegularExpression("<key>CreateDate</key>\\s*<date>")));
    EXPECT_TRUE(xml.contains(QRegularExpression("<key>IsHasRead</key>\\s*<false/>")));
    EXPECT_TRUE(xml.contains(QRegularExpression("<key>Type</key>\\s*<string>dataConvert</string>")));
    EXPECT_TRUE(xml.contains(QRegularExpression("<key>Info</key>\\s*<dict>")));
}

// Eight notice files are in play: four written as records, three damaged ones and one made from
// the input during the load. The load leaves out the three damaged ones and the two older
// added-folder notices, so three come back.
TEST_F(NoticeFiles, LoadingRules) {
    const auto first = writtenNotice(QVHNoticeType::ocrError, at(1));
    const auto oldFolder = writtenNotice(QVHNoticeType::addUserFolder, at(2));
    const auto otherFolder = writtenNotice(QVHNoticeType::addUserFolder, at(3));
    const auto firm = writtenNotice(QVHNoticeType::firmUpdate, at(4));
    // Without "IsHasRead", with a kind outside the list, and an integer where the flag is.
    QVariantMap noFlag = first->asDictionary();
    // Each damaged file starts from a valid dictionary and changes one entry, so that entry alone
    // is the reason it is not loaded.
    noFlag.remove("IsHasRead");
    writeDataToPath(noticeFolder() + "/NOFLAG.not", noFlag);
    QVariantMap unknown = first->asDictionary();
    unknown["Type"] = "somethingElse";
    writeDataToPath(noticeFolder() + "/UNKNOWN.not", unknown);
    QVariantMap stringDate = first->asDictionary();
    stringDate["CreateDate"] = "2026-05-01";
    writeDataToPath(noticeFolder() + "/STRDATE.not", stringDate);
    // The load converts waiting inputs first. This one makes a newer added-folder notice, which is
    // what pushes out the two already on disk.
    writeInput("in.plist", QVariantMap{{"Add_User_Folder", "addUserFolder"}});

    const auto action = QVHNoticeActionCreator::loadInitState();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->type(), "##ActionType-Notice-LoadInitState##");
    EXPECT_EQ(action->reducerName(), "Notices");
    const QVHNoticeFileList loaded = noticesOf(action->payload());
    ASSERT_EQ(loaded.size(), 3);
    // File names are random UUIDs, so which of the two notices is listed first changes from run to
    // run. The expected order is therefore worked out from the names.
    const QStringList listed = first->noticeFileName() < firm->noticeFileName()
                                   ? QStringList({"ocrError", "firmUpdate", "addUserFolder"})
                                   : QStringList({"firmUpdate", "ocrError", "addUserFolder"});
    EXPECT_EQ(typesOf(loaded), listed) << "listing order, the new single-instance notice at the end";
    const auto newFolder = loaded.last();
    EXPECT_NE(newFolder->noticeFileName(), oldFolder->noticeFileName());
    const QStringList names = noticeNames();
    EXPECT_FALSE(names.contains(oldFolder->noticeFileName())) << "older added-folder notices are deleted";
    EXPECT_FALSE(names.contains(otherFolder->noticeFileName()));
    EXPECT_TRUE(names.contains(newFolder->noticeFileName()));
    for (const char* kept : {"NOFLAG", "UNKNOWN", "STRDATE"})
        EXPECT_TRUE(names.contains(kept)) << kept << ": a notice file it cannot use stays on disk";
    const auto loadedOcr = loaded.at(listed.indexOf("ocrError"));
    EXPECT_EQ(loadedOcr->noticeFileName(), first->noticeFileName());
    EXPECT_EQ(loadedOcr->createTime(), at(1));
    EXPECT_FALSE(loadedOcr->isHasRead());
    // Compares the pointers, not the contents: the load reads the file again instead of handing
    // back the record that wrote it.
    EXPECT_NE(loadedOcr, first) << "a loaded record is a new object";

    // The older manager hides the firmware notice, and the custom install the sign-up notice,
    // without deleting their files.
    writtenNotice(QVHNoticeType::registerQuvindraAccount, at(5));
    // This one flag hides both the firmware and the sign-up notice.
    noticeLoadFlags().newManagerInstalled = [] { return true; };
    EXPECT_EQ(typesOf(loadNotices(noticeNames(), {})).count("firmUpdate"), 0);
    EXPECT_EQ(typesOf(loadNotices(noticeNames(), {})).count("registerQuvindraAccount"), 0);
    // Back to the defaults before the next flag, so that accountNoView is tested alone; it hides
    // the sign-up notice and leaves the firmware one.
    resetNoticeLoadFlags();
    noticeLoadFlags().accountNoView = [] { return true; };
    EXPECT_EQ(typesOf(loadNotices(noticeNames(), {})).count("registerQuvindraAccount"), 0);
    EXPECT_EQ(typesOf(loadNotices(noticeNames(), {})).count("firmUpdate"), 1);
    EXPECT_TRUE(noticeNames().contains(firm->noticeFileName()));
}

TEST_F(NoticeFiles, NoFoldersGiveNothing) {
    EXPECT_TRUE(createNoticesIfNecessary().isEmpty());
    EXPECT_EQ(QVHNoticeActionCreator::loadInitState(), nullptr) << "no notice folder: no action";
    EXPECT_EQ(QVHNoticeActionCreator::create(), nullptr);
    // With only the input folder there, the pass creates the notice folder. The load then gives an
    // action with an empty list, which is a different answer from the null action when there is no
    // folder.
    QDir().mkpath(inputFolder());
    const auto action = QVHNoticeActionCreator::loadInitState();
    ASSERT_TRUE(action) << "the pass makes the notice folder";
    EXPECT_TRUE(noticesOf(action->payload()).isEmpty());
}

TEST_F(NoticeFiles, TheCap) {
    struct Row {
        int count;
        int dropped;
    };
    // At most 99 notices stay: 99 lose none, 100 lose one, and 150 lose 51.
    for (const Row row : {Row{99, 0}, Row{100, 1}, Row{150, 51}}) {
        SCOPED_TRACE(row.count);
        clearFolders();
        QVHNoticeFileList notices;
        // Newest first, so the sort has something to do.
        for (int i = row.count - 1; i >= 0; --i)
            notices << writtenNotice(QVHNoticeType::dataConvert, at(i));
        const QVHNoticeFileList kept = updateNotices(notices);
        ASSERT_EQ(kept.size(), row.count - row.dropped);
        // Times run from at(0) to at(count - 1). With 150 notices and 51 dropped, the list must
        // begin at at(51) and end at at(149), oldest first.
        EXPECT_EQ(kept.first()->createTime(), at(row.dropped)) << "the oldest go";
        EXPECT_EQ(kept.last()->createTime(), at(row.count - 1));
        EXPECT_EQ(noticeNames().size(), kept.size()) << "the dropped notices' files go too";
    }
    // Equal times keep their order.
    const auto a = makeNoticeFile(QVHNoticeType::ocrError, {});
    const auto b = makeNoticeFile(QVHNoticeType::ocrError, {});
    a->setCreateTime(at(0));
    b->setCreateTime(at(0));
    // Passed as b, a although a was made first, so neither creation nor a sort by name may decide
    // between equal times.
    EXPECT_EQ(updateNotices({b, a}), QVHNoticeFileList({b, a}));
}

TEST_F(NoticeFiles, ACopyIsABaseRecord) {
    const QVHNoticeFilePtr firm =
        makeNoticeFile(QVHNoticeType::firmUpdate, {{"Firm_Update_ID", "DeviceType17"}});
    // Changed from the default, so a copy that forgot the flag would show up in the dictionary
    // comparison.
    firm->setIsHasRead(true);
    const QVHNoticeFilePtr copy = firm->copy();
    EXPECT_TRUE(dynamic_cast<QVHFirmUpdateNoticeFile*>(firm.get()));
    // typeid asks for the exact class of the object. A dynamic_cast to the base would also succeed
    // for a copy that is still a firmware record.
    EXPECT_EQ(typeid(*copy), typeid(QVHNoticeFile));
    EXPECT_EQ(copy->type(), "firmUpdate");
    EXPECT_EQ(copy->asDictionary(), firm->asDictionary());
    EXPECT_EQ(copy->noticeFileName(), firm->noticeFileName());
    EXPECT_EQ(copy->folderPath(), firm->folderPath());
    const QVHNoticeFile plain;
    EXPECT_TRUE(plain.type().isEmpty());
    EXPECT_TRUE(plain.folderPath().isEmpty());
    EXPECT_FALSE(plain.filePath()) << "a record without folder or name has no file";
}

TEST_F(NoticeFiles, TheReaderRefuses) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("reader"));
    writeRaw(dir + "/text.plist", "just text");
    // A valid property list whose root is an array; the reader accepts a dictionary only.
    qv::plist::writePlist(dir + "/array.plist", QVariantList{1, 2}, Format::Xml);
    qv::plist::writePlist(dir + "/dict.plist", QVariantMap{{"k", "v"}}, Format::Binary);
    // The target is the same file that is read successfully at the end, so the link itself must be
    // the reason for the refusal.
    QFile::link(dir + "/dict.plist", dir + "/link.plist");
    // The string alone fills the limit and the tags around it go over. The XML is well formed, so
    // only its size can get it refused.
    writeRaw(dir + "/big.plist", "<?xml version=\"1.0\"?><plist><dict><key>k</key><string>" +
                                     QByteArray(kMaxInputNoticeBytes, 'a') + "</string></dict></plist>");
    for (const char* name : {"absent.plist", "text.plist", "array.plist", "link.plist", "big.plist"})
        EXPECT_TRUE(notice::readDataFromPath(dir + '/' + name).isEmpty()) << name;
    EXPECT_TRUE(notice::readDataFromPath(dir).isEmpty()) << "a folder";
    // Shows that the refusals above are not just a reader that returns an empty map for
    // everything.
    EXPECT_EQ(notice::readDataFromPath(dir + "/dict.plist"), QVariantMap({{"k", "v"}}));
}

TEST_F(NoticeFiles, InputsStayUntilTheirNoticeIsWritten) {
    // A file where the notice folder should be: it cannot be made.
    writeRaw(noticeFolder(), "in the way");
    const QString kept = writeInput("kept.plist", QVariantMap{{"OCR_Error", QVariantMap()}});
    // An input without a marker has no notice to lose, so it is deleted even though the notice
    // folder cannot be made.
    writeInput("junk.plist", QVariantMap{{"nothing", 1}});
    // The failure message goes to standard output. The capture must begin before the pass and ends
    // when the text is fetched.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(createNoticesIfNecessary().isEmpty());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("fail to create notices folder!"),
              std::string::npos);
    EXPECT_EQ(entries(inputFolder()), QStringList{"kept.plist"}) << "the notice is not lost";

    QFile::remove(noticeFolder());
    EXPECT_EQ(typesOf(createNoticesIfNecessary()), QStringList{"ocrError"}) << "the next pass converts it";
    EXPECT_EQ(QFileInfo(noticeFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "the notice folder is the user's alone";
    EXPECT_TRUE(entries(inputFolder()).isEmpty());
}

TEST_F(NoticeFiles, PassesFromManyThreadsConvertEachInputOnce) {
    constexpr int kInputs = 40;
    for (int i = 0; i < kInputs; ++i)
        writeInput(QString::asprintf("Notice_%04d.plist", i + 1), QVariantMap{{"DataConvert", i}});
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element and the vector does
    // not grow, so no lock is needed.
    std::vector<QVHNoticeFileList> results(4);
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] {
            // Thread 0 loads and the others only convert. With inputs waiting, a pass has made the
            // notice folder by the time the load builds its action, so the action is expected to
            // be there.
            results[t] = t == 0 ? noticesOf(QVHNoticeActionCreator::loadInitState()->payload())
                                : createNoticesIfNecessary();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(noticeNames().size(), kInputs) << "no input is converted twice";
    // The DataConvert value is the input's number. If the set is as large as the sum of the list
    // sizes, no input came up twice. Thread 0 is left out because its list also holds notices made
    // by others, so the sum can be below 40.
    QSet<QString> created;
    for (size_t t = 1; t < results.size(); ++t)
        for (const auto& n : results[t])
            created.insert(n->info().value("DataConvert").toString());
    int createdCount = 0;
    for (size_t t = 1; t < results.size(); ++t)
        createdCount += int(results[t].size());
    EXPECT_EQ(created.size(), createdCount);
    QSet<QString> loaded;
    for (const auto& n : results[0])
        loaded.insert(n->noticeFileName());
    EXPECT_EQ(loaded.size(), results[0].size()) << "the load lists each notice once";
}

TEST_F(NoticeFiles, MutatedInputsNeverCrashThePass) {
    // Covers nested dictionaries, arrays, dates, a negative integer, a flag and raw bytes, so the
    // edits reach the parsing of many value types.
    const QVariantMap sample{
        {"OCR_Error", QVariantMap{{"contentIDs", QVariantList{"a", "b"}}, {"logPath", "/x"}}},
        {"When", QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc())},
        {"Count", qint64(-5)},
        {"Flag", QVariant(true)},
        {"Data", QVariant(QByteArray("\x01\x02", 2))}};
    // A fixed seed gives the same sequence of edits in every run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    for (const Format format : {Format::Xml, Format::Binary}) {
        const QByteArray original = qv::plist::toPlistData(sample, format);
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = original;
            const int edits = 1 + int(random() % 8);
            for (int e = 0; e < edits; ++e) {
                // The position is a remainder by the size, so the data must not be empty here.
                // Eight edits remove at most 128 bytes, which a smaller sample has to respect.
                const int pos = int(random() % uint32_t(bytes.size()));
                switch (random() % 3) {
                case 0:
                    bytes[pos] = char(random());
                    break;
                case 1:
                    bytes.remove(pos, 1 + int(random() % 16));
                    break;
                default:
                    // Repeats up to eight bytes from elsewhere in the data, which moves everything
                    // after them.
                    bytes.insert(pos, bytes.mid(int(random() % uint32_t(bytes.size())), 8));
                }
            }
            writeRaw(inputFolder() + "/m.plist", bytes);
            // A damaged input may give no notice at all. If it gives one, its marker was found, so
            // the info cannot be empty; in both cases the input file must be gone afterwards.
            for (const auto& made : createNoticesIfNecessary())
                EXPECT_EQ(made->info().isEmpty(), false);
            EXPECT_TRUE(entries(inputFolder()).isEmpty());
        }
    }
    // Whatever was written loads.
    const auto action = QVHNoticeActionCreator::loadInitState();
    ASSERT_TRUE(action);
    // Nothing is cleared between rounds, so notices pile up. The names are read after the load, so
    // files that it removed are not counted.
    EXPECT_EQ(noticesOf(action->payload()).size(), noticeNames().size());
}
