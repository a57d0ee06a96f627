/*
 * Runs the window around a profile's other settings: a scroll view holding one of two panes, above
 * a box with Help, Cancel and OK. prepareShowWindow copies the device type and display object out
 * of the store's DetailWindow slice, buildWindow makes the widgets once, and windowUpdate picks
 * the pane and the sizes from those copied values, so the copying has to come first. OK, Cancel,
 * Escape and the title-bar close button do not close anything themselves. They dispatch a window
 * action, and the window goes away when close() is called.
 */
#include "qv/profiles/detail/QVDetailOtherSettingsWndController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/detail/QVDetailFeedOptionForHawthornController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
constexpr int kButtonBoxHeight = 56;
} // namespace

QVDetailOtherSettingsWndController::QVDetailOtherSettingsWndController(QObject* parent)
    : QVDetailOtherWndController(parent) {
    // The window's own screen comes first, then the primary one. With no screen the result is a
    // null QRect, which windowUpdate sees as invalid and takes as no height limit.
    availableGeometry = [this]() -> QRect {
        QScreen* screen = window() ? window()->screen() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    };
}

QVDetailOtherSettingsWndController::~QVDetailOtherSettingsWndController() {
    // The pane in the scroll view goes with the window; the other one is ours.
    QWidget* shown = scrollView_ ? scrollView_->widget() : nullptr;
    // When the window was not built, shown is null and each pane that exists is deleted here. A
    // pane taken out of the scroll view has no parent, so nothing else would free it.
    if (otherView_ != shown) delete otherView_;
    if (hawthornView_ != shown) delete hawthornView_;
}

QVDetailOtherViewController* QVDetailOtherSettingsWndController::otherView() {
    if (!otherView_) otherView_ = new QVDetailOtherViewController;
    return otherView_;
}

QVDetailFeedOptionForHawthornController* QVDetailOtherSettingsWndController::hawthornView() {
    if (!hawthornView_) hawthornView_ = new QVDetailFeedOptionForHawthornController;
    return hawthornView_;
}

void QVDetailOtherSettingsWndController::buildWindow() {
    QWidget* w = loadWindow();
    // The widgets are made once, with scrollView_ doubling as the built flag, so prepareShowWindow
    // and showWindow can both call this method.
    if (scrollView_) return;
    w->setWindowTitle(text("IDS_TITLE_OTHER_WND"));
    detailOtherView_ = new QWidget(w);
    detailOtherView_->setObjectName(QStringLiteral("detailOtherView"));
    scrollView_ = new QScrollArea(detailOtherView_);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    // The pane keeps its own size and is scrolled; a resizable document would be stretched to the
    // viewport instead.
    scrollView_->setWidgetResizable(false);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    detailView_ = new QFrame(detailOtherView_);
    detailView_->setObjectName(QStringLiteral("detailView"));
    detailView_->setAutoFillBackground(true);
    btnOk_ = new qv::dazu::QVColorButton(detailView_);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setText(text("IDS_TITLE_OK"));
    btnCancel_ = new qv::dazu::QVColorButton(detailView_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setText(text("IDS_TITLE_CANCEL"));
    btnHelp_ = new QPushButton(QStringLiteral("?"), detailView_);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setFixedSize(25, 25);
    for (auto* b : {btnOk_, btnCancel_})
        b->setFixedSize(90, 25);
    makeOkButton(btnOk_);
    makeCancelButton(btnCancel_);
    auto* buttons = new QHBoxLayout(detailView_);
    buttons->setContentsMargins(15, 0, 15, 0);
    buttons->addWidget(btnHelp_);
    buttons->addStretch();
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnOk_);
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    connect(btnOk_, &QAbstractButton::clicked, this, &QVDetailOtherSettingsWndController::okAction);
    connect(btnCancel_, &QAbstractButton::clicked, this, &QVDetailOtherSettingsWndController::cancelAction);
    connect(btnHelp_, &QPushButton::clicked, this, &QVDetailOtherSettingsWndController::helpAction);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, &QVDetailOtherSettingsWndController::cancelAction);
    w->installEventFilter(this);

    windowDidLoad();
    // windowUpdate stops with an error when the scroll view has no document, so a pane goes in
    // first, even if windowUpdate then swaps it for the other one.
    scrollView_->setWidget(otherView());
    windowUpdate();
    reflashDetailScroll();
    registerReducer();
    btnOk_->setFocus();
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
}

void QVDetailOtherSettingsWndController::registerReducer() {
    if (reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    // Without a store the flag stays false, so a later call can still register.
    if (!store) return;
    // Skipped by the store when the detail-settings window registered its reducer already.
    ProfileStore::appendProfileReducers(store.get(), {DetailWindowReducer().reducer()});
    reducerRegistered_ = true;
}

void QVDetailOtherSettingsWndController::prepareShowWindow(const QVariant& param) {
    if (param.typeId() == QMetaType::QString) viewID_ = param.toString();
    // The slice the opener seeded: the window sizes itself for it before it is shown.
    if (const auto store = ProfileStore::shared()) {
        const auto state = store->currentState();
        const QVariant slice = state ? state->value(QStringLiteral("DetailWindow")) : QVariant();
        if (slice.userType() == qMetaTypeId<DetailProfileState>()) {
            const auto s = slice.value<DetailProfileState>();
            if (s.sheetWndID == 0 && s.displayObject) {
                // These have to be set before buildWindow below, since windowUpdate dereferences
                // displayObject for device types other than 40 and 50. A slice with a sheet ID or
                // without an object is passed over and the earlier values stay.
                profileWndID = s.profileWndID;
                nDeviceType = s.deviceType;
                displayObject = s.displayObject;
            }
        }
    }
    // Read before buildWindow sets scrollView_. A first build has already sized the window, while
    // a reused one is sized again on the next turn of the event loop. The timer is bound to this
    // and is dropped if the controller goes first.
    const bool loaded = scrollView_ != nullptr;
    buildWindow();
    if (loaded) {
        QTimer::singleShot(0, this, [this] {
            windowUpdate();
            if (btnOk_) btnOk_->setFocus();
        });
    }
}

void QVDetailOtherSettingsWndController::showWindow() {
    buildWindow();
    QVDetailOtherWndController::showWindow();
}

std::pair<QVariant, QVariant> QVDetailOtherSettingsWndController::pickState(const QVariant& oldState,
                                                                            const QVariant& newState) {
    const auto slice = [](const QVariant& tree) {
        return tree.toMap().value(QStringLiteral("DetailWindow"));
    };
    return {slice(oldState), slice(newState)};
}

void QVDetailOtherSettingsWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // A slice with a sheet ID or without a display object leaves the fields alone. Nothing is
    // resized here; the new values count at the next windowUpdate.
    if (s.sheetWndID != 0 || !s.displayObject) return;
    profileWndID = s.profileWndID;
    nDeviceType = s.deviceType;
    displayObject = s.displayObject;
}

void QVDetailOtherSettingsWndController::addReduxListener() {
    QVDetailOtherWndController::addReduxListener();
    // The getters create a missing pane, so both panes listen, whichever of them is on show.
    otherView()->addReduxListener();
    hawthornView()->addReduxListener();
}

void QVDetailOtherSettingsWndController::removeReduxListener() {
    QVDetailOtherWndController::removeReduxListener();
    otherView()->removeReduxListener();
    hawthornView()->removeReduxListener();
}

void QVDetailOtherSettingsWndController::windowUpdate() {
    QWidget* w = window();
    if (!w || !scrollView_) return;
    if (!scrollView_->widget()) {
        QV_LOG_ERROR(QStringLiteral("windowUpdate(): the scroll view has no document view"));
        return;
    }
    int windowHeight = 0, scrollHeight = 0;
    QWidget* document = otherView();
    bool scroll = false;
    if (nDeviceType == 40) {
        windowHeight = 698;
        scrollHeight = 642;
        const QRect available = availableGeometry ? availableGeometry() : QRect();
        // On a low screen the window shrinks and the button box keeps its 56: with 650 available
        // the scroll area gets 650 - 56 = 594, and the pane is scrolled.
        if (available.isValid() && available.height() < 698) {
            windowHeight = available.height();
            scrollHeight = windowHeight - (698 - 642);
            scroll = true;
        }
    } else if (nDeviceType == 50) {
        windowHeight = 580;
        scrollHeight = 549;
        hawthornView()->hawthornViewId = viewID_;
        document = hawthornView();
        hawthornView()->setFixedWidth(kWindowWidth);
    } else {
        const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*displayObject));
        // The scroll heights 392, 302 and 202 are each 2 more than the page heights 390, 300 and
        // 200 that QVDetailOtherViewController::layoutSheetFed picks by the same kinds and device
        // type, so the two places have to change together.
        if (kind != 2 && kind != 3 && kind != 4) {
            windowHeight = 448;
            scrollHeight = 392;
        } else if (nDeviceType == 51) {
            windowHeight = 358;
            scrollHeight = 302;
        } else {
            windowHeight = 258;
            scrollHeight = 202;
        }
    }
    if (scrollView_->widget() != document) {
        // QScrollArea::setWidget deletes the old document. Taking it out first keeps that pane
        // alive for a later switch. A widget put into a visible scroll area stays hidden until it
        // is shown.
        scrollView_->takeWidget();
        scrollView_->setWidget(document);
        document->show();
    }
    w->setFixedSize(kWindowWidth, windowHeight);
    detailOtherView_->setGeometry(0, 0, kWindowWidth, windowHeight);
    // The button box gets whatever the scroll area leaves: 448 - 392 = 56 for the tallest ordinary
    // page, but 580 - 549 = 31 for device type 50.
    const int boxHeight = windowHeight - scrollHeight;
    detailView_->setGeometry(0, windowHeight - boxHeight, kWindowWidth, boxHeight);
    scrollView_->setGeometry(0, 0, kWindowWidth, scrollHeight);
    if (scroll) reflashDetailScroll();
}

void QVDetailOtherSettingsWndController::reflashDetailScroll() {
    QWidget* document = scrollView_ ? scrollView_->widget() : nullptr;
    if (!document) return;
    // The top of the document, reckoned as if it were at least 620 high.
    const double h = std::max(document->height(), 620);
    int x = 0;
    if (isArabicY())
        x = scrollView_->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, scrollView_) ? 0 : 15;
    // The sum comes down to the document height minus h, which is at most 0. A 620 high pane in a
    // 594 high view gives yUp 26 and top 620 - 26 - 594 = 0; a 390 high pane in a 392 high view
    // gives -230, raised to 0 below.
    const double yUp = h - scrollView_->height();
    const int top = int(document->height() - yUp - scrollView_->height());
    scrollView_->horizontalScrollBar()->setValue(x);
    scrollView_->verticalScrollBar()->setValue(std::max(0, top));
}

void QVDetailOtherSettingsWndController::doThemeChange() {
    if (!detailView_) return;
    const bool dark = qv::appkit::isDarkModeOC();
    QPalette p = detailView_->palette();
    p.setColor(QPalette::Window, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    detailView_->setPalette(p);
    QVDetailOtherViewController* pane = otherView();
    for (QLabel* l : {pane->labelMessage, pane->labelUnitMsg, pane->labelMessageOsprey,
                      pane->labelchkEnablesRPDesc, pane->labelchkEnablesRPUse}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, dark ? qv::dazu::grey(163) : qv::dazu::grey(102));
        l->setPalette(lp);
    }
}

// Asks for this window to be closed and profileWndID to become active, with nothing new opened. OK
// and Cancel differ only in the action and the source label.
void QVDetailOtherSettingsWndController::sendWindowAction(QVProfileWndAction action) {
    WndActionParam p;
    p.openID = QVProfileWndID::none;
    p.closeID = QVProfileWndID::DetailOther;
    p.activeID = profileWndID;
    p.action = action;
    p.modal = true;
    detailDispatch(
        qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(ProfileActionType::WndAction),
                                                     QStringLiteral("ProfileCommon"), QVariant::fromValue(p)),
        action == QVProfileWndAction::save ? "okAction(_:)" : "cancelAction(_:)");
}

void QVDetailOtherSettingsWndController::okAction() {
    sendWindowAction(QVProfileWndAction::save);
}

void QVDetailOtherSettingsWndController::cancelAction() {
    sendWindowAction(QVProfileWndAction::close);
}

void QVDetailOtherSettingsWndController::helpAction() {
    QVHelp::openURLInBrowser(nDeviceType, QStringLiteral("ope_screen_paperfeed"), 0, false, QString(),
                             QString());
}

void QVDetailOtherSettingsWndController::close() {
    // Set while the base class closes the window, so that eventFilter lets the Close event through
    // instead of turning it into another Cancel.
    closing_ = true;
    QVDetailOtherWndController::close();
    closing_ = false;
}

bool QVDetailOtherSettingsWndController::eventFilter(QObject* watched, QEvent* event) {
    // The close button asks as Cancel does; the window stays until the entry controller closes it.
    if (watched == window() && event->type() == QEvent::Close && !closing_) {
        // Ignoring the event keeps the window open, and returning true stops it from reaching the
        // window's own handler.
        event->ignore();
        cancelAction();
        return true;
    }
    return QVDetailOtherWndController::eventFilter(watched, event);
}

} // namespace qv::profiles
