// The confirmation kind of a document-type change on scan-settings files of a private home.
#include "ChangePeers.h"
#include "Fixture.h"

#include "dazu/common/Routes/DocTypeChangeConfirm.h"

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using testing::homePath;
using testing::writeFile;

// A PDF of another maker's software.
const QByteArray kOtherPdf = QByteArray(testing::kSuitePdf).replace("Quvindra Zove", "Another Writer");

// These are the target codes a change asks for. They decide the result even with equal settings:
// in the table below the same title setting gives AI for a card or a receipt and none for a
// document.
constexpr qint64 kDocument = 1, kPhoto = 2, kCard = 3, kReceipt = 4;

// An invalid variant leaves its key out of the map, so a row can tell an absent key from a stored
// 0 or false. perType({}) gives an empty map, while perType(0, true, 2) stores title 0, searchable
// true and method 2.
QVariantMap perType(const QVariant& title, const QVariant& searchable = {}, const QVariant& method = {}) {
    QVariantMap m;
    if (title.isValid()) m.insert("Get Title", title);
    if (searchable.isValid()) m.insert("Searchable", searchable);
    if (method.isValid()) m.insert("TextOCRMethod", method);
    return m;
}

// All three sections get the same per-type map, so when two rows with equal settings differ, the
// cause is the target type and not the section that was read. A photo has no section here.
QVariantMap settings(const QVariant& mode, const QVariant& useAI, const QVariantMap& each) {
    QVariantMap s{{"Document Settings", each}, {"Receipt Settings", each}, {"Card Settings", each}};
    if (mode.isValid()) s.insert("Document Mode", mode);
    if (useAI.isValid()) s.insert("UseAISettings", useAI);
    return s;
}

TEST(DocTypeChangeConfirmTest, TheFormOfOneContent) {
    struct Row {
        const char* what;
        std::optional<qint64> to;
        std::optional<QVariantMap> setting;
        bool hasRaw;
        AIOCRTypeForm form;
    };
    // Every condition for AI is met here: document mode 0, AI switched on and title 1. The rows
    // that use it change only the target type, the presence of settings or the raw pages.
    const QVariantMap title1 = settings(0, 1, perType(1));
    // The rows that expect {} each break one precondition: a photo or no target, no settings, no
    // raw pages, or a document mode other than 0. The others hold the AI flag, the searchable type
    // and the searchable flag. Method 2 with title 0 on a document gives {true, 2, 1}, since
    // methods 1 and 2 need AI by themselves. Method 3 does not, so there the title decides: {true,
    // 3, 1} for a receipt with title 1, {false, 3, 1} with title 0.
    const Row rows[] = {
        {"a photo never uses AI", kPhoto, settings(0, 1, perType(1, true, 1)), true, {}},
        {"no target type", std::nullopt, title1, true, {}},
        {"no settings", kReceipt, std::nullopt, true, {}},
        {"not reprocessable", kReceipt, title1, false, {}},
        {"document mode 1", kReceipt, settings(1, 1, perType(1)), true, {}},
        {"no document mode", kReceipt, settings({}, 1, perType(1)), true, {}},
        {"title alone is no AI for a document", kDocument, title1, true, {false, 0, 0}},
        {"title recognition of a receipt", kReceipt, title1, true, {true, 0, 0}},
        {"title recognition of a card", kCard, title1, true, {true, 0, 0}},
        {"\"Get Title\" absent counts as 1", kReceipt, settings(0, 1, perType({})), true, {true, 0, 0}},
        {"title 2", kReceipt, settings(0, 1, perType(2)), true, {true, 0, 0}},
        {"title 0", kReceipt, settings(0, 1, perType(0)), true, {false, 0, 0}},
        {"AI switched off", kReceipt, settings(0, 0, perType(1)), true, {false, 0, 0}},
        {"no per-type settings",
         kReceipt,
         QVariantMap{{"Document Mode", 0}, {"UseAISettings", 1}},
         true,
         {true, 0, 0}},
        {"searchable, method 1, document",
         kDocument,
         settings(0, 1, perType(0, true, 1)),
         true,
         {true, 1, 1}},
        {"searchable, method 2, document",
         kDocument,
         settings(0, 1, perType(0, true, 2)),
         true,
         {true, 2, 1}},
        {"searchable, method 3, document",
         kDocument,
         settings(0, 1, perType(1, true, 3)),
         true,
         {false, 3, 1}},
        {"method 3 with title, receipt", kReceipt, settings(0, 1, perType(1, true, 3)), true, {true, 3, 1}},
        {"method 3 without title, receipt",
         kReceipt,
         settings(0, 1, perType(0, true, 3)),
         true,
         {false, 3, 1}},
        {"searchable without method", kReceipt, settings(0, 1, perType(1, true)), true, {true, 0, 1}},
        {"not searchable with a method",
         kDocument,
         settings(0, 1, perType(1, false, 1)),
         true,
         {false, 0, 0}},
        {"searchable as the integer 1", kDocument, settings(0, 1, perType(0, 1, 2)), true, {true, 2, 1}},
    };
    for (const Row& row : rows) {
        // The third argument stands for "can be processed again"; false gives the empty form
        // whatever the settings say.
        const AIOCRTypeForm got = getAIOCRTypeFormScanSetting(row.to, row.setting, row.hasRaw);
        EXPECT_EQ(got.bAIOCR, row.form.bAIOCR) << row.what;
        EXPECT_EQ(got.searchableType, row.form.searchableType) << row.what;
        EXPECT_EQ(got.searchablePDF, row.form.searchablePDF) << row.what;
    }
}

class ConfirmKindTest : public ::testing::Test {
protected:
    // The switch outlives a single test, so it is forced on here and the forced value is taken
    // away again in TearDown.
    void SetUp() override { QVHOcrInfo::setShowAIControlForTest(true); }
    void TearDown() override { QVHOcrInfo::setShowAIControlForTest(std::nullopt); }

    // A stored PDF content with its scan settings; `status` none leaves the AI status out.
    QVariantMap content(const QString& id, const std::optional<QVariantMap>& scanSettings,
                        std::optional<qint64> status, bool raw = true, bool suiteFile = true) {
        // The id names both the content folder and the managed folder. A table builds all its
        // contents before its loop starts, so each row needs ids of its own or a later content
        // would replace an earlier one's files.
        const QString folder = homePath(QStringLiteral("contents/%1").arg(id));
        QDir().mkpath(folder);
        writeFile(folder + "/scan.pdf", suiteFile ? testing::kSuitePdf : kOtherPdf);
        const QString managed = homePath(QStringLiteral("managed/%1").arg(id));
        // Clears a raw page left by an earlier use of the same id; otherwise a content asked for
        // with raw = false could still have one.
        QDir(managed).removeRecursively();
        QDir().mkpath(managed);
        if (raw) writeFile(managed + "/1-1.raw", "raw");
        QVariantMap record{{"contentId", id},
                           {"fileType", 1},
                           {"fullPath", folder + "/scan.pdf"},
                           {"contentManagedPath", managed}};
        // The settings file lies beside the managed folder, so that folder holds nothing but the
        // raw page. Without settings the record gets no scanInfo at all, which is the case of N1.
        if (scanSettings) {
            const QString path = homePath(QStringLiteral("managed/%1.settings.plist").arg(id));
            qv::plist::writePlist(path, *scanSettings, qv::plist::Format::Xml);
            record.insert("scanInfo", QVariantMap{{"scanDataPath", path}});
        }
        // A missing status is not the same as 0: P1 with status 0 gets an entry in the map, S1
        // without one is skipped.
        if (status) record.insert("reserveInteger2", *status);
        return record;
    }
    // The value expected for one content id in scanSettingsInfo: searchable type, then searchable
    // flag. Method 3 with searchable on is form(3, 1); a content that yields no form is form(0,
    // 0).
    static QVariantList form(qint64 type, int pdf) { return {type, pdf}; }
};

TEST_F(ConfirmKindTest, TheKindAndTheMapOfASelection) {
    const QVariantMap receiptAI = settings(0, 1, perType(1));
    const QVariantMap plain = settings(0, 0, perType(0));
    const QVariantMap searchable3 = settings(0, 1, perType(1, true, 3));
    struct Row {
        const char* what;
        QVariantList files;
        qint64 to;
        DocTypeChangeMsgType kind;
        QVariantMap map;
    };
    using K = DocTypeChangeMsgType;
    // Status 0 against 0x4 is the only difference between P1 and P2 and turns switchDraft into
    // aiDestroy. U1 has AI results too, but its new type uses AI, so aiUse wins. M1 reaches aiUse
    // first and M2, which alone would give switchDraft, cannot lower it.
    const Row rows[] = {
        {"photo without AI results",
         {content("P1", receiptAI, 0)},
         kPhoto,
         K::switchDraft,
         {{"P1", form(0, 0)}}},
        {"photo with AI results",
         {content("P2", receiptAI, 0x4)},
         kPhoto,
         K::aiDestroy,
         {{"P2", form(0, 0)}}},
        {"receipt with title recognition",
         {content("R1", receiptAI, 0)},
         kReceipt,
         K::aiUse,
         {{"R1", form(0, 0)}}},
        {"document mode 1 uses no AI",
         {content("R2", settings(1, 1, perType(1)), 0)},
         kReceipt,
         K::switchDraft,
         {{"R2", form(0, 0)}}},
        {"no raw pages",
         {content("R3", receiptAI, 0, false)},
         kReceipt,
         K::switchDraft,
         {{"R3", form(0, 0)}}},
        {"another maker's file",
         {content("R4", receiptAI, 0, true, false)},
         kReceipt,
         K::switchDraft,
         {{"R4", form(0, 0)}}},
        {"searchable with method 3 to a document",
         {content("D1", searchable3, 0)},
         kDocument,
         K::switchDraft,
         {{"D1", form(3, 1)}}},
        {"searchable without raw pages",
         {content("D3", searchable3, 0, false)},
         kDocument,
         K::switchDraft,
         {{"D3", form(0, 0)}}},
        {"searchable with method 3 to a card",
         {content("D2", searchable3, 0)},
         kCard,
         K::aiUse,
         {{"D2", form(3, 1)}}},
        {"AI results without scan information",
         {content("N1", std::nullopt, 0x1)},
         kDocument,
         K::aiDestroy,
         {}},
        {"no AI status is skipped", {content("S1", receiptAI, std::nullopt)}, kReceipt, K::switchDraft, {}},
        {"AI results that the new type keeps using",
         {content("U1", receiptAI, 0x8)},
         kReceipt,
         K::aiUse,
         {{"U1", form(0, 0)}}},
        {"the kind never goes down",
         {content("M1", receiptAI, 0x2), content("M2", plain, 0)},
         kReceipt,
         K::aiUse,
         {{"M1", form(0, 0)}, {"M2", form(0, 0)}}},
        {"an error bit is no AI result",
         {content("E1", plain, 0x400)},
         kReceipt,
         K::switchDraft,
         {{"E1", form(0, 0)}}},
    };
    for (const Row& row : rows) {
        // No stop flag is passed, so the walk covers the whole selection even after the highest
        // kind is reached. That is why M2 still appears in the expected map.
        const ConfirmMsgTypeInfo got = showConfirmMsgTypeInfo(row.files, row.to);
        EXPECT_EQ(got.msgType, row.kind) << row.what;
        EXPECT_EQ(got.scanSettingsInfo, row.map) << row.what;
    }
}

TEST_F(ConfirmKindTest, WithoutTheAIControlsOrContentsThePlainConfirmation) {
    // With the AI controls on, this content would give aiUse and a map entry, so the plain result
    // below comes from the switch alone.
    const QVariantList files{content("H1", settings(0, 1, perType(1)), 0x4)};
    EXPECT_EQ(showConfirmMsgTypeInfo({}, kReceipt).msgType, DocTypeChangeMsgType::switchDraft);
    QVHOcrInfo::setShowAIControlForTest(false);
    const ConfirmMsgTypeInfo got = showConfirmMsgTypeInfo(files, kReceipt);
    EXPECT_EQ(got.msgType, DocTypeChangeMsgType::switchDraft);
    EXPECT_TRUE(got.scanSettingsInfo.isEmpty());
}

TEST_F(ConfirmKindTest, AStoppableWalkEndsOnceNothingCanRaiseTheKind) {
    // W1 already reaches aiUse, the highest kind. W2 is there to show whether the walk went on,
    // since it would add its own entry to the map.
    const QVariantList files{content("W1", settings(0, 1, perType(1)), 0),
                             content("W2", settings(0, 0, perType(0)), 0)};
    std::atomic<bool> stop{false};
    // Passing the flag is enough to allow the early end, even while it is false; the map then
    // lacks the contents that were not visited.
    const ConfirmMsgTypeInfo got = showConfirmMsgTypeInfo(files, kReceipt, &stop);
    EXPECT_EQ(got.msgType, DocTypeChangeMsgType::aiUse);
    EXPECT_EQ(got.scanSettingsInfo.keys(), QStringList{"W1"});
    // Set before the call, the flag ends the walk ahead of the first content, so not even W1 is
    // entered.
    stop = true;
    EXPECT_TRUE(showConfirmMsgTypeInfo(files, kReceipt, &stop).scanSettingsInfo.isEmpty());
}

} // namespace
} // namespace qv::dazu
