#pragma once

// What keeps the user's input off a busy part of a window, shared by the covers, the masks, the
// key-blocking windows and the busy sheets:
//
// - a cover (a transparent child laid over an area) takes the clicks on itself; the shield adds that
//   nothing reaches a widget under it by another way: focus leaves the covered widgets when the
//   cover goes up, and key, pointer and drag events into them are dropped until it comes down;
// - a blocked window takes no input at all (clicks, wheel, keys, drags) while its blocker is up;
// - a key gate drops the key presses of one window while its predicate says so.
//
// One application event filter serves them all; it is installed only while something is
// registered. GUI thread only.

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qv::dazu::detail {

class InputShield : public QObject {
public:
    static InputShield& shared();

    void addCover(QWidget* cover);
    void removeCover(QWidget* cover);
    // Blocks every input event of `window` for `owner` until unblocked by the same owner.
    void blockWindow(QWidget* window, const void* owner);
    void unblockWindow(const void* owner);
    bool isWindowBlocked(const QWidget* window) const;
    // Key presses into `window` (and its widgets) are dropped while `ignoresKeys` answers true.
    void addKeyGate(QWidget* window, std::function<bool()> ignoresKeys);
    void removeKeyGate(QWidget* window);

    // `w` lies under `cover`: inside the cover's parent, below the cover in stacking order and
    // overlapping it (the parent itself when the cover spans all of it); never the cover itself.
    static bool isCoveredBy(const QWidget* w, const QWidget* cover);
    bool isCovered(const QWidget* w) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputShield();
    void refresh();
    void pushFocusOut();
    bool keyGated(const QWidget* w) const;

    struct Block {
        QPointer<QWidget> window;
        const void* owner;
    };
    struct Gate {
        QPointer<QWidget> window;
        std::function<bool()> ignoresKeys;
    };
    QList<QPointer<QWidget>> covers_;
    QList<Block> blocks_;
    QList<Gate> gates_;
    bool installed_ = false;
};

// A sheet the user cannot close (no Escape, no close button): it ends only when its owner ends it
// or when the window's sheets are ended through the sheet registry.
class SheetPanel : public QDialog {
public:
    explicit SheetPanel(QWidget* parent = nullptr);
    ~SheetPanel() override;
    // Attaches the panel as a window-modal sheet of `window`, registered with the window's sheets.
    void beginOn(QWidget* window);
    // The window the panel is the sheet of, while it is shown.
    QWidget* sheetParent() const;
    // Orders the panel out and ends it with `code` (finished(code) once); nothing when not shown.
    void endWith(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // While the panel is up, its window takes no input at all.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool ending_ = false;
};

// The invisible sheet: registered as a sheet of its window and never drawn, it only blocks the
// window.
class WindowBlocker : public SheetPanel {
public:
    explicit WindowBlocker(QWidget* parent = nullptr);
};

// Runs `task` on the GUI thread: at once when called there, otherwise queued (in call order).
void runOnGuiThread(std::function<void()> task);

} // namespace qv::dazu::detail
