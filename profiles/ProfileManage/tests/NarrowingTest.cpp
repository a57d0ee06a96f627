// The choices of a form whose application fixes settings: nothing offered contradicts what is fixed,
// the v-ozav mode, the scanner model or the AI settings.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Gives a control the state an application's lock leaves: a value that cannot be saved over. The
// enabled flag is not touched, as the narrowing tests look at choices alone.
void fix(const ControlPtr& c, qint64 value) {
    c->value = value;
    c->canSave = false;
}

// form() must come before narrow(), because it stores the profile and device that narrow() passes
// on. A test may change the form in between.
class Narrowing : public RulesTest {
protected:
    QSharedPointer<QVDisplayObject> form(const QVProfile& p, qint64 device) {
        m_profile = p;
        m_device = device;
        return engine().profileST2DisplayObject(device, p, false, false);
    }
    // The order matters: the language list feeds the content rules, which fill in the full
    // choices, and the last call then removes what contradicts the fixed values. As the choices
    // are rebuilt each time, narrow() can run again on one form and bring back what an earlier run
    // removed.
    void narrow(QVDisplayObject& o) {
        auto& e = engine();
        e.setUIInfoOfAllOcrLags(e.getUIInfoOfAllOCRLanguages());
        e.setDisplayObjectControlsContent(m_device, o, false);
        e.updateDisplayObjectControlsContent(o, m_device, false, m_profile);
    }
    QVProfile m_profile;
    qint64 m_device = 16;
};

} // namespace

TEST_F(Narrowing, ContinuousScanOfHarrier) {
    struct Case {
        std::optional<qint64> unite; // fixed value, none: savable
        std::optional<qint64> pageSize;
        QList<qint64> expected;
    };
    const Case cases[] = {{std::nullopt, std::nullopt, {4, 3}},
                          {1, std::nullopt, {3}},
                          {0, std::nullopt, {4}},
                          {std::nullopt, 1, {4}}};
    // A new form for each case, since narrow() does not undo a fixed value. Fixing ContinueScan at
    // 2 leaves choices 4 and 3; DocumentUnite 1 then keeps 3, while DocumentUnite 0 or page size 1
    // keeps 4.
    for (const Case& c : cases) {
        auto o = form(profileWith({1}), 51);
        fix(o->ContinueScan, 2);
        if (c.unite) fix(o->DocumentUnite, *c.unite);
        if (c.pageSize) fix(o->PageSizeCode, *c.pageSize);
        narrow(*o);
        EXPECT_EQ(choiceValuesOf(o->ContinueScan), c.expected);
    }
    // With ContinueScan free, 0 and 1 are offered again, but 3 stays out because DocumentUnite is
    // fixed at 0.
    auto o = form(profileWith({1}), 51);
    fix(o->DocumentUnite, 0);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->ContinueScan), (QList<qint64>{0, 1, 4}));
}

TEST_F(Narrowing, PageSizesOfTheOverheadScanner) {
    QVProfile p = profileWith({1});
    p.PaperType = 2;
    auto o = form(p, 40);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode), (QList<qint64>{0, 10}));
    // Set on the form while the stored profile still says 2, so the 14 sizes show that the form's
    // value decides. The page size fixed at 1 works the other way and leaves paper type 1 alone.
    o->PaperType->value = 1;
    fix(o->PageSizeCode, 1);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode).size(), 14);
    EXPECT_EQ(choiceValuesOf(o->PaperType), QList<qint64>{1});
}

TEST_F(Narrowing, FormatsColoursAndLanguages) {
    useLanguages({10});
    QVProfile p = profileWith({1, 3});
    p.Destination = 2; // plain PDF and JPEG offered
    p.ApplicationID = 304;
    auto o = form(p, 16);
    o->Destination->value = 4;
    auto& doc = *o->DocDetails[0];
    auto& receipt = *o->DocDetails[1];
    // Format 2 and colour mode 3 exclude each other, tested from both sides: the document's fixed
    // format removes colour 3, and the receipt's fixed colour leaves format 1 alone.
    fix(doc.FileFormat, 2);
    fix(receipt.ColorMode, 3);
    // Searchable PDF fixed on takes 9999 out of the receipt's languages; the document, where it is
    // not fixed, still offers it.
    fix(receipt.PDFSearchable, 1);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(doc.ColorMode), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(choiceValuesOf(receipt.FileFormat), QList<qint64>{1});
    EXPECT_EQ(choiceValuesOf(receipt.PaperLagOcr), (QList<qint64>{1000, 1001, 1002, 1009, 1013, 1014}));
    EXPECT_TRUE(choiceValuesOf(doc.PaperLagOcr).contains(9999));
    // PDF fixed with the split fixed: only the matching PDF choice.
    o->Destination->value = 0;
    // The fixed format is 1, but the list offers PDF as 5 without split and 6 with it, so the
    // choice left carries a different number from the value.
    for (const auto& [split, kept] : {std::pair{0, 5}, {1, 6}}) {
        fix(doc.FileFormat, 1);
        fix(doc.FileSplit, split);
        narrow(*o);
        EXPECT_EQ(choiceValuesOf(doc.FileFormat), QList<qint64>{kept});
    }
}

TEST_F(Narrowing, ResolutionsWithAISettings) {
    QVProfile p = profileWith({1, 4});
    auto o = form(p, 16);
    o->UseAISettings->value = 1;
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions),
              (QList<qint64>{5, 1, 2, 3, 4})); // AI controls not offered
    // The AI setting was already 1 above without effect. Resolution 4 goes once the AI controls
    // are also shown, and it returns when the setting is 0.
    env.isShowAIControl = [] { return true; };
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[1]->Resolutions),
              (QList<qint64>{5, 1, 2, 3, 4})); // photos keep theirs
    o->UseAISettings->value = 0;
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3, 4}));
}

// One form serves both cases because each narrow() starts from the full list. Fixed at 0 the
// choices are 4 and 5, fixed at 1 they are 0 and 5, so 5 stays either way.
TEST_F(Narrowing, RegistrationFixedByTheApplication) {
    auto o = form(profileWith({1}), 19);
    fix(o->NotRegisterToDazu, 0);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->DestinationUI), (QList<qint64>{4, 5}));
    fix(o->NotRegisterToDazu, 1);
    narrow(*o);
    EXPECT_EQ(choiceValuesOf(o->DestinationUI), (QList<qint64>{0, 5}));
}
