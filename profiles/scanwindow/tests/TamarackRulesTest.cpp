// The Tamarack quick settings without a window: the pop-ups' entries and values with the switch on
// and off, a changed setting with the settings it drags along, the confirmations and their answers,
// and the window's size.
#include "qv/profiles/scanwindow/TamarackRules.h"

#include "qv/profiles/Lookups.h"

#include <gtest/gtest.h>

#include <array>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

namespace {

// One document type's settings. The tables below fill it by position, so the order of the fields
// matters: {2, 1, 0, 3, 1, "", 1} is the default in everything but escan, and a field added in the
// middle would silently shift the values of those rows.
struct Spec {
    qint64 colour = 2, format = 1, split = 0, quality = 3, side = 1;
    // Fixed (not savable) controls: c colour, f format, s split, q quality, b side.
    const char* fixedKeys = "";
    // A 1 in a single document type is enough to shorten the lists offered for all four: with the
    // switch off, colour shrinks to {5, 2, 4} and quality to {6, 2, 3}.
    qint64 escan = 0;
};

// The titles are just the numbers as text, since the tests compare entries by value; control is
// the identifier of the setting the entries belong to, such as 26 for colour.
QList<UIInfo> uiList(std::initializer_list<qint64> values, qint64 control) {
    QList<UIInfo> out;
    for (qint64 v : values)
        out.append(UIInfo(control, v, QString::number(v)));
    return out;
}

// A fixed control is both not savable and not enabled, so the two flags are set together from
// canSave. Without content the control holds no list, and values() reads it as empty.
ControlPtr control(qint64 value, ControlContent content = {}, bool canSave = true) {
    auto c = ControlPtr::create();
    c->value = value;
    c->content = std::move(content);
    c->canSave = canSave;
    c->isEnable = canSave;
    return c;
}

// The format is stored in two controls: FileFormat 1 is PDF, and FileSplit tells single (0) from
// split (1). The pop-ups join the two into 5 for single and 6 for split PDF, so those numbers are
// missing from the stored entries here.
QSharedPointer<QVDisplayModeDetail> detail(qint64 type, const Spec& s) {
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    const QString f = QString::fromLatin1(s.fixedKeys);
    d->DocType = control(type);
    d->EScanMode = control(s.escan);
    d->ColorMode = control(s.colour, uiList({1, 2, 3, 4}, 26), !f.contains('c'));
    d->FileFormat = control(s.format, uiList({1, 2, 7, 8, 9}, 27), !f.contains('f'));
    d->FileSplit = control(s.split, {}, !f.contains('s'));
    d->Resolutions = control(s.quality, uiList({1, 2, 3, 4, 5}, 29), !f.contains('q'));
    d->ButtonDefination = control(s.side, uiList({1, 2}, 53), !f.contains('b'));
    return d;
}

// docType 0 is automatic, with four details in play; 1 to 4 picks one fixed type, whose settings
// are in details[docType - 1]. support 1 means the application takes PDF only and 2 JPEG only,
// while 0 narrows nothing. ProfileSpec{1} is therefore a fixed document type with defaults for the
// rest.
struct ProfileSpec {
    qint64 docType = 0, destination = 0, support = 0, continueScan = 0, unite = 0, longPage = 0, useAI = 0;
    std::array<Spec, 4> details{};
};

QSharedPointer<QVDisplayObject> profile(const ProfileSpec& p) {
    auto o = QSharedPointer<QVDisplayObject>::create();
    o->DocType = control(p.docType);
    o->Destination = control(p.destination);
    o->ContinueScan = control(p.continueScan, uiList({0, 1, 2}, 16));
    o->DocumentUnite = control(p.unite);
    o->LongPageSizeScan = control(p.longPage);
    o->UseAISettings = control(p.useAI);
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationCommand = 7;
    app->SupportFormat = p.support;
    // The value has to match the ApplicationCommand of an entry in the list for the application to
    // be found. Tests that need a failed lookup change just the value, to 8, 99 or 3, and leave
    // the list alone.
    o->ApplicationID = control(7, DisplayAppList{app});
    // Types count from 1 and the list from 0, so tab "1" shows DocDetails[0] and tab "4"
    // DocDetails[3].
    for (int i = 0; i < 4; ++i)
        o->DocDetails.append(detail(i + 1, p.details[i]));
    return o;
}

// A null control and one without a list of entries both read as empty, so a test that must tell
// them apart has to check the pointer itself.
QList<qint64> values(const ControlPtr& c) {
    QList<qint64> out;
    if (!c) return out;
    if (const auto* list = std::get_if<QList<UIInfo>>(&c->content))
        for (const UIInfo& u : *list)
            out.append(u.value);
    return out;
}
// An absent fill reads as {-1}, which no expected list contains, so a pop-up that was not filled
// fails the comparison instead of passing for one filled with no entries.
QList<qint64> values(const std::optional<PopupFill>& f) {
    return f ? values(f->control) : QList<qint64>{-1};
}

} // namespace

// The tab's entries are narrowed by the application's formats, and the selected format depends on
// the destination. At destination 0 the stored format 1 is joined with the split and gives 5 or 6;
// at destination 2 it stays 1.
TEST(TamarackRules, SwitchOnOffersTheTabsDetailNarrowed) {
    struct Case {
        const char* what;
        ProfileSpec p;
        const char* tab;
        QList<qint64> formats;
        qint64 selected;
        QList<qint64> colours;
    };
    ProfileSpec folderSplit;
    folderSplit.details[0].split = 1;
    ProfileSpec jpegOnly;
    jpegOnly.support = 2;
    jpegOnly.destination = 2;
    ProfileSpec pdfOnly;
    pdfOnly.support = 1;
    pdfOnly.destination = 2;
    ProfileSpec service;
    service.destination = 2;
    const ProfileSpec card = service;
    // Narrowing the entries does not move the selection: the JPEG-only row offers {2} and still
    // selects the stored 1. It also loses colour 3, because black and white does not go with JPEG.
    // Likewise the split PDF row selects 6 while the entries still read {1, 2}.
    const std::vector<Case> cases = {
        {"a document tab loses the office formats", service, "1", {1, 2}, 1, {1, 2, 3, 4}},
        {"so does a card tab", card, "2", {1, 2}, 1, {1, 2, 3, 4}},
        {"PDF only drops JPEG", pdfOnly, "1", {1}, 1, {1, 2, 3, 4}},
        {"JPEG only keeps JPEG and drops black and white", jpegOnly, "1", {2}, 1, {1, 2, 4}},
        {"a folder's split PDF selects split PDF", folderSplit, "1", {1, 2}, 6, {1, 2, 3, 4}},
        {"a folder's single PDF selects single PDF", ProfileSpec{}, "3", {1, 2}, 5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = profile(c.p);
        // The snapshot must be taken before the call, since the entries are shared through
        // pointers and a rule that narrowed them in place would shorten the profile's own lists.
        const auto before = data->copy();
        const TamarackPopups out = switchOnValues(*data, QString::fromLatin1(c.tab));
        EXPECT_EQ(values(out.format), c.formats);
        ASSERT_TRUE(out.format);
        EXPECT_EQ(out.format->selected, c.selected);
        EXPECT_EQ(values(out.colour), c.colours);
        // The pop-ups get copies: the profile's own lists stay whole.
        EXPECT_TRUE(data->isEqual(before.data()));
    }
}

TEST(TamarackRules, SwitchOnChangesNothingForABadTabOrApplication) {
    const auto data = profile({});
    // Text that is no number, empty text and a number beyond the four types are treated alike: no
    // pop-up gets a fill, so the window keeps what it shows.
    for (const char* tab : {"x3", "", "9"}) {
        const TamarackPopups out = switchOnValues(*data, QString::fromLatin1(tab));
        EXPECT_FALSE(out.format || out.colour || out.side || out.quality || out.feed) << tab;
    }
    // The list's one application has command 7, so 8 finds none, and even a good tab then fills
    // nothing.
    data->ApplicationID->value = 8;
    const TamarackPopups out = switchOnValues(*data, "1");
    EXPECT_FALSE(out.format || out.colour || out.side || out.quality || out.feed);
}

TEST(TamarackRules, OnePageTitleByServiceAndEntries) {
    struct Case {
        const char* service;
        qsizetype entries;
        bool titled;
        OnePageTitle expected;
    };
    // Two situations lead to a new title: three entries while not yet titled, and two entries once
    // titled. Dropbox with two or four entries and titled false is therefore left alone. The
    // service then picks the direction, and a name not known to the rule, such as Other, goes from
    // piece to page.
    const std::vector<Case> cases = {
        {"none", 3, false, OnePageTitle::unchanged},    {"Dropbox", 3, false, OnePageTitle::pageToPiece},
        {"Box", 2, true, OnePageTitle::pageToPiece},    {"freee", 3, false, OnePageTitle::pieceToPage},
        {"Neat", 2, true, OnePageTitle::pageToPiece},   {"MFクラウド", 2, true, OnePageTitle::pageToPiece},
        {"Other", 3, false, OnePageTitle::pieceToPage}, {"Other", 2, true, OnePageTitle::pieceToPage},
        {"Dropbox", 2, false, OnePageTitle::unchanged}, {"Dropbox", 4, false, OnePageTitle::unchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onePageTitleFor(QString::fromUtf8(c.service), c.entries, c.titled), c.expected)
            << c.service << " " << c.entries;

    // At the maker's cloud the detail's own service names the entry; a folder never retitles.
    ProfileSpec cloud;
    cloud.destination = 3;
    auto data = profile(cloud);
    // Three entries are needed for a new title, as in the Dropbox row above with titled false, so
    // the five default entries are replaced before the rule is asked.
    data->DocDetails[0]->FileFormat->content = uiList({1, 2, 3}, 27);
    data->DocDetails[0]->QCloudConfig->ExternalService->strValue = QStringLiteral("Dropbox");
    EXPECT_EQ(switchOnValues(*data, "1").onePage, OnePageTitle::pageToPiece);
    // The service name and the entries stay as they were, which shows that the name in the detail
    // counts for nothing once the destination is not 3.
    data->Destination->value = 2;
    EXPECT_EQ(switchOnValues(*data, "1").onePage, OnePageTitle::unchanged);
}

TEST(TamarackRules, FeedModeRule) {
    struct Case {
        qint64 cs, dest, unite;
        std::optional<qint64> on, off; // selected value, none when the pop-up is not touched
        bool withValue;
    };
    // Continue-scan 2 is shown as two entries, told apart by unite: 1 gives 3 and 0 gives 4. A
    // unite of 5 fits neither, so the pop-up is left alone. Destination 4 gives 4 even with unite
    // 1. Any other scan mode is shown as it is stored, as in the last row, where 1 stays 1 and
    // feedWithValue is false.
    const std::vector<Case> cases = {
        {2, 0, 1, 3, 3, true},   {2, 0, 0, 4, 4, true}, {2, 3, 1, 3, 3, true},
        {2, 0, 5, {}, {}, true}, {2, 4, 1, 4, 4, true}, {1, 0, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        ProfileSpec p;
        p.continueScan = c.cs;
        p.destination = c.dest;
        p.unite = c.unite;
        const auto data = profile(p);
        const auto on = feedFill(*data, {0, 3});
        // The two sides must agree on whether there is a fill before either is dereferenced, so
        // this check ends the test instead of going on.
        ASSERT_EQ(on.has_value(), c.on.has_value()) << c.cs << c.dest << c.unite;
        if (on) {
            EXPECT_EQ(on->selected, *c.on);
            EXPECT_EQ(on->feedWithValue, c.withValue);
        }
        EXPECT_EQ(switchOnValues(*data, "1").feed.has_value(), c.on.has_value());
        // A new record for each row keeps a value left by one row from deciding the next, since
        // the switch-off rules read the record's current values.
        QVDetailTamarackScan a;
        const auto off = switchOffValues(data.get(), a, false).feed;
        ASSERT_EQ(off.has_value(), c.off.has_value());
        if (off) {
            EXPECT_EQ(off->selected, *c.off);
        }
    }
    // A service: the switch-on half shows the model's value, the switch-off half 3 or 4.
    ProfileSpec p;
    p.continueScan = 2;
    p.destination = 2;
    p.unite = 1;
    const auto data = profile(p);
    EXPECT_FALSE(switchOnValues(*data, "1").feed->feedWithValue);
    QVDetailTamarackScan a;
    EXPECT_EQ(switchOffValues(data.get(), a, false).feed->selected, 3);
}

// With the switch off one pop-up speaks for four document types, and 5 means mixed. Types that
// agree give their common value, unless the switch has just been turned off or the record already
// says mixed; types that disagree give 5. The entries are then narrowed by what any one type or
// the application cannot change or accept.
TEST(TamarackRules, SwitchOffColourMode) {
    struct Case {
        const char* what;
        std::array<Spec, 4> d;
        qint64 start;
        bool doSwitch;
        qint64 support;
        qint64 value;
        QList<qint64> list;
    };
    // c2 is the default Spec under a short name, so a row made of it agrees on colour 2. The fixed
    // variants carry one key letter, which makes just that control not savable and leaves the
    // others free.
    const Spec c2{2}, c4{4}, bw_fixed{3, 1, 0, 3, 1, "c"}, jpeg_fixed{2, 2, 0, 3, 1, "f"},
        vozav{2, 1, 0, 3, 1, "", 1};
    // The full list is {5, 1, 2, 4, 3}. A JPEG-only application or a type fixed to JPEG removes 3,
    // black and white. A type fixed to black and white leaves only mixed and 3. Together they
    // leave {5}: the fixed colour keeps {5, 3} and the fixed JPEG then takes away the 3.
    const std::vector<Case> cases = {
        {"disagreeing", {c2, c2, c2, c4}, 2, false, 0, 5, {5, 1, 2, 4, 3}},
        {"agreeing follows the document", {c4, c4, c4, c4}, 2, false, 0, 4, {5, 1, 2, 4, 3}},
        {"agreeing after a switch is mixed", {c4, c4, c4, c4}, 2, true, 0, 5, {5, 1, 2, 4, 3}},
        {"mixed stays mixed", {c4, c4, c4, c4}, 5, false, 0, 5, {5, 1, 2, 4, 3}},
        {"v-ozav", {vozav, c2, c2, c2}, 2, false, 0, 2, {5, 2, 4}},
        {"JPEG-only application", {c2, c2, c2, c2}, 2, false, 2, 2, {5, 1, 2, 4}},
        {"a fixed JPEG hides black and white", {c2, jpeg_fixed, c2, c2}, 2, false, 0, 2, {5, 1, 2, 4}},
        {"one fixed black and white of disagreeing modes", {c2, bw_fixed, c2, c2}, 2, false, 0, 5, {5, 3}},
        {"fixed black and white and a fixed JPEG", {c2, bw_fixed, jpeg_fixed, c2}, 2, false, 0, 5, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSpec p;
        p.details = c.d;
        p.support = c.support;
        const auto data = profile(p);
        const auto before = data->copy();
        QVDetailTamarackScan a;
        // The start value has to be set before the call because it is an input too: with 4 in each
        // type, a start of 2 becomes 4 but a start of 5 stays 5.
        a.ColorMode->value = c.start;
        const TamarackPopups out = switchOffValues(data.get(), a, c.doSwitch);
        EXPECT_EQ(a.ColorMode->value, c.value);
        EXPECT_EQ(values(a.ColorMode), c.list);
        // The narrowed list goes both into the area's record and into the pop-up's fill, and the
        // two must match, or the window would offer an entry the record does not have.
        EXPECT_EQ(values(out.colour), c.list);
        // A list of one entry leaves nothing to choose, so the pop-up is greyed once it has been
        // filled.
        EXPECT_EQ(out.colour->disableAfter, c.list.size() == 1);
        EXPECT_TRUE(data->isEqual(before.data()));
    }
}

// The format follows the same plan as the colour, with 4 for mixed, 5 for single PDF, 6 for split
// PDF and 2 for JPEG. Agreement is judged on format and split together: types that share PDF but
// differ in split still disagree.
TEST(TamarackRules, SwitchOffFileFormat) {
    struct Case {
        const char* what;
        std::array<Spec, 4> d;
        qint64 start;
        bool doSwitch;
        qint64 support;
        bool appFound;
        qint64 value;
        QList<qint64> list;
        // False covers a fill that carries no control as well as no fill at all; the record's
        // value is brought up to date in either case.
        bool filled;
    };
    // The key letters decide how much a fixed type takes away. "fs" fixes the format and the
    // split, so JPEG goes as well, while "s" fixes the split alone and leaves JPEG on offer.
    const Spec pdf0{2, 1, 0}, pdf1{2, 1, 1}, jpeg{2, 2}, jpegFixed{2, 2, 0, 3, 1, "f"},
        pdfFixed1{2, 1, 1, 3, 1, "fs"}, pdfFixed0{2, 1, 0, 3, 1, "fs"}, split0Fixed{2, 1, 0, 3, 1, "s"},
        split1Fixed{2, 1, 1, 3, 1, "s"}, bwFixed{3, 1, 0, 3, 1, "c"};
    // A fixed single PDF leaves {4, 5} and a fixed split PDF {4, 6}; with both present no PDF
    // entry suits each type, and {4} remains. When just the split is fixed, JPEG survives: {4, 5,
    // 2}, {4, 6, 2}, and {4, 2} for both kinds. Disagreeing types with a JPEG-only application are
    // the one case here whose list loses mixed, leaving {2} while the value is 4.
    const std::vector<Case> cases = {
        {"all split PDF", {pdf1, pdf1, pdf1, pdf1}, 1, false, 0, true, 6, {4, 5, 6, 2}, true},
        {"all single PDF", {pdf0, pdf0, pdf0, pdf0}, 1, false, 0, true, 5, {4, 5, 6, 2}, true},
        {"all JPEG", {jpeg, jpeg, jpeg, jpeg}, 1, false, 0, true, 2, {4, 5, 6, 2}, true},
        {"a switch makes it mixed", {pdf1, pdf1, pdf1, pdf1}, 1, true, 0, true, 4, {4, 5, 6, 2}, true},
        {"agreeing without application: no refill",
         {pdf1, pdf1, pdf1, pdf1},
         1,
         false,
         0,
         false,
         6,
         {4, 5, 6, 2},
         false},
        {"agreeing, PDF only", {pdf1, pdf1, pdf1, pdf1}, 1, false, 1, true, 6, {4, 5, 6}, true},
        {"agreeing, JPEG only", {jpeg, jpeg, jpeg, jpeg}, 1, false, 2, true, 2, {4, 2}, true},
        {"agreeing with a fixed JPEG", {jpeg, jpegFixed, jpeg, jpeg}, 1, false, 0, true, 2, {4, 2}, true},
        {"agreeing with a fixed split PDF",
         {pdf1, pdfFixed1, pdf1, pdf1},
         1,
         false,
         0,
         true,
         6,
         {4, 6},
         true},
        {"disagreeing", {pdf0, jpeg, pdf1, pdf0}, 1, false, 0, true, 4, {4, 5, 6, 2}, true},
        {"disagreeing, JPEG only", {pdf0, pdf0, pdf0, jpeg}, 1, false, 2, true, 4, {2}, true},
        {"disagreeing, PDF only", {pdf0, pdf0, pdf0, jpeg}, 1, false, 1, true, 4, {4, 5, 6}, true},
        {"a fixed JPEG", {pdf0, jpegFixed, pdf1, pdf0}, 1, false, 0, true, 4, {4, 2}, true},
        {"a fixed JPEG and fixed black and white",
         {bwFixed, jpegFixed, pdf1, pdf0},
         1,
         false,
         0,
         true,
         4,
         {4},
         true},
        {"a fixed single PDF", {pdf1, pdfFixed0, jpeg, pdf0}, 1, false, 0, true, 4, {4, 5}, true},
        {"a fixed split PDF", {pdf0, pdfFixed1, jpeg, pdf0}, 1, false, 0, true, 4, {4, 6}, true},
        {"fixed PDFs of both splits", {pdfFixed0, pdfFixed1, jpeg, pdf0}, 1, false, 0, true, 4, {4}, true},
        {"fixed formats of two kinds", {pdfFixed0, jpegFixed, pdf1, pdf0}, 1, false, 0, true, 4, {4}, true},
        {"a fixed single split", {split0Fixed, jpeg, pdf1, pdf0}, 1, false, 0, true, 4, {4, 5, 2}, true},
        {"a fixed split split", {split1Fixed, jpeg, pdf0, pdf0}, 1, false, 0, true, 4, {4, 6, 2}, true},
        {"fixed splits of both kinds",
         {split1Fixed, split0Fixed, jpeg, pdf0},
         1,
         false,
         0,
         true,
         4,
         {4, 2},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSpec p;
        p.details = c.d;
        p.support = c.support;
        const auto data = profile(p);
        // 99 matches no application in the list. The record still moves from 1 to 6, but no
        // control is handed over for a refill.
        if (!c.appFound) data->ApplicationID->value = 99;
        QVDetailTamarackScan a;
        a.FileFormat->value = c.start;
        const TamarackPopups out = switchOffValues(data.get(), a, c.doSwitch);
        EXPECT_EQ(a.FileFormat->value, c.value);
        EXPECT_EQ(values(a.FileFormat), c.list);
        EXPECT_EQ(out.format && out.format->control != nullptr, c.filled);
        if (out.format) {
            EXPECT_EQ(out.format->disableAfter, c.list.size() == 1);
        }
    }
}

TEST(TamarackRules, SwitchOffSideQualityAndDefaults) {
    // Side: agreeing follows the document; disagreeing is mixed, narrowed by a fixed side.
    ProfileSpec p;
    p.details[1].side = 2;
    p.details[1].fixedKeys = "b";
    QVDetailTamarackScan a;
    // This profile is destroyed at the end of the statement, so whatever the record and the fills
    // keep for the checks below must be held by them and not borrowed from the profile.
    auto out = switchOffValues(profile(p).get(), a, false);
    EXPECT_EQ(a.ButtonDefination->value, 3);
    EXPECT_EQ(values(a.ButtonDefination), (QList<qint64>{3, 2}));
    // The record is used again on purpose. It holds 3 from the call before, so it stays mixed
    // although the four types now agree on 1; only after it is set to 2 below does it follow them.
    p.details[1].side = 1;
    out = switchOffValues(profile(p).get(), a, false);
    EXPECT_EQ(a.ButtonDefination->value, 3) << "mixed stays mixed";
    a.ButtonDefination->value = 2;
    out = switchOffValues(profile(p).get(), a, false);
    EXPECT_EQ(a.ButtonDefination->value, 1);
    EXPECT_EQ(values(out.side), (QList<qint64>{3, 1}));

    // Quality: very high only without AI settings; v-ozav offers normal and high; a fixed quality of
    // agreeing types after a switch leaves only mixed, which greys the pop-up.
    ProfileSpec q;
    QVDetailTamarackScan b;
    switchOffValues(profile(q).get(), b, false);
    EXPECT_EQ(b.Resolutions->value, 3);
    // Here 6 is mixed and 4 is very high. Each later call adds one more restriction to the same
    // spec, so the lists get shorter step by step: AI settings take away 4, and one type with
    // escan 1 then leaves {6, 2, 3}.
    EXPECT_EQ(values(b.Resolutions), (QList<qint64>{6, 5, 1, 2, 3, 4}));
    q.useAI = 1;
    switchOffValues(profile(q).get(), b, false);
    EXPECT_EQ(values(b.Resolutions), (QList<qint64>{6, 5, 1, 2, 3}));
    q.details[2].escan = 1;
    switchOffValues(profile(q).get(), b, false);
    EXPECT_EQ(values(b.Resolutions), (QList<qint64>{6, 2, 3}));
    q.details[2].fixedKeys = "q";
    // The last argument says the switch has just been turned off, which makes the value mixed even
    // though the types agree on 3; the fixed quality then takes away the other entries.
    out = switchOffValues(profile(q).get(), b, true);
    EXPECT_EQ(values(b.Resolutions), (QList<qint64>{6}));
    EXPECT_TRUE(out.quality->disableAfter);

    // Without a display object the default details stand in and the feed is not touched.
    QVDetailTamarackScan c;
    out = switchOffValues(nullptr, c, false);
    EXPECT_FALSE(out.feed);
    EXPECT_FALSE(values(c.Resolutions).contains(4));
}

// A change is worked out on a copy, and the result holds the old data, the new data, the control,
// the value and a notice about any setting that was dragged along. No result means there is
// nothing to hand on, as when the chosen value is already set.
TEST(TamarackRules, ApplyingAChangeToAFixedDocumentType) {
    struct Case {
        const char* what;
        ProfileSpec p;
        qint64 control, value;
        bool handedOn;
        TamarackNotice notice;
        // Looks at the settings changed besides the chosen one; it is left empty where the notice
        // says enough.
        std::function<void(const QVDisplayObject&)> check;
    };
    // Each row has document type 1, so the detail that changes is the first one.
    const auto doc = [](const QVDisplayObject& d) { return *d.DocDetails[0]; };
    ProfileSpec jpeg0, jpeg1, bw, vh, vhLong, manual, manualHigh, high;
    for (ProfileSpec* s : {&jpeg0, &jpeg1, &bw, &vh, &vhLong, &manual, &manualHigh, &high})
        s->docType = 1;
    jpeg0.details[0].format = 2;
    jpeg1.details[0].format = 2;
    jpeg1.details[0].split = 1;
    bw.details[0].colour = 3;
    vh.details[0].quality = 4;
    vhLong = vh;
    vhLong.longPage = 1;
    manual.continueScan = 2;
    manualHigh = manual;
    // The controls are 16 feed, 26 colour, 27 format, 29 resolution, 53 side and 96 long page.
    // Black and white (26, 3) excludes JPEG, so a stored format 2 becomes 1, and the split picks
    // the notice: 0 gives jpegToPdf, 1 jpegToSplitPdf. Very high resolution (29, 4) excludes long
    // page in the same way, and whichever of the two is chosen last wins.
    const std::vector<Case> cases = {
        {"black and white with JPEG", jpeg0, 26, 3, true, TamarackNotice::jpegToPdf,
         [&](const auto& d) { EXPECT_EQ(doc(d).FileFormat->value, 1); }},
        {"black and white with split JPEG", jpeg1, 26, 3, true, TamarackNotice::jpegToSplitPdf, {}},
        {"JPEG after black and white", bw, 27, 2, true, TamarackNotice::bwToGray,
         [&](const auto& d) { EXPECT_EQ(doc(d).ColorMode->value, 4); }},
        {"the same format", ProfileSpec{1}, 27, 1, false, TamarackNotice::none, {}},
        {"Word", ProfileSpec{1}, 27, 7, true, TamarackNotice::officeFormat, {}},
        {"split PDF", ProfileSpec{1}, 27, 6, true, TamarackNotice::none,
         [&](const auto& d) {
             // The pop-up's 6 is never stored as it is: it is taken apart into format 1 and split
             // 1. In the next row 5 clears the split that jpeg1 had set.
             EXPECT_EQ(doc(d).FileFormat->value, 1);
             EXPECT_EQ(doc(d).FileSplit->value, 1);
         }},
        {"single PDF", jpeg1, 27, 5, true, TamarackNotice::none,
         [&](const auto& d) { EXPECT_EQ(doc(d).FileSplit->value, 0); }},
        {"the same resolution", ProfileSpec{1}, 29, 3, false, TamarackNotice::none, {}},
        {"very high with long page",
         [] {
             ProfileSpec s{1};
             s.longPage = 1;
             return s;
         }(),
         29, 4, true, TamarackNotice::longPageOff,
         [](const auto& d) { EXPECT_EQ(d.LongPageSizeScan->value, 0); }},
        {"very high with manual feed", manual, 29, 4, true, TamarackNotice::longPageOff, {}},
        {"normal with manual feed", manual, 29, 2, true, TamarackNotice::none,
         [](const auto& d) { EXPECT_EQ(d.LongPageSizeScan->value, 1); }},
        {"long page at very high", vh, 96, 1, true, TamarackNotice::veryHighToHigh,
         [&](const auto& d) { EXPECT_EQ(doc(d).Resolutions->value, 3); }},
        {"manual on at very high", vh, 16, 3, true, TamarackNotice::none,
         [](const auto& d) {
             // Feed entry 3 is stored as scan mode 2 with unite 1, the reverse of the feed rule
             // above. Manual feed normally brings long page on, but this type is at very high
             // resolution, so long page stays 0.
             EXPECT_EQ(d.ContinueScan->value, 2);
             EXPECT_EQ(d.DocumentUnite->value, 1);
             EXPECT_EQ(d.LongPageSizeScan->value, 0);
         }},
        {"manual off at high", high, 16, 4, true, TamarackNotice::none,
         [](const auto& d) {
             // Entry 4 is the same feed with unite 0. The resolution is 3 here, below very high,
             // so long page comes on by itself.
             EXPECT_EQ(d.DocumentUnite->value, 0);
             EXPECT_EQ(d.LongPageSizeScan->value, 1);
         }},
        {"leaving manual feed restores the stored long page", manualHigh, 16, 0, true, TamarackNotice::none,
         [](const auto& d) { EXPECT_EQ(d.LongPageSizeScan->value, 1); }},
        {"side", ProfileSpec{1}, 53, 2, true, TamarackNotice::none,
         [&](const auto& d) { EXPECT_EQ(doc(d).ButtonDefination->value, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = profile(c.p);
        const auto before = data->copy();
        QVDetailTamarackScan a;
        TamarackChangeContext ctx;
        // The profile of the row that leaves manual feed has long page 0, so the 1 it expects can
        // come only from this stored value.
        ctx.storedLongPage = 1;
        const auto out = applyTamarackChange(*data, a, ctx, c.control, c.value);
        // The caller's profile must come out untouched, since it is also what the returned old
        // data is compared with; a change made in place would leave nothing to go back to.
        EXPECT_TRUE(data->isEqual(before.data()));
        ASSERT_EQ(out.has_value(), c.handedOn);
        if (!out) continue;
        EXPECT_EQ(out->notice, c.notice);
        EXPECT_TRUE(out->oldData->isEqual(before.data()));
        EXPECT_EQ(out->control, c.control);
        EXPECT_EQ(out->value, c.value);
        if (c.check) c.check(*out->data);
    }
}

TEST(TamarackRules, ApplyingAChangeInAutomaticMode) {
    // The switch off: one value for every document type; split PDF as PDF in the record.
    auto data = profile({});
    QVDetailTamarackScan a;
    // The empty context means the switch is off and no tab is chosen, so the change is written to
    // each of the four types instead of one.
    auto out = applyTamarackChange(*data, a, {}, 27, 6);
    ASSERT_TRUE(out);
    EXPECT_EQ(a.FileFormat->value, 1);
    for (const auto& d : out->data->DocDetails) {
        EXPECT_EQ(d->FileFormat->value, 1);
        EXPECT_EQ(d->FileSplit->value, 1);
    }
    out = applyTamarackChange(*data, a, {}, 29, 3);
    ASSERT_TRUE(out) << "the same resolution is handed on with the switch off";
    EXPECT_EQ(out->notice, TamarackNotice::none);

    // Mixed entries change only the area's record.
    struct Mixed {
        qint64 control, value;
        const char* field;
    };
    // Mixed has a different number for each control: 5, 4, 6 and 3. Each lies outside the entries
    // detail() gives the types, so it cannot be taken for a real setting. As no type could store
    // it, nothing is handed on.
    for (const Mixed& m : {Mixed{26, 5, "ColorMode"}, Mixed{27, 4, "FileFormat"}, Mixed{29, 6, "Resolutions"},
                           Mixed{53, 3, "ButtonDefination"}}) {
        QVDetailTamarackScan b;
        EXPECT_FALSE(applyTamarackChange(*data, b, {}, m.control, m.value));
        EXPECT_EQ(b.control(m.field)->value, m.value);
    }
    EXPECT_FALSE(applyTamarackChange(*data, a, {}, 200, 1)) << "no control identifier";

    // Tab mode: two types at very high and a third changed to high keep long page off.
    ProfileSpec p;
    p.longPage = 1;
    p.details[0].quality = 4;
    p.details[1].quality = 4;
    data = profile(p);
    TamarackChangeContext tabs;
    // With nSwitch at 1 the change goes to the type of the selected tab alone; tab "3" is
    // DocDetails[2].
    tabs.nSwitch = 1;
    tabs.selectedTab = "3";
    // The third type goes from 3 to 2, yet the first two still hold 4. Long page is one setting
    // for the whole profile, so it drops from 1 to 0 although the changed tab itself would allow
    // it.
    out = applyTamarackChange(*data, a, tabs, 29, 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->data->LongPageSizeScan->value, 0);
    EXPECT_EQ(out->data->DocDetails[2]->Resolutions->value, 2);
    EXPECT_FALSE(applyTamarackChange(*data, a, tabs, 29, 3)) << "the same resolution in a tab";
    // The first very high resolution with long page on tells about it.
    p.details[1].quality = 3;
    p.details[0].quality = 3;
    // No type is at 4 any more and long page is on, so this change is the one that creates the
    // conflict and has to be announced.
    out = applyTamarackChange(*profile(p), a, tabs, 29, 4);
    EXPECT_EQ(out->notice, TamarackNotice::longPageOff);
    // Long page on in tab mode brings every very high resolution to high.
    p.details[0].quality = 4;
    // The type at very high is the first, while the selected tab is the third: long page applies
    // to all types, so the tab does not limit which resolutions are lowered.
    out = applyTamarackChange(*profile(p), a, tabs, 96, 1);
    EXPECT_EQ(out->notice, TamarackNotice::veryHighToHigh);
    EXPECT_EQ(out->data->DocDetails[0]->Resolutions->value, 3);
    // JPEG in a black-and-white tab: grey, and the format already set is handed on in a tab.
    p.details[2].colour = 3;
    out = applyTamarackChange(*profile(p), a, tabs, 27, 2);
    EXPECT_EQ(out->notice, TamarackNotice::bwToGray);
    // Choosing the format that is already set gives a result in a tab, unlike the same choice for
    // a fixed document type, which gives none.
    EXPECT_TRUE(applyTamarackChange(*profile(p), a, tabs, 27, 1));

    // An extension application's remembered long page comes back when manual feed ends.
    ProfileSpec m;
    m.continueScan = 2;
    data = profile(m);
    // The profile's own long page is 0 and cannot be saved, and storedLongPage is not set in the
    // context, so the 1 expected below has to come from currentLongpage.
    data->LongPageSizeScan->canSave = false;
    TamarackChangeContext ext;
    ext.extensionApp = true;
    ext.currentLongpage = 1;
    out = applyTamarackChange(*data, a, ext, 16, 0);
    EXPECT_EQ(out->data->LongPageSizeScan->value, 1);
}

// Here the user is asked before a conflicting setting changes. tamarackConflict names the
// question, or none, and acceptTamarackConflict carries out the consent. The first may also settle
// long page in the new data by itself, so that value is checked along with the message.
TEST(TamarackRules, ConflictsAndTheirAnswers) {
    using E = QVSettingErrorCode;
    struct Case {
        const char* what;
        qint64 control, value;
        // These describe the area's record, which is looked at first; the types in p matter for
        // colour and format when the record says mixed.
        qint64 detailColour, detailFormat;
        QList<qint64> detailFormats;
        ProfileSpec p;
        bool oldVeryHigh;
        std::optional<QVSettingErrorCode> message;
        qint64 longPageAfter;
    };
    ProfileSpec plain, jpegType, bwType, longOn, manual, vhType;
    jpegType.details[2].format = 2;
    bwType.details[1].colour = 3;
    longOn.longPage = 1;
    manual.continueScan = 2;
    vhType.details[3].quality = 4;
    // For black and white the record's format 2 is a conflict at once, while 4 needs a type that
    // uses JPEG. Whether entry 5 is on offer then picks the single or the split question. For
    // JPEG, a record colour of 2 raises no question even though one type is black and white; a
    // colour of 5 does. A question about long page leaves it as it was, whereas very high chosen
    // again turns it off without asking.
    const std::vector<Case> cases = {
        {"black and white with PDF everywhere", 26, 3, 2, 1, {4, 5, 6}, plain, false, std::nullopt, 0},
        {"black and white, JPEG in use, single PDF offered",
         26,
         3,
         2,
         2,
         {4, 5, 6, 2},
         plain,
         false,
         E::unsupportFileFormatSingle,
         0},
        {"black and white, a JPEG type, no single PDF",
         26,
         3,
         2,
         4,
         {4, 6, 2},
         jpegType,
         false,
         E::unsupportFileFormatSpilt,
         0},
        {"JPEG after black and white", 27, 2, 3, 1, {}, plain, false, E::unsupportColorMode, 0},
        {"JPEG while mixed with a black-and-white type",
         27,
         2,
         5,
         1,
         {},
         bwType,
         false,
         E::unsupportColorModeMixed,
         0},
        {"JPEG in colour", 27, 2, 2, 1, {}, bwType, false, std::nullopt, 0},
        {"very high with long page",
         29,
         4,
         2,
         1,
         {},
         longOn,
         false,
         E::errExcellentResolutionsAndLongPageSizeScanON,
         1},
        {"very high with manual feed",
         29,
         4,
         2,
         1,
         {},
         manual,
         false,
         E::errExcellentResolutionsAndLongPageSizeScanON,
         0},
        {"very high again with long page", 29, 4, 2, 1, {}, longOn, true, std::nullopt, 0},
        {"normal with manual feed", 29, 2, 2, 1, {}, manual, false, std::nullopt, 1},
        {"long page with a very high type",
         96,
         1,
         2,
         1,
         {},
         vhType,
         false,
         E::errLongPageSizeScanONAndExcellentResolutions,
         0},
        {"long page without", 96, 1, 2, 1, {}, plain, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVDetailTamarackScan detail;
        detail.ColorMode->value = c.detailColour;
        detail.FileFormat->value = c.detailFormat;
        QList<UIInfo> list;
        for (qint64 v : c.detailFormats)
            list.append(UIInfo(27, v));
        // A row without formats keeps the list the record was created with.
        if (!list.isEmpty()) detail.FileFormat->content = list;
        auto newData = profile(c.p);
        ProfileSpec old;
        // One type already at very high in the old data means the question has been settled
        // before, so it is not put again and long page simply goes from 1 to 0.
        if (c.oldVeryHigh) old.details[0].quality = 4;
        EXPECT_EQ(tamarackConflict(c.control, detail, c.value, *newData, *profile(old)), c.message);
        EXPECT_EQ(newData->LongPageSizeScan->value, c.longPageAfter);
    }

    // Accepting forces the conflicting setting in both records and every document type.
    struct Answer {
        QVSettingErrorCode message;
        const char* field;
        qint64 forced;
    };
    // The two format questions force the same 1 and the two colour questions the same 4, grey, so
    // that black and white and JPEG no longer meet. The resolution is forced to 3, one step below
    // very high.
    for (const Answer& an :
         {Answer{E::unsupportFileFormatSingle, "FileFormat", 1},
          Answer{E::unsupportFileFormatSpilt, "FileFormat", 1}, Answer{E::unsupportColorMode, "ColorMode", 4},
          Answer{E::unsupportColorModeMixed, "ColorMode", 4},
          Answer{E::errLongPageSizeScanONAndExcellentResolutions, "Resolutions", 3}}) {
        QVDetailTamarackScan accepted, area;
        ProfileSpec p;
        // Each setting that can be in conflict differs in one type, so the loop below shows that
        // the answer reaches the odd one out as well as the rest.
        p.details[1].format = 2;
        p.details[2].colour = 3;
        p.details[3].quality = 4;
        auto newData = profile(p);
        acceptTamarackConflict(an.message, accepted, area, *newData);
        EXPECT_EQ(accepted.control(an.field)->value, an.forced) << rawValue(an.message);
        EXPECT_EQ(area.control(an.field)->value, an.forced) << rawValue(an.message);
        for (const auto& d : newData->DocDetails) {
            EXPECT_EQ(d->control(an.field)->value, an.forced) << rawValue(an.message);
            if (an.message == E::unsupportFileFormatSingle || an.message == E::unsupportFileFormatSpilt) {
                // The split is what separates the two format answers: with the same format 1, the
                // single question sets it to 0 and the split question to 1.
                EXPECT_EQ(d->FileSplit->value, an.message == E::unsupportFileFormatSingle ? 0 : 1);
            }
        }
        EXPECT_NE(tamarackConflictControl(an.message), 0);
    }
    ProfileSpec lp;
    lp.longPage = 1;
    auto newData = profile(lp);
    QVDetailTamarackScan accepted, area;
    // This answer is checked apart from the others because long page belongs to the profile as a
    // whole and not to the single document types.
    acceptTamarackConflict(E::errExcellentResolutionsAndLongPageSizeScanON, accepted, area, *newData);
    EXPECT_EQ(newData->LongPageSizeScan->value, 0);
}

TEST(TamarackRules, WindowFrames) {
    struct Case {
        qint64 deviceType, docType, nSwitch;
        // y is the lower edge and counts upward, so a window keeps its top edge when y + height
        // stays the same.
        QRectF frame;
        double bottom;
        QRectF window, area, profileList;
    };
    // The window is always the area plus the list's 130 plus 92, so 355 gives 577. The top edge
    // stays put: 500 + 422 = 922, and 922 - 577 = 345. With y at 40 the top is 462, and 462 - 632
    // would be -170, so y is held at the lowest visible 25. Device type 17 has the same area of
    // 200 in both its rows, while 51 gains 30 when nSwitch is 1.
    const std::vector<Case> cases = {
        {17, 1, 0, {100, 500, 640, 422}, 25, {100, 500, 640, 422}, {0, 0, 640, 200}, {0, 200, 640, 130}},
        {52, 1, 0, {100, 500, 640, 422}, 25, {100, 345, 640, 577}, {0, 0, 640, 355}, {0, 355, 640, 130}},
        {51, 0, 0, {100, 500, 640, 422}, 25, {100, 320, 640, 602}, {0, 0, 640, 380}, {0, 380, 640, 130}},
        {51, 0, 1, {100, 500, 640, 422}, 25, {100, 290, 640, 632}, {0, 0, 640, 410}, {0, 410, 640, 130}},
        // Near the bottom of the screen the window grows upward, never below the visible frame.
        {51, 0, 1, {100, 40, 640, 422}, 25, {100, 25, 640, 632}, {0, 0, 640, 410}, {0, 410, 640, 130}},
        {17, 0, 1, {100, 40, 640, 632}, 25, {100, 250, 640, 422}, {0, 0, 640, 200}, {0, 200, 640, 130}},
    };
    for (const Case& c : cases) {
        const ScanWindowFrames f = scanWindowFrames(c.deviceType, c.docType, c.nSwitch, c.frame, c.bottom);
        EXPECT_EQ(f.window, c.window) << c.deviceType << c.docType << c.nSwitch;
        EXPECT_EQ(f.area, c.area);
        EXPECT_EQ(f.profileList, c.profileList);
        EXPECT_EQ(f.scrollBar.y(), c.profileList.y() - 11);
    }
}

TEST(TamarackRules, AFixedDocumentTypeAndItsLongPageBox) {
    struct Case {
        const char* what;
        qint64 docType, destination, support, format, split;
        QList<qint64> formats;
        qint64 selected;
    };
    // Only the row with type 1 and no limit keeps the office formats, which a tab for the same
    // type would lose. The selection follows the tabs' rule: 5 or 6 at destination 0, and the
    // stored 1 at destination 2 even when JPEG alone is offered.
    const std::vector<Case> cases = {
        {"a document keeps the office formats", 1, 2, 0, 1, 0, {1, 2, 7, 8, 9}, 1},
        {"a card loses them", 2, 2, 0, 1, 0, {1, 2}, 1},
        {"JPEG only", 1, 2, 2, 1, 0, {2}, 1},
        {"PDF only at a folder, split", 3, 0, 1, 1, 1, {1}, 6},
        {"a folder's single PDF", 4, 0, 0, 1, 0, {1, 2}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSpec p;
        p.docType = c.docType;
        p.destination = c.destination;
        p.support = c.support;
        p.details[c.docType - 1].format = c.format;
        p.details[c.docType - 1].split = c.split;
        const auto data = profile(p);
        const auto before = data->copy();
        const TamarackPopups out = fixedTypeValues(*data);
        EXPECT_EQ(values(out.format), c.formats);
        ASSERT_TRUE(out.format);
        EXPECT_EQ(out.format->selected, c.selected);
        EXPECT_TRUE(data->isEqual(before.data()));
    }
    ProfileSpec missing;
    missing.docType = 1;
    auto data = profile(missing);
    data->ApplicationID->value = 3;
    EXPECT_FALSE(fixedTypeValues(*data).format) << "an application not in the list leaves the pop-ups empty";

    // Manual feed at high resolution: on and locked; at very high resolution it follows canSave.
    ProfileSpec m;
    m.docType = 1;
    m.continueScan = 2;
    data = profile(m);
    LongPageBox box = longPageBox(*data, true);
    EXPECT_TRUE(box.checked);
    EXPECT_FALSE(box.enabled);
    // The same profile is moved to very high, where manual feed no longer forces long page, so the
    // lock now depends on whether the resolution can be saved.
    data->DocDetails[0]->Resolutions->value = 4;
    box = longPageBox(*data, false);
    EXPECT_FALSE(box.checked);
    EXPECT_TRUE(box.enabled);
    data->DocDetails[0]->Resolutions->canSave = false;
    EXPECT_FALSE(longPageBox(*data, true).enabled);
    // Automatic: any very high resolution that is fixed locks the box.
    ProfileSpec a;
    a.details[2].quality = 4;
    a.details[2].fixedKeys = "q";
    EXPECT_FALSE(longPageBox(*profile(a), true).enabled);
    // The resolution is still 4, so it is not very high as such that locks the box in automatic
    // mode but very high that cannot be lowered.
    a.details[2].fixedKeys = "";
    EXPECT_TRUE(longPageBox(*profile(a), false).enabled);

    // One call below is accepted, with a profile, 1 and true. Each of the others spoils a single
    // condition of it: no profile, 4 in place of 1, false, or destination 3.
    EXPECT_FALSE(tamarackEditable(nullptr, 1, true));
    EXPECT_FALSE(tamarackEditable(profile({}).get(), 4, true));
    EXPECT_TRUE(tamarackEditable(profile({}).get(), 1, true));
    EXPECT_FALSE(tamarackEditable(profile({}).get(), 1, false));
    ProfileSpec cloud;
    cloud.destination = 3;
    EXPECT_FALSE(tamarackEditable(profile(cloud).get(), 1, true));
}

// A notice tells afterwards what a question would have asked beforehand, so five of them share
// their message with tamarackConflict. The question about mixed colours has no notice of its own,
// and the office format has a message but no question in the table above.
TEST(TamarackRules, EachNoticeHasItsMessage) {
    const std::pair<TamarackNotice, std::optional<QVSettingErrorCode>> table[] = {
        {TamarackNotice::none, std::nullopt},
        {TamarackNotice::jpegToPdf, QVSettingErrorCode::unsupportFileFormatSingle},
        {TamarackNotice::bwToGray, QVSettingErrorCode::unsupportColorMode},
        {TamarackNotice::jpegToSplitPdf, QVSettingErrorCode::unsupportFileFormatSpilt},
        {TamarackNotice::longPageOff, QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON},
        {TamarackNotice::veryHighToHigh, QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions},
        {TamarackNotice::officeFormat, QVSettingErrorCode::documentOfficeFileFormatChange}};
    for (const auto& [notice, message] : table)
        EXPECT_EQ(tamarackNoticeMessage(notice), message) << int(notice);
}
