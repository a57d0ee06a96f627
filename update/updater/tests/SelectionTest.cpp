// The update selection: installed versions, dates, operating systems, serial and country conditions,
// version chains, relations and packages.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// The phrase has 35 characters, and scramble reads one of them for each byte of a serial without
// wrapping round, so no test serial may be longer than that.
const QByteArray kKey = "k3y-phrase-of-the-test-thirty-five!";
constexpr int kOffset = 7;

// Writes each byte as three decimal digits: the byte plus the offset plus the key byte at the same
// position, modulo 256. A leading 'A' gives 65 + 7 + 107 = 179, so the text starts with "179". The
// casts to uchar keep bytes above 127 from counting as negative.
QString scramble(const QByteArray& clear) {
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + kOffset + uchar(kKey[i])) % 256);
    return out;
}

// Googletest builds a new fixture for each test, so the controller and the directory start fresh.
// Only the global data and the environment variable outlive a test, which is why SetUp resets the
// one and TearDown clears the other.
class Selection : public testing::Test {
protected:
    void SetUp() override {
        RKXGlobalData::reset();
        // The variable is set before the first record is written, so that paths derived from it
        // lead into the temporary directory.
        qputenv("QV_SHARE_DIR", dir.path().toUtf8());
        QDir().mkpath(dir.filePath("Software"));
        QDir().mkpath(dir.filePath("app"));
        // The selection needs a valid version of the updater itself before it offers anything.
        // Tests that need another one call install again and replace this record.
        install(RKXUpdaterBundleID(), "2.5.0");
        // The three callbacks read the fixture's members when they are called, so a test changes
        // the clock, system or country by assigning to the member, without setting the callback
        // again.
        controller.currentDate = [this] { return now; };
        controller.currentOSVersion = [this] { return os; };
        controller.currentCountryCode = [this] { return country; };
        // These must be the same key and offset that scramble uses, or the serials in the test
        // tables would not match their prefixes.
        controller._serialKeyPhrase = kKey;
        controller._serialOffset = kOffset;
    }
    void TearDown() override { qunsetenv("QV_SHARE_DIR"); }

    // Writes the version record that makes an id count as installed. Values in extra replace the
    // defaults of the same key, and a second call for an id replaces its record. A failed
    // assertion here ends only this helper, not the calling test.
    void install(const QString& id, const QString& version, const QVariantMap& extra = {}) {
        QVariantMap record{{"Version", version}, {"App", "app"}, {"Path", dir.path()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            record.insert(it.key(), it.value());
        ASSERT_TRUE(qv::plist::writePlist(controller.versionRecordPath(id), record, qv::plist::Format::Xml));
    }
    // Builds an item that passes the basic checks, so that a test changes only what it wants to
    // examine: the application folder exists, and the fixed clock lies between publication and
    // deletion. The caller must still install the id with a lower version.
    std::shared_ptr<RKXUpdateDetail> item(const QString& id, const QString& version, qint64 size = 100) {
        auto d = std::make_shared<RKXUpdateDetail>();
        d->bundleID = id;
        d->version = version;
        d->title = id;
        d->appPath = dir.filePath("app");
        d->pubDate = now.addDays(-1);
        d->delDate = now.addDays(30);
        d->numActualSize = size;
        d->numInstallSize = size * 2;
        d->numSize = RKXCommon::formatSize(size, 100000, INT64_C(9999900000));
        d->moduleURL = "https://example.invalid/" + id + ".zip";
        // Starts unchecked, so a check mark found later was set by the controller.
        d->isUpdate = false;
        return d;
    }
    static std::shared_ptr<RKXRelationInfo> link(const QString& id, const QString& version) {
        return std::make_shared<RKXRelationInfo>(RKXRelationInfo{id, version});
    }
    // Lists the current selection as "id version" in the controller's order, so a comparison
    // covers the content and the order together.
    QStringList selected() const {
        QStringList out;
        for (const auto& d : controller._updateDetail)
            out << d->bundleID + " " + d->version;
        return out;
    }

    // Declared before the controller and therefore destroyed after it, so the directory still
    // exists while the controller is torn down.
    QTemporaryDir dir;
    RKXMainController controller;
    // A fixed instant makes the limits exact to the second, and item derives its dates from it.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    QString os = "11.0";
    QString country = "JP";
};

TEST_F(Selection, InstalledVersionsDatesAndSystems) {
    const QString manual = RKXManualBundleID(7);
    install(manual, "1.2.3");
    struct Case {
        const char* name;
        // Changes one property of an otherwise acceptable item, so the outcome of a case depends
        // on that property alone.
        std::function<void(RKXUpdateDetail&)> edit;
        bool kept;
    };
    const Case cases[] = {
        {"newer version", [](RKXUpdateDetail&) {}, true},
        {"fourth part only", [](RKXUpdateDetail& d) { d.version = "1.2.3.4"; }, false},
        {"equal version", [](RKXUpdateDetail& d) { d.version = "1.2.3"; }, false},
        {"deleted this second", [this](RKXUpdateDetail& d) { d.delDate = now; }, false},
        {"deleted in a second", [this](RKXUpdateDetail& d) { d.delDate = now.addSecs(1); }, true},
        {"excluded systems with blanks", [](RKXUpdateDetail& d) { d.exclude = "10.15 , 11.0"; }, false},
        {"exact system text only", [](RKXUpdateDetail& d) { d.exclude = "11"; }, true},
        {"newer updater needed", [](RKXUpdateDetail& d) { d.onlineUpdateVersion = "2.6.0"; }, false},
        {"no application", [this](RKXUpdateDetail& d) { d.appPath = dir.filePath("none"); }, false},
        {"not in the support list", [](RKXUpdateDetail& d) { d.bundleID = RKXManualBundleID(6); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = item(manual, "1.3.0");
        c.edit(*d);
        // Each call replaces the previous selection, so a kept case does not carry over into the
        // next one.
        controller.getNeedUpdateDetailFromArray({d});
        EXPECT_EQ(controller._updateDetail.size(), c.kept ? 1u : 0u);
    }
    // An alpha build is never updated; an updater without a valid version selects nothing.
    install(manual, "1.2.3", {{"NoUpdate", 1}});
    controller.getNeedUpdateDetailFromArray({item(manual, "1.3.0")});
    EXPECT_TRUE(controller._updateDetail.empty());
    install(manual, "1.2.3", {{"NoUpdate", 2}});
    // Two parts are not enough for a valid updater version, and this record takes the place of the
    // 2.5.0 from SetUp.
    install(RKXUpdaterBundleID(), "2.5");
    controller.getNeedUpdateDetailFromArray({item(manual, "1.3.0")});
    EXPECT_TRUE(controller._updateDetail.empty());
}

TEST_F(Selection, SerialAndCountryConditions) {
    const QString manual = RKXManualBundleID(8);
    install(manual, "1.0.0");
    // A null local leaves the country part out of the condition altogether. Note the order: the
    // caller gives the country before its option, while the structure takes the option first.
    auto condition = [](const QString& serial, const QString& option, const QString& local = QString(),
                        const QString& lOption = QString()) {
        auto c = std::make_shared<RKXConditionInfo>();
        c->serial = serial;
        c->sOption = option;
        if (!local.isNull())
            c->localConditionInfo =
                std::make_shared<RKXLocalConditionInfo>(RKXLocalConditionInfo{lOption, local});
        return c;
    };
    struct Case {
        const char* name;
        QStringList scanners;
        std::vector<std::shared_ptr<RKXConditionInfo>> conditions;
        QString country;
        bool kept;
    };
    // A prefix is cut to five characters and compared without case, so ABCDEFG matches abcdeXYZ12.
    // One matching scanner is enough, and one fitting condition is enough, but within a condition
    // serial and country must both fit. Without a scanner, or with only a hyphenated prefix, the
    // country decides alone. An unknown country passes here, unlike in the new software and
    // notification tests below.
    const Case cases[] = {
        {"prefix cut to five, any case", {"abcdeXYZ12"}, {condition("ABCDEFG", "include")}, "JP", true},
        {"other scanner", {"ZZZZZ12345"}, {condition("ABCDE", "include")}, "JP", false},
        {"hyphenated prefix ignored, country decides",
         {"AB-CD1"},
         {condition("AB-CD", "include", "jp")},
         "JP",
         true},
        {"exclude list lets others through", {"QQQQQ1"}, {condition("ABCDE, FGHIJ", "EXCLUDE")}, "JP", true},
        {"excluded scanner", {"FGHIJ1"}, {condition("ABCDE,FGHIJ", "exclude")}, "JP", false},
        {"matching scanner, excluded country",
         {"ABCDE1"},
         {condition("ABCDE", "include", "JP,US", "exclude")},
         "JP",
         false},
        {"second scanner matches", {"ZZZZZ1", "ABCDE2"}, {condition("ABCDE", "include")}, "JP", true},
        {"no scanner: the country rules",
         {},
         {condition("ABCDE", "include", "DE"), condition("X", "x", "jp")},
         "JP",
         true},
        {"no scanner, no country fits", {}, {condition("ABCDE", "include", "DE")}, "JP", false},
        {"unknown country passes", {}, {condition("", "", "DE")}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller is shared by all cases of the loop, so the scanners of the previous case
        // have to go first.
        controller._serialNoList.clear();
        for (const QString& s : c.scanners)
            controller._serialNoList << scramble(s.toLatin1());
        country = c.country;
        auto d = item(manual, "1.1.0");
        d->conditions = c.conditions;
        controller.getNeedUpdateDetailFromArray({d});
        EXPECT_EQ(controller._updateDetail.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(Selection, VersionChainsAndTheUpdatersOwnItem) {
    const QString manual = RKXManualBundleID(9);
    install(manual, "1.0.0");
    // The three sizes are chosen so that rounding their sum and summing rounded sizes give
    // different results.
    auto v11 = item(manual, "1.1.0", 150000);
    v11->targetVersion = "1.0.0";
    auto v12 = item(manual, "1.2.0", 250000);
    v12->targetVersion = "1.1.0";
    auto v13 = item(manual, "1.3.0", 100001);
    v13->targetVersion = "1.2.0";
    // The items are passed out of order on purpose: the chain has to be put together from the
    // versions, not from the order in the document.
    controller.getNeedUpdateDetailFromArray({v13, v11, v12});
    ASSERT_EQ(selected(), QStringList{manual + " 1.3.0"});
    // This reference points into the current selection and must not be used after the next call,
    // which replaces the list.
    const auto& head = *controller._updateDetail[0];
    // The newest item stands for the chain and holds every step, itself included, from the oldest
    // to the newest.
    ASSERT_EQ(head.moreThanOneArrary.size(), 3u);
    EXPECT_EQ(head.moreThanOneArrary[0]->version, "1.1.0");
    EXPECT_EQ(head.numActualSize, 500001);
    EXPECT_EQ(head.numInstallSize, 1000002);
    // The total is rounded, not the parts: 150000 + 250000 + 100001 = 500001, which goes up to the
    // next 100000, 600000. Rounding each part up first would give 200000 + 300000 + 200000 =
    // 700000.
    EXPECT_EQ(head.numSize, 600000);
    EXPECT_EQ(head.strSize, "0.6 MB");

    // 1.2 does not apply to 1.1: it goes, and 1.3 is tested against 1.1.
    v12 = item(manual, "1.2.0");
    v12->targetVersion = "1.1.5";
    v11 = item(manual, "1.1.0");
    v11->targetVersion = "1.0.0";
    v13 = item(manual, "1.3.0");
    v13->targetVersion = "1.1.0";
    controller.getNeedUpdateDetailFromArray({v11, v12, v13});
    ASSERT_EQ(selected(), QStringList{manual + " 1.3.0"});
    // The two steps left are 1.1.0, which applies to the installed 1.0.0, and 1.3.0, which applies
    // to 1.1.0.
    EXPECT_EQ(controller._updateDetail[0]->moreThanOneArrary.size(), 2u);

    // Only the first updater item counts, even when its conditions fail.
    auto first = item(RKXUpdaterBundleID(), "2.6.0");
    auto c = std::make_shared<RKXConditionInfo>();
    // The country is JP, so this condition fails. The 2.7.0 item has no condition at all and still
    // is not taken as a substitute.
    c->localConditionInfo = std::make_shared<RKXLocalConditionInfo>(RKXLocalConditionInfo{"include", "DE"});
    first->conditions = std::vector{c};
    controller.getNeedUpdateDetailFromArray({first, item(RKXUpdaterBundleID(), "2.7.0")});
    EXPECT_TRUE(controller._updateDetail.empty());
}

TEST_F(Selection, RelationsAndPackages) {
    const QString k = RKXManualBundleID(10), l = RKXManualBundleID(11), m = RKXManualBundleID(12),
                  n = RKXManualBundleID(13);
    for (const QString& id : {k, l, m, n})
        install(id, "1.0.0");
    // A diamond: K needs L and M, both need N.
    auto K = item(k, "2.0.0"), L = item(l, "2.0.0"), M = item(m, "2.0.0"), N = item(n, "2.0.0");
    // A relation names an id and a version. L and M are direct partners of K, while N is reached
    // only through them.
    K->relationTo = RKXRelationList{link(l, "2.0.0"), link(m, "2.0.0")};
    L->relationTo = RKXRelationList{link(n, "2.0.0")};
    M->relationTo = RKXRelationList{link(n, "2.0.0")};
    controller.getNeedUpdateDetailFromArray({K, L, M, N});
    ASSERT_EQ(controller._updateDetail.size(), 4u);
    QStringList order;
    // The selection has extended K's list from L and M to N, L and M: indirect partners are added,
    // a partner comes before the items that need it, and N appears once although two paths lead to
    // it.
    for (const auto& r : *RKXMainController::getUpdateDetail(k, controller._updateDetail)->relationTo)
        order << r->bundleID;
    EXPECT_EQ(order, (QStringList{n, l, m}));
    // The reverse list is transitive too: K, L and M all depend on N.
    EXPECT_EQ(RKXMainController::getUpdateDetail(n, controller._updateDetail)->relationBy.size(), 3u);

    // Two items that need each other empty the list with kind 6.
    auto A = item(k, "2.0.0"), B = item(l, "2.0.0");
    A->relationTo = RKXRelationList{link(l, "2.0.0")};
    B->relationTo = RKXRelationList{link(k, "2.0.0")};
    controller.getNeedUpdateDetailFromArray({A, B});
    EXPECT_TRUE(controller._updateDetail.empty());
    EXPECT_EQ(controller._updateErrorMsgFlag, 6);
    EXPECT_FALSE(controller._isDownloadUpdateXMLSuc);

    // A package partner that is not offered removes its item, and the removal cascades.
    controller._updateErrorMsgFlag = 8;
    auto P = item(k, "2.0.0"), Q = item(l, "2.0.0"), R = item(m, "2.0.0");
    // N is installed as 1.0.0, but no item offers 3.0.0, so P goes. Q needs P's product and goes
    // with it. R stays, because a partner that is not installed is only struck from its list.
    P->packageTo = RKXRelationList{link(n, "3.0.0")}; // N 3.0.0 is not offered
    Q->packageTo = RKXRelationList{link(k, "2.0.0")};
    R->packageTo = RKXRelationList{link(RKXManualBundleID(20), "2.0.0")}; // not installed: the entry goes
    controller.getNeedUpdateDetailFromArray({P, Q, R});
    EXPECT_EQ(selected(), QStringList{m + " 2.0.0"});

    // Partners naming each other: both stay, each the other's partner and dependent.
    auto X = item(k, "2.0.0"), Y = item(l, "2.0.0");
    X->packageTo = RKXRelationList{link(l, "2.0.0")};
    Y->packageTo = RKXRelationList{link(k, "2.0.0")};
    controller.getNeedUpdateDetailFromArray({X, Y});
    ASSERT_EQ(controller._updateDetail.size(), 2u);
    // The checks read X itself, as the selection fills in the partner lists on the items passed to
    // it.
    EXPECT_EQ(X->packageTo->size(), 1u);
    EXPECT_EQ(X->packageBy.size(), 1u);
    EXPECT_EQ(X->relationAndPackageTo.size(), 1u);
    EXPECT_EQ(X->relationAndPackageTo[0]->bundleID, l);

    // A product that is both a relation and a package partner rejects the document.
    auto S = item(k, "2.0.0"), T = item(l, "2.0.0");
    S->relationTo = RKXRelationList{link(l, "2.0.0")};
    S->packageTo = RKXRelationList{link(l, "2.0.0")};
    controller.getNeedUpdateDetailFromArray({S, T});
    EXPECT_TRUE(controller._updateDetail.empty());
    // The flag was set to 8 by hand further up, so this 6 is not left over from the mutual
    // relation.
    EXPECT_EQ(controller._updateErrorMsgFlag, 6);
}

TEST_F(Selection, NewSoftwareAndTheInstallExpansionConditions) {
    const QString manual = RKXManualBundleID(15);
    // An entry with nullopt has no conditions, which differs from an entry with a list: being
    // named without conditions blocks the offer.
    auto entry = [](const QString& id, const QString& version,
                    std::optional<std::vector<std::shared_ptr<RKXInstallConditionInfo>>> conditions) {
        return std::make_shared<RKXInstallExpansionDetail>(
            RKXInstallExpansionDetail{id, version, conditions});
    };
    // Null and empty differ here. A null serial or country leaves that part out, while an empty
    // string creates the part with an empty list, and several cases depend on that.
    auto condition = [](const QString& serial, const QString& sOption, const QString& local,
                        const QString& lOption) {
        auto c = std::make_shared<RKXInstallConditionInfo>();
        if (!serial.isNull())
            c->serialConditionInfo =
                std::make_shared<RKXSerialConditionInfo>(RKXSerialConditionInfo{sOption, serial});
        if (!local.isNull())
            c->localConditionInfo =
                std::make_shared<RKXLocalConditionInfo>(RKXLocalConditionInfo{lOption, local});
        return c;
    };
    using Conditions = std::vector<std::shared_ptr<RKXInstallConditionInfo>>;
    struct Case {
        const char* name;
        std::shared_ptr<RKXInstallExpansionDetail> expansion;
        QStringList scanners;
        QString country;
        bool offered;
    };
    // Ids are compared without case, and 2.1 equals 2.1.0. An empty option works like include.
    // Country lists are trimmed, but a one-letter entry spoils the list: "j,us" is refused in the
    // US. The rules are stricter than for updates: ZZZZZ1 is refused under an exclude of ABCDE,
    // and an unknown country is refused even under an exclude of JP.
    const Case cases[] = {
        {"not named", entry("other", "2.1.0", std::nullopt), {}, "JP", true},
        {"named without conditions", entry(manual.toUpper(), "2.1", std::nullopt), {}, "JP", false},
        {"2.1 matches 2.1.0",
         entry(manual, "2.1", Conditions{condition(QString(), "", "JP", "include")}),
         {},
         "JP",
         true},
        {"empty serial, exclude, no scanner",
         entry(manual, "2.1.0", Conditions{condition("", "exclude", "jp", "")}),
         {},
         "JP",
         true},
        {"empty serial, include, no scanner",
         entry(manual, "2.1.0", Conditions{condition("", "include", "jp", "")}),
         {},
         "JP",
         false},
        {"scanner matching no prefix",
         entry(manual, "2.1.0", Conditions{condition("ABCDE", "exclude", "", "exclude")}),
         {"ZZZZZ1"},
         "JP",
         false},
        {"matching scanner, country listed",
         entry(manual, "2.1.0", Conditions{condition("abcdefg", "", " jp, us ", "")}),
         {"ABCDE9"},
         "US",
         true},
        {"one-letter country",
         entry(manual, "2.1.0", Conditions{condition(QString(), "", "j,us", "")}),
         {},
         "US",
         false},
        {"empty include list",
         entry(manual, "2.1.0", Conditions{condition(QString(), "", "", "include")}),
         {},
         "JP",
         false},
        {"unknown country",
         entry(manual, "2.1.0", Conditions{condition(QString(), "", "JP", "exclude")}),
         {},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller._installExpansionDetail = RKXInstallExpansionList{c.expansion};
        controller._serialNoList.clear();
        for (const QString& s : c.scanners)
            controller._serialNoList << scramble(s.toLatin1());
        country = c.country;
        auto d = item(manual, "2.1.0");
        // A path that does not exist makes the item count as software that is not on this computer
        // yet.
        d->appPath = dir.filePath("not-installed");
        d->isFromUpdateXML = false;
        EXPECT_EQ(controller.getNeedInstallDetailFromArray({d}).size(), c.offered ? 1u : 0u);
    }
    // Installed software and the home application's OCR package without the home application.
    controller._installExpansionDetail.reset();
    // With a record and an existing folder the product counts as installed, so even the newer
    // 2.2.0 is no longer offered as new software.
    install(manual, "2.1.0");
    EXPECT_TRUE(controller.getNeedInstallDetailFromArray({item(manual, "2.2.0")}).empty());
    auto ocr = item(kRKXNewerSuitePrefix + ".DazuOCRPackage004", "1.0.0");
    ocr->appPath = dir.filePath("not-installed");
    EXPECT_TRUE(controller.getNeedInstallDetailFromArray({ocr}).empty());
    EXPECT_TRUE(controller.getNeedInstallDetailFromArray({item(RKXHomeBundleID(), "9.0.0")}).empty());
}

TEST_F(Selection, ReadStateAndDefaultCheckMarks) {
    // Replaces the whole history file, creating its folder first because writing the file does
    // not. The lambda returns nothing, as ASSERT_TRUE requires.
    auto history = [](const QVariantList& records) {
        QDir().mkpath(QFileInfo(RKXUpdaterPaths::historyFile()).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(RKXUpdaterPaths::historyFile(), records, qv::plist::Format::Xml));
    };
    auto record = [](const QString& id, const QString& version, bool checked, int notInstalled) {
        return QVariantMap{
            {"id", id}, {"version", version}, {"checkBoxState", checked}, {"notInstalled", notInstalled}};
    };
    const QString m7 = RKXManualBundleID(7), m8 = RKXManualBundleID(8);
    auto unchecked = item(m7, "2.0.0");
    auto fresh = item(m8, "2.0.0");
    auto seenNew = item(RKXManualBundleID(9), "1.0.0");
    seenNew->isFromUpdateXML = false;
    // Must be written before analyzeReadInfo runs. The product of "fresh" is left out, so that
    // item counts as unread.
    history({record(m7, "2.0.0", false, 0), record(RKXManualBundleID(9), "1.0.0", true, 1)});
    controller._updateDetail = {unchecked, fresh, seenNew};
    EXPECT_TRUE(controller.analyzeReadInfo());
    EXPECT_TRUE(unchecked->isRead);
    EXPECT_FALSE(unchecked->isUpdate); // a major product the user unchecked stays unchecked
    EXPECT_FALSE(fresh->isRead);
    // An unread update is checked by default, although item created it unchecked.
    EXPECT_TRUE(fresh->isUpdate);
    EXPECT_TRUE(seenNew->isUpdate);

    // A silent run whose update document failed shows nothing when all new software was seen.
    RKXGlobalData::setIsSilentStart(true);
    controller._isDownloadUpdateXMLSuc = false;
    // The call above checked this item, so the mark is taken back before the silent run.
    seenNew->isUpdate = false;
    controller._updateDetail = {seenNew};
    EXPECT_FALSE(controller.analyzeReadInfo());
    auto unseenNew = item(RKXManualBundleID(10), "1.0.0");
    unseenNew->isFromUpdateXML = false;
    controller._updateDetail = {seenNew, unseenNew};
    seenNew->isUpdate = false;
    // A single unseen entry is enough to show the window. It stays unchecked, since new software,
    // unlike an update, is not checked by default.
    EXPECT_TRUE(controller.analyzeReadInfo());
    EXPECT_FALSE(unseenNew->isUpdate);
    // The flag is global, and the chain part below is meant to run as a normal start.
    RKXGlobalData::setIsSilentStart(false);

    // A chain is read only when every version was seen.
    auto chained = item(m8, "1.3.0");
    for (const char* v : {"1.1.0", "1.2.0", "1.3.0"}) {
        auto entry = std::make_shared<RKXDownloadInfo>();
        entry->bundleId = m8;
        entry->version = v;
        chained->moreThanOneArrary.push_back(entry);
    }
    // 1.2.0 is missing on purpose. The head's own version 1.3.0 was seen, yet the chain still
    // counts as unread.
    history({record(m8, "1.1.0", true, 0), record(m8, "1.3.0", true, 0)});
    controller._updateDetail = {chained};
    controller.analyzeReadInfo();
    EXPECT_FALSE(chained->isRead);
    EXPECT_EQ(controller.getNeedCheckOnCount(*chained), 3);
}

// The entries go straight into the controller's list, past the selection, so the same id may occur
// several times.
TEST_F(Selection, AtMostNinetyNineEntriesAreChecked) {
    // Without a history every entry is unread and would be checked by default, so only the limit
    // can leave one unchecked.
    QFile::remove(RKXUpdaterPaths::historyFile());
    for (int total : {99, 120}) {
        SCOPED_TRACE(total);
        controller._updateDetail.clear();
        // The ids run through 24 values, 7 to 30, and the last version part keeps the entries
        // distinct.
        for (int i = 0; i < total; ++i)
            controller._updateDetail.push_back(item(RKXManualBundleID(7 + i % 24), QString("1.0.%1").arg(i)));
        controller.analyzeReadInfo();
        int checked = 0, firstUnchecked = -1;
        for (int i = 0; i < total; ++i) {
            if (controller._updateDetail[size_t(i)]->isUpdate)
                ++checked;
            else if (firstUnchecked < 0)
                firstUnchecked = i;
        }
        EXPECT_EQ(checked, 99);
        // With 120 entries, 99 checked and the first unchecked at index 99 together mean that
        // exactly the entries 0 to 98 are checked. With 99 entries none is left over, hence -1.
        EXPECT_EQ(firstUnchecked, total == 99 ? -1 : 99);
    }
    // Checking a three-version chain adds three.
    auto head = item(RKXManualBundleID(7), "1.3.0");
    // All three places share one object, which is enough because only the length of the chain is
    // counted.
    head->moreThanOneArrary.resize(3, std::make_shared<RKXDownloadInfo>());
    EXPECT_EQ(controller.getNeedCheckOnCount(*head), 3);
}

TEST_F(Selection, NotificationsThisComputerMayShow) {
    install(RKXUpdaterBundleID(), "2.1.0");
    const QString manual = RKXManualBundleID(7);
    install(manual, "1.5.0");
    // A null pointer leaves a part out, an empty text creates it with an empty value. The
    // structures take the option first, while the callers here give it after the value.
    auto part = [](const char* serial, const char* sOption, const char* local, const char* lOption,
                   const char* appid, const char* min, const char* max, const char* appOption) {
        auto c = std::make_shared<RKXNotificationConditionInfo>();
        if (serial)
            c->serialConditionInfo =
                std::make_shared<RKXSerialConditionInfo>(RKXSerialConditionInfo{sOption, serial});
        if (local)
            c->localConditionInfo =
                std::make_shared<RKXLocalConditionInfo>(RKXLocalConditionInfo{lOption, local});
        if (appid)
            c->appConditionInfo =
                std::make_shared<RKXAPPConditionInfo>(RKXAPPConditionInfo{appOption, appid, min, max});
        return c;
    };
    using Conditions = std::vector<std::shared_ptr<RKXNotificationConditionInfo>>;
    // A named string keeps the pointer from c_str valid for the whole table.
    const std::string m = manual.toStdString();
    struct Case {
        const char* name;
        QString id, updaterVersion;
        // A product part needs at least one bound, and the upper bound is inclusive: 1.5.0 lies
        // within 1.0.0 to 1.5.0. Under exclude, a product that is not installed lets the
        // notification through.
        Conditions conditions;
        // A hyphenated prefix drops the whole notification here, even beside a matching one,
        // whereas the update conditions only ignore it. Without a scanner, an empty serial under
        // exclude passes, but a real prefix does not.
        QStringList scanners;
        // An empty country fails a country part even under exclude.
        QString country;
        bool shown;
    };
    const Case cases[] = {
        {"equal updater version",
         "2021.04.01.0001",
         "2.1.0.5",
         {part(nullptr, "", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         true},
        {"newer updater needed",
         "2021.04.01.0001",
         "2.1.1",
         {part(nullptr, "", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         false},
        {"slashes match the wildcard",
         "2021/04/01/0001",
         "",
         {part(nullptr, "", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         true},
        {"short year",
         "21.04.01.0001",
         "",
         {part(nullptr, "", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         false},
        {"short sequence",
         "2021.04.01.001",
         "",
         {part(nullptr, "", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         false},
        {"hyphenated serial drops the item",
         "2021.04.01.0001",
         "",
         {part("ABCDEFG,AB-12", "", nullptr, "", nullptr, "", "", "")},
         {"ABCDE1"},
         "JP",
         false},
        {"prefix cut to five",
         "2021.04.01.0001",
         "",
         {part("ABCDEFG,XY9", "", nullptr, "", nullptr, "", "", "")},
         {"abcde1"},
         "JP",
         true},
        {"last condition without serial",
         "2021.04.01.0001",
         "",
         {part("ABCDE", "", "DE", "", nullptr, "", "", ""), part(nullptr, "", "DE", "", nullptr, "", "", "")},
         {"ZZZZZ1"},
         "JP",
         true},
        {"no scanner, empty exclusive serial, JP",
         "2021.04.01.0001",
         "",
         {part("", "exclude", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         true},
        {"no scanner, prefix never counts",
         "2021.04.01.0001",
         "",
         {part("ABCDE", "exclude", "JP", "", nullptr, "", "", "")},
         {},
         "JP",
         false},
        {"appid without bounds",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", nullptr, "", m.c_str(), "", "", "")},
         {},
         "JP",
         false},
        {"installed at the upper bound",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", nullptr, "", m.c_str(), "1.0.0", "1.5.0", "")},
         {},
         "JP",
         true},
        {"exclusive, not installed",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", nullptr, "", RKXManualBundleID(8).toStdString().c_str(), "1.0.0", "", "EXCLUDE")},
         {},
         "JP",
         true},
        {"the updater itself",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", nullptr, "", RKXUpdaterBundleID().toStdString().c_str(), "1.0.0", "", "exclude")},
         {},
         "JP",
         false},
        {"jp, us in the US",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", "jp, us", "include", nullptr, "", "", "")},
         {},
         "US",
         true},
        {"no country",
         "2021.04.01.0001",
         "",
         {part(nullptr, "", "jp", "exclude", nullptr, "", "", "")},
         {},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = std::make_shared<RKXNotificationDetail>();
        n->notificationId = c.id;
        n->strOnlineUpdateVersion = c.updaterVersion;
        n->arrNotificationConditionInfo = c.conditions;
        n->pubDate = now;
        // The blanks and the line break must be trimmed on the item itself, which the check after
        // the call reads through the same pointer.
        n->priority = " none\n";
        controller._serialNoList.clear();
        for (const QString& s : c.scanners)
            controller._serialNoList << scramble(s.toLatin1());
        country = c.country;
        controller.getNeedNotificationDetailFromArray({n});
        EXPECT_EQ(controller._notificationDetail.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(n->priority, "none");
        }
    }
    RKXNotificationList list;
    for (const char* id : {"2021.04.01.0002", "2021.04.01.0010", "2021.05.01.0001"}) {
        list.push_back(std::make_shared<RKXNotificationDetail>());
        list.back()->notificationId = id;
    }
    // Later dates come first, but within one day the lower sequence number stays ahead, so 0002
    // precedes 0010.
    std::stable_sort(list.begin(), list.end(), RKXMainController::itemIdSort);
    EXPECT_EQ(list[0]->notificationId, "2021.05.01.0001");
    EXPECT_EQ(list[1]->notificationId, "2021.04.01.0002");
    EXPECT_EQ(list[2]->notificationId, "2021.04.01.0010");
}

TEST_F(Selection, SortsNewestFirstAndOCRPackagesLast) {
    auto a = item("a", "1.0.0"), b = item(kRKXSuitePrefixLower + ".OCRPackage003", "1.0.0"),
         c = item("c", "1.0.0");
    a->pubDate = now.addDays(-3);
    b->pubDate = now.addDays(-1);
    c->pubDate = now.addDays(-2);
    RKXUpdateList list{a, b, c};
    // The order of the two sorts matters. By date the list becomes b, c, a; the second step then
    // moves the OCR package b to the end and must leave c and a as they are, giving c, a, b.
    std::stable_sort(list.begin(), list.end(), RKXMainController::pubDateSort);
    RKXMainController::sortUpdateDetailByID(list);
    EXPECT_EQ(list[0], c);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list[2], b);
}

} // namespace
