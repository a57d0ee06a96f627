/*
 * Carries menu commands from an action to the object that answers them, and keeps the windows,
 * sheets and alerts in order. An action bound to a handler is validated when its menu opens and
 * again as it fires. A named command looks for its responder from a start view up through the
 * parent widgets, then in the window commands, then in the application's responder. Alerts go
 * through one replaceable presenter: the standard one shows QVAlertDialog and registers sheets
 * with SheetRegistry, the recording one notes the alert and gives a fixed answer.
 */
#include "qv/appkit/AppKit.h"
#include "qv/appkit/QVAlertDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

namespace qv::appkit {

namespace {

// Kept as a child of its action, so it goes with it.
class Binding : public QObject {
public:
    Binding(QAction* action, Validator validator, std::function<void()> handler)
        : QObject(action), validator(std::move(validator)), handler(std::move(handler)) {
        // Binding declares no Q_OBJECT, so findChild() cannot tell it by type: the object name
        // alone identifies it, and no other direct child of the action may carry that name.
        setObjectName(QStringLiteral("qv-appkit-binding"));
    }
    Validator validator;
    std::function<void()> handler;
};

Binding* bindingOf(QAction* action) {
    return action
               ? action->findChild<Binding*>(QStringLiteral("qv-appkit-binding"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// An action without a binding keeps whatever enabled state it has. A bound action without a
// validator counts as valid, so it is enabled here even if something had disabled it before.
bool validateOne(QAction* action) {
    Binding* binding = bindingOf(action);
    if (!binding) return action->isEnabled();
    const bool enabled = !binding->validator || binding->validator(action);
    action->setEnabled(enabled);
    return enabled;
}

std::unique_ptr<AlertPresenter>& presenterSlot() {
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}

} // namespace

void bindAction(QAction* action, Validator validator, std::function<void()> handler) {
    // An action has at most one binding. The old one is the context object of its connection, so
    // deleting it also disconnects the old handler.
    delete bindingOf(action);
    auto* binding = new Binding(action, std::move(validator), std::move(handler));
    // Validated again on firing, because a shortcut can trigger the action without its menu having
    // been opened, and the state may have changed since the last validation.
    QObject::connect(action, &QAction::triggered, binding, [action, binding] {
        if (validateOne(action) && binding->handler) binding->handler();
    });
}

void validateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        validateOne(action);
        if (action->menu()) validateMenu(action->menu());
    }
}

// Each menu validates only its own items as it opens; submenus get a connection of their own. The
// recursion covers the submenus present now, so one added later needs its own call.
void installValidation(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* action : menu->actions())
            validateOne(action);
    });
    for (QAction* action : menu->actions())
        if (action->menu()) installValidation(action->menu());
}

void installValidation(QMenuBar* bar) {
    for (QAction* action : bar->actions())
        if (action->menu()) installValidation(action->menu());
}

bool validateAndTrigger(QAction* action) {
    if (!validateOne(action)) return false;
    // For a bound action this validates a second time, inside the connection made by bindAction().
    action->trigger();
    return true;
}

QAction* actionWithTag(QMenu* menu, int tag) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->data().isValid() && action->data().toInt() == tag) return action;
    return nullptr;
}

// Follows one tag per level: {2, 5} finds the bar item tagged 2, then the item tagged 5 in its
// menu. A level that does not match, or an item without a menu, ends the walk with null.
QAction* actionAtTagPath(QMenuBar* bar, const std::vector<int>& tags) {
    if (!bar || tags.empty()) return nullptr;
    QAction* current = nullptr;
    for (QAction* action : bar->actions())
        if (action->data().isValid() && action->data().toInt() == tags.front()) current = action;
    for (size_t i = 1; current && i < tags.size(); ++i)
        current = actionWithTag(current->menu(), tags[i]);
    return current;
}

CommandRouter& CommandRouter::shared() {
    static CommandRouter router;
    return router;
}

namespace {

// Kept as a child of its view, so it goes with it.
class Attachment : public QObject {
public:
    Attachment(QWidget* view, Responder* responder) : QObject(view), responder(responder) {
        setObjectName(QStringLiteral("qv-appkit-responder"));
    }
    // Not owned: the responder must outlive the view or be detached first with
    // attachResponder(view, nullptr).
    Responder* responder;
};

Attachment* attachmentOf(const QWidget* view) {
    return view ? view->findChild<Attachment*>(QStringLiteral("qv-appkit-responder"),
                                               Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void attachResponder(QWidget* view, Responder* responder) {
    if (!view) return;
    // Replaces an earlier attachment, so a view has one attached responder at most; a null
    // responder only detaches.
    delete attachmentOf(view);
    if (responder) new Attachment(view, responder);
}

Responder* attachedResponder(const QWidget* view) {
    Attachment* a = attachmentOf(view);
    return a ? a->responder : nullptr;
}

namespace {

// Where a command starts when no view is named: the focused view, or while no window of ours is
// active (a window-modal panel has just closed and the window is not active again yet) the view
// that last had the focus in the front window.
QWidget* commandStart() {
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    const QList<QWidget*> windows = orderedWindows();
    for (QWidget* window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window->isMinimized() || type == Qt::Popup || type == Qt::ToolTip) continue;
        // A window remembers its focus child while inactive; a window that never had one stands in
        // for itself.
        return window->focusWidget() ? window->focusWidget() : window;
    }
    return nullptr;
}

// The Window menu's commands, which every window answers for itself when nothing in its chain
// does: minimise, zoom (maximise and back), full screen and back, bring all windows forward.
class WindowCommands final : public Responder {
public:
    bool respondsToCommand(const QString& command) const override {
        return command == QLatin1String("performMiniaturize:") || command == QLatin1String("performZoom:") ||
               command == QLatin1String("toggleFullScreen:") || command == QLatin1String("arrangeInFront:");
    }
    bool validateCommand(const QString& command, QAction*) override {
        QWidget* window = target();
        if (!window) return false;
        if (command == QLatin1String("arrangeInFront:")) return true;
        // A minimised window is brought back from the desktop's task list, not from its own menu.
        if (window->isMinimized()) return false;
        // A fixed-size window cannot grow.
        const bool resizable = window->minimumSize() != window->maximumSize();
        if (command == QLatin1String("performZoom:")) return resizable && !window->isFullScreen();
        if (command == QLatin1String("toggleFullScreen:")) return resizable;
        return true;
    }
    void performCommand(const QString& command) override {
        QWidget* window = target();
        if (!window) return;
        if (command == QLatin1String("performMiniaturize:")) {
            window->showMinimized();
        } else if (command == QLatin1String("performZoom:")) {
            window->isMaximized() ? window->showNormal() : window->showMaximized();
        } else if (command == QLatin1String("toggleFullScreen:")) {
            window->isFullScreen() ? window->showNormal() : window->showFullScreen();
        } else if (command == QLatin1String("arrangeInFront:")) {
            // With the order A, B, C from the front, this raises C, then B, then A.
            const QList<QWidget*> windows = orderedWindows();
            // The back first, so the front window stays in front.
            for (auto it = windows.crbegin(); it != windows.crend(); ++it)
                if ((*it)->isVisible() && !(*it)->isMinimized()) (*it)->raise();
            window->activateWindow();
        }
    }
    // The start view of the latest lookup, set by CommandRouter::target(). The object is shared,
    // so validate or perform must directly follow the lookup. When it is null or its view is gone,
    // commandStart() decides.
    QPointer<QWidget> start;

private:
    QWidget* target() const {
        QWidget* from = start ? start.data() : commandStart();
        QWidget* window = from ? from->window() : nullptr;
        return window && window->isVisible() ? window : nullptr;
    }
};

WindowCommands& windowCommands() {
    static WindowCommands commands;
    return commands;
}

} // namespace

Responder* CommandRouter::target(const QString& command, QWidget* start) const {
    // parentWidget() also leads from a dialog to the window it was opened on, so a command
    // unanswered in a sheet goes on to the window beneath. At each widget its own Responder side
    // is asked before the attached one.
    for (QWidget* widget = start ? start : commandStart(); widget; widget = widget->parentWidget()) {
        if (auto* responder = dynamic_cast<Responder*>(widget);
            responder && responder->respondsToCommand(command))
            return responder;
        if (Responder* attached = attachedResponder(widget); attached && attached->respondsToCommand(command))
            return attached;
    }
    // Comes before the application's responder, which therefore never receives the four window
    // commands.
    if (WindowCommands& window = windowCommands(); window.respondsToCommand(command)) {
        window.start = start;
        return &window;
    }
    if (appResponder_ && appResponder_->respondsToCommand(command)) return appResponder_;
    return nullptr;
}

// Does not validate first. True means that a responder was found, not that the command had an
// effect.
bool CommandRouter::send(const QString& command, QWidget* start, QAction* sender) const {
    Responder* responder = target(command, start);
    if (!responder) return false;
    responder->performCommandFrom(command, sender);
    return true;
}

bool CommandRouter::validate(const QString& command, QAction* item, QWidget* start) const {
    Responder* responder = target(command, start);
    return responder && responder->validateCommand(command, item);
}

SheetRegistry& SheetRegistry::shared() {
    static SheetRegistry registry;
    return registry;
}

void SheetRegistry::beginSheet(QWidget* window, QDialog* sheet) {
    auto& list = sheets_[window];
    // Sheets that were deleted leave null pointers behind; they are cleared before the list grows.
    list.removeAll(nullptr);
    if (!list.contains(sheet)) list.append(sheet); // a sheet shown again is still one sheet
    sheet->setWindowModality(Qt::WindowModal);
    // A sheet belongs to its window: without a title of its own it carries the window's, never
    // the program's file name.
    if (sheet->windowTitle().isEmpty() && window) sheet->setWindowTitle(window->window()->windowTitle());
    sheet->open();
}

void SheetRegistry::endSheets(QWidget* window) {
    // Taken out of the registry before anything is rejected: reject() runs the finished handlers,
    // and a sheet they begin on this window lands in a new entry that this loop does not touch.
    const auto list = sheets_.take(window);
    for (const QPointer<QDialog>& sheet : list)
        if (sheet && sheet->isVisible()) sheet->reject();
}

QList<QDialog*> SheetRegistry::sheets(QWidget* window) const {
    QList<QDialog*> open;
    for (const QPointer<QDialog>& sheet : sheets_.value(window))
        if (sheet && sheet->isVisible()) open.append(sheet.data());
    return open;
}

// ---- window list ----

namespace {

// Windows in the order they were last brought forward, the latest first. Main thread only.
QList<QPointer<QWidget>>& frontOrder() {
    static QList<QPointer<QWidget>> order;
    return order;
}

void noteFront(QWidget* window) {
    auto& order = frontOrder();
    order.removeAll(nullptr);
    order.removeAll(QPointer<QWidget>(window));
    order.prepend(window);
}

// Follows activations the user makes, once an application object exists.
void watchActivation() {
    static bool watching = false;
    // Without an application object the flag stays unset, so a later call tries again.
    if (watching || !qApp) return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] {
        // With no active window, as when the user turns to another program, the order stays as it
        // was.
        if (QWidget* active = QApplication::activeWindow()) noteFront(active->window());
    });
}

} // namespace

bool isListedInWindowMenu(const QWidget* window) {
    return window && window->isWindow() && (window->isVisible() || window->isMinimized());
}

// Windows noted as brought forward come first, latest first; the remaining listed top-level
// windows follow in the order Qt gives them. The contains() checks keep each window to one place.
QList<QWidget*> orderedWindows() {
    watchActivation();
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : frontOrder())
        if (w && isListedInWindowMenu(w) && !windows.contains(w.data())) windows.append(w.data());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isListedInWindowMenu(w) && !windows.contains(w)) windows.append(w);
    return windows;
}

void orderFront(QWidget* window) {
    if (!window) return;
    watchActivation();
    window->show();
    window->raise();
    window->activateWindow();
    // Noted at once because activation may arrive from the window system only later, and
    // orderedWindows() should already give this window first.
    noteFront(window);
}

AlertPresenter& AlertPresenter::current() {
    auto& slot = presenterSlot();
    if (!slot) slot = std::make_unique<StandardAlertPresenter>();
    return *slot;
}

// Destroys the previous presenter, so a reference from current() must not be kept across this
// call. Passing null makes the next current() create the standard one.
void AlertPresenter::setCurrent(std::unique_ptr<AlertPresenter> presenter) {
    presenterSlot() = std::move(presenter);
}

// The base version blocks in runModal() and calls `done` before it returns; presenters that can
// show without blocking override it.
void AlertPresenter::showApplicationModal(QWidget*, const Alert& alert, std::function<void(int)> done) {
    const int answer = runModal(alert);
    if (done) done(answer);
}

int StandardAlertPresenter::runModal(const Alert& alert) {
    QVAlertDialog box(alert);
    box.exec();
    return box.pressedButton();
}

void StandardAlertPresenter::showSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) {
    // Sheets already open on the window are rejected first, so their callbacks run before the new
    // alert appears.
    SheetRegistry::shared().endSheets(window);
    auto* box = new QVAlertDialog(alert, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, done] {
        // Passes pressedButton() and not the dialog's result: a rejected dialog has result 0,
        // which would read as the first button, while pressedButton() stays -1.
        if (done) done(box->pressedButton());
    });
    SheetRegistry::shared().beginSheet(window, box);
}

void StandardAlertPresenter::showApplicationModal(QWidget* parent, const Alert& alert,
                                                  std::function<void(int)> done) {
    auto* box = new QVAlertDialog(alert, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, done] {
        if (done) done(box->pressedButton());
    });
    // open() would make it modal to its parent only.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

RecordingAlertPresenter::RecordingAlertPresenter(QString recordPath, int answer)
    : path_(std::move(recordPath)), answer_(answer) {}

void RecordingAlertPresenter::record(const Alert& alert) {
    alerts_.append(alert);
    if (path_.isEmpty()) return;
    QFile file(path_);
    if (file.open(QIODevice::Append)) {
        // One alert takes one line, so line breaks become spaces: key "k" with message "A\nB" is
        // written as "k", a tab and "A B".
        QString line = alert.key + u'\t' + alert.message;
        line.replace(u'\n', u' ');
        file.write((line + u'\n').toUtf8());
    }
}

int RecordingAlertPresenter::runModal(const Alert& alert) {
    shown_.append({nullptr, false, {}});
    record(alert);
    return answer_;
}

void RecordingAlertPresenter::showApplicationModal(QWidget* parent, const Alert& alert,
                                                   std::function<void(int)> done) {
    shown_.append({parent, false, {}});
    record(alert);
    // Copied now, so the callback depends neither on a later change of the answer nor on this
    // presenter still existing. It runs from the event loop, after the caller has returned, as
    // with a real dialog.
    const int answer = answer_;
    QTimer::singleShot(0, [done, answer] {
        if (done) done(answer);
    });
}

void RecordingAlertPresenter::showSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) {
    Shown shown{window, true, {}};
    // Noted before endSheets(), which would leave none to note.
    for (QDialog* sheet : SheetRegistry::shared().sheets(window))
        shown.sheetsBefore.append(sheet);
    shown_.append(shown);
    SheetRegistry::shared().endSheets(window);
    record(alert);
    const int answer = answer_;
    QTimer::singleShot(0, [done, answer] {
        if (done) done(answer);
    });
}

} // namespace qv::appkit
