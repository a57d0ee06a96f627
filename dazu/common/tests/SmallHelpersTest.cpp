// Object ids, notices, dates, receipt checks, status files, file flags, the update page and the
// window-state report (against a scripted scan daemon on the private bus).
#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/state/MainWindowServices.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/SharedStore.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <atomic>
#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

// The three ids differ only in their last part, so a mix-up of old and new, or of order, shows as
// a wrong id and not as a malformed one.
const QString kId1 = "x-qvstore://3F2B/Content/p1";
const QString kId2 = "x-qvstore://3F2B/Content/p2";
const QString kId3 = "x-qvstore://3F2B/Content/p3";

// An invalid QVariant, the default, leaves the docCollection key out altogether. The choice
// between several inserted records below turns on that absence.
QVariantMap record(const QString& id, const QVariant& collection = {}) {
    QVariantMap r{{"objectId", id}};
    if (collection.isValid()) r.insert("docCollection", collection);
    return r;
}
// Wraps the records as one change, keyed by its kind ("inserted" or "updated"). resultObjectId and
// getFileObjectIds both read lists of this shape.
QVariantMap change(const char* key, const QVariantList& records) {
    return {{"Content", QVariantMap{{QLatin1String(key), records}}}};
}

TEST(ObjectIds, ResultsChangeDictionariesAndSelectionFiles) {
    // No old id: none, even with new contents.
    EXPECT_FALSE(resultObjectId(
        {{"OldContent", QVariantMap{}}, {"NewContents", QVariantList{change("inserted", {record(kId2)})}}}));
    // Five changes go in and two ids come out: the first gives kId3, the second kId2, and the
    // other three add nothing, the last because it is an update. The result keeps the order of the
    // changes, which is why kId3 stands before kId2.
    const auto ids = resultObjectId(
        {{"OldContent", record(kId1)},
         {"NewContents",
          QVariantList{
              change("inserted", {record(kId2, "c"), record(kId3)}), // several: the one without a collection
              change("inserted", {record(kId2, "c")}),               // one: taken either way
              change("inserted", {record(kId2)}),                    // reported twice: listed once
              change("inserted", {record("x-qvstore:///Content/tAB")}), // temporary: dropped
              change("updated", {record(kId1)})}}});
    // The optional must hold a value before it is dereferenced below.
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->oldObjectId, kId1);
    EXPECT_EQ(ids->newObjectIds, (QStringList{kId3, kId2}));

    // Here the "updated" records count and the inserted kId2 does not. Repeats are kept, unlike in
    // resultObjectId: kId1 comes from two changes and is listed twice, while the empty record and
    // "../etc" are dropped.
    EXPECT_EQ(getFileObjectIds({change("updated", {record(kId1), QVariantMap{}, record("../etc")}),
                                change("updated", {record(kId1)}), change("inserted", {record(kId2)})}),
              (QStringList{kId1, kId1}));

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("sel"));
    struct Case {
        const char* name;
        // A QVariant, so that the table can hold an array root beside the dictionaries.
        QVariant root;
        QStringList expected;
    };
    // An element of the wrong type voids the whole list, but a malformed string drops only itself:
    // {kId1, 7} gives nothing, {kId1, "p1; DROP"} still gives kId1.
    const Case cases[] = {
        {"ids", QVariantMap{{"FILE_SELECTED_OBJECTIDS", QVariantList{kId1, kId2}}}, {kId1, kId2}},
        {"a number among them", QVariantMap{{"FILE_SELECTED_OBJECTIDS", QVariantList{kId1, 7}}}, {}},
        {"a malformed id dropped",
         QVariantMap{{"FILE_SELECTED_OBJECTIDS", QVariantList{kId1, "p1; DROP"}}},
         {kId1}},
        {"array root", QVariantList{kId1}, {}},
        {"no list", QVariantMap{{"FILE_SELECTED_OBJECTIDS", kId1}}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a path of its own (sel1 to sel5), so no result can come from the case
        // before.
        const QString path = dir + QString("/sel%1.plist").arg(++n);
        ASSERT_TRUE(qv::plist::writePlist(path, c.root, qv::plist::Format::Binary));
        EXPECT_EQ(getFileObjectIDFromPlist(path), c.expected) << c.name;
    }
    EXPECT_TRUE(getFileObjectIDFromPlist(dir + "/missing.plist").isEmpty());
}

TEST(Dates, SecondsSinceTheReferenceDateAndTheFixedFormats) {
    const auto zero = dateFromString("0");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->toUTC(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // 86400.5 seconds are 86,400,500 ms: the fraction survives as milliseconds.
    EXPECT_EQ(dateFromString("86400.5")->toMSecsSinceEpoch(), zero->toMSecsSinceEpoch() + 86400500);
    // An exponent and a minus sign are accepted: -1e3 is 1000 seconds, or 1,000,000 ms, before the
    // reference date. A leading plus is refused below.
    EXPECT_EQ(dateFromString("-1e3")->toMSecsSinceEpoch(), zero->toMSecsSinceEpoch() - 1000000);
    // Spaces on either side, trailing letters, hexadecimal and the non-finite words are refused
    // although lenient number parsers take some of them. 1e300 is a finite double, but as a count
    // of milliseconds it fits no 64-bit integer.
    for (const char* bad : {"", " 12", "12 ", "12abc", "nan", "inf", "-inf", "1e300", "0x10", "+1"})
        EXPECT_FALSE(dateFromString(QString::fromLatin1(bad))) << bad;
    // Built without a zone, so it is local time and prints the same wherever the test runs. The
    // one-digit month, day, hour, minute and second show the zero padding.
    const QDateTime d(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(CovnDateToStringForFormatter(d), "20240305070809");
    EXPECT_EQ(CovnDateToStringDashSeparator(d), "2024-03-05");
}

// A date stored in UTC is shown on the computer's clock, also on the day summer time begins.
TEST(Dates, StoredUtcDatesAreShownInLocalTime) {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore at the end relies on the difference.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes up a changed TZ reliably only after tzset, so the call follows the
    // change here and again after the restore.
    tzset();
    const QDateTime utc(QDate(2026, 3, 29), QTime(12, 0), Qt::UTC); // 14:00 summer time
    EXPECT_EQ(CovnDateToStringForFormatter(utc), "20260329140000");
    // At 23:30 UTC on the 28th Berlin is still on winter time, one hour ahead, so the local time
    // is 00:30 and the date has moved on to the 29th.
    EXPECT_EQ(CovnDateToStringDashSeparator(QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC)),
              "2026-03-29");
    // The expected text is put together with the default locale, so the check holds under whatever
    // locale the machine uses.
    const QLocale locale;
    EXPECT_EQ(CovnDateToStringWithTime(utc), locale.toString(QDate(2026, 3, 29), QLocale::ShortFormat) +
                                                 u' ' + locale.toString(QTime(14, 0), QLocale::ShortFormat));
    // An unset TZ has to be removed again: putting back an empty value would select UTC instead of
    // the system's zone.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(Receipts, TermsAndCurrencyLanguages) {
    // A valid term comes back unchanged as the value of the optional, and a refused one as no
    // value.
    for (const char* good : {"30", "7", "999"})
        EXPECT_EQ(isValidTerms(QString(good)), QString(good));
    // Four digits are too long and "3O" ends in a letter. The full-width digits pass
    // QChar::isDigit, and a final newline slips past a pattern that ends in "$", so each has a
    // case of its own.
    for (const QString& bad :
         {QString(""), QString("1000"), QString("3O"), QString::fromUtf8("３０"), QString("3\n")})
        EXPECT_FALSE(isValidTerms(bad)) << bad.toStdString();
    EXPECT_FALSE(isValidTerms(std::nullopt));

    // For JPY neither the currency nor the language is enough alone: USD with ja-JP and JPY with
    // en-US both fail. KRW passes with "ko" and also with a null language.
    EXPECT_FALSE(isOSJPOrKorean("USD", QString("ja-JP")));
    EXPECT_FALSE(isOSJPOrKorean("JPY", QString("en-US")));
    EXPECT_TRUE(isOSJPOrKorean("JPY", QString("ja-JP")));
    EXPECT_TRUE(isOSJPOrKorean("KRW", QString("ko")));
    EXPECT_TRUE(isOSJPOrKorean("KRW", QString()));
}

TEST(StatusFiles, OnlyTheIntegerOneCounts) {
    // Made up front, so the writes below do not depend on another test having created the folder.
    QDir().mkpath(QFileInfo(getResidentStatusPlistPath()).path());
    struct Case {
        QVariant root;
        bool expected;
    };
    // The value must be the integer 1: 2, the string "1", a dictionary without the key and an
    // array root all read as false.
    const Case cases[] = {{QVariantMap{{"ScanStatus", 1}}, true},
                          {QVariantMap{{"ScanStatus", 2}}, false},
                          {QVariantMap{{"ScanStatus", "1"}}, false},
                          {QVariantMap{}, false},
                          {QVariantList{1}, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(qv::plist::writePlist(getResidentStatusPlistPath(), c.root, qv::plist::Format::Xml));
        EXPECT_EQ(isScanningStatus(), c.expected);
        // The wizard's status takes the same value under its own key. A root without ScanStatus
        // goes to both files unchanged, so the two readers are held to the same five answers.
        QVariant wizard = c.root;
        if (wizard.typeId() == QMetaType::QVariantMap && wizard.toMap().contains("ScanStatus"))
            wizard = QVariantMap{{"WizardLaunched", wizard.toMap().value("ScanStatus")}};
        ASSERT_TRUE(qv::plist::writePlist(getWizardStatusPlistPath(), wizard, qv::plist::Format::Xml));
        EXPECT_EQ(isWizardLaunched(), c.expected);
    }
    // Removing both also sets up the last case: an absent file reads as false.
    QFile::remove(getResidentStatusPlistPath());
    QFile::remove(getWizardStatusPlistPath());
    EXPECT_FALSE(isScanningStatus());
    EXPECT_FALSE(isWizardLaunched());
}

TEST(FileFlags, TheOwnersWriteBit) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("flags"));
    // On a path that does not exist both setters report failure, and the attempt must not create
    // the file.
    EXPECT_FALSE(setFilePermissionReadOnly(dir + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/missing"));
    EXPECT_FALSE(setFilePermissionCanWrite(dir + "/missing"));
    const QString path = dir + "/doc.pdf";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Reads the mode from the file system through stat, not through Qt's own permission flags. The
    // mask keeps the nine permission bits and drops the file type.
    auto mode = [&] {
        // Zeroed, so that a failing stat yields mode 0 and fails the comparison.
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    };
    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_TRUE(setFilePermissionReadOnly(path));
    // The chmod above fixes the start at 0644 whatever the umask. Clearing the owner's write bit
    // (0200) leaves 0444, and setting it again further down returns to 0644.
    EXPECT_EQ(mode(), 0444u);
    EXPECT_TRUE(setFilePermissionReadOnly(path)); // already so
    EXPECT_TRUE(setFilePermissionCanWrite(path));
    EXPECT_EQ(mode(), 0644u);
}

// Replaces the waiter's clock, file check and dispatch with recording versions, so a retry chain
// that would take seconds runs to its end inside one addNoticeToStore call.
class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without the application folder, because the first one checks that no
        // notice is written while it is absent.
        QDir(getQuvindraDazuFolderPath()).removeRecursively();
        QVHNoticeWaiter::resetHooks();
        auto& h = QVHNoticeWaiter::hooks();
        // The clock of the test: each wait is recorded and run at once.
        h.schedule = [this](int ms, std::function<void()> next) {
            // Recorded before next() runs, since next() makes the following check at once and may
            // schedule again from within this call.
            waits << ms;
            next();
        };
        // Counts the check but asks the real file system, so the tests steer the outcome by
        // creating the file or not.
        h.exists = [this](const QString& path) {
            ++checks;
            return QFileInfo::exists(path);
        };
        h.dispatch = [this](const qv::redux::ActionPtr& a) { dispatched << a->type(); };
    }
    // The hooks are shared by the whole program and capture this fixture, so they must go before
    // it is destroyed.
    void TearDown() override { QVHNoticeWaiter::resetHooks(); }
    QList<int> waits;
    int checks = 0;
    QStringList dispatched;
};

TEST_F(NoticesTest, NoticesAreWrittenOnceEachAndOnlyInsideTheApplicationsFolder) {
    createDataConvertNotice();
    EXPECT_FALSE(QFileInfo::exists(noticeFolderPath())); // no application folder: nothing made
    ASSERT_TRUE(QDir().mkpath(getQuvindraDazuFolderPath()));
    createDataConvertNotice();
    createDataConvertNotice();
    const QString added = createAddUserFolderNotice();
    // entryList sorts by name, so addUserFolder comes first. The second createDataConvertNotice
    // call has added no further file.
    EXPECT_EQ(QDir(noticeFolderPath()).entryList(QDir::Files),
              (QStringList{"Notice_addUserFolder.plist", "Notice_dataConvert.plist"}));
    EXPECT_EQ(qv::plist::readPlist(noticeFolderPath() + "/Notice_dataConvert.plist").toMap(),
              (QVariantMap{{"DataConvert", "dataConvert"}}));
    EXPECT_EQ(qv::plist::readPlist(added).toMap(), (QVariantMap{{"Add_User_Folder", "addUserFolder"}}));

    // The real shared store, with a reducer that records what reaches the notice slice.
    const auto store = qv::redux::QVStore::shared();
    ASSERT_TRUE(store);
    // Shared and atomic: the reducer stays in the shared store after this test ends, and it may
    // run on another thread than the one that waits.
    auto seen = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(store->appendReducers({qv::redux::Reducer<qv::redux::StateDict>::make(
        "Notices", [seen](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action& action) {
            if (action.type() == "##ActionType-Notice-Create##" &&
                action.payload().toStringList().size() == 2)
                ++*seen;
            return state;
        })}));
    // Replaces the recording hook, so that the action goes through the real store to the reducer
    // above.
    QVHNoticeWaiter::hooks().dispatch = [](const qv::redux::ActionPtr& a) {
        qv::redux::QVStore::shared()->dispatch(a);
    };
    addNoticeToStore(added);
    ASSERT_TRUE(waitUntil([&] { return *seen == 1; }, 10000));
    // The file was there at the first look, so no retry was needed.
    EXPECT_EQ(checks, 1);
}

TEST_F(NoticesTest, AnEmptyPathDispatchesAtOnceAndAMissingOneGivesUpAfterElevenChecks) {
    ASSERT_TRUE(QDir().mkpath(noticeFolderPath()));
    createDataConvertNotice();
    addNoticeToStore(QString());
    EXPECT_EQ(dispatched.size(), 1);
    EXPECT_EQ(checks, 0);
    // Cleared so that the last expectation speaks of the absent path alone.
    dispatched.clear();
    addNoticeToStore(noticeFolderPath() + "/never.plist");
    EXPECT_EQ(checks, 11);
    // Ten waits of 200 ms lie between the eleven checks, two seconds by a real clock, and none
    // follows the last check.
    EXPECT_EQ(waits, QList<int>(10, 200));
    EXPECT_TRUE(dispatched.isEmpty());
}

TEST(UpdatePage, OpensOncePerNewVersionWhileTheServiceAnswers) {
    // The flags belong to the whole program. They are reset again at the end because the functions
    // set below capture this test's local variables.
    resetHomeFlags();
    qv::Defaults::standard()->remove("CurrentVersion");
    QList<QUrl> opened;
    // The service is asked on the update queue's thread.
    std::atomic<int> asked = 0;
    std::atomic<bool> online = true;
    homeFlags().updateVersion = [] { return std::optional<qint64>(5); };
    homeFlags().checkOnline = [&] {
        ++asked;
        return online.load();
    };
    homeFlags().openPage = [&](const QUrl& url) { opened << url; };
    openUpdateBrowser(); // never stored: nothing
    // The condition can't come true, so this is a plain pause of 100 ms in which a wrong request
    // would have time to show. The later calls like it serve the same end.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(asked, 0);

    // 4 is below the 5 on offer, so from here on the service gets asked.
    qv::Defaults::standard()->setValue("CurrentVersion", 4);
    online = false;
    openUpdateBrowser();
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }, 10000));
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(opened.isEmpty());
    // While the service is offline the stored version stays 4, so the next call still finds a new
    // version and tries again.
    EXPECT_EQ(qv::Defaults::standard()->integerValue("CurrentVersion"), 4);

    online = true;
    openUpdateBrowser();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }, 10000));
    EXPECT_EQ(qv::Defaults::standard()->integerValue("CurrentVersion"), 5);
    openUpdateBrowser(); // the same version again: nothing
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(opened.size(), 1);
    // Still two: the last call stopped at the version comparison, since 5 was already stored, and
    // did not reach the service.
    EXPECT_EQ(asked, 2);
    resetHomeFlags();
}

TEST(WindowState, OneStateIsReportedOnce) {
    int code = -1;
    // The initial -1 tells a callback that never ran from one that reported 0. The check right
    // after the call needs the answer before connectXPC returns.
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The peer takes the scan daemon's name on the bus, so the reports sent below arrive in its
    // records.
    qv::testing::BusPeer daemon("QvhResident", {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)});
    ASSERT_TRUE(daemon.ready());
    profileControllerWndState() = 0; // the controller exists and reported 0
    // From a remembered 0, the 4 is a change and is sent, the second 4 is not, and the return to 0
    // is sent again: three calls, two records.
    sendWndState2Manager(4);
    sendWndState2Manager(4);
    sendWndState2Manager(0);
    QList<QVariantMap> got;
    ASSERT_TRUE(
        waitUntil([&] { return (got = daemon.records("ACTION_PROFILE_WINDOW_STATE")).size() >= 2; }, 10000));
    // The wait above ends at two records. This pause gives a superfluous third the time to arrive
    // before the list is read again and its size checked.
    waitUntil([] { return false; }, 200);
    got = daemon.records("ACTION_PROFILE_WINDOW_STATE");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].value("WindowState").toInt(), 4);
    EXPECT_EQ(got[0].value("ReLaunchFlag").toInt(), 0);
    EXPECT_EQ(got[1].value("WindowState").toInt(), 0);
    EXPECT_EQ(profileControllerWndState(), 0);
    // Empties the remembered state, which the whole program shares, for the tests that follow.
    profileControllerWndState().reset();
}

} // namespace
