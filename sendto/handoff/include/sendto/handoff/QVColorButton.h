#pragma once

// The hand-off window's own flat, rounded, theme-aware push buttons, the two alert builders of the
// helper and the right-to-left helpers.

#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {
class Clock;
}

namespace qv::sendto::handoff {

enum class QVButtonStyle : int { noStyle = 0, customButton = 1, okButton = 2, cancelButton = 3 };
std::optional<QVButtonStyle> buttonStyleFromRaw(int raw);

QColor colorWithHex(unsigned hex, double alpha = 1.0);
bool isDarkMode();

// A push button with hover tracking over a rounded background, a press that follows the pointer, a
// guard against a second press within 0.1 s of a delivered click, and an optional long press that
// fires 0.5 s after the press and then every 0.1 s. Its waits run on the clock given (the process's
// clock by default).
class QVBaseButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVBaseButton(QWidget* parent = nullptr);
    ~QVBaseButton() override;

    std::function<void(QVBaseButton*)> btnAction;
    std::function<void(QVBaseButton*)> btnLongAction;

    void setCanHover(bool on);
    bool canHover() const { return canHover_; }
    bool bHover() const { return bHover_; }
    void setBHover(bool on);
    bool bMouseDown() const { return bMouseDown_; }
    virtual void setBMouseDown(bool on);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    void setAllowLongClick(bool on) { allowLongClick_ = on; }
    bool allowLongClick() const { return allowLongClick_; }
    bool hasLongClicked() const { return hasLongClicked_.load(); }
    bool bActionIn() const;
    void setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

    QPainterPath backgroundPath() const;
    bool checkPointInBackground(const QPoint& local) const;
    void checkMouseLocation();
    // Delivers a click (the action) and guards against presses for the next 0.1 s.
    void performClick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void doAction();
    void startLongClick();
    void endLongClick();

    bool canHover_ = false;
    bool bMouseDown_ = false;
    bool bHover_ = false;
    double cornerRadius_ = 0;
    bool allowLongClick_ = false;
    std::atomic<bool> hasLongClicked_{false};
    uint64_t guardUntilMicros_ = 0;
    std::shared_ptr<Clock> clock_;
    // The press in progress: its long-press task runs while `pressing_` is set.
    std::shared_ptr<std::atomic<bool>> pressing_;
    std::thread longTask_;
};

// A QVBaseButton painted from a set of colours, an optional icon and its title.
class QVColorButton : public QVBaseButton, public appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVColorButton(QWidget* parent = nullptr);

    QColor backgroundColor = Qt::transparent, borderColor = Qt::transparent, selectColor = Qt::transparent,
           hoverColor = Qt::transparent, mouseDownColor = Qt::transparent, disabledColor = Qt::transparent,
           textColor = Qt::white, disabledTextColor;
    QPixmap alterImage;
    double iconTextMargin = 7.5;
    double borderWidth = 1.6;
    bool bordered = false;
    bool bSelect = false;

    void setStyle(QVButtonStyle style);
    QVButtonStyle style() const { return style_; }
    void makeCancelButton();
    QColor backFillColor() const;
    void setBMouseDown(bool on) override;
    void doThemeChange() override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QVButtonStyle style_ = QVButtonStyle::noStyle;
};

// An informational alert titled with the helper's title, the text of `infoTextKey` (filled with
// the arguments) and one button.
appkit::Alert confirmAlert(const QString& firstButtonKey, const QString& infoTextKey,
                           const QStringList& arguments = {});
// The same texts with the buttons Delete, Don't Delete and Cancel; Return answers Cancel.
appkit::Alert confirmMsg(const QString& infoTextKey, const QStringList& arguments = {});

// Right to left: a view moved so that its left edge lands at the reference's width minus its own
// left edge and width; a rectangle mirrored within a width.
void mirror(QWidget* view, QWidget* reference);
QRect mirror(const QRect& rect, int width);

} // namespace qv::sendto::handoff
