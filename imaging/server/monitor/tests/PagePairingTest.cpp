// Pages that belong together, decided page by page with scripted framework answers: carrier-sheet
// halves, a missing or wrong second half, automatic-merge pairs and the placement of the mobile model
// that forces it.

#include "PagePairing.h"

#include "../../shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qvh/ImgServerEvents.h"

#include <gtest/gtest.h>

using namespace qvh;

namespace {

using Previous = QvhPagePairing::Decision::Previous;

std::shared_ptr<ScanSettingPlist> settings(QVariantMap changes) {
    QVariantMap dict = fixtures::scanSettingsDict(31);
    // Set before the changes are laid over the dictionary, so a test can still replace it.
    dict.insert("Page Size", 0x8001);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        dict.insert(it.key(), it.value());
    // The settings go through a real file, so the pairing gets an object filled by the same
    // loading code that reads a plist from disk.
    const QString path = QString::fromStdString(qv::testing::makeTempDir("pairing")) + "/settings.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
    auto s = ScanSettingPlist::initWithContentOfFile(path);
    EXPECT_TRUE(s->bInitOK);
    return s;
}

// The file index also names the raw image, so page 2 carries "/raw2.jpg" and a test can see which
// page ended up in front and which at the back. The order, 1 or 2, tells the two carrier halves
// apart.
QvhImagePageObject page(int fileIndex, bool carrierHalf = false, int uniteOrder = 0) {
    QvhImagePageObject p;
    p.nFileIndex = fileIndex;
    p.bUniteImage = carrierHalf;
    p.nCSTypeFace = carrierHalf ? 1 : 0;
    p.pageInfoFace = QvhPageInfo();
    p.pageInfoFace->rawImagePath = QStringLiteral("/raw%1.jpg").arg(fileIndex);
    p.pageInfoFace->nA3UniteOrder = uniteOrder;
    return p;
}

// A pairing whose framework answers are scripted; each decision is committed as the thread does.
struct Pairing {
    // The callbacks capture this object and read its fields when they are called, not when they
    // are set up. A test can therefore change previewError or judgement between two pages and the
    // next call gives the new answer.
    explicit Pairing(const QVariantMap& changes = {}, QString mode = "0") : s(settings(changes)) {
        QvhPagePairing::Ops ops;
        ops.a3Preview = [this](const QvhImagePageObject& half, QString* preview) {
            *preview = half.pageInfoFace->rawImagePath + ".preview";
            return previewError;
        };
        ops.judge = [this](const QvhImagePageObject& previous, const QvhImagePageObject& input) {
            // The indices are noted before answering, held page first, so tests can check whether
            // a judgement was asked for and in what order.
            judged.emplace_back(previous.nFileIndex, input.nFileIndex);
            return judgement;
        };
        pairing.emplace(*s, mode, lock, ops);
    }
    QvhPagePairing::Decision commit(std::optional<QvhPagePairing::Decision> d, const QvhImagePageObject& in) {
        EXPECT_TRUE(d.has_value());
        // The decision was already worked out by the caller without the lock; only the commit,
        // which changes pages shared with other threads, runs under it.
        std::lock_guard guard(lock);
        QvhPagePairing::Decision done = pairing->commit(std::move(*d), in);
        if (done.object) list.push_back(done.object);
        return done;
    }
    QvhPagePairing::Decision take(const QvhImagePageObject& in) { return commit(pairing->take(in), in); }
    QvhPagePairing::Decision pair(const QvhImagePageObject& in) {
        // The predicate says yes to whichever page it is asked about, so the result depends on the
        // settings and the scripted judgement.
        return commit(pairing->pairingStep(in, [](const ImagePage&) { return true; }), in);
    }

    // Declared before the pairing, as is the lock, because members are destroyed in reverse order
    // and the pairing was built with references to both.
    std::shared_ptr<ScanSettingPlist> s;
    std::mutex lock;
    std::optional<QvhPagePairing> pairing;
    std::vector<ImagePage> list;
    int32_t previewError = 0;
    MergeJudgement judgement;
    std::vector<std::pair<int, int>> judged;
};

} // namespace

TEST(PagePairing, TwoCarrierSheetHalvesBecomeOneTwoSidedPage) {
    Pairing p({{"A3 Process Mode", 1}});
    const QvhPagePairing::Decision first = p.take(page(1, true, 1));
    ASSERT_TRUE(first.object);
    // Made into a page of its own while it waits, so that it can be stored alone.
    EXPECT_TRUE(first.toWorker);
    // Wait states as these tests see them: 1 is a carrier half waiting for its other half, 2 a
    // page waiting for automatic merge, 3 a page used up by a pair, and 0 a page that waits for
    // nothing.
    EXPECT_EQ(first.object->nWaitState, 1);
    EXPECT_EQ(first.object->nOCRState, 0);
    EXPECT_EQ(first.object->pageInfoFace->previewImagePath, "/raw1.jpg.preview");

    const QvhPagePairing::Decision second = p.take(page(2, true, 2));
    ASSERT_TRUE(second.object);
    EXPECT_TRUE(second.toWorker);
    // The object returned for the first half is the same one the pairing holds, so the change made
    // by the second call shows up here.
    EXPECT_EQ(first.object->nWaitState, 3); // merged away
    const QvhImagePageObject& merged = *second.object;
    // The pair takes the index of the second half, while its front image is that of the first.
    EXPECT_EQ(merged.nFileIndex, 2);
    EXPECT_EQ(merged.nWaitState, 0);
    EXPECT_EQ(merged.pageInfoFace->rawImagePath, "/raw1.jpg");
    EXPECT_EQ(merged.pageInfoFace->previewImagePath, ""); // the worker makes the pair's own
    ASSERT_TRUE(merged.pageInfoBack);
    EXPECT_EQ(merged.pageInfoBack->rawImagePath, "/raw2.jpg");
    EXPECT_EQ(merged.nCSTypeFace, 1);
    EXPECT_EQ(merged.nCSTypeBack, 1);

    // The next half starts a new sheet.
    EXPECT_EQ(p.take(page(3, true, 1)).object->nWaitState, 1);
    EXPECT_EQ(merged.nWaitState, 0);
}

TEST(PagePairing, AWrongOrMissingSecondHalfFailsThePair) {
    struct Case {
        const char* what;
        QvhImagePageObject next;
        int error;
    } cases[] = {
        {"the same half twice", page(2, true, 1), kErrCarrierSameOrder},
        {"an ordinary page after a first half", page(2), kErrCarrierHalfAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh pairing, so no half held by the case before can join in.
        Pairing p({{"A3 Process Mode", 1}});
        const QvhPagePairing::Decision first = p.take(page(1, true, 1));
        const QvhPagePairing::Decision next = p.take(c.next);
        ASSERT_TRUE(next.object);
        EXPECT_FALSE(next.toWorker);
        EXPECT_FALSE(next.failed); // the output stops at it; the image process goes on
        EXPECT_EQ(next.object->nProcErr, c.error);
        EXPECT_EQ(next.object->nOCRState, 3);
        // State 3 also marks the first half of a failed pair, so it does not go on waiting or come
        // out as a page of its own.
        EXPECT_EQ(first.object->nWaitState, 3);
        // The failed page pairs with nothing.
        EXPECT_EQ(p.take(page(3, true, 2)).object->nWaitState, 1);
    }
}

TEST(PagePairing, AHalfWhosePreviewFailsFailsTheJob) {
    Pairing p({{"A3 Process Mode", 1}});
    p.previewError = -108;
    const QvhPagePairing::Decision d = p.take(page(1, true, 1));
    // Unlike a wrong second half, this sets failed; the object is still returned and carries the
    // error.
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(d.object->nProcErr, kErrNoWorker);
}

TEST(PagePairing, AutomaticMergeJoinsAJudgedPairAndLeavesOthersApart) {
    {
        SCOPED_TRACE("pair");
        Pairing p({{"A3 Auto Merge", 1}});
        // With automatic merge an ordinary page gets no decision from take. The rest of the test
        // therefore uses pair, as committing this empty result would fail the check in commit.
        EXPECT_FALSE(p.pairing->take(page(1)).has_value()); // goes on to the pairing step
        const QvhPagePairing::Decision first = p.pair(page(1));
        EXPECT_TRUE(first.toWorker);
        EXPECT_EQ(first.object->nWaitState, 2);
        // Nothing was held when page 1 came, so there was no pair to judge.
        EXPECT_TRUE(p.judged.empty());
        p.judgement = {0, 0, 3, true};
        const QvhPagePairing::Decision second = p.pair(page(2));
        EXPECT_EQ(p.judged, (std::vector<std::pair<int, int>>{{1, 2}}));
        EXPECT_EQ(first.object->nWaitState, 3);
        EXPECT_EQ(second.object->nWaitState, 0);
        EXPECT_EQ(second.object->nFrontPlacement, 3);
        EXPECT_TRUE(second.object->bBackFlip);
        EXPECT_EQ(second.object->pageInfoFace->rawImagePath, "/raw1.jpg");
        EXPECT_EQ(second.object->pageInfoBack->rawImagePath, "/raw2.jpg");
        // The next page waits again.
        EXPECT_EQ(p.pair(page(3)).object->nWaitState, 2);
    }
    // Two ways to say no: a placement of -1, or -1 in the second field, which keeps the pages
    // apart even though a placement of 2 is given.
    for (const MergeJudgement& no : {MergeJudgement{0, 0, -1, false}, MergeJudgement{0, -1, 2, false}}) {
        SCOPED_TRACE("no pair");
        Pairing p({{"A3 Auto Merge", 1}});
        const QvhPagePairing::Decision first = p.pair(page(1));
        p.judgement = no;
        const QvhPagePairing::Decision second = p.pair(page(2));
        // After a refusal the roles move on: page 1 is released with state 0 and page 2 becomes
        // the one that waits.
        EXPECT_EQ(first.object->nWaitState, 0);
        EXPECT_EQ(second.object->nWaitState, 2);
        EXPECT_FALSE(second.object->pageInfoBack);
    }
    {
        SCOPED_TRACE("no automatic merge");
        Pairing p({{"A3 Auto Merge", 0}});
        EXPECT_EQ(p.pair(page(1)).object->nWaitState, 0);
        EXPECT_EQ(p.pair(page(2)).object->nWaitState, 0);
        EXPECT_TRUE(p.judged.empty());
    }
    {
        SCOPED_TRACE("a judgement that cannot be made");
        Pairing p({{"A3 Auto Merge", 1}});
        p.pair(page(1));
        // An error in the judgement itself fails the job, whereas a plain refusal only keeps the
        // pages apart.
        p.judgement.error = -43;
        EXPECT_TRUE(p.pair(page(2)).failed);
    }
}

// A held page the output thread let go meanwhile (end of the scan, back-image skip) is never merged.
TEST(PagePairing, APageLetGoMeanwhileIsNotMerged) {
    Pairing p({{"A3 Auto Merge", 1}});
    const QvhPagePairing::Decision first = p.pair(page(1));
    p.judgement = {0, 0, 2, false};
    // The decision is made while page 1 is still held, but not yet committed; this is the gap in
    // which the output thread can step in.
    std::optional<QvhPagePairing::Decision> second =
        p.pairing->pairingStep(page(2), [](const ImagePage&) { return true; });
    {
        // The state is changed under the lock that commit also takes, so commit sees either the
        // old state or the new one.
        std::lock_guard guard(p.lock);
        first.object->nWaitState = 0;
    }
    const QvhPagePairing::Decision done = p.commit(std::move(second), page(2));
    EXPECT_EQ(first.object->nWaitState, 0);
    EXPECT_FALSE(done.object->pageInfoBack);
    EXPECT_EQ(done.object->pageInfoFace->rawImagePath, "/raw2.jpg");
    // Page 2 falls back to being an unpaired page and waits for a partner itself.
    EXPECT_EQ(done.object->nWaitState, 2);
}

// The model 32 forces the placement of a pair of cards (or of a page already processed) by its setting.
TEST(PagePairing, TheForcingModelAdjustsThePlacement) {
    // A placement of -1 means no merge. Where the setting decides, 2 gives 3, 0 gives 1, 3 gives 2
    // and 1 gives 0; in each merged row the back is flipped when the result is 0 or 1. Mode 1 uses
    // the setting only if the judgement gave no placement, so a judged 0 stays 0 with the setting
    // at 5. Mode 2 uses it even over a judged placement: judged 2 with setting 1 gives 0.
    struct Case {
        const char* what;
        int documentMode, force;
        MergeJudgement judged;
        bool cardOrProcessed;
        int placement;
        bool flip;
    } cases[] = {
        {"unprocessed page: no merge", 1, 2, {0, 0, 2, false}, false, -1, false},
        {"judged without placement, forced 2", 1, 2, {0, 0, -1, false}, true, 3, false},
        {"judged without placement, forced 0", 1, 0, {0, 0, -1, false}, true, 1, true},
        {"judged placement 0 flips", 1, 5, {0, 0, 0, false}, true, 0, true},
        {"card mode forces again, 3", 2, 3, {0, 0, 0, false}, true, 2, false},
        {"card mode forces again, 1", 2, 1, {0, 0, 2, false}, true, 0, true},
        {"failed judgement stays apart", 1, 2, {0, -1, -1, false}, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pairing p({{"Device Type", 32},
                   {"A3 Auto Merge", 1},
                   {"Force A3 Auto Merge", c.force},
                   {"Document Mode", c.documentMode}});
        const QvhPagePairing::Decision first = p.pair(page(1));
        ASSERT_EQ(first.object->nWaitState, 2);
        // Set on the held page after its commit and before page 2 arrives, since the pairing step
        // looks at it then. Without a cropped image path the pair is not merged, even with a
        // judged placement of 2, as the first row shows.
        if (c.cardOrProcessed) first.object->pageInfoFace->cropImagePath = "/work/1.pdf";
        p.judgement = c.judged;
        const QvhPagePairing::Decision second = p.pair(page(2));
        const bool merged = c.placement != -1;
        EXPECT_EQ(first.object->nWaitState, merged ? 3 : 0);
        EXPECT_EQ(second.object->nWaitState, merged ? 0 : 2);
        if (merged) {
            EXPECT_EQ(second.object->nFrontPlacement, c.placement);
            EXPECT_EQ(second.object->bBackFlip, c.flip);
        }
    }
}
