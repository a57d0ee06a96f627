// What a changed value does to the rest of the form: colour mode and file format with the application
// check, recognition and naming, index digits and the file-name head, the custom name's items, the
// destination that registers in the home application and the long-page switch.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;
using ID = QVControlID;

namespace {

// Tests share one pattern: build a form, set the controls a rule reads, call one engine function,
// then check the returned error together with the values left on the form. The calls write into
// the form they are given, so later steps in a test see what earlier ones left, and several tests
// put values back between calls. GoogleTest makes a new fixture for each test, so a changed
// profile member does not reach the next one.
class ValueChange : public RulesTest {
protected:
    // A bare form whose details offer every colour mode; the one type given is the form's type.
    static QSharedPointer<QVDisplayObject> form(std::initializer_list<qint64> types) {
        auto o = bareForm(types);
        // The titles in the content matter as well as the values: the file-format rule puts
        // colour-mode titles in its error arguments, and they come out empty when a test clears
        // this content.
        for (const auto& d : o->DocDetails)
            d->ColorMode->content = uiInfos<QVColorMode>(26, {1, 2, 4, 3});
        // With several types the form shows type 0, so a test that needs one of them shown sets
        // DocType itself.
        o->DocType->value = types.size() == 1 ? *types.begin() : 0;
        return o;
    }
    // Selects an application the list keeps (none) or one it no longer offers.
    static void select(QVDisplayObject& o, qint64 command, const QString& name) {
        // The new application replaces the whole list, and value and strValue are set with it so
        // that the number and the name agree. Command 0 stands for no application; tests use 777
        // for the one that must be dropped.
        auto app = QSharedPointer<QVDisplayAppObject>::create();
        app->ApplicationCommand = command;
        app->ApplicationName = name;
        o.ApplicationID->content = DisplayAppList{app};
        o.ApplicationID->value = command;
        o.ApplicationID->strValue = name;
    }
    // The reference points into the form, so it is good only while the form keeps that detail;
    // after a call that makes the form again, look the detail up anew. Throwing on a missing type
    // fails the test at once instead of dereferencing null.
    static QVDisplayModeDetail& detail(QVDisplayObject& o, qint64 type) {
        for (const auto& d : o.DocDetails)
            if (d->DocType->value == type) return *d;
        throw std::logic_error("no detail");
    }
    QVProfile profile = profileWith({1});
};

// The piece is decoded as UTF-8, which lets a test repeat characters that take several bytes; the
// QString fill constructor given a plain char serves only for the ASCII heads.
QString repeated(const char* piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += QString::fromUtf8(piece);
    return out;
}

} // namespace

TEST_F(ValueChange, ColourModeAndFileFormat) {
    struct Row {
        qint64 destination, split, code;
    };
    // The file split picks the message only for destination 0: split 0 gives 38, 1 gives 39 and 2
    // gives none. With destination 2 the same split 1 gives 38.
    for (const Row& r : {Row{0, 0, 38}, Row{0, 1, 39}, Row{0, 2, 0}, Row{2, 1, 38}}) {
        auto o = form({1});
        o->Destination->value = r.destination;
        select(*o, 0, "IDS_APPLICATIONNONE");
        auto& d = detail(*o, 1);
        // Format 2 is JPEG, which cannot stay with colour mode 3, black and white, so each row
        // must end with format 1, PDF.
        d.FileFormat->value = 2;
        d.FileSplit->value = r.split;
        const UIError e = engine().updateForControlValueChange(ID::kColorMode, 3, 1, *o, 52, profile);
        EXPECT_EQ(e.errCode, r.code) << r.destination << " " << r.split;
        // Both format titles are filled in even for the row whose code is 0, so a caller has to
        // decide by the code and not by whether arguments are present.
        EXPECT_EQ(e.errInfo, (QStringList{"JPEG", "PDF"}));
        EXPECT_EQ(d.FileFormat->value, 1);
        EXPECT_EQ(d.ColorMode->value, 3);
    }

    // JPEG while black and white: grey, with the titles of both colour modes.
    auto o = form({1});
    select(*o, 0, "IDS_APPLICATIONNONE");
    auto& d = detail(*o, 1);
    d.ColorMode->value = 3;
    const UIError e = engine().updateForControlValueChange(ID::kFileFormat, 2, 1, *o, 52, profile);
    EXPECT_EQ(e.errCode, 2);
    // An ASSERT is needed here because the next line indexes the list.
    ASSERT_EQ(e.errInfo.size(), 2);
    // The expected title is made for model 26, the one the form's colour content was built with,
    // not for the 52 passed to the call.
    EXPECT_EQ(e.errInfo[0], toUIInfo(QVColorMode::ColorMode_WB, 26).title.value_or("?"));
    EXPECT_EQ(d.ColorMode->value, 4);
    EXPECT_EQ(d.FileFormat->value, 2);

    // Office formats on a folder profile name the document type's message.
    o = form({1});
    select(*o, 0, "IDS_APPLICATIONNONE");
    EXPECT_EQ(engine().updateForControlValueChange(ID::kFileFormat, 7, 1, *o, 52, profile).errCode, 46);
    // An unknown detail changes nothing.
    const auto before = o->copy();
    // The form holds a detail for type 1 only, so type 3 finds nothing: the result is an empty
    // error, and the format must not be written to another detail.
    EXPECT_EQ(engine().updateForControlValueChange(ID::kFileFormat, 2, 3, *o, 52, profile), UIError{});
    EXPECT_TRUE(o->isEqual(before.data()));
}

TEST_F(ValueChange, SelectedApplicationThatLeftTheList) {
    struct Row {
        ID control;
        qint64 newValue, colourBefore, formatBefore, code;
        QStringList args;
    };
    // The code tells which controls moved. Row 1: black and white turns JPEG into PDF and the
    // application is dropped, 7. Row 2: JPEG moves the colour mode and drops the application, 8.
    // Row 3: colour 2 already goes with JPEG, so only the application is dropped, 5, and the
    // arguments shrink to the new format and the old name.
    const Row rows[] = {
        {ID::kColorMode, 3, 2, 2, 7, {"JPEG", "PDF", "Viewer", "IDS_APPLICATIONNONE"}},
        {ID::kFileFormat, 2, 3, 1, 8, {"", "", "Viewer", "IDS_APPLICATIONNONE"}},
        {ID::kFileFormat, 2, 2, 1, 5, {"JPEG", "Viewer"}},
    };
    for (const Row& r : rows) {
        auto o = form({1});
        select(*o, 777, "Viewer");
        auto& d = detail(*o, 1);
        d.ColorMode->value = r.colourBefore;
        // Without content there are no colour titles to find, which is why the second row expects
        // two empty strings before the application names.
        d.ColorMode->content = {};
        d.FileFormat->value = r.formatBefore;
        const UIError e = engine().updateForControlValueChange(r.control, r.newValue, 1, *o, 52, profile);
        EXPECT_EQ(e.errCode, r.code);
        EXPECT_EQ(e.errInfo, r.args);
        // Number and name must fall back together, or the form would show one application and save
        // another.
        EXPECT_EQ(o->ApplicationID->value, 0);
        EXPECT_EQ(o->ApplicationID->strValue, QStringLiteral("IDS_APPLICATIONNONE"));
    }
    // A colour change that keeps the format never looks at the application.
    auto o = form({1});
    select(*o, 777, "Viewer");
    EXPECT_EQ(engine().updateForControlValueChange(ID::kColorMode, 4, 1, *o, 52, profile).errCode, 0);
    EXPECT_EQ(o->ApplicationID->value, 777);
}

TEST_F(ValueChange, RecognitionSearchablePDFAndNaming) {
    auto o = form({1});
    auto& d = detail(*o, 1);
    d.FileNamingMethod->value = 0;
    d.PDFSearchable->value = 1;
    d.FileFormat->value = 1;
    // Both flags start false so that the check on canSave proves the handler opens the control
    // again when recognition is turned off.
    d.PDFSearchable->canSave = d.PDFSearchable->isEnable = false;
    // 9999 means no recognition. Automatic naming (0) and searchable PDF both depend on
    // recognition, so one call moves naming to 1 and clears searchable PDF, and the error names
    // only the naming control.
    UIError e = engine().updateForDocument(ID::kPaperLagOcr, 9999, *o, 52, profile);
    EXPECT_EQ(e, (UIError{19, {"IDS_TITLE_FILE_NAME"}}));
    EXPECT_EQ(d.FileNamingMethod->value, 1);
    EXPECT_EQ(d.PDFSearchable->value, 0);
    EXPECT_TRUE(d.PDFSearchable->canSave);
    EXPECT_EQ(d.PaperLagOcr->value, 9999);

    // The reverse direction: the last call left recognition at 9999, and turning searchable PDF on
    // brings it back to 99 instead of refusing the change.
    e = engine().updateForDocument(ID::kPDFSearchable, 1, *o, 52, profile);
    EXPECT_EQ(e, (UIError{17, {"IDS_TITLE_FILE_NAME"}}));
    EXPECT_EQ(d.PaperLagOcr->value, 99);
    EXPECT_EQ(d.PDFSearchable->value, 1);
    // A language automatic naming cannot read names the naming control twice.
    d.FileNamingMethod->value = 0;
    EXPECT_EQ(engine().updateForDocument(ID::kPaperLagOcr, 5, *o, 52, profile),
              (UIError{15, {"IDS_TITLE_FILE_NAME", "IDS_TITLE_FILE_NAME"}}));
    EXPECT_EQ(engine().updateForDocument(ID::kPaperLagOcr, 1, *o, 52, profile), UIError{});
    // Recognition is set back to 99 because the language calls above stored other values, and the
    // next rule needs it on from the start.
    d.PaperLagOcr->value = 99;
    // With recognition on, searchable PDF only warns of the time it takes.
    o->NotRegisterToDazu->value = 1;
    // The expected 52 is the message code; the 52 in the call is a separate argument that happens
    // to be equal.
    EXPECT_EQ(engine().updateForDocument(ID::kPDFSearchable, 1, *o, 52, profile).errCode, 52);

    // Cards and receipts name their recognition control; automatic naming brings recognition back.
    for (qint64 type : {2, 3}) {
        auto c = form({type});
        auto& x = detail(*c, type);
        x.PaperLagOcr->value = 9999;
        e = engine().updateForReceiptOrBCard(type, ID::kPDFSearchable, 1, *c, 52, profile);
        EXPECT_EQ(e.errCode, 13);
        // QList::value gives a default string when the index is out of range, so a missing
        // argument fails the check without stopping the program.
        EXPECT_EQ(e.errInfo.value(1), QStringLiteral("IDS_OCR_AUTO"));
        EXPECT_EQ(x.PaperLagOcr->value, 99);
        // The previous call turned recognition on, so it is switched off again; naming starts at 1
        // to make the step to automatic naming a real change.
        x.PaperLagOcr->value = 9999;
        x.FileNamingMethod->value = 1;
        e = engine().updateForReceiptOrBCard(type, ID::kFileNamingMethod, 0, *c, 52, profile);
        EXPECT_EQ(e.errCode, 13);
        // The value recognition returns to depends on the type and the control: automatic naming
        // gives receipts 1000 and cards 99, while searchable PDF above gave both 99.
        EXPECT_EQ(x.PaperLagOcr->value, type == 3 ? 1000 : 99);
        EXPECT_EQ(e.errInfo.value(0),
                  type == 2 ? "IDS_TITLE_PAPERLAGOCR_CAR" : "IDS_TITLE_PAPERLAGOCR_RECEIP");
        EXPECT_EQ(x.FileNamingMethod->value, 0);
    }

    // Receipts handed to the two outside applications keep naming and searchable PDF apart.
    auto r = form({3});
    r->NotRegisterToDazu->value = 1;
    select(*r, 406, "Outside");
    auto& x = detail(*r, 3);
    x.FileNamingMethod->value = 2;
    x.PDFSearchable->value = 1;
    x.FileFormat->value = 1;
    // Turning recognition off still clears searchable PDF here, but silently: the code is 0
    // although a control moved.
    e = engine().updateForReceiptOrBCard(3, ID::kPaperLagOcr, 9999, *r, 52, profile);
    EXPECT_EQ(e.errCode, 0);
    EXPECT_EQ(x.PDFSearchable->value, 0);

    // The photo has only the naming rule.
    auto p = form({4});
    // The photo handler ignores the recognition control completely: no message, and 9999 is not
    // stored, so the detail keeps 0.
    EXPECT_EQ(engine().updateForPhoto(ID::kPaperLagOcr, 9999, *p, 52, profile), UIError{});
    EXPECT_EQ(detail(*p, 4).PaperLagOcr->value, 0);
}

TEST_F(ValueChange, IndexDigitsCutTheHead) {
    struct Row {
        qint64 format, headUnits, digits, useDigits, cutTo, code;
    };
    // The switch: on counts the digits against 251 (250 for office formats), off against 247 (246).
    for (const Row& r : {Row{1, 250, 4, 1, 247, 34}, Row{7, 250, 4, 1, 246, 34}, Row{1, 247, 4, 0, 247, 0},
                         Row{7, 247, 4, 0, 246, 34}}) {
        auto o = form({1});
        auto& d = detail(*o, 1);
        // The head is measured only under naming method 2; with another method these rows would
        // not cut anything.
        d.FileNamingMethod->value = 2;
        d.FileFormat->value = r.format;
        d.FileIndexDigits->value = r.digits;
        d.FileNameHead->strValue = QString(int(r.headUnits), 'a');
        const UIError e = engine().updateForUseDigitsValueChange(r.useDigits, 1, *o);
        EXPECT_EQ(e.errCode, r.code);
        EXPECT_EQ(d.FileNameHead->strValue->size(), r.cutTo);
        EXPECT_EQ(d.UseFileIndexDigits->value, r.useDigits);
    }
    // The digit count.
    for (const Row& r : {Row{1, 250, 5, 1, 246, 34}, Row{1, 246, 5, 1, 246, 0}, Row{7, 248, 3, 1, 247, 34}}) {
        auto o = form({1});
        auto& d = detail(*o, 1);
        d.FileNamingMethod->value = 2;
        d.FileFormat->value = r.format;
        d.FileNameHead->strValue = QString(int(r.headUnits), 'a');
        EXPECT_EQ(engine().updateForDigitsValueChange(r.digits, 1, *o).errCode, r.code);
        EXPECT_EQ(d.FileNameHead->strValue->size(), r.cutTo);
        EXPECT_EQ(d.FileIndexDigits->value, r.digits);
    }

    auto o = form({1});
    auto& d = detail(*o, 1);
    d.FileNamingMethod->value = 2;
    // Counted decomposed: 126 accented letters are 252 units; the cut keeps letter and accent together
    // and stores the head composed.
    d.FileNameHead->strValue = repeated("é", 126);
    EXPECT_EQ(engine().updateForDigitsValueChange(5, 1, *o).errCode, 34);
    // With five digits the limit is 246 decomposed units, two for each accented letter, so 123
    // letters stay. Counted composed, 126 units would have passed uncut.
    EXPECT_EQ(*d.FileNameHead->strValue, repeated("é", 123));
    // A head of three-byte characters is short in units but long in bytes: it is cut to the bytes the
    // file name has room for.
    d.FileNameHead->strValue = repeated("漢", 100);
    EXPECT_EQ(engine().updateForDigitsValueChange(5, 1, *o).errCode, 34);
    // 100 characters are 300 bytes in UTF-8. 82 of them take 246, and 246 + 5 + 4 is exactly 255;
    // one more would make 258.
    EXPECT_EQ(*d.FileNameHead->strValue, repeated("漢", 82));
    EXPECT_LE(d.FileNameHead->strValue->toUtf8().size() + 5 + 4, 255);
    // Other naming methods only take the digits.
    d.FileNamingMethod->value = 0;
    // 300 is beyond every limit above, so an unchanged length shows that the head was not measured
    // at all.
    d.FileNameHead->strValue = QString(300, 'a');
    EXPECT_EQ(engine().updateForDigitsValueChange(6, 1, *o).errCode, 0);
    EXPECT_EQ(d.FileNameHead->strValue->size(), 300);
}

TEST_F(ValueChange, HeadOfProfilesThatRegisterInTheHomeApplication) {
    struct Row {
        QString head;
        qint64 notRegister, code;
        QString after;
    };
    const QString emoji = QString::fromUtf8("😀");
    // The limit is 64 UTF-16 units and applies only while notRegister is 0. The emoji takes units
    // 64 and 65, so a plain cut at 64 would leave half a surrogate pair; the cut goes back to 63.
    // The last row is 192 bytes long yet passes, because this rule counts units and not bytes.
    const Row rows[] = {
        {QString(70, 'h'), 0, 35, QString(64, 'h')},
        {QString(70, 'h'), 1, 0, QString(70, 'h')},
        {QString(64, 'h'), 0, 0, QString(64, 'h')},
        {QString(63, 'h') + emoji + QString(5, 'h'), 0, 35, QString(63, 'h')},
        {repeated("漢", 64), 0, 0, repeated("漢", 64)},
    };
    for (const Row& r : rows) {
        auto o = form({1});
        o->NotRegisterToDazu->value = r.notRegister;
        auto& d = detail(*o, 1);
        d.FileNameHead->strValue = r.head;
        // Called directly, the rule returns a bare code and cuts the head in place; the naming
        // handler further down wraps the same code in a UIError.
        EXPECT_EQ(engine().fileNamingMethodChangeToCustomize(d, *o, 1), r.code);
        EXPECT_EQ(*d.FileNameHead->strValue, r.after);
    }
    // Through the naming handler of a document.
    auto o = form({1});
    auto& d = detail(*o, 1);
    d.FileNameHead->strValue = QString(70, 'h');
    EXPECT_EQ(engine().updateForDocument(ID::kFileNamingMethod, 2, *o, 52, profile).errCode, 35);
    EXPECT_EQ(d.FileNamingMethod->value, 2);
}

TEST_F(ValueChange, DestinationThatRegistersInTheHomeApplication) {
    struct Row {
        qint64 shown;
        std::initializer_list<qint64> overlong;
        qint64 code;
    };
    // Overlong heads are cut in every detail, but 33 is returned only if the shown type is among
    // them. Row 2 shows type 2 while only type 3 is too long, so that head is cut with code 0.
    // With shown type 0 any detail counts, as type 4 does in row 3.
    for (const Row& r : {Row{2, {2, 3}, 33}, Row{2, {3}, 0}, Row{0, {4}, 33}, Row{0, {}, 0}}) {
        auto o = form({1, 2, 3, 4});
        o->DocType->value = r.shown;
        o->NotRegisterToDazu->value = 1;
        o->Destination->value = 2;
        for (qint64 t : r.overlong) {
            detail(*o, t).FileNamingMethod->value = 2;
            detail(*o, t).FileNameHead->strValue = QString(80, 'x');
        }
        EXPECT_EQ(engine().updateForDestinationValueChange(4, *o).errCode, r.code);
        for (qint64 t : r.overlong)
            EXPECT_EQ(detail(*o, t).FileNameHead->strValue->size(), 64);
        EXPECT_EQ(o->DestinationUI->value, 4);
        // The chosen 4 stays only in DestinationUI. Destination becomes 0 and NotRegisterToDazu is
        // cleared, so code that reads Destination does not meet 4.
        EXPECT_EQ(o->Destination->value, 0);
        EXPECT_EQ(o->NotRegisterToDazu->value, 0);
    }
    auto o = form({1});
    detail(*o, 1).FileNamingMethod->value = 2;
    detail(*o, 1).FileNameHead->strValue = QString(80, 'x');
    o->Destination->value = 2;
    const auto before = o->copy();
    // Destination 3 does not register in the home application, so even the head of 80 units stays;
    // the copy also shows that no other control moved.
    EXPECT_EQ(engine().updateForDestinationValueChange(3, *o).errCode, 0);
    EXPECT_TRUE(o->isEqual(before.data()));
}

TEST_F(ValueChange, LongPageSwitch) {
    struct Row {
        qint64 shown, value, continueScan, code, resolutionAfter;
        bool enabled;
    };
    // Turning the switch on lowers resolution 4 to 3 with code 44. Under continuous scan 2 that
    // also disables the switch, as no highest resolution is left; row 3 keeps its 4 and stays
    // enabled. When type 0 is shown, the resolution is lowered even for value 0, as in row 4.
    for (const Row& r : {Row{1, 1, 2, 44, 3, false}, Row{1, 1, 0, 44, 3, true}, Row{1, 0, 2, 0, 4, true},
                         Row{0, 0, 0, 44, 3, true}, Row{0, 1, 2, 44, 3, false}}) {
        auto o = form({1, 4});
        o->DocType->value = r.shown;
        o->ContinueScan->value = r.continueScan;
        // When type 0 is shown, the photo detail carries the high resolution, which shows that the
        // rule looks beyond the first detail.
        detail(*o, r.shown == 0 ? 4 : 1).Resolutions->value = 4;
        EXPECT_EQ(engine().updateLongPageSizeScanChange(r.value, *o), r.code);
        EXPECT_EQ(detail(*o, r.shown == 0 ? 4 : 1).Resolutions->value, r.resolutionAfter);
        EXPECT_EQ(o->LongPageSizeScan->value, r.value);
        EXPECT_EQ(o->LongPageSizeScan->isEnable, r.enabled);
    }
}

TEST_F(ValueChange, CustomNameItems) {
    const auto item = [](const char* s) { return CustomName{charType::item, QString::fromLatin1(s)}; };
    const CustomName sep{charType::symbol, QStringLiteral("_")};
    // Only desc is filled in, since it is what ties a used item to the piece of the same text in
    // the name.
    const auto info = [](const char* desc) {
        UIInfo i;
        i.desc = QString::fromLatin1(desc);
        return i;
    };
    const auto run = [&](QVTypFNUseItemChangeType change, const QList<CustomName>& tokens,
                         const QList<UIInfo>& used, const QList<UIInfo>& old) {
        auto o = form({2});
        auto& d = detail(*o, 2);
        d.TypFNCustomFormat->content = tokens;
        // The list travels inside a QVariant, so it has to be stored as exactly QList<UIInfo>
        // under this key to be read back.
        d.TypFNUseItem->content = QVariantMap{{"BCardUsedItems", QVariant::fromValue(used)}};
        engine().updateForTypFNUseItemChange(change, 2, *o, profile, 52, old);
        // std::get throws if the engine left another kind of content, so the kind is checked along
        // with the pieces.
        return std::get<QList<CustomName>>(d.TypFNCustomFormat->content);
    };
    using C = QVTypFNUseItemChangeType;
    const QList<CustomName> three{item("Company"), sep, item("Name"), sep, item("Email")};
    const QList<UIInfo> all{info("Company"), info("Name"), info("Email")};
    // Removing an item takes one neighbouring separator with it: Name leaves a single one between
    // its neighbours, and removing the first item, below, leaves none at the start.
    EXPECT_EQ(run(C::RemoveItem, three, {info("Company"), info("Email")}, all),
              (QList<CustomName>{item("Company"), sep, item("Email")}));
    EXPECT_EQ(run(C::RemoveItem, three, {info("Name"), info("Email")}, all),
              (QList<CustomName>{item("Name"), sep, item("Email")}));
    // The new item goes to the end with a separator put before it; the old list may be empty for
    // this change.
    EXPECT_EQ(run(C::AddNewItem, {item("Company")}, {info("Company"), info("Mobile")}, {}),
              (QList<CustomName>{item("Company"), sep, item("Mobile")}));
    // Separators keep their places and the item places are refilled in the order of the used list.
    // Two items for three places leave the third empty, so the second separator ends the name.
    EXPECT_EQ(run(C::SequenceChange, three, {info("Email"), info("Company")}, {}),
              (QList<CustomName>{item("Email"), sep, item("Company"), sep}));

    // Without the used-items list nothing changes.
    auto o = form({2});
    auto& d = detail(*o, 2);
    d.TypFNCustomFormat->content = three;
    d.TypFNUseItem->content = QVariantMap{};
    engine().updateForTypFNUseItemChange(C::RemoveItem, 2, *o, profile, 52, all);
    EXPECT_EQ(std::get<QList<CustomName>>(d.TypFNCustomFormat->content), three);
}

TEST_F(ValueChange, CommonTail) {
    auto o = form({1});
    detail(*o, 1).Resolutions->value = 4;
    const auto before = o->copy();
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 1, ID::kSettingName, 40, profile), UIError{});
    EXPECT_TRUE(o->isEqual(before.data()));
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 1, ID::kResolutions, 40, profile).errCode, 28);
    // The form has no detail of type 3, so the high resolution of type 1 is not reported for it.
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 3, ID::kResolutions, 40, profile).errCode, 0);
    // Without a document type the form-level rules run.
    o->FixedPositionUnite->value = 1;
    // Disabled beforehand, so that finding it enabled proves the form-level rules ran.
    o->DocumentUnitePosition->isEnable = false;
    EXPECT_EQ(
        engine().updateDisplayObjectForAll(*o, std::nullopt, ID::kFixedPositionUnite, 40, profile).errCode,
        0);
    EXPECT_TRUE(o->DocumentUnitePosition->isEnable);
}

TEST_F(ValueChange, CommonTailUnderAnExtensionApplication) {
    QVComSetting common;
    QVExtApplication ext;
    ext.ApplicationType = 2;
    ext.ApplicationCommand = 210;
    ext.ApplicationBundle = QStringLiteral("com.example.ext");
    ext.ApplicationLocation = QStringLiteral("/opt/ext");
    common.ExtensionAppList << ext;
    // The lambda captures a copy, so the extension must be in the list before this line; later
    // changes to common would not reach the engine.
    env.commonData = [common] { return std::optional<QVComSetting>(common); };
    // Every location is reported as installed, so the extension's made-up path does not keep it
    // from being selected.
    env.applicationAt = [](const QString& location) {
        return std::optional<InstalledApplication>(InstalledApplication{location, ""});
    };
    QVProfile p = profileWith({1, 2});
    p.ApplicationID = 210;
    auto o = engine().profileST2DisplayObject(16, p, false, false);
    // The rest of the test depends on the extension being selected; otherwise the form would not
    // be made again and the later checks would mean nothing.
    ASSERT_EQ(o->ApplicationID->value, 210);
    auto& d = detail(*o, 1);
    d.UseFixedPassword->value = 1;
    d.PDFPassword->strValue = QStringLiteral("typed");
    d.Resolutions->value = 4;
    // Holding the old control keeps it alive, so its address cannot be reused and a different
    // pointer really means a new control.
    const ControlPtr oldControl = o->ApplicationID;
    // The form is made again from the profile: the password typed in the form survives.
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 1, ID::kResolutions, 16, p).errCode, 28);
    EXPECT_NE(o->ApplicationID.data(), oldControl.data());
    // The details are fetched again because d may still refer to one from before the form was made
    // again.
    EXPECT_EQ(detail(*o, 1).PDFPassword->strValue, QStringLiteral("typed"));
    EXPECT_EQ(detail(*o, 1).UseFixedPassword->value, 1);
    EXPECT_EQ(detail(*o, 1).Resolutions->value, 4);
    detail(*o, 2).PDFSearchable->value = 1;
    detail(*o, 1).FileNamingMethod->value = 0;
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 1, ID::kFileNamingMethod, 16, p).errCode, 31);
    // Set again because the naming change before it may have altered the other detail; this time
    // no document type is given, and the value must survive.
    detail(*o, 2).PDFSearchable->value = 1;
    EXPECT_EQ(engine().updateDisplayObjectForAll(*o, std::nullopt, ID::kDestination, 16, p).errCode, 0);
    EXPECT_EQ(detail(*o, 2).PDFSearchable->value, 1);
}
