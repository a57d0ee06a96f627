/*
 * Checks how a menu command finds its receiver, is validated and runs, and how sheets and alerts
 * are tied to a window. A command starts at a widget and climbs through its parents and attached
 * controllers to the application responder; the first one that answers is the target. The small
 * responders here each answer a single command, so the target shows how far the search went. The
 * sheet registry and the current presenter are shared by the whole program, so tests end their
 * sheets and reset the presenter before they return. Each test calls app() first because widgets
 * need the application object.
 */
#include "qv/appkit/AppKit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::appkit;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvappkit_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// A widget that is a responder as well, so the router can meet it while climbing the parents. It
// answers just the command given to the constructor.
class ResponderWidget : public QWidget, public Responder {
public:
    explicit ResponderWidget(QString command, QWidget* parent = nullptr)
        : QWidget(parent), command_(std::move(command)) {}
    bool respondsToCommand(const QString& command) const override { return command == command_; }
    void performCommand(const QString&) override { ++performed; }
    int performed = 0;

private:
    QString command_;
};

// Not a widget, so no parent chain leads to it; the router knows it only through
// setApplicationResponder().
struct AppResponder : Responder {
    bool respondsToCommand(const QString& command) const override {
        return command == QLatin1String("quit:");
    }
    void performCommand(const QString&) override { ++performed; }
    int performed = 0;
};

} // namespace

TEST(MenuValidation, DecidesBeforeShowingAndBeforeTriggering) {
    app();
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    // The tag of a submenu lives on its menuAction(). With File as 2, Sub as 5 and Item as 3, the
    // path {2, 5, 3} leads to the item.
    file->menuAction()->setData(2);
    QMenu* sub = file->addMenu(QStringLiteral("Sub"));
    sub->menuAction()->setData(5);
    QAction* item = sub->addAction(QStringLiteral("Item"));
    item->setData(3);
    bool allowed = false;
    int runs = 0;
    // Both lambdas capture by reference, so changing allowed later changes what the next
    // validation decides.
    bindAction(
        item, [&](QAction*) { return allowed; }, [&] { ++runs; });
    installValidation(&bar);

    ASSERT_EQ(actionAtTagPath(&bar, {2, 5, 3}), item);
    // A path that fails at any step gives null, whether at the last one (4) or the first (9); it
    // never settles for the nearest menu.
    EXPECT_EQ(actionAtTagPath(&bar, {2, 5, 4}), nullptr);
    EXPECT_EQ(actionAtTagPath(&bar, {9}), nullptr);

    // Emitted by hand, as no menu is opened here. Validation was installed on the bar, yet it must
    // also cover the nested Sub.
    emit sub->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    allowed = true;
    // The item is in Sub, not directly in File, so validating File has to go down into its
    // submenus.
    validateMenu(file);
    EXPECT_TRUE(item->isEnabled());
    // Enabled when last shown, but no longer allowed: a trigger (a shortcut) runs nothing.
    allowed = false;
    // The action is still enabled from the last validation, so Qt lets the trigger through. The
    // binding must ask again at that moment, skip the run and disable the item.
    item->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(validateAndTrigger(item));
    allowed = true;
    // The item is disabled at this point; validation comes first and enables it again, so the
    // trigger goes through. The result tells whether the command ran.
    EXPECT_TRUE(validateAndTrigger(item));
    EXPECT_EQ(runs, 1);
}

TEST(CommandRouter, WalksFromTheFocusUpToTheApplication) {
    app();
    ResponderWidget window(QStringLiteral("import:"));
    auto* panel = new ResponderWidget(QStringLiteral("copy:"), &window);
    auto* field = new QLineEdit(panel);
    AppResponder delegate;
    CommandRouter router;
    router.setApplicationResponder(&delegate);
    // The chain is field, panel, window. The line edit is no responder and is passed over, so
    // "copy:" stops at panel and "import:" goes one step further to the window.
    EXPECT_EQ(router.target(QStringLiteral("copy:"), field), panel);
    EXPECT_EQ(router.target(QStringLiteral("import:"), field), &window);
    // No widget in the chain answers "quit:", so it falls to the application responder. Nobody at
    // all takes "paste:", and send() reports that with false.
    EXPECT_TRUE(router.send(QStringLiteral("quit:"), field));
    EXPECT_EQ(delegate.performed, 1);
    EXPECT_FALSE(router.send(QStringLiteral("paste:"), field));
}

// While none of the windows is active (a window-modal panel has just closed), a menu command goes
// to the view that last had the focus in the front window, not to the application alone.
TEST(CommandRouter, WithNoActiveWindowStartsAtTheFrontWindowsFocus) {
    app();
    ResponderWidget window(QStringLiteral("open:"));
    auto* list = new ResponderWidget(QStringLiteral("copy:"), &window);
    list->setFocusPolicy(Qt::StrongFocus);
    orderFront(&window);
    list->setFocus();
    QApplication::setActiveWindow(nullptr);
    // Guards the premise: if a widget still had the focus, the router could find the list the
    // ordinary way and the test would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    CommandRouter router;
    // No starting widget is passed, so the router itself has to choose the front window and the
    // focus it remembers.
    EXPECT_EQ(router.target(QStringLiteral("copy:")), list);
    EXPECT_EQ(router.target(QStringLiteral("open:")), &window);
    // A hidden window no longer counts as the front one, and this router has no application
    // responder, so the search ends with null.
    window.hide();
    EXPECT_EQ(router.target(QStringLiteral("copy:")), nullptr);
}

// The Window menu works on the window the command starts in, when nothing in its chain answers.
TEST(CommandRouter, WindowCommandsActOnTheCommandsWindow) {
    app();
    CommandRouter router;
    QAction item(QStringLiteral("x"));
    QWidget window;
    auto* field = new QLineEdit(&window);
    EXPECT_FALSE(router.validate(QStringLiteral("performZoom:"), &item, field)) << "not shown";
    window.resize(300, 200);
    window.show();
    for (const char* command :
         {"performMiniaturize:", "performZoom:", "toggleFullScreen:", "arrangeInFront:"})
        EXPECT_TRUE(router.validate(QLatin1String(command), &item, field)) << command;
    // Zoom is a toggle: the first send maximizes the window, the second restores it.
    EXPECT_TRUE(router.send(QStringLiteral("performZoom:"), field));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(router.send(QStringLiteral("performZoom:"), field));
    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(router.send(QStringLiteral("toggleFullScreen:"), field));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(router.validate(QStringLiteral("performZoom:"), &item, field)) << "zoom in full screen";
    EXPECT_TRUE(router.send(QStringLiteral("toggleFullScreen:"), field));
    EXPECT_FALSE(window.isFullScreen());
    // A minimized window can't be minimized again, so the command is refused until the window is
    // back to normal.
    EXPECT_TRUE(router.send(QStringLiteral("performMiniaturize:"), field));
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(router.validate(QStringLiteral("performMiniaturize:"), &item, field));
    window.showNormal();

    QWidget fixed;
    // A fixed size means equal minimum and maximum sizes, so there is nothing to zoom or to fill
    // the screen with. Minimizing doesn't resize and stays allowed.
    fixed.setFixedSize(200, 100);
    fixed.show();
    EXPECT_FALSE(router.validate(QStringLiteral("performZoom:"), &item, &fixed));
    EXPECT_FALSE(router.validate(QStringLiteral("toggleFullScreen:"), &item, &fixed));
    EXPECT_TRUE(router.validate(QStringLiteral("performMiniaturize:"), &item, &fixed));
}

// A controller attached to its view answers after the view and before the view's parents, with
// the sender and its own validation; it leaves the chain with the view.
TEST(CommandRouter, AttachedControllerFollowsItsView) {
    app();
    // Overrides the variant with a sender as well as the plain one, and records them apart: plain
    // must stay 0, or the router would have called the wrong one or both. Its validation passes
    // only for a checked item.
    struct Controller : Responder {
        bool respondsToCommand(const QString& c) const override { return c == QLatin1String("toggle:"); }
        void performCommand(const QString&) override { ++plain; }
        void performCommandFrom(const QString&, QAction* sender) override { senders << sender; }
        bool validateCommand(const QString&, QAction* item) override { return item && item->isChecked(); }
        int plain = 0;
        QList<QAction*> senders;
    } controller;
    // The window answers the same command, so the target shows whether the controller is asked
    // before the view's parents.
    ResponderWidget window(QStringLiteral("toggle:"));
    auto* view = new QWidget(&window);
    auto* field = new QLineEdit(view);
    attachResponder(view, &controller);
    CommandRouter router;
    EXPECT_EQ(router.target(QStringLiteral("toggle:"), field), &controller);
    QAction item(QStringLiteral("x"));
    EXPECT_TRUE(router.send(QStringLiteral("toggle:"), field, &item));
    EXPECT_EQ(controller.senders, QList<QAction*>{&item});
    EXPECT_EQ(controller.plain, 0);
    // A responder exists, but the item isn't checkable yet and so not checked: the controller's
    // own validation decides, not the mere presence of a target.
    EXPECT_FALSE(router.validate(QStringLiteral("toggle:"), &item, field));
    item.setCheckable(true);
    item.setChecked(true);
    EXPECT_TRUE(router.validate(QStringLiteral("toggle:"), &item, field));
    EXPECT_FALSE(router.validate(QStringLiteral("none:"), &item, field));
    // Attaching null detaches the controller, and the next one up that answers is the window.
    attachResponder(view, nullptr);
    EXPECT_EQ(router.target(QStringLiteral("toggle:"), field), &window);
}

TEST(SheetRegistry, EndsTheSheetsOfOneWindowOnly) {
    app();
    QWidget first, second;
    auto* a = new QDialog(&first);
    auto* b = new QDialog(&second);
    SheetRegistry::shared().beginSheet(&first, a);
    SheetRegistry::shared().beginSheet(&second, b);
    EXPECT_EQ(SheetRegistry::shared().sheets(&first), QList<QDialog*>{a});
    // Ending a sheet hides the dialog without deleting it; the lines below still use it and begin
    // it again.
    SheetRegistry::shared().endSheets(&first);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(SheetRegistry::shared().sheets(&first).isEmpty());
    SheetRegistry::shared().endSheets(&second);

    // A sheet shown, ended and shown again is listed once.
    SheetRegistry::shared().beginSheet(&first, a);
    // Closed by the dialog itself instead of through endSheets(), so the registry must not keep a
    // stale entry beside the new one.
    a->reject();
    SheetRegistry::shared().beginSheet(&first, a);
    EXPECT_EQ(SheetRegistry::shared().sheets(&first), QList<QDialog*>{a});
    SheetRegistry::shared().endSheets(&first);
    // A sheet without a title of its own carries its window's; one with a title keeps it.
    first.setWindowTitle(QStringLiteral("Library"));
    auto* untitled = new QDialog(&first);
    auto* titled = new QDialog(&first);
    titled->setWindowTitle(QStringLiteral("Rename"));
    SheetRegistry::shared().beginSheet(&first, untitled);
    SheetRegistry::shared().beginSheet(&first, titled);
    EXPECT_EQ(untitled->windowTitle(), QStringLiteral("Library"));
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Rename"));
    SheetRegistry::shared().endSheets(&first);
}

TEST(AlertPresenter, RecordingPresenterEndsOpenSheetsAndAnswers) {
    app();
    QWidget window;
    auto* open = new QDialog(&window);
    SheetRegistry::shared().beginSheet(&window, open);
    // The raw pointer is kept because ownership passes to setCurrent(); it is good for reading the
    // recorded alerts only until the presenter is replaced at the end.
    auto* recorder = new RecordingAlertPresenter({}, 0);
    AlertPresenter::setCurrent(std::unique_ptr<AlertPresenter>(recorder));
    int answered = -1;
    AlertPresenter::current().showSheet(&window,
                                        {QStringLiteral("IDS_X"), {}, QStringLiteral("m"), {}, 1, {}},
                                        [&](int button) { answered = button; });
    // Checked before any events run: the sheet already open must be gone by the time showSheet()
    // returns.
    EXPECT_FALSE(open->isVisible());
    // Lets an answer that comes through the event loop arrive. The starting -1 tells "no answer"
    // from button 0.
    QApplication::processEvents();
    EXPECT_EQ(answered, 0);
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(recorder->alerts().front().key, QStringLiteral("IDS_X"));
    AlertPresenter::setCurrent(nullptr);
}
