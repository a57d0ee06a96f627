/*
 * Runs the main window's toolbar: it turns stored defaults, notice counts and scan status into one
 * state value and pushes that value onto the buttons. Clicks mostly write a default; the change
 * signal comes back through defaultChanged, which recomputes the state and calls apply. Store
 * updates, notifications and worker results reach the same state on the GUI thread, through a weak
 * handle that the destructor clears. The rest places a tutorial bubble, swaps the toolbar with its
 * cloud counterpart, and links the last toolbar control to the content area in the Tab order.
 */
#include "dazu/mainwindow/QVHToolbarContainerViewCtl.h"

#include "dazu/mainwindow/QVCToolbarContainerViewCtl.h"
#include "dazu/mainwindow/QVHNoticeActionCreator.h"
#include "dazu/mainwindow/QVHNoticeActions.h"
#include "dazu/mainwindow/QVHNoticeViewCtl.h"
#include "dazu/mainwindow/QVHSearchField.h"
#include "dazu/mainwindow/QVHSearchViewCtl.h"
#include "dazu/mainwindow/QVHShowDataSyncViewCtl.h"

#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"

#include "HomeEnvironment.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace qv::dazu {

namespace K = ToolbarKey;
using B = ToolbarButton;

namespace {

Defaults* standard() {
    return Defaults::standard();
}

// Tells a missing or wrongly typed value from a stored false. An integer 1 under the key also
// yields no value, so a caller using value_or(false) treats it as off.
std::optional<bool> storedBool(const char* key) {
    const QVariant v = standard()->value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// Accepts integer values alone; a string such as "2" yields no value, and callers then take the
// path for a missing setting.
std::optional<qint64> storedInt(const char* key) {
    const QVariant v = standard()->value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

// The keys the toolbar's state is read from.
const char* const kStateKeys[] = {
    K::isQcloud,
    K::isDataSync,
    K::currentViewModeTag,
    K::dataSyncCurrentViewModeTag,
    K::currentIndexListModeTagKey,
    K::currentSortModeKey,
    K::SortKey,
    K::dataSyncSortKey,
    K::ascendingTag,
    K::dataSyncAscendingTag,
    K::collectBtnIsEnabled,
    K::isDisplayFavoriteFiles,
    K::refreshBtnIsEnabled,
};
// The keys whose changes the toolbar follows.
const char* const kObservedKeys[] = {
    K::currentViewModeTag, K::currentIndexListModeTagKey, K::metaInfosViewIsShownKey,
    K::currentSortModeKey, K::collectBtnIsEnabled,        K::isQcloud,
    K::isDataSync,         K::refreshBtnIsEnabled,        K::dataSyncCurrentViewModeTag,
};

const QColor kDarkSubBg(50, 52, 54);

// The colour of an account index (0 to 8); none outside.
std::optional<QColor> accountColorOf(qint64 index) {
    static const QColor colors[9] = {QColor(255, 59, 48), QColor(255, 149, 0),  QColor(255, 204, 0),
                                     QColor(52, 199, 89), QColor(0, 199, 190),  QColor(0, 122, 255),
                                     QColor(88, 86, 214), QColor(175, 82, 222), QColor(255, 45, 85)};
    if (index < 0 || index > 8) return std::nullopt;
    return colors[index];
}
const QColor kNoAccountColor = grey(153);

// The account button's picture: the user's circle, stroked and filled in the colour.
QImage accountIcon(const QColor& color) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.5));
    p.setBrush(color.lighter(160));
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    p.setPen(Qt::NoPen);
    p.setBrush(color.darker(120));
    p.drawEllipse(QRectF(8.5, 6, 7, 7));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn. The chord is the
    // upper half of its rectangle: it starts at y 14 and has its flat side at y 20, inside the
    // outer circle.
    p.drawChord(QRectF(5, 14, 14, 12), 0, 180 * 16);
    return image;
}

} // namespace

// ---- services ----

QVHToolbarContainerViewCtl::Services QVHToolbarContainerViewCtl::defaultServices() {
    Services s;
    s.localize = [](const QString& key) { return routesLocalizer()(key); };
    s.isDark = [] { return QVHCommon::isDarkMode(); };
    s.isArabic = [] { return isArabic(); };
    s.managerInstalled = [] { return false; };
    s.openManagerSetting = [] { return QVHCommon::openManagerSetting(); };
    // The scan window belongs to the profile windows, which have no entry for it yet: the request
    // is recorded in the log and reported as reached.
    s.openScanWindow = [] {
        QVLOG_INFO("Scan window requested from the toolbar.");
        return true;
    };
    s.isScanning = [] { return isScanningStatus(); };
    s.objectIDsEditedByScan = [] { return QVariantMap(); };
    s.updateFolder = [](const QString& folderId) { updateFolders(folderId); };
    s.dispatch = [](const redux::ActionPtr& action) { return app::dispatchToMainStore(action); };
    s.cancelSearch = [] { QVFileActionCreator::cancelSearch(); };
    s.syncSortKey = [] { return getSortKey(); };
    s.syncSortOrder = [] { return getSortOrder(); };
    s.mainWindow = [] { return findContentMainWindow(); };
    // No cloud account client yet: the switch is offered with the content area standing in for the
    // cloud list.
    s.switchAvailable = [] { return true; };
    // While this is false, setombraAccountView returns at once, the tutorial counts 6 steps
    // instead of 7, and step 7 finds no placed account button to point at.
    s.showAIControl = [] { return false; };
    s.activationType = [] { return std::optional<qint64>(); };
    s.userColor = [] { return QVariant(); };
    s.makeSearchView = [](QWidget* parent) -> QWidget* {
        return new QVHSearchViewCtl(QVHSearchViewCtl::defaultServices(), parent);
    };
    s.tutorialFindsDevices = [] { return QVTutorialGuideView::getDevicesByDazuSettingPlist() > 0; };
    s.sheetOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    s.aeScanner = [] { return false; };
    s.showTutorialStep = [](QWidget* window, QWidget* target, const QPainterPath& hole,
                            const QVTutorialItem& item) {
        QVTutorialGuideView* guide = QVTutorialGuideView::getSharedInstance();
        // The overlay opens its bubble only at a control it knows.
        guide->showView = target;
        guide->bNewProfileUse = false;
        guide->show(window, hole, item);
    };
    s.tutorialPopIsShown = [] {
        // Existence is checked first, so merely asking whether a bubble is open does not request
        // the shared instance.
        return QVTutorialGuideView::sharedInstanceExists() &&
               QVTutorialGuideView::getSharedInstance()->popIsShown();
    };
    s.closeTutorialPop = [] { QVTutorialGuideView::getSharedInstance()->setPopIsShown(false); };
    s.closeTutorial = [](TutorialCloseType kind) {
        QVTutorialGuideView::getSharedInstance()->closeTutorial(kind);
    };
    // The scan window belongs to the profile windows, which offer no close for it yet.
    s.closeScanWindow = [] { QVLOG_INFO("Scan window close requested by the tutorial."); };
    return s;
}

// ---- tutorial ----

QString tutorialStepTip(const QString& format, int step, int total, bool arabic) {
    const QLocale digits = arabic ? QLocale(QStringLiteral("ar")) : QLocale::c();
    QString out = format;
    for (int n : {step, total}) {
        // A spelling that is not found counts as the end of the string, so the minimum is the
        // nearest real placeholder, or the string's length when none is left.
        const int at = std::min(
            out.indexOf(QLatin1String("%d")) < 0 ? int(out.size()) : int(out.indexOf(QLatin1String("%d"))),
            out.indexOf(QLatin1String("%@")) < 0 ? int(out.size()) : int(out.indexOf(QLatin1String("%@"))));
        // A format with fewer than two placeholders is returned with what could be filled in; the
        // remaining numbers are dropped.
        if (at >= out.size()) break;
        out.replace(at, 2, digits.toString(n));
    }
    return out;
}

TutorialCloseType tutorialCloseKind(int step, bool ae, bool ai) {
    // The scanner case takes precedence over the AI case. With both set, step 7 still gives
    // skipWithMessage and step 8 gives endAll; with AI alone, step 7 gives endAll. With neither
    // there is no last step, so the result is skipWithMessage for any step.
    const std::optional<int> last = ae ? std::optional(8) : ai ? std::optional(7) : std::nullopt;
    return last && step == *last ? TutorialCloseType::endAll : TutorialCloseType::skipWithMessage;
}

// Describes the bubble for the steps that the toolbar shows itself: 0, 1, 7 and 8. Another number
// yields no item, which showStep takes as nothing to show. Without a localize function the raw
// keys serve as texts.
std::optional<QVTutorialItem> tutorialStepItem(int step, const TutorialStepContext& c) {
    auto text = [&](const char* key) {
        return c.localize ? c.localize(QLatin1String(key)) : QString::fromLatin1(key);
    };
    const int total = c.aiControlsShown ? 7 : 6;
    QVTutorialItem item;
    auto counter = [&] { return tutorialStepTip(text("IDS_TUTORIAL_STEP_TIP"), step, total, c.arabic); };
    switch (step) {
    case 0:
        item.desc = text("IDS_TUTORIAL_DESC_STEP0");
        item.currentStepTip = QStringLiteral("0");
        item.overBtnTitle = text("IDS_TUTORIAL_BTN_LATER");
        item.nextBtnTitle = text("IDS_TUTORIAL_BTN_START");
        item.preferred = PopoverPosition::PopoverPositionNone;
        return item;
    case 1:
        item.desc = text("IDS_TUTORIAL_NEWDESC_STEP1");
        item.currentStepTip = counter();
        item.overBtnTitle = text("IDS_TUTORIAL_BTN_LATER");
        item.nextBtnTitle = text("IDS_TUTORIAL_BTN_NEXT");
        item.preferred = PopoverPosition::PopoverPositionUp;
        item.forceX = 10;
        return item;
    case 7:
        item.desc = text("IDS_TUTORIAL_DESC_STEP7");
        item.currentStepTip = counter();
        item.overBtnTitle = text(c.aeScanner ? "IDS_TUTORIAL_BTN_LATER" : "IDS_TUTORIAL_BTN_COLSE");
        // The next title exists just when a step follows. showStep attaches the next handler on
        // this condition, so leaving the title out also leaves the bubble without a next action.
        if (c.aeScanner) item.nextBtnTitle = text("IDS_TUTORIAL_BTN_NEXT");
        item.preferred = PopoverPosition::PopoverPositionUp;
        // The bubble's position is taken from the window's right edge: a window 1200 wide gives
        // 1200 - 400 - 20 = 780. The constant 745 serves when no width is known.
        item.forceX = c.windowWidth ? *c.windowWidth - 400 - 20 : 745;
        item.arrorforceX = c.arabic ? 60 : 340;
        return item;
    case 8:
        item.desc = text("IDS_TUTORIAL_DESC_STEPAE");
        item.overBtnTitle = text("IDS_TUTORIAL_BTN_COLSE");
        item.linkLabelStr = text("IDS_TUTORIAL_LINK_STEPAE");
        item.preferred = PopoverPosition::PopoverPositionNoneAE;
        return item;
    default:
        return std::nullopt;
    }
}

void QVHToolbarContainerViewCtl::startTutorialOnce() {
    // Once per run of the program, unless it was started to show its options.
    static std::atomic<bool> started{false};
    // The exchange marks the start as used before the other checks. A call that returns early
    // below therefore still uses up the one chance for this run, even if the settings change
    // later.
    if (started.exchange(true)) return;
    if (QCoreApplication::arguments().contains(QStringLiteral("-showOptions"))) return;
    auto* config = QVTutorialConfig::shareInstance();
    if (config->readTutorial_tutorialShown()) return;
    // With the switch already on, the current step is shown directly. With it off, this call just
    // turns it on and does not show a step itself.
    if (config->readTutorial_tutorialSwitch())
        doStepChange();
    else
        config->writeTutorial_tutorialSwitch(true);
}

// Decides whether the stored step can be shown now and queues its display. It returns without a
// retry of its own when the switch is off or the main window is missing or hidden, so a later call
// is needed to show the step.
void QVHToolbarContainerViewCtl::doStepChange() {
    auto* config = QVTutorialConfig::shareInstance();
    if (!config->readTutorial_tutorialSwitch()) return;
    QWidget* main = services_.mainWindow ? services_.mainWindow() : nullptr;
    if (!main || !main->isVisible()) return;
    const int step = config->readTutorial_currentStep();
    if (step == 0) {
        // The tour does not begin when no device is found: the switch is turned off, so later
        // calls stop at the first check. An open modal window merely skips this attempt and leaves
        // the switch on.
        if (services_.tutorialFindsDevices && !services_.tutorialFindsDevices()) {
            config->writeTutorial_tutorialSwitch(false);
            return;
        }
        if (services_.sheetOpen && services_.sheetOpen()) return;
    }
    if (step != 0 && step != 1 && step != 7 && step != 8) return;
    // Built on a later turn of the event loop.
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    QMetaObject::invokeMethod(
        qApp,
        [weak, step] {
            if (auto s = weak.lock(); s && *s) (*s)->showStep(step);
        },
        Qt::QueuedConnection);
}

// Builds the bubble for one step and hands it to the tutorial service with the control to point at
// and the hole to leave in the overlay. The main window is fetched again, since this runs on a
// later turn than the check in doStepChange.
void QVHToolbarContainerViewCtl::showStep(int step) {
    QWidget* main = services_.mainWindow ? services_.mainWindow() : nullptr;
    if (!main) return;
    TutorialStepContext context;
    context.aeScanner = services_.aeScanner && services_.aeScanner();
    context.aiControlsShown = services_.showAIControl && services_.showAIControl();
    context.arabic = services_.isArabic && services_.isArabic();
    context.windowWidth = main->width();
    context.localize = services_.localize;
    auto item = tutorialStepItem(step, context);
    if (!item) return;
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    item->overSel = [weak](const QVariant&) {
        if (auto s = weak.lock(); s && *s) (*s)->OverGuideAction();
    };
    if (item->nextBtnTitle)
        item->nextSel = [weak](const QVariant&) {
            if (auto s = weak.lock(); s && *s) (*s)->nextAction();
        };
    QWidget* target = step == 1 ? static_cast<QWidget*>(scanButton) : step == 7 ? ombraAccountBtn : nullptr;
    QPainterPath hole;
    if (target) {
        // The account button has no parent until setombraAccountView adopts it. Without a place in
        // the window its position cannot be mapped to the window's coordinates, so the step is not
        // shown.
        if (!target->parentWidget()) return;
        const QRect r(target->mapTo(main, QPoint(0, 0)), target->size());
        // The hole is one pixel smaller than the control on each side: the scan button, 32 high,
        // gets a hole 30 high.
        hole.addRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 2, 2);
    }
    if (step == 0) NotificationCenter::defaultCenter().post(QLatin1String(K::CloseNoticeView));
    if (step == 0 || step == 8) main->setFocus();
    // A centred step points at the window's whole content.
    QWidget* pointedAt = target ? target : windowContentView(main);
    if (services_.showTutorialStep) services_.showTutorialStep(main, pointedAt, hole, *item);
    // startTutorialOnce reads this mark, so once step 0 or 8 has been handed over, the tour is not
    // started automatically in a later run.
    if (step == 0 || step == 8) QVTutorialConfig::shareInstance()->writeTutorial_tutorialShown(true);
}

// Closes the open bubble, advances the stored step by one and, on reaching step 2, passes the tour
// on by triggering a scan click. Steps after that are not displayed from here until the stored
// step reaches 7 or 8.
void QVHToolbarContainerViewCtl::nextAction() {
    auto* config = QVTutorialConfig::shareInstance();
    auto closePop = [this] {
        if (services_.tutorialPopIsShown && services_.tutorialPopIsShown() && services_.closeTutorialPop)
            services_.closeTutorialPop();
    };
    closePop();
    const int step = config->readTutorial_currentStep() + 1;
    config->writeTutorial_currentStep(step);
    if (step == 2) {
        // The bubble is checked again because the stored step has changed since the first check;
        // the helper does nothing when no bubble is open.
        closePop();
        scanButtonAction(); // the scan window shows the next steps
    }
}

void QVHToolbarContainerViewCtl::OverGuideAction() {
    const int step = QVTutorialConfig::shareInstance()->readTutorial_currentStep();
    // The close kind depends on the stored step as well as on the two features, so the last step
    // ends the tour while an earlier one counts as a skip.
    const auto kind = tutorialCloseKind(step, services_.aeScanner && services_.aeScanner(),
                                        services_.showAIControl && services_.showAIControl());
    if (services_.closeTutorial) services_.closeTutorial(kind);
}

// Turning the tour on shows the current step without waiting for the delayed scan window close.
// Turning it off closes an open bubble on a later turn of the event loop.
void QVHToolbarContainerViewCtl::tutorialSwitchChange(bool on) {
    if (on) {
        auto close = services_.closeScanWindow;
        // The function is copied for the timer, and the toolbar is the timer's context object, so
        // destroying the toolbar within the half second cancels the call.
        QTimer::singleShot(500, this, [close] {
            if (close) close();
        });
        doStepChange();
        return;
    }
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    QMetaObject::invokeMethod(
        qApp,
        [weak] {
            auto s = weak.lock();
            if (!s || !*s) return;
            auto& svc = (*s)->services_;
            if (svc.tutorialPopIsShown && svc.tutorialPopIsShown() && svc.closeTutorialPop)
                svc.closeTutorialPop();
        },
        Qt::QueuedConnection);
}

// ---- construction ----

QVIconButton* QVHToolbarContainerViewCtl::makeButton(QWidget* parent, const QRect& frame, const char* tooltip,
                                                     void (QVHToolbarContainerViewCtl::*action)()) {
    auto* b = new QVIconButton(parent);
    b->setGeometry(frame);
    b->setCanHover(true);
    b->setCornerRadius(2);
    b->setToolTip(text(tooltip));
    b->setFocusPolicy(Qt::TabFocus);
    // The handler keeps a raw pointer to the toolbar. That holds because the buttons do not
    // outlive it: they are its descendants, or, in the case of the unplaced account button,
    // deleted by its destructor.
    if (action) b->btnAction = [this, action](QVBaseButton*) { (this->*action)(); };
    return b;
}

// Builds the controls first, then computes the initial state, then starts observing, and applies
// the state at the end of that sequence. The order matters: apply and the observers use the button
// pointers unchecked, and defaults written during construction must not trigger a reaction on a
// half-built toolbar.
QVHToolbarContainerViewCtl::QVHToolbarContainerViewCtl(Services services, QWidget* parent)
    : QVReduxViewController(parent), services_(std::move(services)),
      self_(std::make_shared<QPointer<QVHToolbarContainerViewCtl>>(this)) {
    setObjectName(QStringLiteral("QVHToolbarContainerView"));
    setFixedHeight(toolBarViewDefaultHeight);
    setAutoFillBackground(false);

    // Scan.
    scanButton = new QVHToolbarScanButton(this);
    scanButton->setCornerRadius(4);
    scanButton->setCanHover(true);
    scanButton->setFocusPolicy(Qt::TabFocus);
    const bool manager = services_.managerInstalled && services_.managerInstalled();
    // The title is set before the measurement below, which reads it back to find the button's
    // width in the bold 12-pixel font.
    scanButton->attributedStringForTitle = text(manager ? SCANBTN_NEWTITLE : SCANBTN_TITLE);
    {
        QFont bold;
        bold.setPixelSize(12);
        bold.setBold(true);
        const double w = QFontMetricsF(bold).horizontalAdvance(*scanButton->attributedStringForTitle) + 10;
        const double width = scanButtonWidth(w - 10);
        if (width == scanButtonMinWidth && w != width)
            QVLOG_INFO("Less than the minimum width of the scan button.");
        if (width == scanButtonMaxWidth && w != width)
            QVLOG_INFO("Over the maximum width of the scan button.");
        scanButton->resize(int(width), 32);
    }
    scanButton->btnAction = [this](QVBaseButton*) { scanButtonAction(); };

    // The content-source switch: home, cloud and data sync.
    dazuOrCloudSwitchView = new QWidget(this);
    // The three buttons cover 0 to 32, 32 to 65 and 65 to 97, so they fill the 97 pixels exactly,
    // and the dividers at 32 and 65 fall on their borders.
    dazuOrCloudSwitchView->resize(97, 30);
    switchContainer =
        new QVHModeSwitchContainerView(QRect(0, 0, 97, 30), 2, {32, 65}, 1, dazuOrCloudSwitchView);
    dazuModeBtn = makeButton(switchContainer, QRect(0, 0, 32, 30), HOMEBTN_TOOLTIP,
                             &QVHToolbarContainerViewCtl::dazuModeBtnAction);
    cloudModeBtn = makeButton(switchContainer, QRect(32, 0, 33, 30), CLOUDBTN_TOOLTIP,
                              &QVHToolbarContainerViewCtl::cloudModeBtnAction);
    cloudSyncModeBtn = makeButton(switchContainer, QRect(65, 0, 32, 30), DATASYNCBTN_TOOLTIP,
                                  &QVHToolbarContainerViewCtl::cloudSyncModeBtnAction);
    // Without the switch the user could not leave the cloud or data-sync source, so both flags are
    // cleared. The defaults are not yet observed at this point, so the write causes no reaction
    // here.
    if (services_.switchAvailable && !services_.switchAvailable()) {
        dazuOrCloudSwitchView->hide();
        standard()->setValues({{QLatin1String(K::isQcloud), false}, {QLatin1String(K::isDataSync), false}});
    }

    // Search.
    searchContainerView = new QWidget(this);
    searchContainerView->setObjectName(QStringLiteral("searchContainerView"));
    auto* searchLayout = new QVBoxLayout(searchContainerView);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    // A plain widget stands in when no factory is given, so the layout and the resizing code below
    // need no special case.
    _searchView = services_.makeSearchView ? services_.makeSearchView(searchContainerView) : new QWidget;
    if (auto* search = qobject_cast<QVHSearchViewCtl*>(_searchView))
        if (search->sizeControl()) search->sizeControl()->hide(); // the toolbar's handle takes its place
    searchLayout->addWidget(_searchView);
    searchViewSizeControlBtn = new QVHSearchViewSizeControlImageView(this);
    searchViewSizeControlBtn->setToolTip(text(SEARCHVIEW_DRAGBTN_TOOLTIP));
    searchViewSizeControlBtn->isMouseDown = false;

    // Favourites, sorting, view modes, panel.
    collectButton = makeButton(this, QRect(0, 0, 30, 30), COLLECTBTN_TOOLTIP,
                               &QVHToolbarContainerViewCtl::collectButtonAction);
    sortSwitchView = new QWidget(this);
    sortSwitchView->resize(46, 30);
    auto* sortContainer = new QVHModeSwitchContainerView(QRect(0, 0, 46, 30), 2, {31}, 1, sortSwitchView);
    sortButton = makeButton(sortContainer, QRect(0, 0, 30, 30), SORTBTN_TOOLTIP,
                            &QVHToolbarContainerViewCtl::sortButtonAction);
    sortMenuButton = makeButton(sortContainer, QRect(32, 0, 14, 30), SORTMENUBTN_TOOLTIP,
                                &QVHToolbarContainerViewCtl::sortMenuAction);
    sortMenu = new QMenu(this);
    // The tag equals the item's position in the menu. setSortMenuTitles relies on this when it
    // labels items by index, and apply compares the tag with the state's to set the tick.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* item = sortMenu->addAction(QString());
        item->setData(tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, tag] { sortModeChange(tag); });
    }
    setSortMenuTitles();
    fileListSwitchView = new QWidget(this);
    fileListSwitchView->resize(97, 30);
    auto* viewContainer =
        new QVHModeSwitchContainerView(QRect(0, 0, 97, 30), 2, {32, 65}, 1, fileListSwitchView);
    summaryModeButton = makeButton(viewContainer, QRect(0, 0, 32, 30), SUMMARYBTN_TOOLTIP,
                                   &QVHToolbarContainerViewCtl::summaryModeButtonAction);
    thumbnailModeButton = makeButton(viewContainer, QRect(32, 0, 33, 30), THUMBNAIL_TOOLTIP,
                                     &QVHToolbarContainerViewCtl::thumbnailButtonAction);
    dataModeButton = makeButton(viewContainer, QRect(65, 0, 32, 30), DATABTN_TOOLTIP,
                                &QVHToolbarContainerViewCtl::dataModeButtonAction);
    expandCollapseMetaViewBtn = makeButton(this, QRect(0, 0, 30, 30), CONTENTVIEW_TOOLTIP,
                                           &QVHToolbarContainerViewCtl::expandCollapseMetaViewBtnAction);

    // Refresh and notices.
    refreshBtnContainerView = new QVHRefreshBtnContainerView(this);
    refreshBtnContainerView->resize(30, 30);
    refreshButton = makeButton(refreshBtnContainerView, QRect(0, 0, 30, 30), REFRESHBTN_TOOLTIP,
                               &QVHToolbarContainerViewCtl::refreshButtonAction);
    noticeBtnContainerView = new QVHToolbarNoticeBtnContainerView(this);
    noticeBtnContainerView->resize(36, 36);
    noticeButton = makeButton(noticeBtnContainerView, QRect(7, 5, 22, 26), NOTICEBTN_TOOLTIP_DISABLED,
                              &QVHToolbarContainerViewCtl::noticeButtonAction);
    noticeButton->setObjectName(QStringLiteral("noticeButton"));
    ombraAccountBtn = makeButton(nullptr, QRect(0, 0, 24, 24), ACCOUNTBTN_TOOLTIP,
                                 &QVHToolbarContainerViewCtl::accountButtonAction);
    // The account button starts outside the toolbar and hidden. Having the toolbar as parent is
    // what marks it as placed, both for layOut and for the host's choice of the last control.
    ombraAccountBtn->setParent(nullptr);
    ombraAccountBtn->hide();

    // In an Arabic interface the switches run from right to left: their buttons and dividers mirror.
    if (services_.isArabic && services_.isArabic())
        for (QVHModeSwitchContainerView* c : findChildren<QVHModeSwitchContainerView*>()) {
            for (QWidget* b : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                b->move(c->width() - b->x() - b->width(), b->y());
            for (qreal& x : c->lineXs)
                x = c->width() - x;
        }

    // The Tab order runs from the leading edge to the trailing one.
    QWidget* chain[] = {scanButton,
                        dazuModeBtn,
                        cloudModeBtn,
                        cloudSyncModeBtn,
                        collectButton,
                        sortButton,
                        sortMenuButton,
                        summaryModeButton,
                        thumbnailModeButton,
                        dataModeButton,
                        expandCollapseMetaViewBtn,
                        refreshButton,
                        noticeButton};
    // The bound is written as i + 1 so that the last pair is refresh and notice.
    // setombraAccountView later appends the account button behind the notice button.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);

    // The scan status is read before the state is computed, since inputs passes on the stored
    // member and does not ask the service.
    scanning_ = services_.isScanning && services_.isScanning();
    state_ = toolbarState(inputs());
    observeDefaults();
    observeNotifications();
    appkit::addObserverForThemeChange(this);
    apply();
    if (standard()->boolValue(QLatin1String(K::isFirstStartUpSyncKey))) showDataSyncFlagForFirstStart();
    setombraAccountView();
    noticeBadgeView(0);
}

// Cuts the toolbar off from its sources before anything is torn down. The shared handle is emptied
// early, so a queued callback that still holds a weak reference finds nothing to call, even while
// the destructor is running.
QVHToolbarContainerViewCtl::~QVHToolbarContainerViewCtl() {
    unsubscribeFromStore();
    *self_ = nullptr;
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    if (defaultsConnection_) disconnect(defaultsConnection_);
    appkit::removeObserverForThemeChange(this);
    if (popover_) popover_->close();
    if (popoverDataSync_) popoverDataSync_->close();
    // An account button that was never placed has no parent to delete it, so it is deleted here. A
    // placed one is left to Qt's child handling; deleting it here as well is not needed.
    if (!ombraAccountBtn->parent()) delete ombraAccountBtn;
}

QString QVHToolbarContainerViewCtl::text(const char* key) const {
    return services_.localize ? services_.localize(QLatin1String(key)) : QString::fromLatin1(key);
}

QVHNoticePopoverView* QVHToolbarContainerViewCtl::noticePopover() const {
    return popover_;
}

QWidget* QVHToolbarContainerViewCtl::dataSyncPopover() const {
    return popoverDataSync_;
}

// ---- state ----

ToolbarInputs QVHToolbarContainerViewCtl::inputs() const {
    ToolbarInputs in;
    // Absent keys are left out instead of being entered as false, so the state's rules can tell
    // "not stored" from "off".
    for (const char* key : kStateKeys)
        if (standard()->contains(QLatin1String(key)))
            in.defaults.insert(QLatin1String(key), standard()->value(QLatin1String(key)));
    in.dark = services_.isDark && services_.isDark();
    in.arabic = services_.isArabic && services_.isArabic();
    in.notices = _numberOfWholeNotices;
    in.unreadNotices = unreadNotices_;
    in.scanning = scanning_;
    in.managerInstalled = services_.managerInstalled && services_.managerInstalled();
    in.forbidden = forbidden_;
    return in;
}

// Pushes the current state onto the widgets and computes nothing new, so code that changes a
// default or a counter must refresh the state first. Calling it twice with the same state gives
// the same picture, and the notice badge is not rebuilt.
void QVHToolbarContainerViewCtl::apply() {
    struct Entry {
        B which;
        QAbstractButton* button;
    };
    const Entry entries[] = {
        {B::home, dazuModeBtn},
        {B::cloud, cloudModeBtn},
        {B::cloudSync, cloudSyncModeBtn},
        {B::collect, collectButton},
        {B::sort, sortButton},
        {B::sortMenu, sortMenuButton},
        {B::summary, summaryModeButton},
        {B::thumbnail, thumbnailModeButton},
        {B::data, dataModeButton},
        {B::panel, expandCollapseMetaViewBtn},
        {B::refresh, refreshButton},
        {B::notice, noticeButton},
    };
    const bool dark = services_.isDark && services_.isDark();
    const QColor hover = dark ? grey(85) : grey(213);
    const QColor select = dark ? grey(200) : grey(197);
    const QColor disabled = dark ? kDarkSubBg : grey(241);
    for (const Entry& e : entries) {
        const ToolbarButtonState& b = state_[e.which];
        // The cast is valid because the buttons in this table are made by makeButton, which
        // creates this type. The scan button has another type and is handled separately below.
        auto* button = static_cast<QVIconButton*>(e.button);
        button->setEnabled(b.enabled);
        button->setBSelect(b.selected);
        setAlphaValue(button, b.alpha);
        button->setToolTip(text(b.tooltip.toLatin1().constData()));
        button->image = b.image ? toolbarPicture(*b.image) : QImage();
        if (e.which == B::sortMenu && dark) {
            QImage tinted = button->image;
            QPainter p(&tinted);
            // SourceIn keeps the picture's own transparency and replaces its colour, so the
            // arrow's shape turns white while its surroundings stay clear.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(tinted.rect(), Qt::white);
            button->image = tinted;
        }
        button->hoverColor = hover;
        button->mouseDownColor = grey(174);
        button->selectColor = select;
        if (e.which != B::home && e.which != B::cloud && e.which != B::cloudSync && e.which != B::panel)
            button->disabledColor = disabled;
        button->update();
    }
    const ToolbarButtonState& scan = state_[B::scan];
    scanButton->setEnabled(scan.enabled);
    scanButton->setToolTip(text(scan.tooltip.toLatin1().constData()));
    scanButton->update();
    // Visibility is set per group. The sort entry decides for the sort button and its menu button
    // together, and the summary entry for the three view-mode buttons, since each group shares one
    // container.
    searchContainerView->setVisible(!state_[B::search].hidden);
    searchViewSizeControlBtn->setVisible(!state_[B::search].hidden);
    collectButton->setVisible(!state_[B::collect].hidden);
    sortSwitchView->setVisible(!state_[B::sort].hidden);
    fileListSwitchView->setVisible(!state_[B::summary].hidden);
    refreshBtnContainerView->setVisible(!state_[B::refresh].hidden);
    for (QAction* item : sortMenu->actions())
        item->setChecked(state_.sortMenuItemTag && *state_.sortMenuItemTag == item->data().toInt());
    // noticeBadgeView deletes and recreates the badge, so it runs just for the first pass and when
    // the count has changed.
    if (!applied_ || applied_->newNotices != state_.newNotices) noticeBadgeView(state_.newNotices);
    applied_ = state_;
    update();
}

void QVHToolbarContainerViewCtl::observeDefaults() {
    defaultsConnection_ = connect(standard(), &Defaults::valueChanged, this,
                                  [this](const QString& key) { defaultChanged(key); });
}

// Reacts to a changed default and redraws once, even when the reaction writes further defaults. If
// data sync is on and the cloud flag is set, react clears the data-sync flag; that nested signal
// is queued, handled after the first key, and a single apply follows for both.
void QVHToolbarContainerViewCtl::defaultChanged(const QString& key) {
    bool observed = false;
    for (const char* k : kObservedKeys)
        observed = observed || key == QLatin1String(k);
    // The panel's key is observed for the panel's own controls; the toolbar draws nothing for it.
    if (!observed || key == QLatin1String(K::metaInfosViewIsShownKey)) return;
    if (reacting_) {
        // A write of the running pass: handled once, after it.
        if (!pendingKeys_.contains(key)) pendingKeys_ << key;
        return;
    }
    reacting_ = true;
    // The queue is drained before the flag is cleared, so writes made while handling a queued key
    // also join the queue instead of starting a nested pass.
    react(key);
    while (!pendingKeys_.isEmpty())
        react(pendingKeys_.takeFirst());
    reacting_ = false;
    ++redraws_;
    apply();
    emit stateApplied();
}

// Keeps the cloud and data-sync flags from being on together, reports the resulting source to the
// menu, and recomputes the state. It does not redraw; defaultChanged does that when all queued
// keys are done.
void QVHToolbarContainerViewCtl::react(const QString& key) {
    const QVariant value = standard()->value(key);
    const ToolbarState before = state_;
    // Read before the writes below, so the cloud branch sees the source that was active when the
    // key changed. With cloud going on while data sync was on, the menu is told true and false.
    const bool dataSync = storedBool(K::isDataSync).value_or(false);
    if (key == QLatin1String(K::isQcloud) && value.typeId() == QMetaType::Bool) {
        // Whichever flag was switched on last wins. This write is picked up as a queued key, whose
        // handling then updates the sort titles.
        if (value.toBool() && dataSync) standard()->setValue(QLatin1String(K::isDataSync), false);
        const bool q = value.toBool();
        if (services_.menuModeChanged) services_.menuModeChanged(q, !q && dataSync);
    } else if (key == QLatin1String(K::isDataSync) && value.typeId() == QMetaType::Bool) {
        if (value.toBool()) {
            if (!storedBool(K::isQcloud).value_or(false)) {
                if (services_.cancelSearch) services_.cancelSearch();
                dazuOrCloudChangeToSync = true;
            } else {
                // Here data sync replaces the cloud, so the cloud flag goes off and the search is
                // not cancelled; the branch above cancels it when the cloud was not active.
                standard()->setValue(QLatin1String(K::isQcloud), false);
                dazuOrCloudChangeToSync = false;
            }
        }
        setSortMenuTitles();
        if (services_.menuModeChanged)
            services_.menuModeChanged(storedBool(K::isQcloud).value_or(false), value.toBool());
    }
    state_ = toolbarState(inputs(), state_);
    // An index list fills the content area: the content list's state is emptied.
    if (state_.viewModeShown == 3 &&
        (before.viewModeShown != 3 || key == QLatin1String(K::currentIndexListModeTagKey)))
        if (services_.dispatch && !services_.dispatch(QVFileActionCreator::emptyfilesstate()))
            std::puts("Failed to dispatch!");
}

// Labels the four items by position. The second title is the one that differs between the sources,
// so this must run again whenever the data-sync flag changes.
void QVHToolbarContainerViewCtl::setSortMenuTitles() {
    const bool sync = storedBool(K::isDataSync).value_or(false);
    const char* titles[4] = {"IDS_Metabasic_scandate",
                             sync ? "IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE" : "IDS_Metabasic_modifydate",
                             "IDS_SortButton_MenuItem_DraftDate_Title",
                             "IDS_SortButton_MenuItem_Title_Title"};
    const QList<QAction*> items = sortMenu->actions();
    for (int i = 0; i < 4 && i < items.size(); ++i)
        items[i]->setText(text(titles[i]));
}

void QVHToolbarContainerViewCtl::observeNotifications() {
    auto& centre = NotificationCenter::defaultCenter();
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    // Notifications are handled on the GUI thread, at once when posted there.
    auto on = [weak](std::function<void(QVHToolbarContainerViewCtl*, const Notification&)> f) {
        return [weak, f](const Notification& n) {
            auto run = [weak, f, n] {
                if (auto s = weak.lock(); s && *s) f(*s, n);
            };
            if (QThread::currentThread() == qApp->thread())
                run();
            else
                qv::mainQueueAsync(run);
        };
    };
    auto add = [&](const char* name,
                   std::function<void(QVHToolbarContainerViewCtl*, const Notification&)> f) {
        observers_.push_back(centre.addObserver(QLatin1String(name), nullptr, on(std::move(f))));
    };
    auto object = [](const Notification& n) { return n.userInfo.value(QLatin1String(K::object)); };
    add(K::changeSize,
        [](auto* c, const Notification& n) { c->changeSearchViewSize(n.userInfo.value(K::deltaX)); });
    add(K::sortFile, [object](auto* c, const Notification& n) { c->sortFile(object(n)); });
    add(K::sortModeChange, [object](auto* c, const Notification& n) {
        if (qv::plist::variantIsInteger(object(n))) c->sortModeChange(int(object(n).toLongLong()));
    });
    add(K::noticeFavouriteStateChangeKey, [](auto* c, const Notification&) { c->diaplayFavoriteFiles(); });
    add(K::dazuOrCloudSwitchViewChange, [](auto* c, const Notification& n) {
        const QVariant show = n.userInfo.value(QLatin1String(K::isShowDazu));
        // A notification without the flag keeps the last known value, so the line below then
        // returns to the source remembered from before.
        if (show.typeId() == QMetaType::Bool) c->dazuOrCloudChangeToSync = show.toBool();
        c->dazuOrCloudChangeToSync ? c->dazuModeBtnAction() : c->cloudModeBtnAction();
    });
    add(K::ToolbarBtnForbidden, [object](auto* c, const Notification& n) {
        const QVariant on = object(n);
        if (on.typeId() != QMetaType::Bool) return;
        if (!on.toBool()) {
            // Back to the rules of the defaults, unless they say nothing or keep favourites off.
            const auto collect = storedBool(K::collectBtnIsEnabled);
            // Lifting the ban takes effect only when the favourites key is stored as true and a
            // sort mode is stored. Otherwise the buttons stay forbidden, although the notification
            // said off.
            if (!collect || !storedInt(K::currentSortModeKey) || !*collect) return;
        }
        c->forbidden_ = on.toBool();
        c->state_ = toolbarState(c->inputs(), c->state_);
        c->apply();
    });
    add(K::isScanButtonEnabled, [](auto* c, const Notification& n) {
        const QVariant s = n.userInfo.value(QLatin1String(K::scanStatus));
        if (s.typeId() != QMetaType::Bool) return;
        // From here on the status comes from these notifications: the mark stops handleChange from
        // overwriting it with its own query. A scan status of true disables the button.
        c->isUpdateScanBtn = true;
        c->setScanButtonEnable(!s.toBool());
    });
    add(K::BackToShowNoticeView, [](auto* c, const Notification&) {
        // The popover must be closed first, because noticeButtonAction works as a toggle and would
        // just close a visible one and return.
        if (c->popover_) c->popover_->close();
        c->noticeButtonAction();
    });
    add(K::CloseNoticeView, [](auto* c, const Notification&) {
        if (c->popover_) c->popover_->close();
    });
    add(K::showDataSyncTutorial, [](auto* c, const Notification&) { c->showDataSyncTutorial(); });
    // The tutorial's configuration posts while it is being made: its changes are taken up on the
    // next turn of the event loop, never inside its construction.
    auto later = [weak](std::function<void(QVHToolbarContainerViewCtl*)> f) {
        QMetaObject::invokeMethod(
            qApp,
            [weak, f] {
                if (auto s = weak.lock(); s && *s) f(*s);
            },
            Qt::QueuedConnection);
    };
    add(kStepChangeNotification,
        [later](auto*, const Notification&) { later([](auto* c) { c->doStepChange(); }); });
    add(kSwitchChangeNotification, [later, object](auto*, const Notification& n) {
        const QVariant on = object(n);
        if (on.typeId() != QMetaType::Bool) return;
        // The value is checked and copied now and used on the later turn, so the queued call does
        // not depend on the notification.
        later([on](auto* c) { c->tutorialSwitchChange(on.toBool()); });
    });
    add(K::closeDataSyncPopover, [](auto* c, const Notification&) { c->closeDataSyncPopover(); });
}

// ---- life cycle ----

void QVHToolbarContainerViewCtl::viewDidLoad() {
    QVReduxViewController::viewDidLoad();
}

void QVHToolbarContainerViewCtl::showEvent(QShowEvent* event) {
    QVReduxViewController::showEvent(event);
    // The flag lets the width be restored once for each appearance; further show events before the
    // next hide leave the user's current width alone.
    if (!widthRestored_) viewWillAppear();
}

void QVHToolbarContainerViewCtl::hideEvent(QHideEvent* event) {
    QVReduxViewController::hideEvent(event);
    if (widthRestored_) viewWillDisappear();
}

// Restores the search field's stored width. The first layout is needed because the limits are
// computed from where the search field and the notice button stand; the second applies the
// restored value.
void QVHToolbarContainerViewCtl::viewWillAppear() {
    widthRestored_ = true;
    layOut();
    const QVariant stored = standard()->value(QLatin1String(K::SearchViewSizeControlBtnConstraint));
    const bool arabic = services_.isArabic && services_.isArabic();
    // Measures from the side where reading starts. In an Arabic toolbar 1000 wide, a widget at x
    // 700 and 100 wide has a leading distance of 1000 - 100 - 700 = 200.
    auto leading = [&](QWidget* w) { return arabic ? width() - w->width() - w->x() : w->x(); };
    const auto r = SearchWidth::restore(
        qv::plist::variantIsPlainNumber(stored) ? std::optional(stored.toDouble()) : std::nullopt,
        leading(searchContainerView), leading(noticeBtnContainerView), arabic);
    searchViewSizeControlBtnConstraint = r.constant;
    searchMode_ = r.mode;
    searchViewSizeControlBtn->resizeMode = r.mode;
    layOut();
}

void QVHToolbarContainerViewCtl::viewWillDisappear() {
    widthRestored_ = false;
    // The width is stored on each hide, so the next appearance, including one in a later run, can
    // start from it.
    standard()->setValue(QLatin1String(K::SearchViewSizeControlBtnConstraint),
                         searchViewSizeControlBtnConstraint);
}

void QVHToolbarContainerViewCtl::resizeEvent(QResizeEvent* event) {
    QVReduxViewController::resizeEvent(event);
    layOut();
}

// Places the controls from both ends: scan, source switch and search from the leading edge, the
// others at fixed distances from the trailing edge. The search constraint is the position of the
// drag handle, not a width, and it is clamped to the window before use.
void QVHToolbarContainerViewCtl::layOut() {
    const int W = width();
    const bool arabic = services_.isArabic && services_.isArabic();
    const bool account = ombraAccountBtn->parentWidget() == this;
    if (W > 0) searchViewSizeControlBtnConstraint = SearchWidth::clamp(searchViewSizeControlBtnConstraint, W);
    // Left-to-right positions; an Arabic interface mirrors them.
    auto place = [&](QWidget* w, int x, int y) { w->move(arabic ? W - x - w->width() : x, y); };
    place(scanButton, 10, 14);
    const int switchX = 10 + scanButton->width() + 10;
    place(dazuOrCloudSwitchView, switchX, 15);
    // isHidden reports an explicit hide. isVisible would also be false while the window is not yet
    // shown, and the search field would then take the switch's space.
    const int searchX = (dazuOrCloudSwitchView->isHidden() ? switchX : switchX + 97 + 12);
    const int K = int(searchViewSizeControlBtnConstraint);
    // With a search start of 229 and a constraint of 500 the field is 271 wide. A constraint left
    // of the start gives width 0 instead of a negative size.
    searchContainerView->resize(std::max(0, K - searchX), 30);
    place(searchContainerView, searchX, 15);
    searchViewSizeControlBtn->resize(8, 30);
    place(searchViewSizeControlBtn, K, 15);
    const int noticeX = W - 44 - (account ? 28 : 0);
    place(noticeBtnContainerView, noticeX, 12);
    place(refreshBtnContainerView, W - 80, 15);
    place(expandCollapseMetaViewBtn, W - 118, 15);
    place(fileListSwitchView, W - 223, 15);
    place(sortSwitchView, W - 279, 15);
    place(collectButton, W - 319, 15);
    if (account) place(ombraAccountBtn, W - 6 - 24, 18);
}

void QVHToolbarContainerViewCtl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is painted here because automatic filling was switched off in the
    // constructor.
    p.fillRect(rect(), services_.isDark && services_.isDark() ? kDarkSubBg : grey(241));
}

// The state is recomputed and not just redrawn, since the dark flag is one of its inputs. Open
// popovers are told as well, so they change together with the toolbar.
void QVHToolbarContainerViewCtl::doThemeChange() {
    state_ = toolbarState(inputs(), state_);
    apply();
    if (popover_) popover_->controller()->doThemeChange();
    if (auto* sync = popoverDataSync_ ? popoverDataSync_->findChild<QVHShowDataSyncViewCtl*>() : nullptr)
        sync->setViewColor();
}

// ---- the store ----

std::pair<QVariant, QVariant> QVHToolbarContainerViewCtl::pickState(const QVariant& oldState,
                                                                    const QVariant& newState) {
    return NoticesSelector(oldState, newState);
}

// Counts the notices where the change arrives and carries just the numbers over to the GUI thread.
// An invalid new state refreshes the buttons but keeps the earlier counts and does not start the
// tutorial.
void QVHToolbarContainerViewCtl::handleChange(const QVariant&, const QVariant& newState) {
    const QVHNoticeFileList notices = noticesOf(newState);
    const bool valid = newState.isValid();
    int unread = 0;
    // A null entry is skipped here but still counts in the total. A list of five with two already
    // read gives 5 and 3.
    for (const QVHNoticeFilePtr& n : notices)
        if (n && !n->isHasRead()) ++unread;
    const int all = int(notices.size());
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    qv::mainQueueAsync([weak, valid, all, unread] {
        auto s = weak.lock();
        if (!s || !*s) return;
        QVHToolbarContainerViewCtl* c = *s;
        if (!c->isUpdateScanBtn) c->scanning_ = c->services_.isScanning && c->services_.isScanning();
        if (valid) {
            c->_numberOfWholeNotices = all;
            c->unreadNotices_ = unread;
        }
        c->state_ = toolbarState(c->inputs(), c->state_);
        c->apply();
        // The tutorial waits for the first valid state, after the buttons have been updated; later
        // calls are stopped by the guard inside.
        if (valid) c->startTutorialOnce();
    });
}

// ---- scan ----

void QVHToolbarContainerViewCtl::setScanButtonEnable(bool enable) {
    // The member holds the scan status, which is the opposite of the button's enabled flag, so it
    // is inverted here and the state's rules decide the rest.
    scanning_ = !enable;
    state_ = toolbarState(inputs(), state_);
    apply();
}

void QVHToolbarContainerViewCtl::showAlert(const QString& key) {
    QWidget* window = services_.mainWindow ? services_.mainWindow() : nullptr;
    // The signal goes out before the window check, so listeners learn of the alert even when there
    // is no window to show it on.
    emit alertShown(key);
    if (!window) return;
    appkit::Alert alert;
    alert.key = key;
    alert.title = text("IDS_Default_Window_Name");
    alert.message = text(key.toLatin1().constData());
    alert.buttons = {text("IDS_Title_Alert_Button_OK")};
    appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
}

// With a manager installed, asks it to open its settings; otherwise requests the scan window. The
// manager path stops without a message when the main window is missing and refuses with an alert
// while a scan is running.
void QVHToolbarContainerViewCtl::scanButtonAction() {
    if (services_.managerInstalled && services_.managerInstalled()) {
        if (services_.mainWindow && !services_.mainWindow()) return;
        if (services_.isScanning && services_.isScanning()) {
            showAlert(QStringLiteral("IDS_OpenManagerSetting_Failed"));
            return;
        }
        // The older manager may take up to a minute to answer: asked on a worker thread, with the
        // spinner up meanwhile, and answered on the GUI thread.
        auto& spinner = QVHSpinProgressIndicator::shared();
        const auto token = spinner.beginProgress(
            QString(), QString(), services_.mainWindow ? services_.mainWindow() : nullptr, false, false);
        std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
        auto ask = services_.openManagerSetting;
        // The worker gets copies of the function and the token. It passes the weak handle on
        // without opening it, so the toolbar is touched on the GUI thread alone, and the thread
        // can be detached.
        std::thread([weak, ask, token] {
            // Result 0 means success and shows nothing, 1 reports that the settings failed to
            // open, and another value reports a failed launch. A missing function counts as 2.
            const int r = ask ? ask() : 2;
            qv::mainQueueAsync([weak, r, token] {
                // The spinner is ended before the toolbar is checked, so it does not stay up when
                // the toolbar was destroyed during the wait.
                QVHSpinProgressIndicator::shared().endProgress(token);
                auto s = weak.lock();
                if (!s || !*s || r == 0) return;
                (*s)->showAlert(r == 1 ? QStringLiteral("IDS_OpenManagerSetting_Failed")
                                       : QStringLiteral("IDS_LaunchManager_Failed"));
            });
        }).detach();
        return;
    }
    if (services_.openScanWindow) services_.openScanWindow();
}

// ---- refresh ----

void QVHToolbarContainerViewCtl::fetchSyncFiles(int whereType) {
    const QVariantMap request{
        {QStringLiteral("sort_key"), services_.syncSortKey ? services_.syncSortKey() : 0},
        {QStringLiteral("sort_order"), services_.syncSortOrder ? services_.syncSortOrder() : 0}};
    if (services_.dispatch)
        services_.dispatch(QVFileActionCreator::getSyncFiles(request, searchWhereType(whereType)));
}

// Refreshes the source that is active: the data-sync list is fetched again, while at home the
// folder selected in the sidebar is updated.
void QVHToolbarContainerViewCtl::refreshButtonAction() {
    if (storedBool(K::isDataSync).value_or(false)) {
        fetchSyncFiles(int(searchWhereType::toolbarupdate));
        return;
    }
    if (services_.isScanning && services_.isScanning()) {
        const QVariantMap edited =
            services_.objectIDsEditedByScan ? services_.objectIDsEditedByScan() : QVariantMap();
        // A running scan blocks the refresh only when it has edited objects; a scan without edits
        // lets it through.
        if (!edited.isEmpty()) {
            showAlert(QStringLiteral("IDS_Scan_Edit_Failed"));
            return;
        }
    }
    const QVariant selected = standard()
                                  ->mapValue(QLatin1String(K::SidebarSelectedItem))
                                  .value(QLatin1String(K::SelectedItemObjID));
    // Without a selected item, or with an identifier of another type, there is no folder to update
    // and the click has no effect.
    if (selected.typeId() != QMetaType::QString || selected.toString().isEmpty()) return;
    if (services_.updateFolder) services_.updateFolder(selected.toString());
}

// ---- view modes, sorting, favourites, panel ----

void QVHToolbarContainerViewCtl::viewModeButtonAction(int tag) {
    const bool sync = storedBool(K::isDataSync).value_or(false);
    // Home and data sync remember their view modes under separate keys. Both keys are observed, so
    // the write alone brings the buttons up to date through defaultChanged.
    standard()->setValue(QLatin1String(sync ? K::dataSyncCurrentViewModeTag : K::currentViewModeTag), tag);
}

void QVHToolbarContainerViewCtl::sortMenuAction() {
    // Triggering a checkable item flips its own tick, so the ticks are set again from the state
    // each time before the menu opens.
    for (QAction* item : sortMenu->actions())
        item->setChecked(state_.sortMenuItemTag && *state_.sortMenuItemTag == item->data().toInt());
    // The menu opens below its button, 8 pixels in from the right edge: at x 6 for a button 14
    // wide.
    sortMenu->popup(
        sortMenuButton->mapToGlobal(QPoint(sortMenuButton->width() - 8, sortMenuButton->height())));
}

// Handles both the menu items and the notification of the same purpose. The sort keys are not
// among the observed ones, so the tag is set in the state by hand and apply is called here.
void QVHToolbarContainerViewCtl::sortModeChange(int tag) {
    if (!storedBool(K::isDataSync).value_or(false)) {
        // At home the tag is translated to a sort key first. A tag without a key stores nothing,
        // but the file list is still told to sort and the ticks are restored.
        if (const auto key = sortKeyForSortMenuTag(tag)) {
            state_.sortMenuItemTag = tag;
            standard()->setValue(QLatin1String(K::SortKey), *key);
        }
        NotificationCenter::defaultCenter().post(QLatin1String(K::fileSortKey));
        apply();
        return;
    }
    // Choosing the current order again returns early and so avoids another fetch. Data sync stores
    // the tag itself, without the translation used at home.
    if (storedInt(K::dataSyncSortKey) == tag) return;
    state_.sortMenuItemTag = tag;
    standard()->setValue(QLatin1String(K::dataSyncSortKey), tag);
    fetchSyncFiles(int(searchWhereType::toolbarsort));
    apply();
}

// Reverses the sort direction of the active source. The direction keys are not observed, so the
// state is recomputed and applied here before the list is asked to follow.
void QVHToolbarContainerViewCtl::sortFile() {
    if (!sortButton->isEnabled()) return;
    const bool sync = storedBool(K::isDataSync).value_or(false);
    const char* key = sync ? K::dataSyncAscendingTag : K::ascendingTag;
    // A direction that was never stored is not invented: nothing is flipped, but the list is still
    // sorted or fetched below.
    if (const auto ascending = storedBool(key)) standard()->setValue(QLatin1String(key), !*ascending);
    state_ = toolbarState(inputs(), state_);
    apply();
    if (sync)
        fetchSyncFiles(int(searchWhereType::toolbarsort));
    else
        NotificationCenter::defaultCenter().post(QLatin1String(K::fileSortKey));
}

void QVHToolbarContainerViewCtl::sortFile(const QVariant& object) {
    if (!qv::plist::variantIsInteger(object) || !sortButton->isEnabled()) return;
    const bool sync = storedBool(K::isDataSync).value_or(false);
    const char* key = sync ? K::dataSyncAscendingTag : K::ascendingTag;
    const qint64 order = object.toLongLong();
    // Order 4 stores ascending and 5 stores descending. Another integer leaves the direction as it
    // is and still leads to the sort or fetch below.
    if (order == 4 || order == 5) {
        standard()->setValue(QLatin1String(key), order == 4);
        state_ = toolbarState(inputs(), state_);
        apply();
        // The main menu's path shows the light pictures.
        sortButton->image = toolbarPicture(order == 4 ? QVHToolbarImageName::btn_sort_ascending
                                                      : QVHToolbarImageName::btn_sort_descending);
        sortButton->update();
    }
    if (sync)
        fetchSyncFiles(int(searchWhereType::toolbarsort));
    else
        NotificationCenter::defaultCenter().post(QLatin1String(K::fileSortKey));
}

void QVHToolbarContainerViewCtl::diaplayFavoriteFiles() {
    // The flag is flipped only when it is already stored as a boolean; otherwise neither the post
    // nor the write happens.
    if (const auto shown = storedBool(K::isDisplayFavoriteFiles)) {
        // The receivers only mark themselves for a reload, so the post comes before the flip.
        NotificationCenter::defaultCenter().post(QLatin1String(K::ToolBarFavouriteChange));
        standard()->setValue(QLatin1String(K::isDisplayFavoriteFiles), !*shown);
        state_ = toolbarState(inputs(), state_);
        apply();
    }
}

void QVHToolbarContainerViewCtl::expandCollapseMetaViewBtnAction() {
    const QVariant animating = standard()->value(QLatin1String(K::showOrHideMetaInfosViewIsAnimatedKey));
    // A change is accepted only while the animation flag is stored as false. A missing flag blocks
    // it too, so a second click during the animation is ignored.
    if (animating.typeId() != QMetaType::Bool || animating.toBool()) return;
    const auto shown = storedBool(K::metaInfosViewIsShownKey);
    if (!shown) return;
    // The new visibility and the animation flag are passed in one call. The flag then blocks
    // further clicks until it is set to false again.
    standard()->setValues({{QLatin1String(K::metaInfosViewIsShownKey), !*shown},
                           {QLatin1String(K::showOrHideMetaInfosViewIsAnimatedKey), true}});
}

// ---- content sources ----

void QVHToolbarContainerViewCtl::selectMode(ToolbarMode mode) {
    dazuModeBtn->setBSelect(mode == ToolbarMode::home);
    cloudModeBtn->setBSelect(mode == ToolbarMode::cloud);
    cloudSyncModeBtn->setBSelect(mode == ToolbarMode::dataSync);
}

void QVHToolbarContainerViewCtl::dazuModeBtnAction() {
    // Each flag is cleared only if it is on, so returning home from home writes nothing.
    if (storedBool(K::isQcloud).value_or(false)) standard()->setValue(QLatin1String(K::isQcloud), false);
    if (storedBool(K::isDataSync).value_or(false)) standard()->setValue(QLatin1String(K::isDataSync), false);
    selectMode(ToolbarMode::home);
}

void QVHToolbarContainerViewCtl::cloudModeBtnAction() {
    if (!storedBool(K::isQcloud).value_or(false)) {
        // The width is stored before the cloud flag, because the change of that flag makes the
        // host swap this toolbar for the cloud one.
        standard()->setValue(QLatin1String(K::SearchViewSizeControlBtnConstraint),
                             searchViewSizeControlBtnConstraint);
        standard()->setValue(QLatin1String(K::isQcloud), true);
    }
    selectMode(ToolbarMode::cloud);
    // The search is cancelled even when the cloud was already active. The data-sync flag needs no
    // write here, since react clears it when the cloud flag goes on.
    if (services_.cancelSearch) services_.cancelSearch();
}

void QVHToolbarContainerViewCtl::cloudSyncModeBtnAction() {
    if (!storedBool(K::isDataSync).value_or(false)) standard()->setValue(QLatin1String(K::isDataSync), true);
    // The first use ends the hint for good: the dot goes away, and the cleared flag keeps the
    // constructor from adding it again.
    if (storedBool(K::isFirstStartUpSyncKey).value_or(false)) {
        removeDataSyncFlag();
        standard()->setValue(QLatin1String(K::isFirstStartUpSyncKey), false);
    }
    selectMode(ToolbarMode::dataSync);
}

void QVHToolbarContainerViewCtl::showDataSyncFlagForFirstStart() {
    const bool arabic = services_.isArabic && services_.isArabic();
    // The dot sits on the data-sync button's top corner.
    const int x = arabic ? 3 : switchContainer->width() - 11;
    new QVHToolbarDataSyncBtnBadgeView(QRect(x, 2, 8, 8), QColor(0, 153, 204), dazuOrCloudSwitchView);
    for (auto* dot : dazuOrCloudSwitchView->findChildren<QVHToolbarDataSyncBtnBadgeView*>())
        dot->raise();
}

void QVHToolbarContainerViewCtl::removeDataSyncFlag() {
    if (dazuOrCloudSwitchView->isHidden()) return;
    // The dots are direct children of the switch view, so the search need not descend into the
    // buttons. With no dot present nothing is deleted.
    qDeleteAll(
        dazuOrCloudSwitchView->findChildren<QVHToolbarDataSyncBtnBadgeView*>(Qt::FindDirectChildrenOnly));
}

// Opens the data-sync hint below its button and records that it was shown. A missing setting
// counts as due; only a stored false suppresses the hint.
void QVHToolbarContainerViewCtl::showDataSyncTutorial() {
    if (dazuOrCloudSwitchView->isHidden() || cloudSyncModeBtn->parentWidget() != switchContainer) return;
    const QVariant due = standard()->value(QLatin1String(K::isShowDataSyncTutorialKey));
    if (due.typeId() == QMetaType::Bool && !due.toBool()) return;
    if (QWidget* focus = QApplication::focusWidget(); focus && window()->isAncestorOf(focus))
        focus->clearFocus();
    if (popoverDataSync_) popoverDataSync_->close();
    auto* popover = new QWidget(cloudSyncModeBtn, Qt::Popup);
    // Closing the popover also deletes it, which is why the callbacks below hold a guarded
    // pointer. Qt defers that deletion, so a button inside the popover may close it from its own
    // click handler.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(13, 13, 13, 13);
    auto* content = new QVHShowDataSyncViewCtl(popover);
    layout->addWidget(content);
    QPointer<QWidget> guard(popover);
    content->nextBtnAction = [this, guard](QObject*) {
        cloudSyncModeBtnAction();
        if (guard) guard->close();
    };
    content->overBtnAction = [guard](QObject*) {
        if (guard) guard->close();
    };
    popoverDataSync_ = popover;
    popover->adjustSize();
    // Centred under the button, so the size must be settled first. With the panel's 260 plus
    // margins of 13 on both sides the popover is 286 wide, and a button 32 wide gives x = 16 - 143
    // = -127 relative to the button.
    popover->move(cloudSyncModeBtn->mapToGlobal(
        QPoint(cloudSyncModeBtn->width() / 2 - popover->width() / 2, cloudSyncModeBtn->height())));
    popover->show();
    standard()->setValue(QLatin1String(K::isShowDataSyncTutorialKey), false);
}

void QVHToolbarContainerViewCtl::closeDataSyncPopover() {
    if (popoverDataSync_ && popoverDataSync_->isVisible()) popoverDataSync_->close();
}

// ---- search width ----

void QVHToolbarContainerViewCtl::changeSearchViewSize(const QVariant& deltaX) {
    // The cloud toolbar's handle posts the same notification while this toolbar is hidden.
    if (!isVisible() || !qv::plist::variantIsPlainNumber(deltaX)) return;
    const bool arabic = services_.isArabic && services_.isArabic();
    const double x =
        arabic ? width() - searchContainerView->width() - searchContainerView->x() : searchContainerView->x();
    // In an Arabic interface the minimum is built from the controls before the field: a scan
    // button of 100 and the switch of 97 give 100 + 97 + 45 = 242, plus the field's own minimum.
    const double arabicMin =
        scanButton->width() + dazuOrCloudSwitchView->width() + 45 + SearchWidth::searchViewMinWidth;
    const auto r = SearchWidth::resize(SearchWidth::Toolbar::main, searchViewSizeControlBtnConstraint,
                                       width(), x, deltaX.toDouble(), arabic, arabicMin);
    // No result means the drag is not possible from here; the width and the handle's mode stay
    // unchanged.
    if (!r) return;
    searchViewSizeControlBtnConstraint = r->constant;
    searchMode_ = r->mode;
    searchViewSizeControlBtn->resizeMode = r->mode;
    layOut();
}

// ---- notices ----

void QVHToolbarContainerViewCtl::noticeBadgeView(int n) {
    delete _badgeView;
    _badgeView = nullptr;
    const bool arabic = services_.isArabic && services_.isArabic();
    const QString number = arabic ? QLocale(QStringLiteral("ar")).toString(n) : QString::number(n);
    QFont font;
    font.setPixelSize(9);
    const QFontMetricsF m(font);
    const double w = m.horizontalAdvance(number), h = m.height();
    // The width is at least the height, so a single digit gets a square area and longer numbers
    // stretch it. A text 11 high and 5 wide gives 15 by 15, placed at x 21 and y 7 in the holder
    // of 36.
    const int badgeW = int(std::ceil(std::max(w, h) + 4)), badgeH = int(std::ceil(h + 4));
    const int x = arabic ? 0 : noticeBtnContainerView->width() - badgeW;
    // The badge's top edge 14 points below the holder's top in y-up terms: near the button's top.
    const int y = std::max(0, noticeBtnContainerView->height() - 14 - badgeH);
    _badgeView =
        new QVHToolbarNoticeBtnBadgeView(QRect(x, y, badgeW, badgeH), number, noticeBtnContainerView);
    _badgeView->setVisible(n >= 1);
}

// Toggles the notice list. Keyboard focus inside the window is given up first, even when there are
// no notices and nothing opens.
void QVHToolbarContainerViewCtl::noticeButtonAction() {
    if (QWidget* focus = QApplication::focusWidget(); focus && window()->isAncestorOf(focus))
        focus->clearFocus();
    if (_numberOfWholeNotices <= 0) return;
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    popover_ = QVHNoticePopoverView::open(noticeButton);
}

// ---- account ----

void QVHToolbarContainerViewCtl::setombraAccountView() {
    if (!services_.showAIControl || !services_.showAIControl() || ombraAccountBtn->parentWidget() == this)
        return;
    const bool signedIn = services_.activationType && services_.activationType() == 4;
    if (signedIn) {
        const QVariant color = services_.userColor ? services_.userColor() : QVariant();
        // A colour that is not an integer counts as index 1. An integer outside 0 to 8 is kept in
        // the member, but the picture is drawn in grey.
        _accountColor = qv::plist::variantIsInteger(color) ? int(color.toLongLong()) : 1;
        ombraAccountBtn->image = accountIcon(accountColorOf(_accountColor).value_or(kNoAccountColor));
    } else {
        ombraAccountBtn->image = accountIcon(kNoAccountColor);
    }
    ombraAccountBtn->setParent(this);
    ombraAccountBtn->setGeometry(0, 0, 24, 24);
    // Qt hides a widget when its parent changes, so it must be shown again explicitly.
    ombraAccountBtn->show();
    QWidget::setTabOrder(noticeButton, ombraAccountBtn);
    layOut();
    std::weak_ptr<QPointer<QVHToolbarContainerViewCtl>> weak = self_;
    // The dot is placed from the button's geometry, so it is added on a later turn, after the
    // layout above and the rest of the construction.
    QMetaObject::invokeMethod(
        qApp,
        [weak] {
            if (auto s = weak.lock(); s && *s) (*s)->addFlagForFirstAIUse((*s)->ombraAccountBtn);
        },
        Qt::QueuedConnection);
    // Tells the host and the Tab-order helper that the toolbar now ends with this button. During
    // construction the host is not yet listening and therefore checks once by itself.
    NotificationCenter::defaultCenter().post(QLatin1String(K::UpdateToolBarViewLastControl));
}

void QVHToolbarContainerViewCtl::updateOmbraAccountBtnColor(const QVariant& accountColor) {
    // An unplaced button is not updated here; setombraAccountView reads the colour itself when it
    // places it.
    if (!accountColor.isValid() || ombraAccountBtn->parentWidget() != this) return;
    if (services_.activationType && services_.activationType() == 4) {
        _accountColor = int(accountColor.toLongLong());
        ombraAccountBtn->image = accountIcon(accountColorOf(_accountColor).value_or(kNoAccountColor));
        removeFlagForFirstAIUse();
    } else {
        ombraAccountBtn->image = accountIcon(kNoAccountColor);
    }
    ombraAccountBtn->update();
}

// Puts the red first-use dot on the account button. A signed-in user has no need of it, so in that
// case the dot and its stored flag are cleared instead.
void QVHToolbarContainerViewCtl::addFlagForFirstAIUse(QWidget* view) {
    if (!view || !view->parentWidget()) return;
    if (services_.activationType && services_.activationType() == 4) {
        removeFlagForFirstAIUse();
        return;
    }
    // A missing flag compares unequal to true, just like false, so the dot needs an explicitly
    // stored true.
    if (storedBool(K::IsFirstOpenFeaturesOfAIOCR) != true) return;
    delete _badgeViewForAIOCR;
    // The 8-point dot overlaps the button's top-right corner by 4/3 point on both sides; it lives
    // in the toolbar so that it may reach outside the button.
    _badgeViewForAIOCR = new QVHToolbarDataSyncBtnBadgeView(QRect(0, 0, 8, 8), Qt::red, view->parentWidget());
    // Qt's topRight lies on the last pixel inside the rectangle, so 1 is added to get the real
    // edge. A button at 970, 18 and 24 wide has its corner at 994, 18, and the dot goes to
    // round(987.33) = 987 and round(16.67) = 17.
    const QPointF corner = QPointF(view->geometry().topRight()) + QPointF(1, 0);
    _badgeViewForAIOCR->move(int(std::round(corner.x() + 4.0 / 3 - 8)),
                             int(std::round(corner.y() - 4.0 / 3)));
    _badgeViewForAIOCR->setProperty("overlap", 4.0 / 3);
    _badgeViewForAIOCR->show();
    _badgeViewForAIOCR->raise();
}

void QVHToolbarContainerViewCtl::removeFlagForFirstAIUse() {
    delete _badgeViewForAIOCR;
    _badgeViewForAIOCR = nullptr;
    // Clearing the stored flag keeps addFlagForFirstAIUse from bringing the dot back; nothing is
    // written when it was already off or missing.
    if (storedBool(K::IsFirstOpenFeaturesOfAIOCR) == true)
        standard()->setValue(QLatin1String(K::IsFirstOpenFeaturesOfAIOCR), false);
}

void QVHToolbarContainerViewCtl::accountButtonAction() {
    if (popover_) popover_->close();
    const bool signedIn = services_.activationType && services_.activationType() == 4;
    if (!signedIn) {
        ombraAccountBtn->image = accountIcon(kNoAccountColor);
        ombraAccountBtn->update();
    }
}

// ---- host and key chain ----

QVHToolbarViewCtl::QVHToolbarViewCtl(QVHToolbarContainerViewCtl::Services services, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("QVHToolbarView"));
    _qvhToolbarContainerViewCtl = new QVHToolbarContainerViewCtl(std::move(services), this);
    // In the cloud view the reduced toolbar stands in the main one's place.
    QVCToolbarContainerViewCtl::Services cloud = QVCToolbarContainerViewCtl::defaultServices();
    cloudToolbar = new QVCToolbarContainerViewCtl(cloud, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_qvhToolbarContainerViewCtl);
    layout->addWidget(cloudToolbar);
    auto showSource = [this] {
        // Only a stored value equal to true shows the cloud toolbar; a missing key leaves the main
        // one visible.
        const bool cloudShown = Defaults::standard()->value(QLatin1String(K::isQcloud)) == QVariant(true);
        _qvhToolbarContainerViewCtl->setVisible(!cloudShown);
        cloudToolbar->setVisible(cloudShown);
    };
    showSource();
    connect(Defaults::standard(), &Defaults::valueChanged, this, [showSource](const QString& key) {
        if (key == QLatin1String(K::isQcloud)) showSource();
    });
    QPointer<QVHToolbarViewCtl> self(this);
    observer_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(K::UpdateToolBarViewLastControl), nullptr, [self](const Notification&) {
            // The update is queued with a guarded pointer, so it is dropped if the host is
            // destroyed before it runs.
            qv::mainQueueAsync([self] {
                if (self) self->updateToolBarViewLastControl();
            });
        });
    // A notification sent while the main toolbar was being built came before the observer existed,
    // so the last control is determined once here.
    updateToolBarViewLastControl();
}

QVHToolbarViewCtl::~QVHToolbarViewCtl() {
    NotificationCenter::defaultCenter().removeObserver(observer_);
}

void QVHToolbarViewCtl::updateToolBarViewLastControl() {
    QVHToolbarContainerViewCtl* t = _qvhToolbarContainerViewCtl;
    // Having the toolbar as parent is the test for a placed account button; otherwise the notice
    // button ends the toolbar.
    lastControl = t->ombraAccountBtn->parentWidget() == t ? static_cast<QWidget*>(t->ombraAccountBtn)
                                                          : static_cast<QWidget*>(t->noticeButton);
}

// Returns a reference, so a caller can change the delay for the whole program; the starting value
// is one second.
int& QVHToolbarAndDataSplitViewCtl::linkDelayMs() {
    static int ms = 1000;
    return ms;
}

QVHToolbarAndDataSplitViewCtl::QVHToolbarAndDataSplitViewCtl(QVHToolbarViewCtl* toolbar, QWidget* content,
                                                             QObject* parent)
    : QObject(parent), toolbar_(toolbar) {
    // The host's constructor has already determined its last control, so it can be taken over here
    // without waiting for a notification.
    if (toolbar) _lastControlInToolbar = toolbar->lastControl;
    _nextKeyView = content;
    if (content) content->installEventFilter(this);
    QPointer<QVHToolbarAndDataSplitViewCtl> self(this);
    observer_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(K::UpdateToolBarViewLastControl), nullptr, [self](const Notification&) {
            qv::mainQueueAsync([self] {
                if (self) self->updateToolBarViewLastControl();
            });
        });
}

QVHToolbarAndDataSplitViewCtl::~QVHToolbarAndDataSplitViewCtl() {
    NotificationCenter::defaultCenter().removeObserver(observer_);
}

void QVHToolbarAndDataSplitViewCtl::updateToolBarViewLastControl() {
    if (!toolbar_) return;
    // setombraAccountView posts this notification after it has placed the account button, so that
    // button is taken as the last control without a further test.
    toolbar_->lastControl = toolbar_->_qvhToolbarContainerViewCtl->ombraAccountBtn;
    _lastControlInToolbar = toolbar_->lastControl;
}

bool QVHToolbarAndDataSplitViewCtl::eventFilter(QObject* watched, QEvent* event) {
    // New content can arrive after the link was made, so a layout request or a resize of the
    // content area renews it. Returning false lets the event continue to the widget.
    if (watched == _nextKeyView &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        modifyKeyViewChain();
    return false;
}

// Links the toolbar's last control to the content area after the delay. The pointers are read when
// the timer fires, so a control that changed in the meantime is used as it is then. Several events
// in a row start several timers, and each sets the link afresh.
void QVHToolbarAndDataSplitViewCtl::modifyKeyViewChain() {
    QPointer<QVHToolbarAndDataSplitViewCtl> self(this);
    QTimer::singleShot(linkDelayMs(), this, [self] {
        if (!self || !self->_lastControlInToolbar || !self->_nextKeyView) return;
        // The content area's first focusable control follows the toolbar's last one.
        QWidget* next = self->_nextKeyView;
        // The content widget itself is used if Tab can reach it. Otherwise its first descendant
        // that accepts Tab and is not hidden inside it is taken; if there is none, the content
        // widget stays the target.
        if (!(next->focusPolicy() & Qt::TabFocus))
            for (QWidget* w : next->findChildren<QWidget*>())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(next)) {
                    next = w;
                    break;
                }
        QWidget::setTabOrder(self->_lastControlInToolbar, next);
        emit self->linked();
    });
}

// Installs the toolbar in the main window's toolbar area and returns its host, or null when the
// window or the area is missing. The area owns the host, so the caller must not delete the result
// as its own.
QVHToolbarViewCtl* placeToolbar(QWidget* mainWindow, QVHToolbarContainerViewCtl::Services services) {
    auto* area = mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("toolbarArea")) : nullptr;
    if (!area) return nullptr;
    auto* layout = qobject_cast<QBoxLayout*>(area->layout());
    // An existing box layout is reused and the host is added behind its contents; a new one gets
    // no margins, so the toolbar fills the area.
    if (!layout) {
        layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* host = new QVHToolbarViewCtl(std::move(services), area);
    layout->addWidget(host);
    // The content is the widget below the toolbar area.
    QWidget* content = nullptr;
    // Each widget other than the area replaces the previous choice, so the last one in the column
    // wins. Without a box layout around the area the content stays null, and the helper then makes
    // no link.
    if (auto* column =
            area->parentWidget() ? qobject_cast<QBoxLayout*>(area->parentWidget()->layout()) : nullptr)
        for (int i = 0; i < column->count(); ++i)
            if (QWidget* w = column->itemAt(i)->widget(); w && w != area) content = w;
    // The helper has the host as its parent, so it is deleted with it and need not be kept by the
    // caller.
    new QVHToolbarAndDataSplitViewCtl(host, content, host);
    return host;
}

} // namespace qv::dazu
