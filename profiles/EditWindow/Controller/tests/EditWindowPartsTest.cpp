// The edit window's parts without the daemon: the copy limits, paging and wheel, the tiles' looks,
// the icon list's order, the form controls and the shared add/edit functions.
#include "qv/profiles/edit/AINotices.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/edit/ProfileListView.h"
#include "qv/profiles/edit/QVEditProfileWindowController.h"
#include "qv/profiles/edit/QVIconSelectWndController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/AddEditState.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;

namespace {

// Tests that create widgets call this first, because Qt aborts when a QWidget is constructed
// before a QApplication exists.
QApplication& app() {
    return qv::testing::testApp("qvprofiles_editwindow_parts_tests");
}

struct CountingCloud : DetailCloudRules {
    QList<QVControlID> calls;
    qint64 controlAction(QVControlID control, QVDisplayModeDetail&, const QString& service,
                         QVDisplayObject*) override {
        // The details in the reset test start with the service "box", so this check fails if a
        // control is recomputed before its detail has been switched to "none".
        EXPECT_EQ(service, "none");
        calls << control;
        return 0;
    }
};

} // namespace

// The rows sit on both sides of each limit. For type 17 the listed profiles alone count: 29 may
// still be copied, 30 may not. For types 51 and 52 the other profiles are added: 39 + 60 = 99
// passes and 40 + 60 = 100 is refused. Type 50, and mode 2 with type 17, pass with 150 listed.
TEST(EditWindowRules, CopyLimits) {
    const struct {
        qint64 mode, type, others;
        qsizetype listed;
        // A profile that is not the user's own cannot be copied, and no tooltip explains it; only
        // the count limits supply a tooltip key.
        bool mine;
        // The destination of the selected profile, empty when the selected id is not in the list.
        // Destination 3 blocks the copy without a tooltip. An empty one blocks it only when
        // nothing is listed: 0 listed is refused, 5 listed is allowed.
        std::optional<qint64> destination;
        bool enabled;
        const char* tip;
    } cases[] = {
        {0, 17, 0, 29, true, 0, true, ""},
        {0, 17, 0, 30, true, 0, false, "IDS_TITLE_COPY_TOOLTIP"},
        {0, 51, 40, 60, true, 0, false, "IDS_TITLE_COPY_TOOLTIP_HARRIER"},
        {0, 51, 39, 60, true, 0, true, ""},
        {0, 52, 0, 99, true, 0, true, ""},
        {0, 52, 0, 100, true, 0, false, "IDS_TITLE_COPY_TOOLTIP_HARRIER"},
        {0, 50, 0, 150, true, 0, true, ""},
        {2, 17, 0, 150, true, 0, true, ""},
        {3, 19, 0, 150, true, 3, false, ""},
        {0, 50, 0, 150, true, 3, false, ""},
        {0, 17, 0, 5, false, 0, false, ""},
        {0, 17, 0, 0, true, std::nullopt, false, ""},
        {0, 17, 0, 5, true, std::nullopt, true, ""}, // a selected id that is not listed
    };
    for (const auto& c : cases) {
        // The fifth argument is true in each row, so a change to how it is handled would not show
        // up here.
        const CopyMenuState s =
            copyMenuState(c.mode, c.type, c.others, c.listed, true, c.mine, c.destination);
        EXPECT_EQ(s.enabled, c.enabled) << c.type << " " << c.listed;
        EXPECT_EQ(s.toolTipKey, QString::fromLatin1(c.tip)) << c.type << " " << c.listed;
    }
}

// Codes 16 and 4112 differ by exactly 4096 and lead to the same alert, but only the smaller one
// asks for a sync answer. The same offset separates 48 from 4144 and 25 from 4121, so a new code
// should be tried in both forms.
TEST(EditWindowRules, SaveResultCodes) {
    using K = SaveResultAlert::Kind;
    const struct {
        qint64 code;
        // Whether the profile has unsaved edits. It decides how code 32 is taken: without edits it
        // counts as a success, with edits it becomes a manager error that needs a sync answer.
        bool changed;
        bool success;
        K kind;
        // The number the alert shows, which need not be the code that came in: 16 and 4112 are
        // both shown as 23, while the other failing rows keep their own number.
        qint64 shown;
        bool sync;
    } cases[] = {
        {0, true, true, K::none, 0, false},
        {32, false, true, K::none, 0, false}, // an icon code without unsaved edits is a success
        {4144, false, true, K::none, 0, false},
        {32, true, false, K::managerError, 32, true},
        {48, true, false, K::managerError, 48, true},
        {16, true, false, K::uiError, 23, true},
        {4112, true, false, K::uiError, 23, false},
        {19, false, false, K::managerError, 19, true},
        {25, false, false, K::version, 25, false},
        {4121, false, false, K::version, 4121, false},
        {4130, false, false, K::managerError, 4130, false},
        {4099, false, false, K::managerError, 4099, false},
        {20, false, false, K::storeError, 20, false},
        {1, false, false, K::storeError, 1, false},
        {40, false, false, K::storeError, 40, false},
        {12, false, false, K::none, 12, false}, // no case of its own: the indicator only closes
        {9999, false, false, K::none, 9999, false},
    };
    for (const auto& c : cases) {
        const SaveResultAlert r = saveResultAlert(c.code, c.changed);
        EXPECT_EQ(r.success, c.success) << c.code;
        EXPECT_EQ(r.kind, c.kind) << c.code;
        // On success no alert appears and the table's 0 is only a filler, so the number is
        // compared for failures alone.
        if (!c.success) EXPECT_EQ(r.code, c.shown) << c.code;
        EXPECT_EQ(r.syncAnswer, c.sync) << c.code;
    }
}

// The notice needs all conditions at once: the Arabic interface, type 19, firmware not later than
// "0H00", and the notice not turned off. The rows below the firmware cases break one condition at
// a time while the others hold.
TEST(EditWindowRules, ArabicNotice) {
    const struct {
        bool arabic;
        qint64 type;
        // Compared as text, not as a number: "0G99" sorts before "0H00" because G comes before H,
        // whatever digits follow. Lower case h has a higher character code than H, so "0h00"
        // counts as later.
        const char* firmware;
        bool off;
        bool shown;
    } cases[] = {
        {true, 19, "0H00", false, true}, // equal is not later
        {true, 19, "0G99", false, true},  {true, 19, "0H01", false, false},
        {true, 19, "0h00", false, false}, // by character code, lower case sorts later
        {true, 19, "0H00", true, false},  // turned off
        {true, 17, "0H00", false, false}, {false, 19, "0H00", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(needsArabicNotice(c.arabic, c.type, QString::fromLatin1(c.firmware), c.off), c.shown)
            << c.type << " " << c.firmware;
}

// The default name is put together from the destination, the document type and, for destination 2,
// the external service. Each row changes one of these, and a shared folder ends up with no default
// name at all.
TEST(EditWindowRules, DefaultNames) {
    const auto object = [](qint64 destination, qint64 docType, std::optional<QString> service) {
        QVDisplayObject d;
        // The parts are created only where the object does not bring them along, so the builder
        // works whether or not a default constructed object already owns its controls.
        if (!d.Destination) d.Destination = ControlPtr::create();
        if (!d.DocType) d.DocType = ControlPtr::create();
        d.Destination->value = destination;
        d.DocType->value = docType;
        if (!d.QCloudConfig) d.QCloudConfig = QSharedPointer<QVCloudConfigObject>::create();
        if (!d.QCloudConfig->ExternalService) d.QCloudConfig->ExternalService = ControlPtr::create();
        d.QCloudConfig->ExternalService->strValue = service;
        return d;
    };
    const QString receipt = localizedString(QStringLiteral("IDS_DOCTYPE_RECEIPT_SIMPLE"));
    // The general word for a service, expected both when the service is "none" and when its name
    // is unknown, as with "Nowhere". An unknown name never appears in the profile name itself.
    const QString service = localizedString(QStringLiteral("IDS_DESTINATION_SERVICE"));
    const struct {
        const char* what;
        QVDisplayObject d;
        // The same value 3 is passed in each row, including those whose own type is 0. These still
        // get the automatic name and not the receipt one, so the object's own type decides the
        // wording here.
        qint64 autoType;
        QString name;
    } cases[] = {
        {"folder, automatic", object(0, 0, std::nullopt), 3,
         localizedString(QStringLiteral("IDS_NAME_AUTO_FOLDER"))},
        {"folder, receipts", object(0, 3, std::nullopt), 3, "Folder (" + receipt + ")"},
        {"service none, receipts", object(2, 3, QStringLiteral("none")), 3, receipt + " to " + service},
        {"unknown service, automatic", object(2, 0, QStringLiteral("Nowhere")), 3, service + " (automatic)"},
        {"network folder", object(4, 3, std::nullopt), 3, "Network folder (" + receipt + ")"},
        {"shared folder", object(1, 3, std::nullopt), 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonFuncForEdit::getProfileName(c.d, c.autoType), c.name) << c.what;
}

TEST(EditWindowRules, EScanModeNotice) {
    QVProfile p;
    p.Configs = {QVConfig{}, QVConfig{}};
    EXPECT_FALSE(needsEScanModeNotice(p, false));
    // Only the second of the two configurations is changed, which shows that the check goes
    // through the list and does not stop at the first entry.
    p.Configs[1].EScanMode = 1;
    EXPECT_TRUE(needsEScanModeNotice(p, false));
    // The second argument suppresses the notice even though a configuration still calls for it.
    EXPECT_FALSE(needsEScanModeNotice(p, true));
    // Never supported on a Finchi, elsewhere only in Japan.
    EXPECT_FALSE(NSProfileMethods::shared().eScanModeSupportCheck(31));
}

TEST(EditWindowRules, SharePointSettingsReady) {
    const struct {
        bool configured;
        // The value read from the settings. An invalid variant stands for a settings file that
        // does not exist. Rows with a plain int and with a 64-bit integer make sure that both
        // integer types are accepted, while the text "0" is refused although it could be
        // converted.
        QVariant shown;
        bool ready;
    } cases[] = {
        {false, QVariant(), false}, // no settings file
        {false, QVariant(qint64(0)), true},
        {false, QVariant(2), true},
        {false, QVariant(qint64(1)), false},
        {false, QVariant(QStringLiteral("0")), false}, // not an integer
        {true, QVariant(qint64(1)), true},             // a configured launch entry passes whatever
        {true, QVariant(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sharePointSettingsReady(c.configured, c.shown), c.ready)
            << c.shown.toString().toStdString();
    // Only the end of the domain is compared, so the part in front of it may differ without
    // failing the test.
    EXPECT_TRUE(sharePointSettingsDomain().endsWith(".HandOffSharePointOnlineSetting"));
}

TEST(EditWindowRules, PagingStaysWithinTheEnds) {
    // One page step moves 50 points: from 0 to 50, with content 900 wide in a view of 630.
    EXPECT_EQ(pagedX(0, 900, 630, true), 50);
    // The step would reach 300, but the last position that still fills the view is 900 - 630 =
    // 270.
    EXPECT_EQ(pagedX(250, 900, 630, true), 270);
    // Backwards the step would give 30 - 50 = -20, which is held at 0.
    EXPECT_EQ(pagedX(30, 900, 630, false), 0);
    // Content narrower than the view would give a negative end, 500 - 630 = -130. The position
    // must stay at 0 and not follow that value.
    EXPECT_EQ(pagedX(0, 500, 630, true), 0);
    EXPECT_EQ(editHelpTopic(3), "ope_screen_profile_edit_qcloud");
    EXPECT_EQ(editHelpTopic(4), "ope_screen_profile_edit");
    EXPECT_EQ(QVEditProfileWindowController::tutorialStepCount(true), 7);
    EXPECT_EQ(QVEditProfileWindowController::tutorialStepCount(false), 6);
}

TEST(ProfileList, WheelPagesOnlyPastFiftyAndAStillEventRestarts) {
    app();
    ProfileListView list;
    QList<ListPageEvent> pages;
    // The list does not page by itself; it hands each request to this callback. Collecting the
    // events lets the test count pages without a window controller.
    list.changeCollectionPage = [&](const ListPageEvent& e) { pages << e; };
    // Movements are summed up: 30 + 20 = 50 does not page yet, and the 1 that follows makes 51 and
    // does. After a page the sum is back at 0, so one long swipe needs another 50 points and more
    // for the next page.
    list.scrollWheelEvent(0, 0, 30);
    list.scrollWheelEvent(0, 0, 20); // exactly 50
    EXPECT_TRUE(pages.isEmpty());
    list.scrollWheelEvent(0, 0, 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(list.scrollPosition, 0);
    list.scrollWheelEvent(1, -40, 0);
    list.scrollWheelEvent(1, 0, 0); // no movement: the sum starts again
    // With the still event in between, the sum is -40 again. Without the restart it would be -80
    // here and a page would already have been sent.
    list.scrollWheelEvent(1, -40, 0);
    EXPECT_EQ(pages.size(), 1);
    // The sum is now -60, past the limit in the other direction. The sign is kept in the event,
    // which tells the receiver which way to page.
    list.scrollWheelEvent(1, -20, 0);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_LT(pages.last().deltaX, 0);
    // Arrow keys page and never reach the key handler; other keys do.
    int keys = 0;
    list.keyDownAction = [&](QKeyEvent*) { ++keys; };
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(pages.size(), 3);
    // A page requested by key carries the number 123 for the Left key, not Qt's own key value, so
    // a receiver must compare against that number.
    EXPECT_EQ(pages.last().keyCode, 123);
    QTest::keyClick(&list, Qt::Key_Down);
    // A count of 1 after Left and Down means that Left stopped at the list, while Down went on to
    // the handler.
    EXPECT_EQ(keys, 1);
}

// The arguments after the type are selected, hovered, icon name, colour number and the dark
// appearance. Checking the plain result of this function keeps the colour rules testable without
// painting a tile.
TEST(ProfileList, TileLooks) {
    const QColor orange = color(UserColor::orange, false);
    // The orange tile, unselected and selected, in the standard style.
    TileLook l = tileLook(17, false, false, "003", 2, false);
    // Unselected, the user's colour fills the back of the icon on a dark tile and there is no
    // circle. Selected, the tile turns light, the back turns white and the colour moves into a
    // circle with a line width of 2.
    EXPECT_EQ(l.fill, QColor(64, 64, 64));
    EXPECT_EQ(l.nameColor, QColor(Qt::white));
    EXPECT_EQ(l.backColor, orange);
    EXPECT_FALSE(l.circleColor);
    l = tileLook(17, true, false, "003", 2, true); // the standard style ignores the appearance
    EXPECT_EQ(l.fill, QColor(217, 217, 217));
    EXPECT_EQ(l.nameColor, QColor(26, 26, 26));
    EXPECT_EQ(l.backColor, QColor(Qt::white));
    EXPECT_EQ(l.circleColor, orange);
    EXPECT_EQ(l.circleLineWidth, 2);
    EXPECT_EQ(tileLook(-1, false, true, "003", 2, false).fill, QColor(102, 102, 102));
    // 094 is green in every state, also without a colour; a colour outside 1-9 gives none.
    for (bool sel : {false, true}) {
        // Colour 0 would normally give neither a back nor a circle, so the green can only come
        // from the icon name.
        l = tileLook(19, sel, false, "094", 0, false);
        EXPECT_EQ(l.backColor, QColor(44, 160, 28));
        EXPECT_EQ(l.circleColor, QColor(44, 160, 28));
    }
    // 10 is the first number above the valid colours, so this checks the upper bound itself.
    l = tileLook(19, true, false, "003", 10, false);
    EXPECT_FALSE(l.backColor);
    EXPECT_FALSE(l.circleColor);
    // Tamarack: the gradient unless hovered, the highlight only selected with a colour.
    l = tileLook(51, true, false, "003", 2, false);
    // In this style both effects show together only for a tile that is selected, coloured and not
    // hovered. The next two checks take away first the selection and the plain state, then the
    // colour.
    EXPECT_TRUE(l.gradient && l.highlight);
    EXPECT_EQ(l.nameColor, QColor(102, 102, 102));
    l = tileLook(52, false, true, "003", 2, false);
    EXPECT_FALSE(l.gradient || l.highlight);
    EXPECT_FALSE(tileLook(51, true, false, "003", 0, false).highlight);
}

// Tinting an icon is work that belongs to a change of state, not to painting. The test counts
// calls of the replaceable tint function while the tile is drawn several times.
TEST(ProfileList, PaintingNeverTints) {
    app();
    int tints = 0;
    auto& tint = QVEditProfileListItemBackView::tintFunction();
    // The tint function is shared by all tiles, so a copy is kept, and it has to be put back
    // before the test ends. The replacement refers to local variables that are gone afterwards.
    const auto saved = tint;
    tint = [&](UserColor c, const QString& n, bool s) {
        ++tints;
        return saved(c, n, s);
    };
    QVEditProfileListItemBackView tile;
    tile.iconName = "003";
    tile.iconColor = 2;
    tile.setBSelect(true);
    // Icon name, colour and selection have all been set by now, yet the icon was tinted once and
    // not once per assignment.
    EXPECT_EQ(tints, 1);
    // Grabbing a widget renders it into a pixmap through its paint code, so this forces three real
    // paints without showing a window.
    for (int i = 0; i < 3; ++i)
        (void)tile.grab();
    tile.bHover = true;
    (void)tile.grab();
    // Hovering changes the look of the tile but not its icon, so the tinted picture already held
    // is used again.
    EXPECT_EQ(tints, 1);
    tint = saved;
}

// The rule moves "060" from its place after "055" to just before "099", and drops icons the device
// may not use. With 402 both "093" and "094" stay, with 1 only "093" stays, and with false as the
// second argument both go, even for 402.
TEST(IconWindow, ReorderRule) {
    const QStringList list{"001", "055", "060", "092", "093", "094", "097", "099"};
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, true, 402),
              (QStringList{"001", "055", "092", "093", "094", "097", "060", "099"}));
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, true, 1),
              (QStringList{"001", "055", "092", "093", "097", "060", "099"}));
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, false, 402),
              (QStringList{"001", "055", "092", "097", "060", "099"}));
    // This list has neither "093" nor "099" and comes back untouched: "060" keeps its place and
    // nothing is dropped. Callers therefore cannot rely on the new order for an incomplete list.
    const QStringList missing{"001", "055", "060", "092", "094", "097"};
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(missing, true, 402), missing);
}

TEST(FormControls, FocusScrollsIntoViewAndTheCoverSwallowsInput) {
    app();
    QScrollArea area;
    area.resize(200, 100);
    // No parent is given, because the scroll area takes ownership when the widget is set below.
    auto* inner = new QWidget;
    inner->resize(180, 600);
    auto* field = new QVTextfieldForProfile(inner);
    // The view is 100 high and the field starts at 500, so it can only be seen after scrolling.
    field->setGeometry(10, 500, 100, 24);
    // A plain line edit at the top takes the focus first, so that focusing the field later is a
    // real change and sends a focus event.
    auto* first = new QLineEdit(inner);
    first->setGeometry(10, 5, 100, 24);
    area.setWidget(inner);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    first->setFocus();
    // Showing the area and moving the focus may already have scrolled it. Starting from 0 makes
    // sure that the movement seen below comes from the field.
    area.verticalScrollBar()->setValue(0);
    field->setFocus(Qt::OtherFocusReason);
    // This polls for a while, so the scrolling may also happen in a later pass of the event loop.
    QTRY_VERIFY(area.verticalScrollBar()->value() > 0);

    QWidget host;
    host.resize(300, 400);
    auto* under = new QLineEdit(&host);
    under->setGeometry(10, 10, 100, 24);
    // Among siblings the one created last lies on top, so the cover has to be created after the
    // line edit to lie over it.
    auto* cover = new DisableCoverView(&host);
    cover->setGeometry(0, 0, 300, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The label's lower edge is 400 - 280 = 120 from the top, and with a height of 50 its upper
    // edge is at 70.
    EXPECT_EQ(cover->label()->geometry(), QRect(0, 70, 300, 50)); // 280 from the bottom edge
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClicks(cover, "abc");
    // The event is built by hand so that its accepted flag can be read afterwards. An event that
    // the cover ignored would be passed on to its parent.
    QWheelEvent wheel(QPointF(20, 20), cover->mapToGlobal(QPointF(20, 20)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(cover, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_TRUE(under->text().isEmpty());
    EXPECT_FALSE(under->hasFocus());
}

namespace {
// A control that needs 95 points.
struct Wants95 : QWidget {
    QSize sizeHint() const override { return {95, 20}; }
};
} // namespace

TEST(CommonFuncForEdit, ControlWidthAndErrorChange) {
    app();
    Wants95 w;
    w.setGeometry(200, 0, 100, 20);
    CommonFuncForEdit::updateControlPos(&w, 0);
    // With no margin the 95 points fit into the present width of 100, so neither the width nor the
    // position changes.
    EXPECT_EQ(w.geometry(), QRect(200, 0, 100, 20));
    CommonFuncForEdit::updateControlPos(&w, 10);
    // With a margin of 10 on both sides the control needs 95 + 20 = 115 points. It grows to the
    // left: the right edge stays at 300, so x becomes 300 - 115 = 185 and controls to its right
    // are not covered.
    EXPECT_EQ(w.geometry(), QRect(185, 0, 115, 20));

    WndActionParam failed;
    failed.error = WndActionError{WndActionError::Kind::manager, 5};
    // Builds a state tree with just the common slice. Without a status the key is left out
    // altogether, which is not the same as a status that holds no error.
    const auto tree = [](const std::optional<WndActionParam>& status) {
        QVariantMap common;
        if (status) common.insert(COMMON_KEY_WINDOW_STATUS, QVariant::fromValue(*status));
        return QVariant(QVariantMap{{kProfileCommonKey, common}});
    };
    EXPECT_TRUE(CommonFuncForEdit::commonHaveError(QVariant(QVariantMap{}), tree(failed)));
    // The check reports a change into an error, not the error as such. The same failure in the old
    // and the new state gives false, so one error is not announced again at each later state
    // update.
    EXPECT_FALSE(CommonFuncForEdit::commonHaveError(tree(failed), tree(failed)));
    EXPECT_FALSE(CommonFuncForEdit::commonHaveError(QVariant(), tree(WndActionParam{})));
}

TEST(CommonFuncForEdit, ToolTipsOnlyForTheProfileWindows) {
    app();
    settingform::QVProfileContentController form;
    form.profileWndID = QVProfileWndID::EditProfile;
    form.loadViewIfNeeded();
    ASSERT_TRUE(form.popDestination);
    // A marker text that the update would not produce itself, so it shows whether the tooltip was
    // touched at all.
    form.popDestination->setToolTip("before");
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->Destination->value = 4;
    // The form and the display object are the same in both calls. Only the window id differs, so
    // it alone decides whether tooltips are written.
    CommonFuncForEdit::addEditWndStateUpdateForNP(&form, *d, QVProfileWndID::Scan);
    EXPECT_EQ(form.popDestination->toolTip(), "before");
    CommonFuncForEdit::addEditWndStateUpdateForNP(&form, *d, QVProfileWndID::EditProfile);
    EXPECT_NE(form.popDestination->toolTip(), "before");
}

TEST(CommonFuncForEdit, CloudResetRecomputesTenControlsPerDetailThenSendsOneAction) {
    app();
    // These are static because the reducer joins the shared store, which lives longer than this
    // test; references to ordinary locals would be left dangling. The lock is needed because the
    // reducer runs on the store's queue while the test reads the values on its own thread.
    static std::mutex lock;
    static int actions = 0;
    static QString lastService;
    ProfileStore::appendProfileReducers(
        ProfileStore::shared().get(),
        {qv::redux::Reducer<qv::redux::StateDict>::make(
            "EditProfile", [](const std::optional<qv::redux::StateDict>& s, const qv::redux::Action& a) {
                // Other actions pass through the same reducer, so only the one that carries the
                // new display object is counted.
                if (a.type() == QLatin1String(add_edit_actions::UpdateDisplayObject)) {
                    std::lock_guard guard(lock);
                    ++actions;
                    const auto d = a.payload().value<AddEditPayload>().displayObject;
                    // The third detail is read on purpose: if the action were sent after the first
                    // detail, its service would still be "box". The index relies on the three
                    // details created below.
                    lastService =
                        d->DocDetails.value(2)->QCloudConfig->ExternalService->strValue.value_or("");
                }
                // The state is handed back unchanged, so the reducer only watches and does not
                // alter what other reducers see.
                return s;
            })});
    auto d = QSharedPointer<QVDisplayObject>::create();
    // Each detail starts with a service and a folder, so a detail that the reset skipped would be
    // noticed.
    for (int t = 1; t <= 3; ++t) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->QCloudConfig->ExternalService->strValue = "box";
        detail->QCloudConfig->FolderPath->strValue = "/x";
        d->DocDetails << detail;
    }
    CountingCloud cloud;
    CommonFuncForEdit::updateCurrentDisplayObject(d, cloud);
    // Three details with ten controls each make 30 calls. This is asserted first because the
    // slices below are only meaningful at that length.
    ASSERT_EQ(cloud.calls.size(), 30);
    // Calls 0 to 9 belong to the first detail and 20 to 29 to the third, each in the fixed order
    // of the reset list. One detail is therefore finished before the next one begins.
    EXPECT_EQ(cloud.calls.mid(0, 10), CommonFuncForEdit::cloudResetControls());
    EXPECT_EQ(cloud.calls.mid(20, 10), CommonFuncForEdit::cloudResetControls());
    EXPECT_EQ(d->DocDetails[1]->QCloudConfig->FolderPath->strValue, QString());
    // An empty block run synchronously on the store's queue returns only after the work queued
    // before it, so the reducer has seen the action by the time the counters are read.
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(lock);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(lastService, "none");
}

namespace {

// The controller with its GUI step reachable: a test hands it slices as the store would.
struct Probe : QVEditProfileWindowController {
    // Calls the step directly instead of dispatching to the store, so a test can check the
    // controller right after the call without waiting for the queue.
    void apply(const EditProfileState& s) {
        updateOnMain({}, QVariantMap{{"slice", QVariant::fromValue(s)}, {"error", false}});
    }
};

// The id is also used as the setting name, so the text on a tile tells which profile it presents.
QVProfile owned(const QString& id, const QString& user, const QString& icon = "003", qint64 colour = 2) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = id;
    p.UserID = user;
    p.ProfileIcon = icon;
    p.UserColor = colour;
    return p;
}

// The common slice of a user "me", seeded through a reducer of its own.
void seedCommon() {
    // The store is shared by all tests in the process and reducers can only pile up in it, so the
    // reducer is added once, however often this function is called.
    static bool added = false;
    if (!added) {
        added = true;
        ProfileStore::appendProfileReducers(
            ProfileStore::shared().get(),
            {qv::redux::Reducer<qv::redux::StateDict>::make(
                "TestSeed", [](const std::optional<qv::redux::StateDict>& s, const qv::redux::Action& a) {
                    qv::redux::StateDict tree = s.value_or(qv::redux::StateDict{});
                    // Actions other than the seed leave the tree as it is, so the seeded slice
                    // survives whatever the tests dispatch later.
                    if (a.type() != QLatin1String("seed-common")) return std::optional(tree);
                    QVComSetting common;
                    // This id is what makes a profile count as the user's own; the tests give the
                    // same "me" to owned().
                    common.UserID = "me";
                    QVDevice device;
                    tree.insert(
                        kProfileCommonKey,
                        QVariantMap{{COMMON_KEY_COMMON, QVariant::fromValue(common)},
                                    {COMMON_KEY_SELECTDEVICE, QVariant::fromValue(device)},
                                    {COMMON_KEY_DEVICES, QVariant::fromValue(QList<QVDevice>{device})}});
                    return std::optional(tree);
                })});
    }
    // Sent on each call, not just the first, so that every test starts from the same common slice
    // even if an earlier one has changed it.
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>("seed-common", "TestSeed"));
    // Waits until the seed has gone through the queue; a controller prepared before that could
    // still meet the old slice.
    ProfileStore::registry().queue()->sync([] {});
}

// Expects at least one profile, because the selection is taken from the first entry. Both profile
// lists get the same content, and the device's mode and type decide how the controller filters
// them.
EditProfileState listed(qint64 mode, qint64 type, const QList<QVProfile>& profiles) {
    EditProfileState s = freshEditProfileState();
    s.qvDevice.DeviceMode = mode;
    s.qvDevice.DeviceType = type;
    s.mainProfile = profiles;
    s.qvAllProfiles = profiles;
    s.selectProfileID = profiles.first().ProfileID;
    return s;
}

} // namespace

TEST(EditWindowListener, ListShowsOnlyTheUsersProfilesForSharedScannersAndHarriers) {
    app();
    seedCommon();
    // The foreign profile stands in the middle, so a filtered list has to close the gap: "b" moves
    // from the third tile to the second.
    const QList<QVProfile> mixed{owned("a", "me", "093", 0), owned("x", "other"),
                                 owned("b", "me", "004", 12)};
    const struct {
        qint64 mode, type;
        int tiles;
    } cases[] = {{0, 17, 3}, {2, 17, 2}, {3, 19, 2}, {0, 51, 2}};
    // Only mode 0 with type 17 shows all three profiles; either shared mode, or type 51, leaves
    // the two that belong to "me".
    for (const auto& c : cases) {
        Probe p;
        p.prepareShowWindow({});
        p.apply(listed(c.mode, c.type, mixed));
        // The controller keeps the full list and filters only what the view shows. An index into
        // the visible tiles is therefore not always an index into this list.
        EXPECT_EQ(p.arrMain.size(), 3) << c.mode << " " << c.type;
        ASSERT_EQ(p.proView()->numberOfItems(0), c.tiles) << c.mode << " " << c.type;
        EXPECT_TRUE(p.tile(0)->bSelect());
        if (c.type == 51) {
            // A Harrier that is not AE: "093" shows as "001", a colour outside 1-9 as white.
            EXPECT_EQ(p.tile(0)->iconName, "001");
            // The second tile is "b", whose colour 12 lies outside the valid range and is replaced
            // by 9.
            EXPECT_EQ(p.tile(1)->iconColor, 9);
        }
        // Off the store before the controller goes, as its owner does.
        p.removeReduxListener();
    }
}

TEST(EditWindowListener, WaitIndicatorAndTheMergedProfile) {
    app();
    seedCommon();
    Probe p;
    p.prepareShowWindow({});
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    // The indicator is shared per window id and may still carry a count from elsewhere, so it
    // starts from zero here.
    indicator.clearCount(false);
    QStringList fetched;
    // Takes the place of the cloud request and notes whose information was asked for, so the test
    // can tell whether a selection led to one.
    p.getCloudInfoForEdit = [&](const QVProfile& profile, const QString&) { fetched << profile.ProfileID; };
    EditProfileState s = listed(0, 17, {owned("a", "me"), owned("b", "me")});
    s.bWaitControlShow = true;
    p.apply(s);
    p.apply(s); // already showing: not a second time
    EXPECT_EQ(indicator.IndicatorCount(), 1);
    s.bWaitControlShow = false;
    p.bWindowClose = true;
    p.apply(s);
    // The wait flag has gone down, but while the window is closing the update leaves the indicator
    // alone.
    EXPECT_EQ(indicator.IndicatorCount(), 1);
    p.bWindowClose = false;
    // The window counts as open again, a merge is under way, and the next slice selects another
    // profile. That one slice has to end the waiting, clear the merge flag and select "b".
    p.bMerging = true;
    s.selectProfileID = "b";
    p.apply(s);
    EXPECT_EQ(indicator.IndicatorCount(), 0);
    EXPECT_FALSE(p.bMerging);
    // The merged profile is selected as it came from the cloud: it is not asked of the cloud again.
    EXPECT_TRUE(fetched.isEmpty());
    // The merge flag is already cleared at this point, so a second pass with the same slice must
    // not take "b" for a newly selected profile and ask the cloud after all.
    p.apply(s);
    EXPECT_TRUE(fetched.isEmpty());
    // An empty list hides the form; Save follows the NP cover.
    p.apply(listed(0, 17, {owned("a", "me")}));
    EditProfileState none = freshEditProfileState();
    p.apply(none);
    EXPECT_FALSE(p.profileContentController()->isVisible());
    EXPECT_TRUE(p.btnSave()->isEnabled());
    p.removeReduxListener();
}

// After the strip takes a new size its tiles present their profiles again and the selection comes
// back into view; a right-to-left strip is first placed on the selection, once per opening.
TEST(EditWindowListener, TheStripComesBackToTheSelectionAfterItTakesANewSize) {
    app();
    seedCommon();
    // Enough tiles to make the strip wider than the view; otherwise nothing could scroll. This is
    // asserted further down, where the scroll bar's maximum must be above 0.
    QList<QVProfile> many;
    for (int i = 0; i < 14; ++i)
        many << owned(QStringLiteral("p%1").arg(i), "me");
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "right to left" : "left to right");
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        // A shared pointer built from null and a deleter still runs the deleter at the end of the
        // scope. That makes it a guard which also works when an ASSERT leaves the test early.
        const std::shared_ptr<void> restore(nullptr, [](void*) { resetProfileEnvironment(); });
        // Locals are destroyed in reverse order: first the guard below takes the controller off
        // the store and hides its window, then the controller goes, and the language is reset
        // last, when nothing uses it any more.
        Probe p;
        // Off the store before the controller goes, as its owner does.
        const std::shared_ptr<void> off(nullptr, [&p](void*) {
            p.removeReduxListener();
            p.window()->hide();
        });
        p.prepareShowWindow({});
        p.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.window()));
        EditProfileState s = listed(0, 17, many);
        // Item 11 of fourteen lies far enough along the strip to be out of view when the bar
        // stands at 0.
        s.selectProfileID = "p11";
        p.apply(s);
        QScrollBar* bar = p.profileContentView()->horizontalScrollBar();
        QWidget* viewport = p.profileContentView()->viewport();
        const auto shownAt = [&](int item) {
            QWidget* t = p.tile(item);
            // Gives the tile's rectangle in the coordinates of the visible area. Without a tile
            // the result is a null rectangle, which QRect never counts as contained, so a tile
            // that is not there reads as out of view.
            return t ? QRect(t->mapTo(viewport, QPoint(0, 0)), t->size()) : QRect();
        };
        const auto inView = [&](int item) { return viewport->rect().contains(shownAt(item)); };
        // All three conditions have to hold together: the selection is set again, the tile shows
        // its own name and not a stale text, and it lies completely inside the view.
        const auto back = [&] {
            return p.proView()->selectionIndexPaths() == QVIndexPathSet{QVIndexPath{0, 11}} &&
                   p.tile(11)->textField()->text() == "p11" && inView(11);
        };
        // Layout, selection and scrolling are spread over several passes of the event loop, so the
        // state is polled for up to 20 seconds. The message prints the positions, because a bare
        // timeout would not say which condition was not met.
        ASSERT_TRUE(QTest::qWaitFor(back, 20000))
            << "value " << bar->value() << " of " << bar->maximum() << ", tile at " << shownAt(11).x()
            << ", strip " << p.proView()->width() << ", selected "
            << p.proView()->selectionIndexPaths().size();
        ASSERT_GT(bar->maximum(), 0) << "fourteen tiles do not fit";
        // Only a right-to-left strip uses up the flag for the first placement. Left to right it
        // stays true, since no such placement takes place there.
        if (arabic)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !p.isFirstWindowOpen; }, 20000))
                << "placed once the strip had its first size";
        else
            EXPECT_TRUE(p.isFirstWindowOpen);
        // The strip changes size with the selection out of view, a tile showing something stale.
        const auto changeSize = [&](int scrollTo) {
            bar->setValue(scrollTo);
            // Undoes by hand what the controller has to restore. Selection, text and scroll
            // position are all wrong before the resize, so none of the later checks can pass on
            // leftovers.
            p.proView()->selectItems({});
            p.tile(11)->textField()->setText("stale");
            // The fixed size forces a resize event; the extra 75 points make sure that the new
            // size differs on each call.
            p.proView()->setFixedSize(p.proView()->width() + 75, p.proView()->height());
        };
        changeSize(0);
        ASSERT_FALSE(inView(11));
        ASSERT_TRUE(QTest::qWaitFor(back, 20000));
        if (!arabic) continue;
        // At a new opening the selection, though in view, is placed again: at the strip's left edge.
        p.isFirstWindowOpen = true;
        // At the end of the strip the selected tile is already visible, so merely scrolling it
        // into view would move nothing. The left edge of 0 checked below can then only come from
        // the first placement.
        changeSize(bar->maximum());
        ASSERT_TRUE(inView(11));
        ASSERT_TRUE(QTest::qWaitFor(back, 20000));
        EXPECT_EQ(shownAt(11).left(), 0);
        EXPECT_FALSE(p.isFirstWindowOpen);
        // Not again in the same opening.
        changeSize(bar->maximum());
        ASSERT_TRUE(QTest::qWaitFor(back, 20000));
        // The flag was used up by the placement before, so the selection is only brought into
        // view. It already is, and the bar stays at its end.
        EXPECT_EQ(bar->value(), bar->maximum());
    }
}

// The AI notice lays its one-line texts out as 450 by 148 points, bottom up, and each click posts the
// choice; the Arabic-text check box stores 1 and then 0.
TEST(AINotices, NoticeLayoutChoicesAndTheArabicCheckBox) {
    app();
    QVPDFCanUseAIView view;
    EXPECT_EQ(view.size(), QSize(450, 148));
    // Points above the bottom edge: msgSecond 5-25, radioNotChange 33-58, descOneClick 66-86,
    // radioOneClick 90-115, title 123-143.
    const struct {
        QWidget* w;
        int x, bottom, top;
    } rows[] = {{view.msgSecond, 5, 5, 25},
                {view.radioNotChange, 15, 33, 58},
                {view.descOneClick, 25, 66, 86},
                {view.radioOneClick, 15, 90, 115},
                {view.pdfCanUseAITitle, 5, 123, 143}};
    for (const auto& r : rows) {
        // Qt counts from the top and the table from the bottom. QRect's bottom is the last pixel
        // inside, hence the extra 1: a row at y 123 with height 20 has bottom 142, and 148 - 142 -
        // 1 = 5, while its upper edge is 148 - 123 = 25.
        EXPECT_EQ(r.w->x(), r.x) << qPrintable(r.w->objectName());
        EXPECT_EQ(148 - r.w->geometry().bottom() - 1, r.bottom);
        EXPECT_EQ(148 - r.w->y(), r.top);
    }
    // The tag and the checked button must agree from the start, since nothing has been posted yet
    // that could bring them together.
    EXPECT_EQ(view.selTag, 2);
    EXPECT_TRUE(view.radioOneClick->isChecked());

    QList<int> posted;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("clickMsgRadioAction"), nullptr,
        [&](const qv::Notification& n) { posted << n.userInfo.value("state").toInt(); });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A radio button reacts only over its indicator and text, not over its whole width. The click
    // is therefore aimed near the left end and not at the centre.
    QTest::mouseClick(view.radioNotChange, Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseClick(view.radioOneClick, Qt::LeftButton, {}, QPoint(8, 12));
    // The observer refers to a local list, so it has to be removed before the test ends; a later
    // notification would write into memory that is gone.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    // The first button posts 1 and the second 2, the same numbering as the tag, which is back at 2
    // after the second click.
    EXPECT_EQ(posted, (QList<int>{1, 2}));
    EXPECT_EQ(view.selTag, 2);

    QVHCheckArabicTextView check;
    EXPECT_EQ(check.height(), 35);
    EXPECT_FALSE(check.checkBox()->isChecked());
    const QString key = QLatin1String(PROFILE_KEY_BSHOWARABICMSGAGAIN);
    check.checkBox()->click();
    EXPECT_EQ(qv::Defaults::standard()->value(key).toLongLong(), 1);
    check.checkBox()->click();
    EXPECT_EQ(qv::Defaults::standard()->value(key).toLongLong(), 0);
    // A key that was never written also converts to 0. This check shows that unticking stores a
    // real 0 and does not remove the entry.
    EXPECT_TRUE(qv::Defaults::standard()->value(key).isValid());
}

// Pictures of the AI notice, left to right and in the Arabic interface, where its rows are mirrored.
TEST(AINotices, Pictures) {
    app();
    // Fusion is drawn by Qt itself, not by the platform, which keeps the pictures comparable
    // between machines. The fixed font does the same for the text.
    QApplication::setStyle(QStringLiteral("Fusion"));
    qv::testing::useGoldenFont();
    for (const bool arabic : {false, true}) {
        // The default locale has to be set before the view is created, because the view takes its
        // direction from the interface language at hand.
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        // Declared before the host, so the locale is reset only after the widgets of this round
        // are gone.
        const std::shared_ptr<void> restore(nullptr, [](void*) { QLocale::setDefault(QLocale::system()); });
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(QVPDFCanUseAIView::kWidth, 148);
        auto* view = new QVPDFCanUseAIView(&host);
        view->move(0, 0);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Checked apart from the picture, so that a wrong direction is reported as such and not
        // just as a difference between images.
        EXPECT_EQ(view->radioOneClick->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        qv::testing::compareWithGoldenOnceSettled([&] { return host.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  arabic ? "ai-notice-arabic" : "ai-notice-light");
    }
}

// ---- the cover of network-folder profiles -------------------------------------------------------

TEST(NPCover, WhatEachDeviceStateShows) {
    struct Row {
        int state;
        bool connect, user, notice, heading, firm, wifi, ntp, retry, cancel, networkTime, framed;
    };
    // The states combine: 4 shows the firmware row of 3 and the Wi-Fi row of 2, and 6 the
    // network-time row of 5 and the Wi-Fi row of 2. The heading belongs to states 2 to 6. State 1
    // alone offers Retry, and 7 and 8 show only a text without any link.
    const Row rows[] = {
        {1, true, false, false, false, false, false, false, true, true, false, true},
        {2, false, false, false, true, false, true, false, false, true, false, true},
        {3, false, false, false, true, true, false, false, false, true, false, true},
        {4, false, false, false, true, true, true, false, false, true, false, true},
        {5, false, false, false, true, false, false, true, false, true, true, true},
        {6, false, false, false, true, false, true, true, false, true, true, true},
        {7, false, true, false, false, false, false, false, false, false, false, true},
        {8, false, false, true, false, false, false, false, false, false, false, true},
        // Outside 1-8: the common look, the frame left as it was.
        {0, true, true, true, true, true, true, true, false, true, false, false},
        {9, true, true, true, true, true, true, true, false, true, false, false},
    };
    for (const Row& r : rows) {
        const NPCoverParts p = npCoverParts(r.state);
        // The values are assigned by position, so this order has to follow the members of
        // NPCoverParts. A new member must be added here at the same place.
        const NPCoverParts expected{r.connect, r.user,  r.notice, r.heading,     r.firm,  r.wifi,
                                    r.ntp,     r.retry, r.cancel, r.networkTime, r.framed};
        EXPECT_EQ(p, expected) << "state " << r.state;
    }
    // The add window may leave Cancel out of the setting rows' states.
    EXPECT_FALSE(npCoverParts(3, false).cancel);
    // State 1 has no setting rows, yet the flag takes its Cancel away as well, leaving Retry as
    // the only link.
    EXPECT_FALSE(npCoverParts(1, false).cancel);
}

TEST(NPCover, LayoutBandsRowsAndLinks) {
    // B is the width of the box, which leaves 20 points on each side. Positions in this layout are
    // counted from the bottom edge upwards.
    const double W = 540, H = 500, B = W - 40;
    NPCoverMeasures m;
    // In the link widths, index 1 is the firmware link, 3 is Retry and 4 is Cancel; the in-use
    // widths follow the same order. The checks below use exactly these numbers, such as 40 for
    // Retry and 50 for Cancel.
    m.linkWidth = {30, 30, 30, 40, 50};
    m.useWidth = {60, 60, 60, 60};
    m.rowLabelWidth = {100, 100, 100};
    const auto connect = npCoverParts(1), user = npCoverParts(7), notice = npCoverParts(8);
    // Message heights on a band's upper bound belong to it.
    const struct {
        NPCoverParts parts;
        double message, box;
    } bands[] = {{connect, 85, 140},  {connect, 102, 165}, {connect, 102.5, 215}, {connect, 136, 240},
                 {connect, 137, 140}, {user, 119, 140},    {user, 120, 165},      {user, 170, 240},
                 {notice, 17, 35},    {notice, 18, 60},    {notice, 51, 85},      {notice, 52, 35}};
    for (const auto& b : bands) {
        m.messageHeight = b.message;
        // The height is chosen in steps: for the connect text, 102 still gives 165 and 102.5 gives
        // 215. A text taller than the last band falls back to the smallest box, so 137 gives 140
        // again, and 52 gives 35 for the notice.
        const NPCoverFrames f = npCoverLayout(W, H, b.parts, m, false);
        EXPECT_EQ(f.box->height(), b.box) << b.message;
        // For the text boxes the lower edge is fixed at 350 - 80 = 270. The boxes with setting
        // rows do the opposite: their upper edge stays at 350 and they grow downwards.
        EXPECT_EQ(f.box->y(), 0.7 * H - 80) << "the box grows upwards";
    }
    m.messageHeight = 137;
    // The box is 140 high; the lowest 30 points are kept for the line with the links, which leaves
    // 110 for the text.
    EXPECT_EQ(npCoverLayout(W, H, connect, m, false).labelConnect, QRectF(10, 30, W - 50, 110));
    m.messageHeight = 10;
    EXPECT_EQ(npCoverLayout(W, H, notice, m, false).labelWeChat, QRectF(10, 5, W - 50, 25));
    // The connect form's bottom line: Cancel left of Retry, or of the waiting image for a wide
    // in-use text.
    for (const double use : {85.0, 86.0}) {
        m.useWidth[3] = use;
        const NPCoverFrames f = npCoverLayout(W, H, connect, m, false);
        // Retry ends 10 points before the box's right edge: 500 - 40 - 10 = 450. Its place does
        // not depend on the in-use text.
        EXPECT_EQ(f.retryLink, QRectF(B - 40 - 10, 5, 40, 25));
        // Up to a width of 85 Cancel ends 5 points before Retry, at x 450 - 5 - 50 = 395. From 86
        // on it has to give way to the waiting image, so that the in-use text does not run into
        // it.
        const double end = use > 85 ? f.retryWait->x() : f.retryLink->x();
        EXPECT_EQ(f.cancelLink, QRectF(end - 5 - 50, 5, 50, 25)) << use;
    }

    // Two rows whose labels do not fit, Cancel shown.
    m.rowLabelWidth = {1000, 1000, 1000};
    const NPCoverFrames two = npCoverLayout(W, H, npCoverParts(4), m, false);
    // A label that does not fit makes its row 50 high instead of 25. The height adds up to 30 for
    // Cancel, 2 x 50 for the rows and 50 for the heading, so 180, measured down from 350.
    EXPECT_EQ(two.box, QRectF(20, 0.7 * H - 180, B, 180));
    EXPECT_EQ(two.heading, QRectF(10, 130, B - 10, 50));
    EXPECT_EQ(two.rows[kRowFirm].row, QRectF(10, 80, B - 10, 50)) << "firmware above Wi-Fi";
    EXPECT_EQ(two.rows[kRowWifi].row, QRectF(10, 30, B - 10, 50));
    for (const int r : {kRowFirm, kRowWifi}) {
        EXPECT_EQ(two.rows[r].icon->y(), 12);
        EXPECT_EQ(two.rows[r].link->y(), 12);
        EXPECT_EQ(two.rows[r].wait->y(), 12);
        EXPECT_EQ(two.rows[r].use->y(), 12);
    }
    EXPECT_EQ(two.cancelLink->y(), 5);
    EXPECT_FALSE(two.rows[kRowNTP].row);

    // One row: a label exactly as wide as its room fits; the links share one left edge.
    const double rowWidth = B - 10, waitX = rowWidth - 5 - 60 - 25;
    // The row is 490 wide and its waiting image starts at 490 - 5 - 60 - 25 = 400. The label has
    // 400 - 30 = 370 points of room, and at exactly this width the row keeps its single height.
    m.rowLabelWidth = {1000, waitX - 30, 1000};
    m.linkWidth[1] = 30; // narrower than Cancel: Cancel right-aligned, the row link at its x
    NPCoverFrames one = npCoverLayout(W, H, npCoverParts(3), m, false);
    EXPECT_EQ(one.rows[kRowFirm].row->height(), 25);
    EXPECT_EQ(one.box->height(), 105);
    EXPECT_EQ(one.cancelLink->x(), B - 5 - 50);
    // The row starts 10 points inside the box, so its own coordinates need 10 added before they
    // can be compared. Cancel is at 500 - 5 - 50 = 445 and the row's link therefore at 435.
    EXPECT_EQ(one.rows[kRowFirm].link->x() + 10, one.cancelLink->x());
    m.linkWidth[1] = 70; // wider: the row link right-aligned, Cancel at its x
    one = npCoverLayout(W, H, npCoverParts(3), m, false);
    EXPECT_EQ(one.rows[kRowFirm].link->x(), rowWidth - 5 - 70);
    // Now the wider link sets the edge: it starts at 490 - 5 - 70 = 415 inside the row, and Cancel
    // follows to 425 in the box.
    EXPECT_EQ(one.cancelLink->x(), one.rows[kRowFirm].link->x() + 10);
    // Without Cancel the box is 25 lower.
    EXPECT_EQ(npCoverLayout(W, H, npCoverParts(3, false), m, false).box->height(), 80);

    // All three rows: only firmware and Wi-Fi are placed; firmware and network time: nothing more
    // than the box and the heading.
    NPCoverParts all = npCoverParts(4);
    // States 1 to 8 never produce this mix of rows, so the flag is set by hand to fix what the
    // layout does with it.
    all.ntpRow = true;
    const NPCoverFrames three = npCoverLayout(W, H, all, m, false);
    EXPECT_TRUE(three.rows[kRowFirm].row && three.rows[kRowWifi].row);
    EXPECT_FALSE(three.rows[kRowNTP].row);
    NPCoverParts firmAndTime = npCoverParts(3);
    firmAndTime.ntpRow = true;
    const NPCoverFrames none = npCoverLayout(W, H, firmAndTime, m, false);
    EXPECT_FALSE(none.rows[kRowFirm].row || none.rows[kRowNTP].row || none.cancelLink);
    // The height of 105 is that of a single row: 30 + 25 + 50. It is reserved although no row is
    // placed in it.
    EXPECT_EQ(none.box, QRectF(20, 0.7 * H - 105, B, 105));

    // Right to left: the icon at the row's right end, the link at its left; Cancel at the box's left.
    const NPCoverFrames rtl = npCoverLayout(W, H, npCoverParts(3), m, true);
    // Mirrored, the icon takes the right end at 490 - 5 - 25 = 460, and the link moves to the 5
    // points of margin on the left.
    EXPECT_EQ(rtl.rows[kRowFirm].icon->x(), rowWidth - 5 - 25);
    EXPECT_EQ(rtl.rows[kRowFirm].link->x(), 5);
    EXPECT_LT(rtl.cancelLink->x(), B / 2);
}

// The view: what the owner shows is laid out at every frame assignment, the links reach their
// callbacks, and nothing else passes the cover.
TEST(NPCover, ViewLaysOutTakesLinkClicksAndSwallowsInput) {
    app();
    QWidget host;
    host.resize(540, 500);
    // The button fills the whole host, so any click or key that got past the cover would be
    // counted.
    auto* under = new QPushButton(QStringLiteral("Under"), &host);
    under->setGeometry(0, 0, 540, 500);
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
    // The cover is a local declared after the host, so it is destroyed first and detaches itself;
    // otherwise the host would try to delete an object on the stack.
    DisableCoverViewForNP cover(&host);
    cover.textInfoErrTitle = QStringLiteral("The scanner needs a setting first.");
    cover.textInfoFirm = QStringLiteral("Update the firmware.");
    cover.textLinkClickForFirm = QStringLiteral("Set");
    cover.textLinkClickCancel = QStringLiteral("Cancel");
    cover.applyTexts();
    int cancels = 0;
    cover.clickCancelAction = [&](QWidget* sender) {
        EXPECT_EQ(sender, cover.linkClickCancel);
        ++cancels;
    };
    // The parts have to be chosen before the frame is set, because only setting the frame runs the
    // layout.
    cover.showParts(npCoverParts(3));
    cover.setFrame(QRect(0, 0, 540, 500));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(DisableCoverViewForNP::upwardFrame(cover.backView).height(), 105);
    // In upward coordinates the rectangle's bottom, its y plus its height, is the upper edge of
    // the box. The tolerance of one point allows for rounding to whole pixels.
    EXPECT_NEAR(DisableCoverViewForNP::upwardFrame(cover.backView).bottom(), 0.7 * 500, 1.0);
    EXPECT_TRUE(cover.firmView->isVisible());
    EXPECT_FALSE(cover.wifiView->isVisible());
    // A visibility change alone moves nothing; the next frame assignment does.
    const QRect before = cover.backView->geometry();
    cover.showParts(npCoverParts(4));
    EXPECT_EQ(cover.backView->geometry(), before);
    // The geometry is the same as before. The call must lay out again all the same, since this is
    // how the owner applies a changed set of parts.
    cover.setFrame(cover.geometry());
    EXPECT_NE(cover.backView->geometry(), before);

    QTest::mouseClick(cover.linkClickCancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // This point lies outside the box with the links, on the bare cover, with the button directly
    // below it.
    QTest::mouseClick(&cover, Qt::LeftButton, {}, QPoint(5, 5));
    QWheelEvent wheel(QPointF(5, 5), cover.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&cover, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    // A space bar press is what would trigger a focused button. Being accepted, it stops at the
    // cover and is not offered to the host.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, {});
    QApplication::sendEvent(&cover, &key);
    EXPECT_TRUE(key.isAccepted());
    EXPECT_EQ(clicks, 0);
    // A busy link: hidden, its waiting image and in-use text shown, Cancel disabled while it works.
    cover.setBusy(cover.linkClickForFirm, true);
    EXPECT_TRUE(cover.linkClickForFirm->isHidden());
    EXPECT_FALSE(cover.labelFirmUse->isHidden());
    EXPECT_FALSE(cover.linkClickCancel->isEnabled());
    // Ending the busy state has to restore both the link and Cancel; otherwise the user could
    // neither try again nor leave the cover.
    cover.setBusy(cover.linkClickForFirm, false);
    EXPECT_FALSE(cover.linkClickForFirm->isHidden());
    EXPECT_TRUE(cover.linkClickCancel->isEnabled());
}

// Pictures of the cover in the connect, network-time and notice states, light and right to left.
TEST(NPCover, Pictures) {
    app();
    QApplication::setStyle(QStringLiteral("Fusion"));
    qv::testing::useGoldenFont();
    for (const bool arabic : {false, true}) {
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        // One state of each build: 1 with a long message and two links, 5 with a heading and a
        // single row, 8 with a text alone.
        for (const int state : {1, 5, 8}) {
            QWidget host;
            host.resize(530, 420);
            host.setAutoFillBackground(true);
            auto* form = new QLabel(QStringLiteral("A form under the cover"), &host);
            form->setGeometry(10, 10, 300, 30);
            auto* cover = new DisableCoverViewForNP(&host);
            cover->textInfoConnect =
                QStringLiteral("The scanner Scanner-S1 cannot be reached. Check that it is "
                               "turned on and connected, then try again.");
            cover->textInfoWeChat =
                QStringLiteral("A profile that saves to a network folder cannot be used with this scanner.");
            cover->textInfoErrTitle = QStringLiteral("Make these settings on the scanner first:");
            cover->textInfoNTP = QStringLiteral("The scanner's clock needs a network time server.");
            cover->textLinkClickForNTP = QStringLiteral("Set");
            cover->textLinkClickForRetry = QStringLiteral("Retry");
            cover->textLinkClickCancel = QStringLiteral("Cancel");
            cover->textInfoNTPUse = QStringLiteral("Being set");
            cover->textInfoRetryUse = QStringLiteral("Trying again");
            cover->applyTexts();
            // As in the view test, texts and parts come first and the frame last, since the frame
            // assignment measures and places them.
            cover->showParts(npCoverParts(state));
            cover->setFrame(QRect(0, 0, 530, 420));
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            const QString name = QStringLiteral("np-cover-%1-%2").arg(state).arg(arabic ? "arabic" : "light");
            qv::testing::compareWithGoldenOnceSettled([&] { return host.grab().toImage(); },
                                                      QStringLiteral(QV_GOLDEN_DIR), qPrintable(name));
        }
        if (arabic) resetProfileEnvironment();
    }
}

// ---- the cloud side of a save ---------------------------------------------------------------------

TEST(CloudSave, WhatTheCloudDoesBeforeASave) {
    using K = QVUpdateProfileType;
    using S = CloudSaveStep;
    // The step depends on where the profile ends up. Changes to CP, and SP itself, are saved, but
    // only by the profile's creator. Leaving CP removes the cloud copy whoever does it. Changes
    // between LP and NP never touch the cloud.
    const struct {
        K change;
        S byCreator, byOther;
    } rows[] = {
        {K::SP, S::save, S::none},     {K::CPtoCP, S::save, S::none},     {K::LPtoCP, S::save, S::none},
        {K::NPtoCP, S::save, S::none}, {K::CPtoLP, S::remove, S::remove}, {K::CPtoNP, S::remove, S::remove},
        {K::LPtoLP, S::none, S::none}, {K::LPtoNP, S::none, S::none},     {K::NPtoLP, S::none, S::none},
        {K::NPtoNP, S::none, S::none},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cloudSaveStep(r.change, true), r.byCreator) << int(r.change);
        // For someone other than the creator no row gives a save: the only step left is the
        // removal when a profile leaves CP.
        EXPECT_EQ(cloudSaveStep(r.change, false), r.byOther) << int(r.change);
    }
}
