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
#include "qv/testing/WidgetApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvprofiles_editwindow_parts_tests");
}

struct CountingCloud : DetailCloudRules {
    QList<QVControlID> calls;
    qint64 controlAction(QVControlID control, QVDisplayModeDetail&, const QString& service,
                         QVDisplayObject*) override {
        EXPECT_EQ(service, "none");
        calls << control;
        return 0;
    }
};

} // namespace

TEST(EditWindowRules, CopyLimits) {
    const struct {
        qint64 mode, type, others;
        qsizetype listed;
        bool mine;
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
        const CopyMenuState s =
            copyMenuState(c.mode, c.type, c.others, c.listed, true, c.mine, c.destination);
        EXPECT_EQ(s.enabled, c.enabled) << c.type << " " << c.listed;
        EXPECT_EQ(s.toolTipKey, QString::fromLatin1(c.tip)) << c.type << " " << c.listed;
    }
}

TEST(EditWindowRules, SaveResultCodes) {
    using K = SaveResultAlert::Kind;
    const struct {
        qint64 code;
        bool changed;
        bool success;
        K kind;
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
        if (!c.success) EXPECT_EQ(r.code, c.shown) << c.code;
        EXPECT_EQ(r.syncAnswer, c.sync) << c.code;
    }
}

TEST(EditWindowRules, ArabicNotice) {
    const struct {
        bool arabic;
        qint64 type;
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

TEST(EditWindowRules, DefaultNames) {
    const auto object = [](qint64 destination, qint64 docType, std::optional<QString> service) {
        QVDisplayObject d;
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
    const QString service = localizedString(QStringLiteral("IDS_DESTINATION_SERVICE"));
    const struct {
        const char* what;
        QVDisplayObject d;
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
    p.Configs[1].EScanMode = 1;
    EXPECT_TRUE(needsEScanModeNotice(p, false));
    EXPECT_FALSE(needsEScanModeNotice(p, true));
    // Never supported on a Finchi, elsewhere only in Japan.
    EXPECT_FALSE(NSProfileMethods::shared().eScanModeSupportCheck(31));
}

TEST(EditWindowRules, SharePointSettingsReady) {
    const struct {
        bool configured;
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
    EXPECT_TRUE(sharePointSettingsDomain().endsWith(".HandOffSharePointOnlineSetting"));
}

TEST(EditWindowRules, PagingStaysWithinTheEnds) {
    EXPECT_EQ(pagedX(0, 900, 630, true), 50);
    EXPECT_EQ(pagedX(250, 900, 630, true), 270);
    EXPECT_EQ(pagedX(30, 900, 630, false), 0);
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
    list.changeCollectionPage = [&](const ListPageEvent& e) { pages << e; };
    list.scrollWheelEvent(0, 0, 30);
    list.scrollWheelEvent(0, 0, 20); // exactly 50
    EXPECT_TRUE(pages.isEmpty());
    list.scrollWheelEvent(0, 0, 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(list.scrollPosition, 0);
    list.scrollWheelEvent(1, -40, 0);
    list.scrollWheelEvent(1, 0, 0); // no movement: the sum starts again
    list.scrollWheelEvent(1, -40, 0);
    EXPECT_EQ(pages.size(), 1);
    list.scrollWheelEvent(1, -20, 0);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_LT(pages.last().deltaX, 0);
    // Arrow keys page and never reach the key handler; other keys do.
    int keys = 0;
    list.keyDownAction = [&](QKeyEvent*) { ++keys; };
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.last().keyCode, 123);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(keys, 1);
}

TEST(ProfileList, TileLooks) {
    const QColor orange = color(UserColor::orange, false);
    // The orange tile, unselected and selected, in the standard style.
    TileLook l = tileLook(17, false, false, "003", 2, false);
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
        l = tileLook(19, sel, false, "094", 0, false);
        EXPECT_EQ(l.backColor, QColor(44, 160, 28));
        EXPECT_EQ(l.circleColor, QColor(44, 160, 28));
    }
    l = tileLook(19, true, false, "003", 10, false);
    EXPECT_FALSE(l.backColor);
    EXPECT_FALSE(l.circleColor);
    // Tamarack: the gradient unless hovered, the highlight only selected with a colour.
    l = tileLook(51, true, false, "003", 2, false);
    EXPECT_TRUE(l.gradient && l.highlight);
    EXPECT_EQ(l.nameColor, QColor(102, 102, 102));
    l = tileLook(52, false, true, "003", 2, false);
    EXPECT_FALSE(l.gradient || l.highlight);
    EXPECT_FALSE(tileLook(51, true, false, "003", 0, false).highlight);
}

TEST(ProfileList, PaintingNeverTints) {
    app();
    int tints = 0;
    auto& tint = QVEditProfileListItemBackView::tintFunction();
    const auto saved = tint;
    tint = [&](UserColor c, const QString& n, bool s) {
        ++tints;
        return saved(c, n, s);
    };
    QVEditProfileListItemBackView tile;
    tile.iconName = "003";
    tile.iconColor = 2;
    tile.setBSelect(true);
    EXPECT_EQ(tints, 1);
    for (int i = 0; i < 3; ++i)
        (void)tile.grab();
    tile.bHover = true;
    (void)tile.grab();
    EXPECT_EQ(tints, 1);
    tint = saved;
}

TEST(IconWindow, ReorderRule) {
    const QStringList list{"001", "055", "060", "092", "093", "094", "097", "099"};
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, true, 402),
              (QStringList{"001", "055", "092", "093", "094", "097", "060", "099"}));
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, true, 1),
              (QStringList{"001", "055", "092", "093", "097", "060", "099"}));
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(list, false, 402),
              (QStringList{"001", "055", "092", "097", "060", "099"}));
    const QStringList missing{"001", "055", "060", "092", "094", "097"};
    EXPECT_EQ(QVIconSelectWndController::reorderIcons(missing, true, 402), missing);
}

TEST(FormControls, FocusScrollsIntoViewAndTheCoverSwallowsInput) {
    app();
    QScrollArea area;
    area.resize(200, 100);
    auto* inner = new QWidget;
    inner->resize(180, 600);
    auto* field = new QVTextfieldForProfile(inner);
    field->setGeometry(10, 500, 100, 24);
    auto* first = new QLineEdit(inner);
    first->setGeometry(10, 5, 100, 24);
    area.setWidget(inner);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    first->setFocus();
    area.verticalScrollBar()->setValue(0);
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(area.verticalScrollBar()->value() > 0);

    QWidget host;
    host.resize(300, 400);
    auto* under = new QLineEdit(&host);
    under->setGeometry(10, 10, 100, 24);
    auto* cover = new DisableCoverView(&host);
    cover->setGeometry(0, 0, 300, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(cover->label()->geometry(), QRect(0, 70, 300, 50)); // 280 from the bottom edge
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClicks(cover, "abc");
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
    EXPECT_EQ(w.geometry(), QRect(200, 0, 100, 20));
    CommonFuncForEdit::updateControlPos(&w, 10);
    EXPECT_EQ(w.geometry(), QRect(185, 0, 115, 20));

    WndActionParam failed;
    failed.error = WndActionError{WndActionError::Kind::manager, 5};
    const auto tree = [](const std::optional<WndActionParam>& status) {
        QVariantMap common;
        if (status) common.insert(COMMON_KEY_WINDOW_STATUS, QVariant::fromValue(*status));
        return QVariant(QVariantMap{{kProfileCommonKey, common}});
    };
    EXPECT_TRUE(CommonFuncForEdit::commonHaveError(QVariant(QVariantMap{}), tree(failed)));
    EXPECT_FALSE(CommonFuncForEdit::commonHaveError(tree(failed), tree(failed)));
    EXPECT_FALSE(CommonFuncForEdit::commonHaveError(QVariant(), tree(WndActionParam{})));
}

TEST(CommonFuncForEdit, ToolTipsOnlyForTheProfileWindows) {
    app();
    settingform::QVProfileContentController form;
    form.profileWndID = QVProfileWndID::EditProfile;
    form.loadViewIfNeeded();
    ASSERT_TRUE(form.popDestination);
    form.popDestination->setToolTip("before");
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->Destination->value = 4;
    CommonFuncForEdit::addEditWndStateUpdateForNP(&form, *d, QVProfileWndID::Scan);
    EXPECT_EQ(form.popDestination->toolTip(), "before");
    CommonFuncForEdit::addEditWndStateUpdateForNP(&form, *d, QVProfileWndID::EditProfile);
    EXPECT_NE(form.popDestination->toolTip(), "before");
}

TEST(CommonFuncForEdit, CloudResetRecomputesTenControlsPerDetailThenSendsOneAction) {
    app();
    static std::mutex lock;
    static int actions = 0;
    static QString lastService;
    ProfileStore::appendProfileReducers(
        ProfileStore::shared().get(),
        {qv::redux::Reducer<qv::redux::StateDict>::make(
            "EditProfile", [](const std::optional<qv::redux::StateDict>& s, const qv::redux::Action& a) {
                if (a.type() == QLatin1String(add_edit_actions::UpdateDisplayObject)) {
                    std::lock_guard guard(lock);
                    ++actions;
                    const auto d = a.payload().value<AddEditPayload>().displayObject;
                    lastService =
                        d->DocDetails.value(2)->QCloudConfig->ExternalService->strValue.value_or("");
                }
                return s;
            })});
    auto d = QSharedPointer<QVDisplayObject>::create();
    for (int t = 1; t <= 3; ++t) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->QCloudConfig->ExternalService->strValue = "box";
        detail->QCloudConfig->FolderPath->strValue = "/x";
        d->DocDetails << detail;
    }
    CountingCloud cloud;
    CommonFuncForEdit::updateCurrentDisplayObject(d, cloud);
    ASSERT_EQ(cloud.calls.size(), 30);
    EXPECT_EQ(cloud.calls.mid(0, 10), CommonFuncForEdit::cloudResetControls());
    EXPECT_EQ(cloud.calls.mid(20, 10), CommonFuncForEdit::cloudResetControls());
    EXPECT_EQ(d->DocDetails[1]->QCloudConfig->FolderPath->strValue, QString());
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(lock);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(lastService, "none");
}

namespace {

// The controller with its GUI step reachable: a test hands it slices as the store would.
struct Probe : QVEditProfileWindowController {
    void apply(const EditProfileState& s) {
        updateOnMain({}, QVariantMap{{"slice", QVariant::fromValue(s)}, {"error", false}});
    }
};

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
    static bool added = false;
    if (!added) {
        added = true;
        ProfileStore::appendProfileReducers(
            ProfileStore::shared().get(),
            {qv::redux::Reducer<qv::redux::StateDict>::make(
                "TestSeed", [](const std::optional<qv::redux::StateDict>& s, const qv::redux::Action& a) {
                    qv::redux::StateDict tree = s.value_or(qv::redux::StateDict{});
                    if (a.type() != QLatin1String("seed-common")) return std::optional(tree);
                    QVComSetting common;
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
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>("seed-common", "TestSeed"));
    ProfileStore::registry().queue()->sync([] {});
}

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
    const QList<QVProfile> mixed{owned("a", "me", "093", 0), owned("x", "other"),
                                 owned("b", "me", "004", 12)};
    const struct {
        qint64 mode, type;
        int tiles;
    } cases[] = {{0, 17, 3}, {2, 17, 2}, {3, 19, 2}, {0, 51, 2}};
    for (const auto& c : cases) {
        Probe p;
        p.prepareShowWindow({});
        p.apply(listed(c.mode, c.type, mixed));
        EXPECT_EQ(p.arrMain.size(), 3) << c.mode << " " << c.type;
        ASSERT_EQ(p.proView()->numberOfItems(0), c.tiles) << c.mode << " " << c.type;
        EXPECT_TRUE(p.tile(0)->bSelect());
        if (c.type == 51) {
            // A Harrier that is not AE: "093" shows as "001", a colour outside 1-9 as white.
            EXPECT_EQ(p.tile(0)->iconName, "001");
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
    indicator.clearCount(false);
    QStringList fetched;
    p.getCloudInfoForEdit = [&](const QVProfile& profile, const QString&) { fetched << profile.ProfileID; };
    EditProfileState s = listed(0, 17, {owned("a", "me"), owned("b", "me")});
    s.bWaitControlShow = true;
    p.apply(s);
    p.apply(s); // already showing: not a second time
    EXPECT_EQ(indicator.IndicatorCount(), 1);
    s.bWaitControlShow = false;
    p.bWindowClose = true;
    p.apply(s);
    EXPECT_EQ(indicator.IndicatorCount(), 1);
    p.bWindowClose = false;
    p.bMerging = true;
    s.selectProfileID = "b";
    p.apply(s);
    EXPECT_EQ(indicator.IndicatorCount(), 0);
    EXPECT_FALSE(p.bMerging);
    EXPECT_EQ(fetched, QStringList{"b"});
    p.apply(s);
    EXPECT_EQ(fetched, QStringList{"b"});
    // An empty list hides the form; Save follows the NP cover.
    p.apply(listed(0, 17, {owned("a", "me")}));
    EditProfileState none = freshEditProfileState();
    p.apply(none);
    EXPECT_FALSE(p.profileContentController()->isVisible());
    EXPECT_TRUE(p.btnSave()->isEnabled());
    p.removeReduxListener();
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
        EXPECT_EQ(r.w->x(), r.x) << qPrintable(r.w->objectName());
        EXPECT_EQ(148 - r.w->geometry().bottom() - 1, r.bottom);
        EXPECT_EQ(148 - r.w->y(), r.top);
    }
    EXPECT_EQ(view.selTag, 2);
    EXPECT_TRUE(view.radioOneClick->isChecked());

    QList<int> posted;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("clickMsgRadioAction"), nullptr,
        [&](const qv::Notification& n) { posted << n.userInfo.value("state").toInt(); });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.radioNotChange, Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseClick(view.radioOneClick, Qt::LeftButton, {}, QPoint(8, 12));
    qv::NotificationCenter::defaultCenter().removeObserver(token);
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
    EXPECT_TRUE(qv::Defaults::standard()->value(key).isValid());
}
