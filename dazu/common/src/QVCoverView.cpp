/*
 * Holds the widgets that take input away from busy areas, and the windows and tables that ignore
 * keys meanwhile. A QVInputCover registers with the InputShield when shown and leaves it when
 * hidden or destroyed. The mask and main windows hand the shield a predicate that asks their
 * ignoresKeyDown(), whereas the table views ask theirs in keyPressEvent().
 */
#include "dazu/common/QVCoverView.h"

#include "InputShield.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/PopupFillers.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace qv::dazu {

QVInputCover::QVInputCover(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
    // Lets drags reach event(), where they are refused.
    setAcceptDrops(true);
}

QVInputCover::~QVInputCover() {
    // A hide during the base destructor no longer reaches this class's event(), so the shield is
    // told here.
    detail::InputShield::shared().removeCover(this);
}

bool QVInputCover::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        detail::InputShield::shared().addCover(this);
        break;
    case QEvent::Hide:
        detail::InputShield::shared().removeCover(this);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

// Accepting in this and the following handlers keeps Qt from passing the event on to the parent
// widget.
void QVInputCover::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void QVInputCover::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void QVInputCover::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void QVInputCover::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void QVInputCover::wheelEvent(QWheelEvent* event) {
    event->accept();
}
void QVInputCover::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
void QVInputCover::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

QVCoverView::QVCoverView(const QRect& frame, QWidget* parent) : QVInputCover(frame, parent) {}

bool QVCoverView::event(QEvent* event) {
    // Must precede the base call: that one registers the cover and clears the focus under it, and
    // the shield counts only widgets lower in the stacking order as covered.
    if (event->type() == QEvent::Show) raise(); // laid over everything of its area
    return QVInputCover::event(event);
}

QWidget* windowContentView(const QWidget* window) {
    if (!window) return nullptr;
    // Null while the main window has no central widget, so the result needs a check.
    if (auto* main = qobject_cast<const QMainWindow*>(window)) return main->centralWidget();
    return const_cast<QWidget*>(window);
}

bool hasDirectCover(const QWidget* view) {
    if (!view) return false;
    // Tested with isHidden() and not isVisible(), so a cover counts even while its window is not
    // on screen.
    for (const QVCoverView* cover : view->findChildren<QVCoverView*>(QString(), Qt::FindDirectChildrenOnly))
        if (!cover->isHidden()) return true;
    return false;
}

QString tutorialSuiteName() {
    return QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QuvindraTutorial.plist");
}

bool readTutorialSwitch() {
    // No older manager product of the line exists on this platform, so the stored flag decides.
    return qv::Defaults(tutorialSuiteName()).boolValue(QStringLiteral("tutorialSwitch"), false);
}

QVMaskWindowBase::QVMaskWindowBase(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    // The predicate runs at key presses, after construction, so the virtual call reaches an
    // override such as QVMaskWindow's.
    detail::InputShield::shared().addKeyGate(this, [this] { return ignoresKeyDown(); });
}

QVMaskWindowBase::~QVMaskWindowBase() {
    // The predicate holds `this`, so it must be gone before the window is.
    detail::InputShield::shared().removeKeyGate(this);
}

bool QVMaskWindowBase::ignoresKeyDown() const {
    const QWidget* content = windowContentView(this);
    return content && qv::profiles::isViewModaled(content);
}

bool QVMaskWindow::ignoresKeyDown() const {
    if (hasDirectCover(windowContentView(this))) return true;
    return QVMaskWindowBase::ignoresKeyDown();
}

QVMainWindow::QVMainWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    detail::InputShield::shared().addKeyGate(this, [this] { return ignoresKeyDown(); });
}

QVMainWindow::~QVMainWindow() {
    detail::InputShield::shared().removeKeyGate(this);
}

// Hands out the stored function itself, so assigning to it swaps the source for all main windows;
// an empty one lets the keys through.
std::function<bool()>& QVMainWindow::tutorialSwitch() {
    static std::function<bool()> read = readTutorialSwitch;
    return read;
}

bool QVMainWindow::ignoresKeyDown() const {
    const auto& read = tutorialSwitch();
    return read && read();
}

bool QVMaskTableViewBase::ignoresKeyDown() const {
    const QWidget* content = windowContentView(window());
    return content && qv::profiles::isViewModaled(content);
}

void QVMaskTableViewBase::keyPressEvent(QKeyEvent* event) {
    if (ignoresKeyDown()) {
        // Accepted, or the key would travel on to the parent widget.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool QVMaskTableView::ignoresKeyDown() const {
    if (hasDirectCover(windowContentView(window()))) return true;
    return QVMaskTableViewBase::ignoresKeyDown();
}

} // namespace qv::dazu
