// Custom page sizes against the limits of each model, the custom entry of the page-size list, the
// long-page switch of Harrier and Merlin, and the form made without a template.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// In these tests unit 0 is inches and unit 1 is millimetres.
QVPageSize sizeOf(double width, double height, qint64 unit) {
    QVPageSize s;
    s.Width = width;
    s.Height = height;
    s.Unit = unit;
    return s;
}

class PageSizes : public RulesTest {};

} // namespace

TEST_F(PageSizes, LimitsPerModel) {
    CustomPagesizeInfo info;
    // A model without limits is refused with -13, while a size outside the limits gives -12.
    EXPECT_EQ(engine().customPagesizeInfoCheckAndSet(99, info, std::nullopt, false), -13);
    ASSERT_EQ(engine().customPagesizeInfoCheckAndSet(40, info, std::nullopt, false), 0);
    EXPECT_EQ(info.DefaultWidthMm, 297);
    EXPECT_EQ(info.DefaultHeightMm, 210);
    EXPECT_EQ(info.curCustomPagesize.Unit, 0); // English: inches
    // 297 mm is 11.69 inches. Inch values are cut to two decimals, not rounded: 210 mm is 8.267
    // inches and appears as 8.26 in the cases below.
    EXPECT_EQ(info.curCustomPagesize.Width, 11.69);
    ASSERT_EQ(engine().customPagesizeInfoCheckAndSet(16, info, std::nullopt, false), 0);
    EXPECT_EQ(info.DefaultWidthMm, 210);
    EXPECT_EQ(info.HeightScope,
              QStringLiteral("IDS_TITLE_CUSTOMPAGESIZEHEIGHT\uff1a50.8 - 360.0IDS_PAGESIZEUNIT_MM(2.0 - "
                             "14.17IDS_PAGESIZEUNIT_INCH)"));
    // A Japanese interface changes the unit of the proposed size to millimetres, so the height is
    // 297 and not 11.69.
    env.localLanguage = [] { return Languages::LAN_JA; };
    ASSERT_EQ(engine().customPagesizeInfoCheckAndSet(16, info, std::nullopt, false), 0);
    EXPECT_EQ(info.curCustomPagesize.Unit, 1);
    EXPECT_EQ(info.curCustomPagesize.Height, 297);
    env.localLanguage = [] { return Languages::LAN_EN; };

    struct Case {
        qint64 device;
        QVPageSize size;
        qint64 result;
        QVPageSize after;
    };
    // A side out of range is replaced by the model's default in the unit of the given size, and
    // the other side is kept: 40 x 150 mm becomes 210 x 150. At 9 x 1 inches both sides fail.
    // Model 32 accepts the 40 mm that model 16 refuses. Unit 7 is read as inches and written back
    // as 0, and a width that is not a number counts as out of range.
    const Case cases[] = {
        {16, sizeOf(40, 150, 1), -12, sizeOf(210, 150, 1)},
        {32, sizeOf(40, 150, 1), 0, sizeOf(40, 150, 1)},
        {16, sizeOf(8.5, 14.17, 0), 0, sizeOf(8.5, 14.17, 0)},
        {16, sizeOf(9, 1, 0), -12, sizeOf(8.26, 11.69, 0)},
        {40, sizeOf(17, 11.81, 7), 0, sizeOf(17, 11.81, 0)},
        {16, sizeOf(std::nan(""), 100, 1), -12, sizeOf(210, 100, 1)},
    };
    for (const Case& c : cases) {
        // The check corrects the size in place, so it works on a copy of the constant case.
        QVPageSize s = c.size;
        // The limits belong to the model and must be loaded for it before the check.
        ASSERT_EQ(engine().customPagesizeInfoCheckAndSet(c.device, info, std::nullopt, false), 0);
        EXPECT_EQ(engine().isvalidCustomPagesizeCheck(s, info), c.result) << c.device;
        EXPECT_EQ(s, c.after) << c.device;
    }
}

TEST_F(PageSizes, CustomSizeChangeRebuildsTheLastEntry) {
    auto o = engine().createDisplayObjectWithoutTemplate(16);
    EXPECT_EQ(engine().updateForCustomPagesizeChange(16, *o), 0); // no size: nothing happens
    // A list without a custom entry, so the first valid size has to append one; its identifier 28
    // is passed on to the new entry.
    o->PageSizeCode->content = uiInfos<QVPageSizeCode>(28, {0, 1});
    o->CustomPagesize->content = sizeOf(100, 150, 1);
    ASSERT_EQ(engine().updateForCustomPagesizeChange(16, *o), 0);
    auto list = std::get<QList<UIInfo>>(o->PageSizeCode->content);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.last().value, 99);
    EXPECT_EQ(list.last().identifier, 28);
    // Millimetres are shown with one decimal and inches with two.
    EXPECT_EQ(list.last().title, "IDS_TITLE_CUSTOMPAGESIZENAME (100.0 x 150.0IDS_PAGESIZEUNIT_MM)");
    // Replaced, not added.
    o->CustomPagesize->content = sizeOf(8.5, 11, 0);
    ASSERT_EQ(engine().updateForCustomPagesizeChange(16, *o), 0);
    list = std::get<QList<UIInfo>>(o->PageSizeCode->content);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.last().title, "IDS_TITLE_CUSTOMPAGESIZENAME (8.50 x 11.00IDS_PAGESIZEUNIT_INCH)");
    // The title is made anew from the preferred language at each call: for Arabic the same size
    // gets one decimal and a multiplication sign.
    env.preferredLanguages = [] { return QStringList{"ar-SA"}; };
    ASSERT_EQ(engine().updateForCustomPagesizeChange(16, *o), 0);
    EXPECT_EQ(std::get<QList<UIInfo>>(o->PageSizeCode->content).last().title,
              "IDS_TITLE_CUSTOMPAGESIZENAME (8.5 \u00d7 11.0IDS_PAGESIZEUNIT_INCH)");

    // Out of range, or a model without limits: the form stays exactly as it was.
    const auto before = o->copy();
    // 40 mm is below the minimum width of model 16. Unlike isvalidCustomPagesizeCheck, this call
    // leaves the refused size as entered and does not put in the default.
    o->CustomPagesize->content = sizeOf(40, 150, 1);
    EXPECT_EQ(engine().updateForCustomPagesizeChange(16, *o), -12);
    EXPECT_EQ(std::get<QVPageSize>(o->CustomPagesize->content), sizeOf(40, 150, 1));
    EXPECT_TRUE(std::get<QList<UIInfo>>(o->PageSizeCode->content) ==
                std::get<QList<UIInfo>>(before->PageSizeCode->content));
    EXPECT_EQ(engine().updateForCustomPagesizeChange(99, *o), -13);
}

TEST_F(PageSizes, LongPageOfHarrierAndMerlin) {
    struct Case {
        qint64 device, docType, continueScan, highResolutionAt; // document type of the config, 0: none
        qint64 ae;
        qint64 expected;
    };
    // The configurations are not in document-type order ({3, 1, 2}): the rule takes the one at the
    // profile's document-type position, not the one of its type, so for DocType 3 it reads the
    // receipt's neighbour of type 2 and for DocType 1 the one of type 3.
    const Case cases[] = {
        {51, 0, 2, 0, 0, 1}, {51, 0, 2, 3, 0, 0}, {51, 0, 0, 0, 0, 0}, {52, 3, 0, 3, 1, 1},
        {52, 3, 2, 0, 0, 1}, {52, 3, 2, 2, 0, 0}, {52, 3, 2, 3, 0, 1}, {51, 1, 2, 3, 0, 0},
        {51, 1, 2, 1, 0, 1}, {50, 0, 2, 0, 0, 7}, {51, 5, 2, 0, 0, 7}, {51, -1, 2, 0, 0, 7},
    };
    for (const Case& c : cases) {
        selectDevice(c.ae);
        QVProfile p = profileWith({3, 1, 2});
        p.DocType = c.docType;
        p.ContinueScan = c.continueScan;
        // 7 is neither of the two values the rule writes, so finding it afterwards proves the
        // field was not touched, as for model 50 and for DocType 5 or -1.
        p.LongPageSizeScan = 7;
        // The config is looked up by its type here, unlike in the rule, so the case table can name
        // the document type that gets resolution 4. With 0 no config is changed.
        if (c.highResolutionAt)
            for (QVConfig& config : p.Configs)
                if (config.DocType == c.highResolutionAt) config.Resolutions = 4;
        engine().updateLongPageSizeScanValue(p, c.device);
        EXPECT_EQ(p.LongPageSizeScan, c.expected) << c.device << " " << c.docType;
    }
}

TEST_F(PageSizes, FormWithoutTemplate) {
    // Models 50 and 51 each differ from 16 in one respect checked below: the return-path control
    // is visible on 50, and the second continue-scan choice has its own description on 51.
    for (qint64 device : {16, 50, 51}) {
        const auto o = engine().createDisplayObjectWithoutTemplate(device);
        // Must stop the test on failure, because the next line takes the first detail.
        ASSERT_EQ(o->DocDetails.size(), 1);
        const auto& d = *o->DocDetails.first();
        for (const ControlPtr& c :
             {o->DocType, o->ContinueScan, o->ContinueScanForReturnPath, o->Destination, o->ApplicationID,
              o->ProfileIcon, o->SettingName, o->Explanation, o->Labels, o->NotRegisterToDazu, d.ColorMode,
              d.ButtonDefination, d.MukiHosei, d.FileFormat, d.Resolutions, d.FileNameHead, d.AutoHosei,
              d.RedEyeHosei, d.FadingHosei})
            EXPECT_FALSE(c->isEnable) << c->identifier;
        EXPECT_TRUE(d.DocType->isEnable);
        EXPECT_TRUE(o->UseAISettings->isEnable);
        // Hidden and enabled are independent: the AI setting is out of sight but not disabled.
        EXPECT_TRUE(o->UseAISettings->isHidden);
        EXPECT_EQ(d.DocType->value, 1);
        EXPECT_TRUE(d.AutoHosei->isHidden);
        EXPECT_EQ(o->ContinueScanForReturnPath->isHidden, device != 50);
        // The value is 1 on all three models, also where the control is hidden.
        EXPECT_EQ(o->ContinueScanForReturnPath->value, 1);
        const auto keepOn = std::get<QList<UIInfo>>(o->ContinueScan->content)[1];
        EXPECT_EQ(keepOn.desc == "IDS_CONTINUE_KEEPONDESCTAMARACK", device == 51);
        const auto apps = std::get<DisplayAppList>(o->ApplicationID->content);
        // The list holds one application, and it has to be the one the form has selected.
        ASSERT_EQ(apps.size(), 1);
        EXPECT_EQ(apps.first()->ApplicationCommand, o->ApplicationID->value);
        EXPECT_EQ(apps.first()->SupportFormat, 6);
        EXPECT_EQ(o->Destination->strValue, "");
        const QList<UIInfo> formats = std::get<QList<UIInfo>>(d.FileFormat->content);
        EXPECT_EQ(formats.first().value, 2);
    }
}
