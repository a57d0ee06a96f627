#pragma once

// Covers and key-blocking windows and tables.
//
// QVCoverView is a transparent child laid over an area to block: it takes every click on itself, and
// while it is up the widgets under it lose the focus and get no key presses. The window and table
// classes drop key presses in the states of the table below; otherwise keys are handled as usual.
//
//   QVMaskWindowBase     its content view is blocked by a modal state (another window is modal, or
//                        the window is not the active one)
//   QVMaskWindow         a cover is a direct child of its content view; else as QVMaskWindowBase
//   QVMainWindow         the first-use tutorial runs
//   QVMaskTableViewBase  the content view of its window is blocked by a modal state
//   QVMaskTableView      a cover is a direct child of that content view; else as QVMaskTableViewBase
//
// A window's content view is its central widget.

#include <QMainWindow>
#include <QTableView>
#include <QWidget>

#include <functional>

namespace qv::dazu {

// A transparent child that takes every click on itself; while it is shown, the widgets under it
// lose the focus and get no input by any other way. The base of the covers and the masks.
class QVInputCover : public QWidget {
    Q_OBJECT
public:
    explicit QVInputCover(const QRect& frame = {}, QWidget* parent = nullptr);
    ~QVInputCover() override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class QVCoverView : public QVInputCover {
    Q_OBJECT
public:
    explicit QVCoverView(const QRect& frame = {}, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

// The content view of a window: a main window's central widget, else the window itself.
QWidget* windowContentView(const QWidget* window);
// A direct child of `view` is a cover that is up.
bool hasDirectCover(const QWidget* view);

// The tutorial's running state: the "tutorialSwitch" flag of the tutorial's settings suite.
bool readTutorialSwitch();
// The tutorial settings suite ("<suite prefix>.QuvindraTutorial.plist").
QString tutorialSuiteName();

class QVMaskWindowBase : public QMainWindow {
    Q_OBJECT
public:
    explicit QVMaskWindowBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QVMaskWindowBase() override;
    // Key presses are dropped now.
    virtual bool ignoresKeyDown() const;
};

class QVMaskWindow : public QVMaskWindowBase {
    Q_OBJECT
public:
    using QVMaskWindowBase::QVMaskWindowBase;
    bool ignoresKeyDown() const override;
};

class QVMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit QVMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QVMainWindow() override;
    virtual bool ignoresKeyDown() const;
    // Whether the tutorial runs; readTutorialSwitch() by default (tests replace it).
    static std::function<bool()>& tutorialSwitch();
};

class QVMaskTableViewBase : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    virtual bool ignoresKeyDown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class QVMaskTableView : public QVMaskTableViewBase {
    Q_OBJECT
public:
    using QVMaskTableViewBase::QVMaskTableViewBase;
    bool ignoresKeyDown() const override;
};

} // namespace qv::dazu
