// The re-recognition options over fake language lists of the OCR handler and the rules engine: the
// two forms, the OCR types restored and stored, the radios, and the language pop-up's entries.
#include "dazu/mainwindow/QVHReRecogniseListViewCtl.h"

#include "qv/defaults/Defaults.h"

#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

// Builds the re-recognition options view in its two forms and reads back its radios, boxes, pop-up
// and stored defaults. The controller is one shared object whose sources are replaced by lambdas
// over the fixture's fields, so a test changes a field or a stored default first and then calls
// updateReRecogniseListView to see the effect. State left in the controller passes from test to
// test, which is why SetUp puts back the sources, the defaults and the normal OCR type. PrintTo
// stands in QString's own namespace because gtest finds it by argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

using namespace qv::dazu;
using UIInfo = qv::profiles::UIInfo;

namespace {

QApplication* app() {
    // Qt reads the platform name while the application object is constructed, so it has to be set
    // before testApp.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &qv::testing::testApp("qvdazumainwindow_rerecognise_tests");
}
// Made during static initialisation, so the application exists before a fixture reaches the
// controller's widgets.
QApplication* const kApp = app();

UIInfo lang(qint64 value, const char* title) {
    return UIInfo(1, value, QString::fromUtf8(title));
}
// An entry without a title.
UIInfo untitled(qint64 value) {
    UIInfo u;
    u.identifier = 1;
    u.value = value;
    return u;
}

class ReRecognise : public ::testing::Test {
protected:
    void SetUp() override {
        auto* d = qv::Defaults::standard();
        // With the stored values removed, reads fall back to these registered ones, so a test
        // starts from type 1 and true whatever ran before it.
        d->registerDefaults({{"SelReRecogniseOCRType", 1}, {"IsSelectedContentInPDF", true}});
        d->remove("SelReRecogniseOCRType");
        d->remove("IsSelectedContentInPDF");
        QVHReRecogniseListViewCtl::resetSources();
        auto& s = QVHReRecogniseListViewCtl::sources();
        s.ocrHandlerLoaded = [this] { return loaded; };
        s.allOCRLanguages = [this] { return all; };
        s.languagesByDocType = [this](qint64 type, const QList<UIInfo>& given) {
            // The record shows whether a form or a radio fetched the language list again, and for
            // which type.
            asked << type;
            // Without the OCR handler the controller has to pass an empty list here, not the
            // languages it would otherwise have.
            EXPECT_EQ(given, loaded ? all : QList<UIInfo>{});
            return byType.value(type);
        };
        // Type 2 has a default other than the first entry, so selecting the default can be told
        // from selecting the top of the list.
        s.defaultLanguage = [](qint64 type) { return type == 2 ? qint64(3) : qint64(1); };
        s.isCondorEZRAdd = [this] { return condorEZR; };
        s.localized = [](const QString& key) { return key; };
        s.imageNamed = [](const QString&) { return QImage(); };
        // The shared controller still has the radio chosen by the previous test.
        ctl.setOCRType(OCRType::normalOCR);
    }
    void TearDown() override { QVHReRecogniseListViewCtl::resetSources(); }

    // Reads the pop-up from top to bottom by item data. A separator has no data and is given as
    // -1, so the entries 1, separator, 2, 3 come out as {1, -1, 2, 3}.
    QList<qint64> tags() {
        QList<qint64> out;
        for (int i = 0; i < ctl._btnOCRLangusgeListPopup->count(); ++i) {
            const QVariant d = ctl._btnOCRLangusgeListPopup->itemData(i);
            out << (d.isValid() ? d.toLongLong() : -1); // -1: the separator
        }
        return out;
    }
    // The bShowOcrView entry asks for the form with the OCR radios; an empty map gives the simple
    // form.
    void optionsForm(DocType type) { ctl.updateReRecogniseListView(type, false, {{"bShowOcrView", true}}); }

    bool loaded = true;
    bool condorEZR = false;
    QList<UIInfo> all = {lang(1, "Japanese"), lang(2, "English"), lang(3, "Japanese and English")};
    QHash<qint64, QList<UIInfo>> byType = {
        {1, {lang(1, "Japanese"), lang(2, "English"), lang(3, "Japanese and English")}},
        {2, {lang(1, "Japanese"), lang(3, "Japanese and English")}},
        {3, {lang(1000, "Automatic"), lang(1, "Japanese")}}};
    QList<qint64> asked;
    QVHReRecogniseListViewCtl& ctl = QVHReRecogniseListViewCtl::shared();
};

// A stored 3 turns the one-click radio on, and the pop-up then has one fixed entry at most: 99 for
// documents and business cards, 1000 for receipts, none for photos. Only the receipt's message
// depends on isCondorEZRAdd.
TEST_F(ReRecognise, StoredOneClickTypeInTheOptionsForm) {
    struct Case {
        DocType type;
        bool condorEZR;
        qint64 tag; // -1: an empty pop-up
        const char* message;
    } cases[] = {
        {DocType::document, false, 99, "IDS_Text_Alert_Message_ReRecognise_selLanguage_normal"},
        {DocType::businessCard, false, 99, "IDS_Text_Alert_Message_ReRecognise_selLanguage_normal"},
        {DocType::receipt, false, 1000, "IDS_Text_Alert_Message_ReRecognise_selLanguage_receipt"},
        {DocType::receipt, true, 1000, "IDS_Text_Alert_Message_ReRecognise_selLanguage_receiptInvoice"},
        {DocType::photo, false, -1, ""},
    };
    for (const Case& c : cases) {
        // The form reads the stored type while it is built, so this has to come before
        // optionsForm.
        qv::Defaults::standard()->setValue("SelReRecogniseOCRType", 3);
        condorEZR = c.condorEZR;
        optionsForm(c.type);
        EXPECT_TRUE(ctl._radioOneClickPDF->isChecked());
        EXPECT_FALSE(ctl._radioNormalOCR->isChecked());
        EXPECT_FALSE(ctl._checkEmbedTextInPDF->isEnabled());
        EXPECT_TRUE(ctl._checkSearchablePDF->isHidden());
        EXPECT_FALSE(ctl._ocrOptionsContainerView->isHidden());
        EXPECT_EQ(tags(), c.tag < 0 ? QList<qint64>{} : QList<qint64>{c.tag}) << int(c.type);
        EXPECT_EQ(ctl._selOCRLangusge->text(), QLatin1String(c.message)) << int(c.type);
        EXPECT_EQ(ctl.getSelectedOCRType(), 3);
    }
    EXPECT_TRUE(asked.isEmpty()); // the AI lists are the application's own
}

TEST_F(ReRecognise, TheSimpleFormAndItsSearchableBox) {
    struct Case {
        // Only a real boolean counts: the string "no" leaves the box on, just as an absent value
        // does.
        QVariant stored; // invalid: absent
        bool hide;
        bool shown, on;
    } cases[] = {{false, false, true, false},
                 {true, false, true, true},
                 {QVariant(), false, true, true},
                 {"no", false, true, true},
                 {QVariant(), true, false, true}};
    for (const Case& c : cases) {
        qv::Defaults::standard()->setValue("IsSelectedContentInPDF", c.stored);
        // Starting from on, the first case shows that a stored false turns the box off.
        ctl._checkSearchablePDF->setChecked(true);
        ctl.updateReRecogniseListView(DocType::document, c.hide, {});
        EXPECT_EQ(!ctl._checkSearchablePDF->isHidden(), c.shown);
        EXPECT_EQ(ctl._checkSearchablePDF->isChecked(), c.on) << c.stored.toString().toStdString();
        EXPECT_TRUE(ctl._ocrOptionsContainerView->isHidden());
        // The first language stands alone above the separator and the others follow it.
        EXPECT_EQ(tags(), (QList<qint64>{1, -1, 2, 3}));
    }
    ctl.updateReRecogniseListView(DocType::receipt, false, {});
    EXPECT_EQ(tags(), (QList<qint64>{1000, -1, 1}));
    // Receipts ask the rules engine for type 3, whose fake list starts with 1000.
    EXPECT_EQ(asked.last(), 3);
    ctl.updateReRecogniseListView(DocType::photo, false, {});
    EXPECT_TRUE(tags().isEmpty());
    EXPECT_TRUE(ctl._selOCRLangusge->text().isEmpty());
    // Without the OCR handler the lists are built from no languages and nothing is selected.
    loaded = false;
    // The fake ignores the list it is given, so its answer for documents has to be emptied by
    // hand.
    byType[1] = {};
    ctl.updateReRecogniseListView(DocType::document, false, {});
    EXPECT_TRUE(tags().isEmpty());
    ctl.updatePopSelectItem(1);
    EXPECT_EQ(ctl.selectedLanguage(), std::nullopt);
}

TEST_F(ReRecognise, Radios) {
    optionsForm(DocType::businessCard);
    ASSERT_TRUE(ctl._radioNormalOCR->isChecked());
    EXPECT_TRUE(ctl._checkEmbedTextInPDF->isEnabled());
    EXPECT_EQ(tags(), (QList<qint64>{1, -1, 3}));
    // The radio already on changes nothing.
    ctl._btnOCRLangusgeListPopup->setCurrentIndex(2);
    // The separator takes index 1, so index 2 is language 3. With the record emptied, a needless
    // rebuild would show up in asked or move the selection.
    asked.clear();
    ctl._radioNormalOCR->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(ctl._btnOCRLangusgeListPopup->currentIndex(), 2);
    // AI: the automatic language.
    ctl._radioAIOCR->click();
    EXPECT_EQ(ctl.getSelectedOCRType(), 2);
    EXPECT_EQ(tags(), QList<qint64>{99});
    EXPECT_FALSE(ctl._checkEmbedTextInPDF->isEnabled());
    // Back to the normal OCR: the rules engine's default for business cards is selected.
    ctl._radioNormalOCR->click();
    // The record was emptied before the AI click, so the single 2 shows that the AI list needed no
    // query and the normal one needed exactly one.
    EXPECT_EQ(asked, QList<qint64>{2});
    // The fake default for type 2 is 3, although language 1 comes first in the list.
    EXPECT_EQ(ctl.selectedLanguage(), 3);
    EXPECT_TRUE(ctl._checkEmbedTextInPDF->isEnabled());
    const QString message = ctl._selOCRLangusge->text();
    ctl._radioOneClickPDF->click();
    EXPECT_EQ(ctl._selOCRLangusge->text(), message); // a radio leaves the message
    // For a photo every radio leaves the pop-up empty.
    optionsForm(DocType::photo);
    EXPECT_TRUE(tags().isEmpty());
    ctl._radioNormalOCR->click();
    EXPECT_TRUE(tags().isEmpty());
    EXPECT_TRUE(ctl._radioNormalOCR->isChecked());
}

TEST_F(ReRecognise, EntriesOfThePopUp) {
    byType[1] = {lang(9999, "hidden"), untitled(5), lang(9999, "hidden too")};
    ctl.updateReRecogniseListView(DocType::document, false, {});
    EXPECT_TRUE(tags().isEmpty()); // no title, or 9999: none added and no separator
    byType[1] = {lang(9999, "hidden"), untitled(4), lang(7, "Seventh"), lang(8, "Eighth"), lang(9, "Ninth")};
    ctl.updateReRecogniseListView(DocType::document, false, {});
    // The skipped entries do not count as the first one: 7 is the first language added, so the
    // separator comes after it.
    EXPECT_EQ(tags(), (QList<qint64>{7, -1, 8, 9}));
    ctl.updatePopSelectItem(9);
    EXPECT_EQ(ctl.selectedLanguage(), 9);
    ctl.updatePopSelectItem(42); // not listed: the selection stays
    EXPECT_EQ(ctl.selectedLanguage(), 9);
}

TEST_F(ReRecognise, StoringTheChoices) {
    auto* d = qv::Defaults::standard();
    d->setValue("IsSelectedContentInPDF", false);
    optionsForm(DocType::document);
    ctl._radioAIOCR->click();
    ctl.saveOCRTypeValue();
    EXPECT_EQ(d->value("SelReRecogniseOCRType").toInt(), 2);
    // The embed box is disabled for AI, so saving writes the type 2 and leaves the stored false
    // alone.
    EXPECT_EQ(d->value("IsSelectedContentInPDF"), QVariant(false)); // not the AI type's to change
    ctl._radioNormalOCR->click();
    ctl._checkEmbedTextInPDF->setChecked(true);
    ctl.saveOCRTypeValue();
    EXPECT_EQ(d->value("SelReRecogniseOCRType").toInt(), 1);
    EXPECT_EQ(d->value("IsSelectedContentInPDF"), QVariant(true));

    // Values of the wrong type count as absent and stay.
    d->setValue("SelReRecogniseOCRType", "3");
    d->setValue("IsSelectedContentInPDF", "off");
    // The string "3" must not be taken for one-click, so another type is chosen first to make a
    // wrong restore visible.
    ctl.setOCRType(OCRType::aiOCR);
    optionsForm(DocType::document);
    EXPECT_TRUE(ctl._radioAIOCR->isChecked()); // the radios stay as they were
    EXPECT_TRUE(ctl._checkEmbedTextInPDF->isChecked());
    ctl._radioNormalOCR->click();
    ctl._checkEmbedTextInPDF->setChecked(false);
    ctl.saveOCRTypeValue();
    // Saving does not replace a value of the wrong type either, although the normal radio and a
    // cleared box were chosen.
    EXPECT_EQ(d->value("SelReRecogniseOCRType"), QVariant("3"));
    EXPECT_EQ(d->value("IsSelectedContentInPDF"), QVariant("off"));
    d->remove("SelReRecogniseOCRType");
    d->remove("IsSelectedContentInPDF");
}

} // namespace
