/*
 * Drops input bound for busy parts of the GUI through one filter on the application. Covers,
 * blocks and key gates sit in three lists, and changing a list leads to refresh(), which installs
 * or removes the filter to match. eventFilter() then judges key, pointer and drag events in turn:
 * blocked window, covered widget, gated key press. SheetPanel ties a block to its own visibility,
 * with itself as the owner, and WindowBlocker does so without appearing on screen. The lists carry
 * no lock; runOnGuiThread() brings work over from other threads.
 */
#include "InputShield.h"

#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QThread>

namespace qv::dazu::detail {

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool isDragEvent(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// Drops the event: a shortcut override is accepted, so that no shortcut fires for the key either.
bool drop(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else if (isDragEvent(event->type()))
        event->ignore();
    return true;
}

} // namespace

InputShield::InputShield() {
    // Catches focus that moves into a covered widget after the cover went up, by Tab or by code.
    // clearFocus() emits focusChanged again with a null `now`, which ends the chain.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isCovered(now)) now->clearFocus();
    });
}

InputShield& InputShield::shared() {
    static InputShield* shield = new InputShield; // lives with the application
    return *shield;
}

void InputShield::addCover(QWidget* cover) {
    if (!cover || covers_.contains(cover)) return;
    covers_.append(cover);
    refresh();
    // Needs the new cover in the list already, since pushFocusOut() asks isCovered().
    pushFocusOut();
}

void InputShield::removeCover(QWidget* cover) {
    covers_.removeAll(cover);
    refresh();
}

void InputShield::blockWindow(QWidget* window, const void* owner) {
    // An owner holds one block at most: a second call moves it to the new window, and a null
    // window just lifts it. Two owners may block the same window, which stays blocked until both
    // let go.
    unblockWindow(owner);
    if (!window) return;
    blocks_.append({window, owner});
    refresh();
}

void InputShield::unblockWindow(const void* owner) {
    blocks_.removeIf([owner](const Block& b) { return b.owner == owner; });
    refresh();
}

bool InputShield::isWindowBlocked(const QWidget* window) const {
    for (const Block& b : blocks_)
        if (b.window && b.window == window) return true;
    return false;
}

void InputShield::addKeyGate(QWidget* window, std::function<bool()> ignoresKeys) {
    removeKeyGate(window);
    gates_.append({window, std::move(ignoresKeys)});
    refresh();
}

void InputShield::removeKeyGate(QWidget* window) {
    gates_.removeIf([window](const Gate& g) { return !g.window || g.window == window; });
    refresh();
}

bool InputShield::isCoveredBy(const QWidget* w, const QWidget* cover) {
    if (!w || !cover || w == cover || cover->isAncestorOf(w) || cover->isHidden()) return false;
    const QWidget* parent = cover->parentWidget();
    if (!parent) return false;
    if (w == parent) return cover->geometry().contains(parent->rect());
    if (!parent->isAncestorOf(w)) return false;
    // The child of the cover's parent that holds `w` must lie below the cover.
    const QWidget* branch = w;
    while (branch->parentWidget() != parent)
        branch = branch->parentWidget();
    if (branch->isWindow()) return false;
    const QObjectList& siblings = parent->children();
    // Qt keeps child widgets in stacking order and raise() moves one to the end, so a higher index
    // lies nearer to the viewer.
    if (siblings.indexOf(const_cast<QWidget*>(branch)) > siblings.indexOf(const_cast<QWidget*>(cover)))
        return false;
    const QRect area(w->mapTo(parent, QPoint(0, 0)), w->size());
    // One shared pixel is enough: a cover at (0,0) sized 100x100 covers a 50x50 widget at (90,90),
    // but not one at (100,0).
    return cover->geometry().intersects(area);
}

bool InputShield::isCovered(const QWidget* w) const {
    for (const QPointer<QWidget>& cover : covers_)
        if (cover && isCoveredBy(w, cover)) return true;
    return false;
}

bool InputShield::keyGated(const QWidget* w) const {
    const QWidget* window = w->window();
    for (const Gate& g : gates_)
        if (g.window == window && g.ignoresKeys && g.ignoresKeys()) return true;
    return false;
}

void InputShield::refresh() {
    covers_.removeAll(nullptr);
    blocks_.removeIf([](const Block& b) { return !b.window; });
    const bool needed = !covers_.isEmpty() || !blocks_.isEmpty() || !gates_.isEmpty();
    // Installing again would move the filter ahead of the application's other filters, so it is
    // touched only when the need changes.
    if (needed == installed_) return;
    installed_ = needed;
    if (needed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void InputShield::pushFocusOut() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && isCovered(focus)) focus->clearFocus();
}

bool InputShield::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = isKeyEvent(type);
    const bool pointer = isPointerEvent(type);
    const bool dragging = isDragEvent(type);
    if (!key && !pointer && !dragging) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A blocking sheet is a window of its own, so window() yields the sheet for its children and
    // they keep their input.
    if (isWindowBlocked(w->window())) return drop(event);
    if (isCovered(w)) return drop(event);
    // A gate drops the key presses only: the menus' shortcuts stay with their own validation.
    if (type == QEvent::KeyPress && keyGated(w)) return drop(event);
    return false;
}

SheetPanel::SheetPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

SheetPanel::~SheetPanel() {
    // A panel destroyed while shown no longer reaches its own hideEvent() from the base
    // destructors, so the block is lifted here.
    InputShield::shared().unblockWindow(this);
}

void SheetPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    InputShield::shared().blockWindow(parentWidget(), this);
}

void SheetPanel::hideEvent(QHideEvent* event) {
    InputShield::shared().unblockWindow(this);
    QDialog::hideEvent(event);
}

void SheetPanel::beginOn(QWidget* window) {
    // setParent() without flags would turn the dialog into a plain child widget.
    if (parentWidget() != window) setParent(window, windowFlags());
    ending_ = false;
    qv::appkit::SheetRegistry::shared().beginSheet(window, this);
}

QWidget* SheetPanel::sheetParent() const {
    return isVisible() ? parentWidget() : nullptr;
}

void SheetPanel::endWith(int code) {
    if (!isVisible()) return;
    ending_ = true;
    done(code);
    ending_ = false;
}

void SheetPanel::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject() and so end the sheet.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SheetPanel::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !ending_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

WindowBlocker::WindowBlocker(QWidget* parent) : SheetPanel(parent) {
    // Qt still treats the widget as shown, so showEvent() runs and puts up the block.
    setAttribute(Qt::WA_DontShowOnScreen);
    setWindowOpacity(0.0);
    resize(0, 0);
}

// Without a task or an application object the call does nothing.
void runOnGuiThread(std::function<void()> task) {
    if (!task) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

} // namespace qv::dazu::detail
