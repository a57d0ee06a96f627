#pragma once

// The base of the daemon's windows and the confirmation sheet they share. The daemon has no main
// window: each window floats above other programs, is built once on first opening, remembers
// whether it is open and can be covered so that clicks reach nothing below. Main thread only.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace qv::resident::scan {

// The failure of a window that cannot be built, and of a sheet whose texts are missing.
inline constexpr int64_t kWindowOpenFailed = -50;
inline constexpr int64_t kSheetTextsMissing = 0xF0000001;

// A cover that swallows the clicks meant for what lies below it.
class QVMonitorWndView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class QVMonitorWndController : public QDialog {
    Q_OBJECT
public:
    explicit QVMonitorWndController(QWidget* parent = nullptr, const QString& layoutName = {});

    // The text of a key in the daemon's string table; the key itself when it has none.
    static QString text(const QString& key);
    // The text of a key, or an empty string when the table has none.
    static QString tableText(const QString& key);
    // Replaces the string table (tests); nullptr restores the daemon's table.
    static void setTextSource(std::function<QString(const QString& key)> source);

    // Builds the named layout on first use and brings the window to the front: 0, or -50 without a
    // name or when the layout cannot be built.
    int64_t openLayout(const QString& layoutName);
    int64_t openLayout() { return openLayout(m_layoutName); }
    int64_t openWindowMakeFront(bool front);
    bool isWindowOpenning() const { return m_opened; }
    QString windowName() const { return m_windowName; }
    void makeWindowFront();
    // Centres the window on another window, or on its screen without one.
    void repositionWindow(QWidget* reference);
    // Moves the window back inside its screen's free area where it reaches past an edge.
    void keepOnScreen();
    // false lays a click-absorbing cover over the whole window (once); true removes it.
    void setEnable(bool enabled);
    QVMonitorWndView* cover() const { return m_cover; }
    // Closes the window: 0, or the subclass's failure.
    virtual int64_t closeWindow() { return 0; }
    virtual int readConfig() { return 0; }
    virtual int saveConfig() { return 0; }

protected:
    // Builds the widgets of a layout; false when the layout is unknown. Called once.
    virtual bool loadLayout(const QString& name);
    void setWindowOpened(bool opened) { m_opened = opened; }
    bool layoutLoaded() const { return m_loaded; }
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_layoutName;
    QString m_windowName;
    bool m_loaded = false;
    bool m_opened = false;
    QVMonitorWndView* m_cover = nullptr;
};

// The button identifiers of the sheet and the texts they show.
enum SheetButtonId : uint32_t {
    kSheetOk = 0,
    kSheetCancel = 1,
    kSheetYes = 2,
    kSheetNo = 3,
    kSheetApply = 4,
    kSheetNotApply = 5,
    kSheetDelete = 6,
    kSheetNotDelete = 7,
};
const char* sheetButtonTextKey(uint32_t id);

// A confirmation panel of up to three buttons shown as a sheet of a daemon window; the pressed
// button's slot (0, 1, 2) and the sheet's identifier go to the observer, which ends the sheet.
class QVSheetWndController : public QDialog {
    Q_OBJECT
public:
    using Observer = std::function<void(QVSheetWndController* sheet, int slot, uint32_t sheetId)>;
    QVSheetWndController(Observer observer, QWidget* parent = nullptr);

    // Loads the button texts and the title: 0, or 0xF0000001 when one of them is missing.
    int64_t openWindow(uint32_t sheetId = 0);
    // A null text leaves its line unchanged.
    void setText(const QString& above, const QString& below);
    void setButton(int slot, uint32_t buttonId, bool visible, bool isDefault, bool isCancel);
    // Shows the panel as a sheet of the parent window.
    void showWindow(QWidget* parent);
    bool isWindowOpenning() const { return isVisible(); }
    void endSheet();
    void setWindowLargerSize();
    void restoreWindowSize();
    QPushButton* button(int slot) const;
    QString textAbove() const;
    QString textBelow() const;
    uint32_t sheetId() const { return m_sheetId; }
    int cancelSlot() const { return m_cancelSlot; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Observer m_observer;
    QLabel* m_textAbove;
    QLabel* m_textBelow;
    QLabel* m_icon;
    QPushButton* m_buttons[3];
    QString m_texts[8];
    bool m_textsLoaded = false;
    uint32_t m_sheetId = 0;
    int m_cancelSlot = -1;
    QSize m_sizeTextAbove;
};

} // namespace qv::resident::scan
