// The ordinary scan area and its setting panel without a window: button frames, what the setting
// buttons show, the options every document type offers, a value written into the profile, the Scan
// button's texts and the panel's titles, options and frames.
#include "qv/profiles/scanwindow/ScanAreaRules.h"

#include "QVLog/QVLog.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

namespace {

// This has to live outside LogLines because the sink is a lambda without captures and can reach
// only static data.
QStringList logged;
// Collects log lines for as long as the object lives. A test creates it before the calls whose
// error lines it wants to count; the constructor empties the list, so lines of an earlier test are
// not counted.
struct LogLines {
    LogLines() {
        logged.clear();
        qv::log::setLogSink([](int, const char* text) { logged << QString::fromUtf8(text); }, false);
    }
    // Without this the sink would go on appending lines from later tests that do not use the
    // helper.
    ~LogLines() { qv::log::setLogSink(nullptr); }
    // Counts the lines that contain the text, so a prefix or suffix added by the logger does not
    // matter.
    int count(const char* text) const { return int(logged.filter(QString::fromLatin1(text)).size()); }
};

// The label is just the value as text; the icon stays at its default unless one is given.
UIInfo option(qint64 control, qint64 value, const char* icon = nullptr, bool hidden = false) {
    UIInfo u(control, value, QString::number(value));
    if (icon) u.icon = QString::fromLatin1(icon);
    u.isHiddenForScanSetting = hidden;
    return u;
}

// The content can be a list of options or a plain number, and several tests swap one for the other
// to reach the path for a control without a list.
ControlPtr control(qint64 id, qint64 value, ControlContent content = {}) {
    auto c = ControlPtr::create();
    c->identifier = id;
    c->value = value;
    c->content = std::move(content);
    return c;
}

// The identifiers matter because the functions under test find a control by them: 26 colour, 27
// file format, 29 resolution, 53 scan side. The file format gets no option list.
QSharedPointer<QVDisplayModeDetail> detail(qint64 type, qint64 colour, QList<UIInfo> colours) {
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType = control(0, type);
    d->ColorMode = control(26, colour, colours);
    d->FileFormat = control(27, 1);
    d->Resolutions = control(29, 3, QList<UIInfo>{option(29, 3)});
    d->ButtonDefination = control(53, 1, QList<UIInfo>{option(53, 1)});
    d->SkipBlankPage = control(0, 0);
    return d;
}

// Builds details for types 1 to 4 in that order, so type t is at index t - 1. Each detail's colour
// value equals its type, which gives the starting colours 1, 2, 3, 4 that the saving test compares
// against.
QSharedPointer<QVDisplayObject> profile(qint64 docType) {
    auto o = QSharedPointer<QVDisplayObject>::create();
    o->DocType = control(0, docType);
    o->ContinueScan = control(16, 0, QList<UIInfo>{option(16, 0), option(16, 2)});
    o->ContinueScanForReturnPath = control(84, 0, QList<UIInfo>{option(84, 0)});
    const QList<UIInfo> colours{option(26, 1), option(26, 2), option(26, 3)};
    for (qint64 t = 1; t <= 4; ++t)
        o->DocDetails << detail(t, t, colours);
    return o;
}

} // namespace

// The stacked layout belongs to type 17 with firmware up to and including 0V00. An empty version
// counts as old, and case and surrounding blanks are ignored, so 0u99 and a padded 0v00 are
// stacked while 0V01 is not.
TEST(ScanAreaRules, ButtonFramesNormalStackedAndMirrored) {
    struct Case {
        qint64 type;
        const char* firmware;
        bool stacked;
    } cases[] = {{17, "0V00", true},  {17, "", true},      {17, "0u99", true},  {17, " 0v00 ", true},
                 {17, "0V01", false}, {17, "0W00", false}, {16, "0A00", false}, {50, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " type " + std::to_string(c.type));
        EXPECT_EQ(stackedLeftColumn(c.type, QString::fromLatin1(c.firmware)), c.stacked);
        const ScanAreaFrames f = scanAreaFrames(c.type, QString::fromLatin1(c.firmware), 630, 189);
        EXPECT_EQ(f.scan, QRectF(110, 27, 410, 143));
        EXPECT_EQ(f.alert, QRectF(487, 137, 46, 46));
        if (c.stacked) {
            // The left column is built from 189 with a margin of 12: each button takes 54 plus a
            // gap of 8, so y goes from 123 to 61 and then one more step of 62.
            EXPECT_EQ(f.colorMode, QRectF(28, 189 - 12 - 54, 54, 54));
            EXPECT_EQ(f.defination, QRectF(28, 189 - 12 - 108 - 8, 54, 54));
            EXPECT_EQ(f.resolutions, QRectF(28, 189 - 12 - 162 - 16, 54, 54));
            // Only one button is on the right here, level with the middle one of the left column.
            EXPECT_EQ(f.continueScan, QRectF(548, f.defination.y(), 54, 54));
        } else {
            // The two rows hang on half the height, 94.5. One row starts 12 past it at 106.5, the
            // other at 24.5 and ends at 78.5, which leaves 28 between them.
            EXPECT_EQ(f.colorMode, QRectF(28, 94.5 + 12, 54, 54));
            EXPECT_EQ(f.defination, QRectF(548, 94.5 + 12, 54, 54));
            EXPECT_EQ(f.resolutions, QRectF(28, 94.5 - 70, 54, 54));
            EXPECT_EQ(f.continueScan, QRectF(548, 94.5 - 70, 54, 54));
        }
    }
    // Right to left: colour and quality on the right, side and continuous scan on the left.
    const ScanAreaFrames f = scanAreaFrames(16, "", 630, 200);
    // Mirroring gives width - x - button width: 630 - 28 - 54 = 548, and back again 630 - 548 - 54
    // = 28. The Scan button has 110 on both sides and therefore stays in place.
    EXPECT_EQ(mirrored(f.colorMode, 630).x(), 548);
    EXPECT_EQ(mirrored(f.defination, 630).x(), 28);
    EXPECT_EQ(mirrored(f.scan, 630).x(), 110);
}

// Two kinds of failure are kept apart: the file format control 27 has no button but is known, so
// it logs nothing, while unknown identifiers return nothing and log a line.
TEST(ScanAreaRules, ButtonForAControlAndItsErrorLine) {
    LogLines log;
    EXPECT_EQ(scanSettingButtonForControl(16), ScanSettingButton::continueScan);
    EXPECT_EQ(scanSettingButtonForControl(84), ScanSettingButton::continueScan);
    EXPECT_EQ(scanSettingButtonForControl(26), ScanSettingButton::colorMode);
    EXPECT_EQ(scanSettingButtonForControl(29), ScanSettingButton::resolutions);
    EXPECT_EQ(scanSettingButtonForControl(53), ScanSettingButton::defination);
    EXPECT_FALSE(scanSettingButtonForControl(27));
    EXPECT_EQ(log.count("ScanView : GetScanSettingButtonByID Error!"), 0);
    EXPECT_FALSE(scanSettingButtonForControl(200));
    EXPECT_FALSE(scanSettingButtonForControl(-1));
    EXPECT_EQ(log.count("ScanView : GetScanSettingButtonByID Error!"), 2);
}

// Two results are checked: values lists the distinct current values of the details in order,
// options lists what is visible in every detail's list.
TEST(ScanAreaRules, AutomaticValuesAreTheOptionsEveryTypeOffers) {
    auto o = profile(0);
    // Type 2 lacks black and white; type 3 hides colour on the panel.
    o->DocDetails[1]->ColorMode->content = QList<UIInfo>{option(26, 1), option(26, 2)};
    o->DocDetails[2]->ColorMode->content =
        QList<UIInfo>{option(26, 1), option(26, 2, nullptr, true), option(26, 3)};
    // The colours are now 1, 2, 3, 2, and the repeated 2 must appear once. For the options, type 2
    // rules out 3 and the hidden entry of type 3 rules out 2, so only 1 is left.
    o->DocDetails[3]->ColorMode->value = 2;
    const AutoButtonValues v = autoButtonValues(o->DocDetails, QStringLiteral("ColorMode"));
    EXPECT_EQ(v.values, (QList<qint64>{1, 2, 3}));
    ASSERT_EQ(v.options.size(), 1);
    EXPECT_EQ(v.options[0].value, 1);
    EXPECT_EQ(autoFileFormatValues(o->DocDetails), (QList<qint64>{1}));
    // A detail without an option list is passed over (black and white comes back); without details
    // nothing is common.
    o->DocDetails[1]->ColorMode->content = qint64(4);
    EXPECT_EQ(autoButtonValues(o->DocDetails, QStringLiteral("ColorMode")).options.size(), 2);
    EXPECT_TRUE(autoButtonValues({}, QStringLiteral("ColorMode")).options.isEmpty());
    EXPECT_TRUE(autoButtonValues({}, QStringLiteral("ColorMode")).values.isEmpty());
    // The first detail cannot be passed over like the others: its list is where the comparison
    // starts, so without it nothing is common although types 3 and 4 still have lists.
    o->DocDetails[0]->ColorMode->content = qint64(4);
    EXPECT_TRUE(autoButtonValues(o->DocDetails, QStringLiteral("ColorMode")).options.isEmpty());
}

// There are two levels of empty result. A look without an image is a valid answer and logs
// nothing; no look at all means the control could not be used and logs an error line.
TEST(ScanAreaRules, SettingButtonLooks) {
    LogLines log;
    const auto colour =
        control(26, 2, QList<UIInfo>{option(26, 1, "color_mono"), option(26, 2, "color_full")});
    EXPECT_EQ(scanSettingLook(colour, {}, false)->image, QStringLiteral("color_full"));
    EXPECT_EQ(scanSettingLook(colour, {}, true)->image, QStringLiteral("color_automatic"));
    // Automatic images are chosen by the control's identifier alone, so an empty option list is
    // enough.
    EXPECT_EQ(scanSettingLook(control(29, 1, QList<UIInfo>{}), {}, true)->image,
              QStringLiteral("dpi_automatic"));
    EXPECT_EQ(scanSettingLook(control(53, 1, QList<UIInfo>{}), {}, true)->image,
              QStringLiteral("side_automatic"));
    // Continuous scan has no automatic image, yet the look itself exists.
    EXPECT_FALSE(scanSettingLook(control(16, 2, QList<UIInfo>{option(16, 2, "cs_on")}), {}, true)->image);
    const auto on = scanSettingLook(control(16, 2, QList<UIInfo>{option(16, 2, "cs_on")}), {}, false);
    EXPECT_TRUE(on->orange);
    EXPECT_EQ(on->image, QStringLiteral("cs_on"));
    // Only the value decides the colour: 2 is orange, 1 is not.
    EXPECT_FALSE(scanSettingLook(control(16, 1, QList<UIInfo>{option(16, 1, "cs_off")}), {}, false)->orange);
    // The return-path control takes its icon from the continuous-scan control and stays blue.
    const auto path = control(84, 2, QList<UIInfo>{option(84, 2, "rp")});
    const auto look = scanSettingLook(path, control(16, 2, QList<UIInfo>{option(16, 2, "cs_on")}), false);
    EXPECT_EQ(look->image, QStringLiteral("cs_on"));
    EXPECT_FALSE(look->orange);
    // The return-path control has an icon of its own for value 2, but it is not used as a fallback
    // when the continuous-scan control offers none.
    EXPECT_FALSE(scanSettingLook(path, control(16, 2, QList<UIInfo>{}), false)->image);
    EXPECT_FALSE(scanSettingLook(control(26, 9, QList<UIInfo>{option(26, 1, "x")}), {}, false)->image);
    EXPECT_EQ(log.count("ScanView : SetImage Error!"), 0);
    // These three give no look: a control without a setting button, a content that is not a list,
    // and a null control. Each adds one line to the count below.
    EXPECT_FALSE(scanSettingLook(control(27, 1, QList<UIInfo>{}), {}, false));
    EXPECT_FALSE(scanSettingLook(control(26, 1, qint64(1)), {}, false));
    EXPECT_FALSE(scanSettingLook({}, {}, false));
    EXPECT_EQ(log.count("ScanView : SetImage Error!"), 3);
    // The callback answers whether an image of that name exists; if the inactive one does not, the
    // given name comes back unchanged.
    EXPECT_EQ(inactiveImage("color_full", [](const QString& n) { return n == "color_full_inactive"; }),
              QStringLiteral("color_full_inactive"));
    EXPECT_EQ(inactiveImage("dpi_300", [](const QString&) { return false; }), QStringLiteral("dpi_300"));
}

// The return value says whether the panel may be left after saving, and is empty when no control
// matches the identifier.
TEST(ScanAreaRules, SavingAPickedValue) {
    // With nAuto 3 the pick goes to type 3 alone, giving 1, 2, 4, 4; the last 4 is type 4's
    // starting value. For all types at once, continuous scan is not stored, and only the result
    // differs between the Plover and the rest.
    struct Case {
        const char* name;
        qint64 docType, deviceType, nAuto, control, value;
        bool allTypes;
        std::optional<bool> leave;
        QList<qint64> colours; // of types 1-4 afterwards
        qint64 continueScan;
    } cases[] = {
        {"all types, colour", 0, 16, 1, 26, 4, true, true, {4, 4, 4, 4}, 0},
        {"all types, continuous scan changes nothing", 0, 16, 1, 16, 2, true, true, {1, 2, 3, 4}, 0},
        {"all types, continuous scan on the Plover", 0, 50, 1, 16, 2, true, false, {1, 2, 3, 4}, 0},
        {"automatic, one type stays open", 0, 16, 3, 26, 4, false, false, {1, 2, 4, 4}, 0},
        {"automatic, continuous scan leaves", 0, 16, 1, 16, 2, false, true, {1, 2, 3, 4}, 2},
        {"automatic with no type shown finds none", 0, 16, 0, 26, 4, false, false, {1, 2, 3, 4}, 0},
        {"fixed type", 2, 16, 1, 26, 4, false, true, {1, 4, 3, 4}, 0},
        {"no control", 2, 16, 1, 200, 4, false, std::nullopt, {1, 2, 3, 4}, 0},
    };
    LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving changes the profile in place, so each row needs a new one.
        auto o = profile(c.docType);
        EXPECT_EQ(saveScanAreaDetail(*o, c.deviceType, c.nAuto, c.control, c.value, c.allTypes), c.leave);
        QList<qint64> colours;
        for (const auto& d : o->DocDetails)
            colours << d->ColorMode->value;
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(o->ContinueScan->value, c.continueScan);
    }
    // One line for the whole table: only the row with control 200 logs. The automatic row with no
    // type shown also finds nothing but stays silent.
    EXPECT_EQ(log.count("ScanView : SaveDetail Error!"), 1);
    EXPECT_EQ(shownDocType(*profile(0), 3), 3);
    // A fixed document type wins over the type shown in automatic mode, which counts only while
    // the profile's type is 0.
    EXPECT_EQ(shownDocType(*profile(2), 3), 2);
    EXPECT_EQ(detailOfDocType(*profile(0), 0)->DocType->value, 1);
}

TEST(ScanAreaRules, ScanButtonTexts) {
    // Exactly 48 characters is the longest text that is kept whole; one more is cut to 48 and gets
    // the dots.
    const QString exact(48, QLatin1Char('a'));
    EXPECT_EQ(scanButtonExplanation(exact), exact);
    EXPECT_EQ(scanButtonExplanation(exact + "b"), exact + "...");
    EXPECT_EQ(scanButtonExplanation("one\ntwo"), QStringLiteral("onetwo"));
    // An emoji across units 48 and 49 is not split.
    const QString emoji = QString(47, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "z";
    EXPECT_EQ(scanButtonExplanation(emoji), QString(47, QLatin1Char('a')) + "...");
    EXPECT_EQ(scanButtonToolTipKey(16, 1, true), QStringLiteral("IDS_SCANVIEW_TOOLTIP_SCAN"));
    EXPECT_EQ(scanButtonToolTipKey(16, 1, false), QStringLiteral("IDS_SCANVIEW_TOOLTIP_SCAN_DISABLE"));
    // State 6 and types 51 and 52 have no tooltip. A null and an empty QString compare equal, so
    // either passes.
    EXPECT_EQ(scanButtonToolTipKey(16, 6, true), QString());
    EXPECT_EQ(scanButtonToolTipKey(51, 1, true), QString());
    EXPECT_EQ(scanButtonToolTipKey(52, 1, false), QString());
}

TEST(ScanAreaRules, PanelTitlesOptionsAndFrames) {
    LogLines log;
    EXPECT_EQ(scanSettingTitleKey(26), QStringLiteral("IDS_SCANVIEW_TITLE_COLOR"));
    EXPECT_EQ(scanSettingTitleKey(53), QStringLiteral("IDS_SCANVIEW_TITLE_SCANSIDE"));
    EXPECT_EQ(scanSettingTitleKey(29), QStringLiteral("IDS_SCANVIEW_TITLE_QUALITY"));
    EXPECT_EQ(scanSettingTitleKey(16), QStringLiteral("IDS_SCANVIEW_TITLE_SCANMODE"));
    EXPECT_EQ(scanSettingTitleKey(84), QStringLiteral("IDS_SCANVIEW_TITLE_SCANMODE"));
    // Identifier 0 has a title that is present but empty, unlike 127 and -3, which have none and
    // log an error.
    EXPECT_EQ(scanSettingTitleKey(0), QString());
    EXPECT_FALSE(scanSettingTitleKey(127));
    EXPECT_FALSE(scanSettingTitleKey(-3));
    EXPECT_EQ(log.count("ScanView : ViewForControlId Error!"), 2);

    const QList<UIInfo> colours{option(26, 1), option(26, 2), option(26, 3), option(26, 4),
                                option(26, 5, nullptr, true)};
    // The hidden fifth option is dropped in either case.
    EXPECT_EQ(scanSettingOptions(26, colours, false).size(), 4);
    const auto jpeg = scanSettingOptions(26, colours, true);
    ASSERT_EQ(jpeg.size(), 3);
    // The flag removes one colour before value 4, which therefore moves up to index 2; the
    // resolution list in the next check is not affected by it.
    EXPECT_EQ(jpeg[2].value, 4);
    EXPECT_EQ(scanSettingOptions(29, {option(29, 3)}, true).size(), 1);

    // Colour: two columns of 292 x 65, a third button centred.
    EXPECT_EQ(scanSettingOptionFrames(26, 3, 630, 225, false, 16),
              (QList<QRectF>{{15, 96, 292, 65}, {323, 96, 292, 65}, {169, 15, 292, 65}}));
    EXPECT_EQ(scanSettingOptionFrames(26, 2, 630, 225, true, 16),
              (QList<QRectF>{{323, 96, 292, 65}, {15, 96, 292, 65}}));
    // A lone button is centred and sits at y 95, one less than a row of two.
    EXPECT_EQ(scanSettingOptionFrames(53, 1, 630, 225, false, 16), (QList<QRectF>{{169, 95, 292, 65}}));
    // Quality: the table for one to five entries, left to right and right to left.
    struct Quality {
        int n;
        bool rtl;
        QList<double> xs, ys;
    } quality[] = {{1, false, {220}, {96}},
                   {2, false, {117, 323}, {96, 96}},
                   {3, false, {15, 220, 425}, {96, 96, 96}},
                   {4, false, {15, 220, 425, 220}, {96, 96, 96, 15}},
                   {5, false, {15, 220, 425, 117, 323}, {96, 96, 96, 15, 15}},
                   {5, true, {425, 220, 15, 323, 117}, {96, 96, 96, 15, 15}},
                   {6, false, {15, 15, 15, 15, 15, 15}, {96, 96, 96, 96, 96, 96}}};
    for (const Quality& q : quality) {
        SCOPED_TRACE(q.n);
        const auto frames = scanSettingOptionFrames(29, q.n, 630, 225, q.rtl, 16);
        // The loop indexes by q.n, so a wrong size has to stop the test here.
        ASSERT_EQ(frames.size(), q.n);
        for (int i = 0; i < q.n; ++i) {
            EXPECT_EQ(frames[i].x(), q.xs[i]);
            EXPECT_EQ(frames[i].y(), q.ys[i]);
            EXPECT_EQ(frames[i].size(), QSizeF(190, 65));
        }
    }
    // Continuous scan stacks from the top, lower on the Plover for the style's title.
    EXPECT_EQ(scanSettingOptionFrames(16, 2, 630, 285, false, 16),
              (QList<QRectF>{{15, 195, 600, 75}, {15, 105, 600, 75}}));
    EXPECT_EQ(scanSettingOptionFrames(84, 1, 630, 285, false, 50), (QList<QRectF>{{15, 150, 600, 75}}));

    // The second argument reverses the order of the segments, so the same style moves from 1 to 0.
    EXPECT_EQ(segmentForHawthornStyle(2, false), 1);
    EXPECT_EQ(segmentForHawthornStyle(2, true), 0);
}
