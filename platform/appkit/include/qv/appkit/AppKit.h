#pragma once

// Menu validation, command routing, sheets and alerts for the suite's widget programs.
//
// Menu validation: a validator answers for each action whether it is enabled now. It is asked for
// every action of a menu right before the menu shows, and again right before an action triggers
// (from a menu, a shortcut or code), so a stale enabled state never runs a command.
//
// Command routing: a command (a name such as "importFiles:") goes to the first responder that
// handles it, from the focused widget up through its parents to its window, then to the
// application-wide responder.
//
// Sheets: window-modal dialogs registered per window, so that a report can end the sheets a window
// has open before it shows its own.
//
// Alerts: every alert goes through the current presenter; tests install one that records.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#define QV_APPKIT_EXPORT __attribute__((visibility("default")))

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace qv::appkit {

// ---- menu validation -------------------------------------------------------------------------

using Validator = std::function<bool(QAction*)>;

// Makes `validator` decide the enabled state of `action`; the action's triggers then run `handler`
// only when the validator agrees at that moment.
QV_APPKIT_EXPORT void bindAction(QAction* action, Validator validator, std::function<void()> handler);
// Validates every bound action in `menu` and its submenus each time one of them is about to show.
QV_APPKIT_EXPORT void installValidation(QMenu* menu);
QV_APPKIT_EXPORT void installValidation(QMenuBar* bar);
// Validates now every bound action below `menu` (what showing it would do).
QV_APPKIT_EXPORT void validateMenu(QMenu* menu);
// Validates then triggers; false when the action is disabled now.
QV_APPKIT_EXPORT bool validateAndTrigger(QAction* action);
// Item by tag path (the action's data holds its tag): a top-level tag, then submenu tags.
QV_APPKIT_EXPORT QAction* actionAtTagPath(QMenuBar* bar, const std::vector<int>& tags);
QV_APPKIT_EXPORT QAction* actionWithTag(QMenu* menu, int tag);

// ---- command router --------------------------------------------------------------------------

class QV_APPKIT_EXPORT Responder {
public:
    virtual ~Responder() = default;
    virtual bool respondsToCommand(const QString& command) const = 0;
    virtual void performCommand(const QString& command) = 0;
    // The command from a menu or toolbar item, which the responder may read (tag, check state);
    // `sender` may be null. By default the sender is not read.
    virtual void performCommandFrom(const QString& command, QAction* sender) {
        (void)sender;
        performCommand(command);
    }
    // Whether the item naming this command is enabled now; enabled by default.
    virtual bool validateCommand(const QString& command, QAction* item) {
        (void)command;
        (void)item;
        return true;
    }
};

// Puts `responder` into the chain right after `view` (as a view's controller follows its view); it
// stays there while `view` lives or until it is attached again with null.
QV_APPKIT_EXPORT void attachResponder(QWidget* view, Responder* responder);
QV_APPKIT_EXPORT Responder* attachedResponder(const QWidget* view);

class QV_APPKIT_EXPORT CommandRouter {
public:
    static CommandRouter& shared();
    // The responder of last resort (the application delegate).
    void setApplicationResponder(Responder* responder) { appResponder_ = responder; }
    // The first responder for `command` from `start` (the focused widget when null) upward.
    Responder* target(const QString& command, QWidget* start = nullptr) const;
    // Sends the command to its target, with the item that sent it; false when nobody handles it.
    bool send(const QString& command, QWidget* start = nullptr, QAction* sender = nullptr) const;
    // Whether the item naming `command` is enabled: a target exists and validates it.
    bool validate(const QString& command, QAction* item, QWidget* start = nullptr) const;

private:
    Responder* appResponder_ = nullptr;
};

// ---- sheets ----------------------------------------------------------------------------------

class QV_APPKIT_EXPORT SheetRegistry {
public:
    static SheetRegistry& shared();
    // Shows `sheet` window-modal on `window` and keeps it until it closes.
    void beginSheet(QWidget* window, QDialog* sheet);
    // Closes (rejects) every open sheet of `window`.
    void endSheets(QWidget* window);
    QList<QDialog*> sheets(QWidget* window) const;

private:
    QHash<QWidget*, QList<QPointer<QDialog>>> sheets_;
};

// ---- window list ------------------------------------------------------------------------------

// The application's top-level windows that its Window menu would list (shown or minimised), front to
// back: the most recently activated first, then the others in the toolkit's order. Bringing a window
// to the front is best effort (a compositor may refuse it).
QV_APPKIT_EXPORT QList<QWidget*> orderedWindows();
QV_APPKIT_EXPORT bool isListedInWindowMenu(const QWidget* window);
// Shows the window, raises and activates it, and puts it first in orderedWindows().
QV_APPKIT_EXPORT void orderFront(QWidget* window);

// ---- alerts ----------------------------------------------------------------------------------

struct QV_APPKIT_EXPORT Alert {
    QString key; // the message key (what tests and logs name)
    QString title;
    QString message;
    QStringList buttons;
    int style = 0;      // 0 warning, 1 informational, 2 critical
    QString helpAnchor; // non-empty: the alert has a help button
    // The secondary text below the message (empty: none).
    QString informative = {};
    // A view shown below the texts; the alert does not own it.
    QPointer<QWidget> accessory = {};
    // The accessory is a link view: the texts move 3 px right to line up with its links, an empty
    // text takes no selection, and the links come first in the keyboard focus order.
    bool linkAccessory = false;
    // The alert has a help button (also when `helpAnchor` is empty); the button runs `onHelp` and
    // leaves the alert open.
    bool showsHelp = false;
    std::function<void()> onHelp = {};
    // The button Return presses, and the one Escape presses (-1: the button titled "Cancel", if any).
    int defaultButton = 0;
    int escapeButton = -1;
    // Buttons that run their action and leave the alert open, by index.
    QHash<int, std::function<void()>> keepOpen = {};
    // Indexes into `buttons` shown disabled.
    QList<int> disabledButtons = {};

    bool hasHelp() const { return showsHelp || !helpAnchor.isEmpty(); }
};

class QV_APPKIT_EXPORT AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Runs the alert application-modal; the index of the pressed button.
    virtual int runModal(const Alert& alert) = 0;
    // Shows the alert as a sheet of `window` (ending its other sheets); `done` gets the button.
    virtual void showSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) = 0;
    // Shows the alert application-modal without waiting, over `parent` when given; `done` gets the
    // button. By default it runs modal and answers at once.
    virtual void showApplicationModal(QWidget* parent, const Alert& alert, std::function<void(int)> done);

    static AlertPresenter& current();
    // Replaces the presenter (tests); null restores the standard one.
    static void setCurrent(std::unique_ptr<AlertPresenter> presenter);
};

// Shows alerts as QVAlertDialogs.
class QV_APPKIT_EXPORT StandardAlertPresenter : public AlertPresenter {
public:
    int runModal(const Alert& alert) override;
    void showSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) override;
    void showApplicationModal(QWidget* parent, const Alert& alert, std::function<void(int)> done) override;
};

// Records every alert and answers with button `answer`; with a path, each alert is also appended
// to that file as one line "<key>\t<message>" (for tests that run the program).
class QV_APPKIT_EXPORT RecordingAlertPresenter : public AlertPresenter {
public:
    explicit RecordingAlertPresenter(QString recordPath = {}, int answer = 0);
    int runModal(const Alert& alert) override;
    void showSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) override;
    void showApplicationModal(QWidget* parent, const Alert& alert, std::function<void(int)> done) override;
    const QList<Alert>& alerts() const { return alerts_; }
    // How each alert was shown: the window (null for none), as a sheet or application-modal, and the
    // sheets the window had open just before.
    struct Shown {
        QPointer<QWidget> parent;
        bool sheet = false;
        QList<QPointer<QDialog>> sheetsBefore;
    };
    const QList<Shown>& shown() const { return shown_; }
    // The button later alerts are answered with.
    void setAnswer(int answer) { answer_ = answer; }

private:
    void record(const Alert& alert);
    QString path_;
    int answer_;
    QList<Alert> alerts_;
    QList<Shown> shown_;
};

} // namespace qv::appkit
