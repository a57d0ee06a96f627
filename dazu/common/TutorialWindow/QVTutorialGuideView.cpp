#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"

#include <QVDispatch/NotificationCenter.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

namespace qv::dazu {

namespace {

QVTutorialGuideView*& sharedSlot() {
    static QVTutorialGuideView* view = nullptr;
    return view;
}

const QColor kBorderOrange(243, 143, 30);

bool isKeyEvent(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

} // namespace

const QStringList& enabledMenuActionForTutor() {
    static const QStringList actions{QStringLiteral("showAbout:"), QStringLiteral("preferences:"),
                                     QStringLiteral("scanMenuAction:"), QStringLiteral("closeDazu:")};
    return actions;
}

QVTutorialGuideView* QVTutorialGuideView::getSharedInstance() {
    QVTutorialGuideView*& view = sharedSlot();
    if (!view) view = new QVTutorialGuideView; // lives to the end of the program, moving between windows
    return view;
}

bool QVTutorialGuideView::sharedInstanceExists() {
    return sharedSlot() != nullptr;
}

std::function<void()>& QVTutorialGuideView::messagePresenter() {
    static std::function<void()> present = [] {
        auto helper = AlertofHelp::create();
        // The alert takes its button's title as it is shown.
        helper->helpAlertJPOrUS(std::nullopt, routesLocalizer()(QStringLiteral("IDS_BTN_OK")),
                                QStringLiteral("IDS_TUTORIAL_MESSAGE"), false, nullptr, QString(),
                                AlertStyle::warning, QString());
        helper->showJPOrUS(nullptr, [] {});
    };
    return present;
}

std::function<void()>& QVTutorialGuideView::updateBrowserOpener() {
    static std::function<void()> open = [] {};
    return open;
}

bool& QVTutorialGuideView::isOpenTutorial() {
    static bool open = false;
    return open;
}

std::function<bool()>& QVTutorialGuideView::showAIControl() {
    static std::function<bool()> shown = [] { return false; };
    return shown;
}

QVTutorialGuideView::QVTutorialGuideView() : QWidget(nullptr) {
    setAttribute(Qt::WA_NoSystemBackground);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    hide();
}

void QVTutorialGuideView::setPopIsShown(bool shown) {
    const bool was = popIsShown_;
    popIsShown_ = shown;
    if (was && !shown) close();
}

void QVTutorialGuideView::setHole(const QPainterPath& hole) {
    holePath_ = hole;
    hasPaths_ = true;
    update();
}

void QVTutorialGuideView::show(QWidget* win, const QPainterPath& holeInContent, const QVTutorialItem& item) {
    if (!win) return;
    const int step = QVTutorialConfig::shareInstance()->readTutorial_currentStep();
    if (step == isShowStep_) return;
    if (guided_) guided_->removeEventFilter(this);
    qApp->removeEventFilter(this);
    setParent(nullptr);
    forceX_ = item.forceX;
    popIsShown_ = true;
    isShowStep_ = step;
    hasPaths_ = false;

    QWidget* content = windowContentView(win);
    guided_ = content;
    if (content) {
        setParent(content);
        setGeometry(QRect(QPoint(0, 0), content->size()));
        content->installEventFilter(this); // follows the content's size
        QWidget::show();
        raise();
    } else {
        resize(0, 0); // nothing to lay over
    }
    qApp->installEventFilter(this); // keeps keys from the covered controls

    if (!bgView || !bgView->parentWidget()) {
        delete bgView.data();
        bgView = new QVTutorialPopBgView(QRect(0, 0, int(Guide_bgView_width), 0));
    }
    if (!showView || !content) return;
    // A control of another window, left from an earlier step, cannot carry this window's bubble.
    if (showView != content && !content->isAncestorOf(showView)) return;
    setHole(holeInContent);

    bgView->resize(int(tutorialContentWidth(item.currentStepTip)), bgView->height());
    switch (item.preferred.value_or(PopoverPosition::PopoverPositionUp)) {
    case PopoverPosition::PopoverPositionNoneAE:
        bgView->showItemWithNoPopAE(item);
        break;
    case PopoverPosition::PopoverPositionNone:
        bgView->showItemWithNoPop(item);
        break;
    default:
        if (bNewProfileUse)
            bgView->showNewProfileItem(item);
        else
            bgView->showItem(item);
    }
    if (pop) {
        pop->ClosePopWindow();
        if (!pop->parentWidget()) delete pop.data();
    }
    pop = new QVTutorialPopWindow;
    pop->show(bgView, content, showView, item);
}

void QVTutorialGuideView::moveBubble(QWidget* win, const QPainterPath& hole, bool keepToRightEdge) {
    setHole(hole);
    QWidget* content = windowContentView(win);
    if (!showView || !pop || !pop->popWin || !content) return;
    const QRectF t = showView->geometry();
    const QRectF p = pop->popWin->geometry();
    double x = 0, y = 0;
    switch (pop->popoverPosition) {
    case PopoverPosition::PopoverPositionUp:
    case PopoverPosition::PopoverPositionDown:
        x = keepToRightEdge ? win->width() - Guide_bgView_width - 20
            : forceX_ > 0   ? forceX_
                            : t.x() + (t.width() - p.width()) / 2;
        y = pop->popoverPosition == PopoverPosition::PopoverPositionUp ? t.y() + t.height()
                                                                       : t.y() - p.height();
        break;
    case PopoverPosition::PopoverPositionNone:
    case PopoverPosition::PopoverPositionNoneAE:
        x = (t.width() - p.width()) / 2;
        y = (t.height() - p.height()) / 2;
        break;
    }
    QWidget* superview = showView->parentWidget();
    const QPoint offset =
        superview && superview != content ? superview->mapTo(content, QPoint(0, 0)) : QPoint(0, 0);
    pop->popWin->setGeometry(QRectF(x, y, p.width(), p.height()).translated(offset).toRect());
}

void QVTutorialGuideView::updateFrame(QWidget* win, const QPainterPath& holeInContent) {
    moveBubble(win, holeInContent, false);
}

void QVTutorialGuideView::updateFrameStep7(QWidget* win, const QPainterPath& holeInContent) {
    moveBubble(win, holeInContent, true);
}

void QVTutorialGuideView::close() {
    popIsShown_ = false;
    isShowStep_ = -1;
    showView = nullptr;
    if (pop) {
        pop->ClosePopWindow();
        if (!pop->parentWidget()) delete pop.data();
    }
    pop = nullptr;
    qApp->removeEventFilter(this);
    if (guided_) guided_->removeEventFilter(this);
    guided_ = nullptr;
    hide();
    setParent(nullptr);
}

void QVTutorialGuideView::closeTutorial(TutorialCloseType type) {
    const bool message = type == TutorialCloseType::messageOnly || type == TutorialCloseType::skipWithMessage;
    const bool end = type == TutorialCloseType::endGuide || type == TutorialCloseType::skipWithMessage ||
                     type == TutorialCloseType::endAll;
    const bool notify = type == TutorialCloseType::notifyWindows ||
                        type == TutorialCloseType::skipWithMessage || type == TutorialCloseType::endAll;
    if (message && messagePresenter()) messagePresenter()();
    if (end) {
        QVTutorialConfig* config = QVTutorialConfig::shareInstance();
        if (config->readTutorial_tutorialSwitch()) {
            config->writeTutorial_tutorialSwitch(false);
            if (!isOpenTutorial() && updateBrowserOpener()) updateBrowserOpener()();
        }
        setPopIsShown(false);
    }
    if (!notify) return;
    emit windowsNotified(QLatin1String(kTutorialCloseAll));
    if (!isOpenTutorial() && showAIControl() && showAIControl()())
        qv::NotificationCenter::defaultCenter().post(QLatin1String(kOpenUseQuvindraCloudWnd));
}

void QVTutorialGuideView::closeTutorialNewProfile() {
    QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    setPopIsShown(false);
}

void QVTutorialGuideView::initTutorial() {
    QVTutorialConfig* config = QVTutorialConfig::shareInstance();
    if (config->readTutorial_tutorialSwitch() && config->readTutorial_currentStep() > 0) {
        config->writeTutorial_tutorialSwitch(false);
        config->writeTutorial_currentStep(0);
    }
}

int QVTutorialGuideView::getDevicesByDazuSettingPlist() {
    const std::optional<QVariantMap> settings = getPreferencesForQuvindraDazuSetting();
    if (!settings) return 0;
    const QVariant devices = settings->value(QStringLiteral("Devices"));
    if (devices.typeId() != QMetaType::QVariantList) return 0;
    return int(devices.toList().size());
}

bool QVTutorialGuideView::validateMainMenuForTutor(const std::optional<QString>& action) {
    if (!action) return false;
    if (enabledMenuActionForTutor().contains(*action)) return false;
    getSharedInstance();
    return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

void QVTutorialGuideView::paintEvent(QPaintEvent*) {
    if (!hasPaths_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath mask;
    mask.addRect(rect());
    mask.addPath(holePath_);
    mask.setFillRule(Qt::OddEvenFill);
    p.fillPath(mask, QColor(0, 0, 0, 128));
    p.strokePath(holePath_, QPen(kBorderOrange, Turo_border_width));
}

void QVTutorialGuideView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void QVTutorialGuideView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void QVTutorialGuideView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void QVTutorialGuideView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void QVTutorialGuideView::wheelEvent(QWheelEvent* event) {
    event->accept();
}
void QVTutorialGuideView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

bool QVTutorialGuideView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == guided_ && event->type() == QEvent::Resize) {
        setGeometry(QRect(QPoint(0, 0), guided_->size()));
        return false;
    }
    if (!popIsShown_ || !guided_ || !isKeyEvent(event->type())) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != guided_->window()) return false;
    QWidget* bubbleWindow = pop ? pop->popWin.data() : nullptr;
    if (bubbleWindow && (target == bubbleWindow || bubbleWindow->isAncestorOf(target))) return false;
    // A key for a covered control of the guided window goes nowhere.
    return true;
}

} // namespace qv::dazu
