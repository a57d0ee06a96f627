// The feedback run over the engine's own store in the test's home, the home application's
// messages caught at the engine's sender: the recent cards and receipts a correction is passed on
// to, the batches and their notices, removals, and the records sent in messages of 500.
#include "AIController.h"
#include "DBController.h"
#include "FeedBackController.h"
#include "LanguageCodes.h"
#include "NoticeFiles.h"
#include "NotificationController.h"
#include "TestStore.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

// A zone with a change to summer time on 29 March 2026.
const bool zoneSet = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // The constant exists for its initialiser: setenv and tzset run before main starts the tests,
    // so every local QDateTime made below is read in this zone.
    return true;
}();

using PS = QVContentProcessStatus;
// The process status is a set of flags. A card waiting for the run holds feedbacking on top of
// finished, and the tests take plain finished as the sign that the run is through with it.
constexpr qint64 kFinished = PS::finished;
constexpr qint64 kFeedback = PS::finished | PS::feedbacking;

// One content for storeCards. The tests fill it by position, so the order of the fields must stay.
// A field left out takes the default written here, but a {} in its place does not: {"B1", {},
// kFeedback, "Acme Group"} gets an invalid creation date, not one an hour old.
struct Stored {
    QString id;
    QDateTime created = QDateTime::currentDateTime().addSecs(-3600);
    qint64 status = kFeedback;
    QString company = QStringLiteral("Acme");
    bool inTrash = false, scanned = true;
    // Written to reserveInteger1. The selection test names a card with 1 as syncing and a card
    // with 2 as synced.
    qint64 sync = 0;
    // Used for receipts only. Without a value receiptPhoneNumber is never set, which is how the
    // selection test makes a receipt that has no number.
    std::optional<QString> phone;
};

// Replaces the contents of the store in one transaction, so a test can call it several times and
// each call starts afresh. With an empty list it just empties the store.
void storeCards(const std::vector<Stored>& cards, bool receipts = false) {
    store().performAndWait([&](TransactionContext& t) {
        // Without a predicate every content goes, cards and receipts alike, whichever kind the
        // previous call stored.
        t.deleteMatching<QVContentMO>(nullptr);
        auto region = t.create<QVRegionMO>();
        region->setValue("optionID", QStringLiteral("0x0409"));
        for (const Stored& s : cards) {
            // Sets what cards and receipts have in common. It takes the base class so that both
            // creation callbacks below can pass their own object.
            auto fill = [&](QVContentMO& c) {
                c.setValue("contentId", s.id);
                c.setValue("createDate", s.created);
                c.setValue("processStatus", s.status);
                c.setValue("isInTrash", s.inTrash);
                c.setValue("reserveInteger1", s.sync);
                c.setValue("ocrLanguage", receipts ? QStringLiteral("1001") : QStringLiteral("1"));
                // A content counts as scanned by having this related object; there is no flag to
                // set, so an unscanned one simply goes without.
                if (s.scanned) c.setObject("scanInfo", t.create<QVScanInfoMO>());
            };
            if (receipts) {
                t.create<QVReceiptMO>([&](QVReceiptMO& r) {
                    fill(r);
                    if (s.phone) r.setValue("receiptPhoneNumber", *s.phone);
                });
                continue;
            }
            t.create<QVBusinessCardMO>([&](QVBusinessCardMO& c) {
                fill(c);
                c.setValue("company", s.company);
                c.setValue("companyKana", QString(""));
                // From here to the e-mail the values equal those of the correction taught in the
                // batch test, so a stored card differs from the corrected one by its company
                // alone.
                c.setValue("zipCode", QStringLiteral("100-0001"));
                c.setValue("address", QStringLiteral("1-2 Chiyoda"));
                c.setValue("website", QStringLiteral("www.acme.example"));
                c.setValue("email", QStringLiteral("x@acme.example"));
                // All cards of a call share one region. The test of 1200 cards takes it away again
                // to get cards that no suggestion is made for.
                c.setObject("region", region);
            });
        }
    });
}

// What each content holds after the run: company and process status.
std::map<QString, std::pair<QString, qint64>> storedCards() {
    std::map<QString, std::pair<QString, qint64>> out;
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& c : t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>()))
            out[c->stringValue("contentId")] = {c->stringValue("company"), c->integerValue("processStatus")};
    });
    return out;
}

// Makes one queue entry for each id, in the order given. The session is the same for the whole
// list and tells one batch from the next.
std::vector<FeedbackInfoPtr> entries(const QStringList& ids, const QString& session,
                                     QVContentType type = QVContentType::Card) {
    std::vector<FeedbackInfoPtr> out;
    for (const QString& id : ids)
        out.push_back(std::make_shared<FeedbackInfo>(FeedbackInfo{session, type, id}));
    return out;
}

// The messages the engine sends while the test runs.
class FeedbackTest : public ::testing::Test {
protected:
    // Guards sent: the sender's callback adds to it during a run, and the tests read it from their
    // own thread.
    std::mutex mutex;
    std::vector<QVariantMap> sent;
    // One shared controller serves all tests, so a run still going would spill into the next test.
    // A test that starts a run must call waitForTheEnd before it returns.
    FeedBackController& controller = FeedBackController::shared();

    // Notices are files and outlive the test that caused them, so the folder is removed first and
    // notices() counts those of this test alone. The store is not touched here; a test that needs
    // contents calls storeCards.
    void SetUp() override {
        QDir(noticeFolder()).removeRecursively();
        // The callback holds this, so it must be taken out again before the fixture is destroyed,
        // which TearDown does. The first argument is ignored, because the tests tell messages
        // apart by their ACTION.
        NotificationController::setSender([this](const QString&, const QVariantMap& m) {
            std::lock_guard g(mutex);
            sent.push_back(m);
        });
    }
    void TearDown() override { NotificationController::setSender({}); }
    // Waits for the run's end: each look waits for the steps queued before it.
    void waitForTheEnd() {
        while (controller.isDoingFeedback()) {
        }
        // The order matters: the controller's last steps can still hand over messages, so its
        // queue is emptied first and the message queue second. The other way round, a test could
        // read sent before the final messages are in it.
        controller.flush();
        NotificationController::flush();
    }
    // Copies the matching messages under the lock, in the order they were sent, so front() and
    // back() of the result are the first and the last of that action.
    std::vector<QVariantMap> withAction(const char* action) {
        std::lock_guard g(mutex);
        std::vector<QVariantMap> out;
        for (const QVariantMap& m : sent)
            if (m.value("ACTION") == QLatin1String(action)) out.push_back(m);
        return out;
    }
    // Turns each notice into "fileCount/contentType". One changed card reads "1/2" and one changed
    // receipt "1/3", so a single comparison checks the number of notices, their counts and their
    // type.
    static QStringList notices() {
        QStringList out;
        for (const QFileInfo& f : QDir(noticeFolder()).entryInfoList({"*.plist"}, QDir::Files, QDir::Name)) {
            const QVariantMap fb =
                qv::plist::readPlist(f.filePath()).toMap().value("MetaInfo_Feedback").toMap();
            out << fb.value("fileCount").toString() + "/" + fb.value("contentType").toString();
        }
        return out;
    }
};

} // namespace

// The number of cards is chosen to fill two messages and leave a rest, so that both the full size
// and the shorter last message are seen.
TEST_F(FeedbackTest, ChangedContentsGoToTheHomeApplicationInMessagesOf500) {
    // Cards without a region are finished without a suggestion, each with its changed record.
    std::vector<Stored> cards;
    QStringList ids;
    for (int i = 0; i < 1200; ++i) {
        // Padded to four digits, the ids run from C0000 to C1199 and are all different.
        ids << QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0'));
        cards.push_back(Stored{ids.last()});
    }
    storeCards(cards);
    // Takes the region away in a second transaction, once storeCards has stored the cards with it.
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& c : t.fetchObjects<QVBusinessCardMO>(FetchRequest::forClass<QVBusinessCardMO>()))
            t.update<QVBusinessCardMO>(std::static_pointer_cast<ManagedObject>(c),
                                       [](QVBusinessCardMO& m) { m.setObject("region", nullptr); });
    });
    controller.appendFeedbackInfoAndStartFeedback(entries(ids, "S"), std::nullopt);
    waitForTheEnd();
    std::vector<qsizetype> sizes;
    for (const QVariantMap& m : withAction("ACTION_CONTENT_INFO_CHANGE")) {
        // The flag goes with an INFO that is a list of records, whose length is counted next.
        EXPECT_EQ(m.value("ISARRAY"), true);
        sizes.push_back(m.value("INFO").toList().size());
    }
    // 1200 records make two full messages and one of 1200 - 1000 = 200, sent in that order.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{500, 500, 200}));
    const auto progress = withAction("ACTION_FEEDBACK");
    // With fewer than two messages, front() and back() below would not be two different reports,
    // and with none they would not be valid at all.
    ASSERT_GE(progress.size(), 2u);
    // The status lies in the message itself, while the counts lie in the first element of its INFO
    // list. An empty list gives zeros rather than a crash, so a malformed message shows up as
    // wrong numbers.
    auto counts = [](const QVariantMap& m) {
        const QVariantMap c = m.value("INFO").toList().value(0).toMap();
        return std::make_tuple(m.value("FEEDBACK_STATUS").toBool(), c.value("COMPLETE_COUNT").toLongLong(),
                               c.value("TOTAL_COUNT").toLongLong());
    };
    // The first report comes before any card is done, with the full total already known; the last
    // one turns the status to false with both counts equal.
    EXPECT_EQ(counts(progress.front()), std::make_tuple(true, 0LL, 1200LL));
    EXPECT_EQ(counts(progress.back()), std::make_tuple(false, 1200LL, 1200LL));
    // The progress file belongs to a run in progress and must be gone once the run is over.
    EXPECT_FALSE(QFileInfo::exists(FeedBackController::getFeedBackProgressPlistPath()));
    // ASSERT rather than EXPECT, so a general failure stops at the first card and does not print
    // 1200 of them.
    for (const auto& [id, card] : storedCards())
        ASSERT_EQ(card.second, kFinished) << id.toStdString();
    // Nothing was updated: no notice.
    EXPECT_TRUE(withAction("ACTION_DAZU_METAINFO_FEEDBACK").empty());
    EXPECT_EQ(notices(), QStringList{});
}

// Two batches of one run are taken through every outcome: changed, not similar, already right and
// removed. The test then checks the stored cards, the notices, the status message and the totals.
TEST_F(FeedbackTest, EachBatchThatChangedContentsLeavesANoticeAndRemovedEntriesAreLeftAlone) {
    // The library learned that "Acme" is "Acme Group" at this address.
    auto before = std::make_shared<crh::BusinessCard>();
    // This id is not among the stored cards, so what the run changes comes from the learned
    // correction and not from the edited card itself.
    before->ContentID = "EDITED";
    before->ZipCode = "100-0001";
    before->Company = "Acme";
    before->CardAddress = "1-2 Chiyoda";
    before->Website = "www.acme.example";
    before->Email = "x@acme.example";
    // A full copy, changed in one field only, so that the company is the only thing there is to
    // learn.
    auto after = std::make_shared<crh::BusinessCard>(*before);
    after->Company = "Acme Group";
    ASSERT_TRUE(AIController::shared().addCardModifiedInfo(before, after, 0));

    // A1 and B3 hold the old name and are to change. A2 has another company and B1 already has the
    // new name, so both finish unchanged. B2 would change too, but is removed before its turn.
    storeCards(
        {{"A1"}, {"A2", {}, kFeedback, "Zulu Foods"}, {"B1", {}, kFeedback, "Acme Group"}, {"B2"}, {"B3"}});
    // The store is held while the first content is at work, so the second batch and the removal
    // arrive during the run.
    std::mutex m;
    std::condition_variable cv;
    // Both flags are read and written under m, and the waits test them. A notification that comes
    // before the wait, or a wake-up without one, therefore does no harm.
    bool held = false, release = false;
    // The thread blocks inside its transaction and so keeps the store occupied. It uses the locals
    // above by reference and must be joined before they go out of scope; leaving the test early
    // before the join would destroy a running std::thread, which ends the program.
    std::thread holder([&] {
        store().performAndWait([&](TransactionContext&) {
            std::unique_lock l(m);
            held = true;
            cv.notify_all();
            cv.wait(l, [&] { return release; });
        });
    });
    {
        std::unique_lock l(m);
        // The run may start only when the store is really held. Otherwise batch A could be
        // finished before batch B and the removal arrive.
        cv.wait(l, [&] { return held; });
    }
    // No status map goes with this batch, so it adds no ACTION_CONTENT_STATUS_CHANGE message; the
    // single one checked below belongs to batch B.
    controller.appendFeedbackInfoAndStartFeedback(entries({"A1", "A2"}, "A"), std::nullopt);
    controller.appendFeedbackInfoAndStartFeedback(entries({"B1", "B2", "B3"}, "B"),
                                                  QVariantMap{{"B1", kFeedback}});
    // B2 is queued once: the second removal of it finds nothing more.
    controller.removeFeedbackInfo({"B2", "B2"});
    {
        std::lock_guard l(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    waitForTheEnd();

    const auto cards = storedCards();
    EXPECT_EQ(cards.at("A1"), std::make_pair(QStringLiteral("Acme Group"), kFinished));
    EXPECT_EQ(cards.at("A2"), std::make_pair(QStringLiteral("Zulu Foods"), kFinished));
    EXPECT_EQ(cards.at("B1"), std::make_pair(QStringLiteral("Acme Group"), kFinished));
    // Both flags are still there: removing an entry takes it out of the queue and leaves the
    // stored card as it was.
    EXPECT_EQ(cards.at("B2"), std::make_pair(QStringLiteral("Acme"), kFeedback))
        << "removed: never processed";
    EXPECT_EQ(cards.at("B3"), std::make_pair(QStringLiteral("Acme Group"), kFinished));
    // Batch A changed one card, batch B one: a notice each, the second at the end of the run.
    EXPECT_EQ(notices(), (QStringList{"1/2", "1/2"}));
    EXPECT_EQ(withAction("ACTION_DAZU_METAINFO_FEEDBACK").size(), 2u);
    const auto status = withAction("ACTION_CONTENT_STATUS_CHANGE");
    ASSERT_EQ(status.size(), 1u);
    // The map handed over with batch B arrives unchanged as the INFO of the message.
    EXPECT_EQ(status[0].value("INFO").toMap(), (QVariantMap{{"B1", kFeedback}}));
    // The totals grew with the second batch; the removal counts as done.
    const auto progress = withAction("ACTION_FEEDBACK");
    const QVariantMap last = progress.back().value("INFO").toList().value(0).toMap();
    // Two entries of batch A and three of batch B make 5. Four of them were processed and B2 was
    // removed once, which also gives 5 done; counting its second removal would give 6.
    EXPECT_EQ(last.value("TOTAL_COUNT").toLongLong(), 5);
    EXPECT_EQ(last.value("COMPLETE_COUNT").toLongLong(), 5);
}

// The two cards differ only in their sync status, so a different outcome can come only from that.
TEST_F(FeedbackTest, ASyncingContentTheRunChangedIsNotUploadedAsItWas) {
    storeCards(
        {{"S1", {}, kFeedback, "Acme", false, true, 1}, {"S2", {}, kFeedback, "Acme", false, true, 2}});
    controller.appendFeedbackInfoAndStartFeedback(entries({"S1", "S2"}, "S"), std::nullopt);
    waitForTheEnd();
    // A status of 1 is replaced by 999, while the 2 of the other card stays.
    EXPECT_EQ(DBController::getDataSyncStatus("S1"), 999);
    EXPECT_EQ(DBController::getDataSyncStatus("S2"), 2);
    // Counts the messages that have the key at all, since its value is 0 and a missing key would
    // also read as 0. Two cards are processed, but exactly one message may carry it.
    int fromScan = 0;
    for (const QVariantMap& m : withAction("ACTION_CONTENT_INFO_CHANGE"))
        if (m.contains("FROMSCAN")) {
            ++fromScan;
            EXPECT_EQ(m.value("FROMSCAN"), 0);
        }
    EXPECT_EQ(fromScan, 1);
}

TEST_F(FeedbackTest, AnEmptyListDoesNothing) {
    // The status map is filled on purpose: without entries even that map is not sent on.
    controller.appendFeedbackInfoAndStartFeedback({}, QVariantMap{{"X", 1}});
    waitForTheEnd();
    std::lock_guard g(mutex);
    EXPECT_TRUE(sent.empty());
}

// The phone number is what links a correction to other receipts: both stored receipts start
// without a vendor, and only the one with the same number may get it.
TEST_F(FeedbackTest, AReceiptTakesTheVendorLearnedForItsPhoneNumber) {
    auto before = std::make_shared<crh::Receipt>();
    before->setContentID("EDITED");
    before->setVendor("Corner shop");
    before->setReceiptPhoneNumber("555-0100");
    // Copied before the new vendor is set, so the two differ in the vendor alone and the phone
    // number stays the common key.
    auto after = before->copy();
    after->setVendor("Corner Bakery");
    ASSERT_TRUE(
        AIController::shared().updateReceiptMetaInfo(before, after, int32_t(getReceiptCountryId(1001))));
    // The last argument makes these receipts. storeCards gives them the language 1001, the same
    // number the correction's country was derived from above.
    storeCards({{"SAME", {}, kFeedback, {}, false, true, 0, "555-0100"},
                {"OTHER", {}, kFeedback, {}, false, true, 0, "555-0199"}},
               true);
    controller.appendFeedbackInfoAndStartFeedback(entries({"SAME", "OTHER"}, "R", QVContentType::recepit),
                                                  std::nullopt);
    waitForTheEnd();
    std::map<QString, QString> vendors;
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& r : t.fetchObjects<QVReceiptMO>(FetchRequest::forClass<QVReceiptMO>())) {
            // The vendor is a related object with its text under "value", and it is null for a
            // receipt that has none. Such a receipt is entered with an empty text, as expected for
            // OTHER.
            const ObjectPtr vendor = r->object("vendor");
            vendors[r->stringValue("contentId")] = vendor ? vendor->stringValue("value") : QString();
        }
    });
    EXPECT_EQ(vendors, (std::map<QString, QString>{{"SAME", "Corner Bakery"}, {"OTHER", ""}}));
    EXPECT_EQ(notices(), QStringList{"1/3"});
}

// A suggestion writes the fields it has text for and leaves the others as stored.
TEST_F(FeedbackTest, ASuggestionWritesOnlyTheFieldsItCarries) {
    crh::BusinessCard card;
    card.Company = "Acme";
    card.Email = "x@acme.example";
    card.Website = "www.acme.example";
    crh::BusinessCard suggested;
    // Two ways of carrying nothing are tried at once: an e-mail that is present but empty, and a
    // company that was never set. Neither may replace the card's own value.
    suggested.Email = "";
    suggested.Website = "www.acme.test";
    const crh::BusinessCard merged = FeedBackController::withSuggestion(card, suggested);
    EXPECT_EQ(merged.Company, "Acme");
    EXPECT_EQ(merged.Email, "x@acme.example");
    EXPECT_EQ(merged.Website, "www.acme.test");

    // The same rule is now checked on the way into the store, where an update must not blank the
    // fields it does not mention.
    storeCards({{"CARD"}});
    auto company = std::make_shared<crh::BusinessCard>();
    company->Company = "Beta";
    company->Email = "";
    DBController::updateBusinessCard(QStringLiteral("CARD"), company);
    QStringList fields;
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& c : t.fetchObjects<QVBusinessCardMO>(FetchRequest::forClass<QVBusinessCardMO>()))
            for (const char* key : {"company", "address", "email", "website"})
                fields << c->stringValue(QLatin1String(key));
    });
    // Only the company changed. The address was absent from the update and the e-mail was empty,
    // so both keep what storeCards wrote.
    EXPECT_EQ(fields, (QStringList{"Beta", "1-2 Chiyoda", "x@acme.example", "www.acme.example"}));

    storeCards({{"RECEIPT"}}, true);
    // Sets a reading beside the vendor first, to show that an update with only a vendor does not
    // clear it.
    store().performAndWait([](TransactionContext& t) {
        for (const auto& r : t.fetchObjects<QVReceiptMO>(FetchRequest::forClass<QVReceiptMO>()))
            t.update<QVReceiptMO>(r,
                                  [](QVReceiptMO& m) { m.setValue("vendorKana", QStringLiteral("kana")); });
    });
    auto vendorOnly = std::make_shared<crh::Receipt>();
    vendorOnly->setVendor("Corner Bakery");
    DBController::updateReceipt(QStringLiteral("RECEIPT"), vendorOnly);
    // The second update would undo the first if a missing vendor were written as an empty one.
    DBController::updateReceipt(QStringLiteral("RECEIPT"), std::make_shared<crh::Receipt>()); // no vendor
    QStringList receipt;
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& r : t.fetchObjects<QVReceiptMO>(FetchRequest::forClass<QVReceiptMO>())) {
            const ObjectPtr vendor = r->object("vendor");
            receipt << (vendor ? vendor->stringValue("value") : QString()) << r->stringValue("vendorKana");
        }
    });
    EXPECT_EQ(receipt, (QStringList{"Corner Bakery", "kana"}));
}

TEST(FeedbackComparison, OnlyTheFieldsThatMatterCount) {
    crh::BusinessCard base;
    base.Company = "Acme";
    base.Email = "taro@acme.example";
    // Each case applies one change to a copy of base and states whether the two then count as
    // different.
    struct Case {
        const char* what;
        std::function<void(crh::BusinessCard&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"same", [](crh::BusinessCard&) {}, false},
        {"e-mail local part", [](crh::BusinessCard& c) { c.Email = "hanako@acme.example"; }, false},
        {"e-mail domain", [](crh::BusinessCard& c) { c.Email = "taro@acme.test"; }, true},
        {"e-mail absent", [](crh::BusinessCard& c) { c.Email = std::nullopt; }, false},
        {"e-mail without at sign", [](crh::BusinessCard& c) { c.Email = "acme.test"; }, false},
        {"company absent", [](crh::BusinessCard& c) { c.Company = std::nullopt; }, true},
        {"memo", [](crh::BusinessCard& c) { c.Memo = "met at the fair"; }, false},
        {"postal code", [](crh::BusinessCard& c) { c.ZipCode = "100-0002"; }, true},
    };
    for (const Case& c : cases) {
        crh::BusinessCard after = base;
        c.change(after);
        EXPECT_EQ(FeedBackController::isBusinessCardChanged(base, after), c.changed) << c.what;
    }
    crh::Receipt r1, r2;
    r1.setVendor("Corner shop");
    r2.setVendor("Corner shop");
    EXPECT_FALSE(FeedBackController::isReceiptChanged(r1, r2));
    // A phone number on one side only is enough to make receipts different, though the vendors
    // agree.
    r2.setReceiptPhoneNumber("555-0100");
    EXPECT_TRUE(FeedBackController::isReceiptChanged(r1, r2));
}

TEST(FeedbackSelection, TheLastFourteenDaysAcrossTheChangeToSummerTime) {
    const QDateTime now(QDate(2026, 4, 6), QTime(12, 0));
    // The end is the midnight after today, 7 April, and the start lies 14 calendar days before it,
    // on 24 March. The night of 29 March is an hour short, so going back 14 times 86400 seconds
    // would land at 23:00 on 23 March instead.
    const auto [start, end] = DBController::getDateRange(-14, now);
    ASSERT_TRUE(start && end);
    EXPECT_EQ(*start, QDateTime(QDate(2026, 3, 24), QTime(0, 0)));
    EXPECT_EQ(*end, QDateTime(QDate(2026, 4, 7), QTime(0, 0)));
    const auto [start0, end0] = DBController::getDateRange(0, now);
    // Zero days give an empty range, with both ends at the coming midnight.
    EXPECT_EQ(start0, end0);
    EXPECT_EQ(*end0, QDateTime(QDate(2026, 4, 7), QTime(0, 0)));

    auto at = [](int month, int day, int h, int m) {
        return QDateTime(QDate(2026, month, day), QTime(h, m));
    };
    // The prefix of each id says whether it should be selected. The start of the range belongs to
    // it and the end does not, hence the cards at 24 March 00:00 and 7 April 00:00. The other OUT
    // cards lie well inside the range and each fail for one reason of their own.
    storeCards({
        {"IN_FIRST_DAY", at(3, 24, 0, 0), kFinished},
        {"OUT_DAY_BEFORE", at(3, 23, 23, 59), kFinished},
        {"IN_TODAY", at(4, 6, 11, 0), kFinished},
        {"OUT_TOMORROW", at(4, 7, 0, 0), kFinished},
        {"IN_SYNCED", at(3, 30, 9, 0), kFinished, "Acme", false, true, 2},
        {"OUT_SYNCING", at(3, 30, 9, 0), kFinished, "Acme", false, true, 1},
        {"OUT_TRASH", at(3, 30, 9, 0), kFinished, "Acme", true},
        {"OUT_NOT_SCANNED", at(3, 30, 9, 0), kFinished, "Acme", false, false},
        {"OUT_FEEDBACKING", at(3, 30, 9, 0), kFeedback},
    });
    // Newest first: 6 April, 30 March, 24 March, although the cards were stored in another order.
    EXPECT_EQ(DBController::getLatestBusinessCardIds(-14, now),
              (QStringList{"IN_TODAY", "IN_SYNCED", "IN_FIRST_DAY"}));

    storeCards({{"SAME", at(4, 1, 9, 0), kFinished, {}, false, true, 0, "555-0100"},
                {"OTHER", at(4, 2, 9, 0), kFinished, {}, false, true, 0, "555-0199"},
                {"NONE", at(4, 3, 9, 0), kFinished}},
               true);
    EXPECT_EQ(DBController::getLatestReceiptIds(-14, QStringLiteral("555-0100"), now), QStringList{"SAME"});
    // No phone number does not mean any number: it selects the receipts that have none themselves.
    EXPECT_EQ(DBController::getLatestReceiptIds(-14, std::nullopt, now), QStringList{"NONE"});
    storeCards({});
    EXPECT_EQ(DBController::getLatestBusinessCardIds(-14, now), QStringList{});
}
