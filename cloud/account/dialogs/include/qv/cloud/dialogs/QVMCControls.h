#pragma once

// The cloud dialogs' own controls: a push button drawn in its state's colours (with a blue and a
// grey preset), the step pages' buttons whose look follows their identifier, and the step pages'
// base view with its waiting state. No control talks to the service.

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QProgressBar;

namespace qv::cloud::dialogs {

class PlumeCustomButton : public QPushButton {
    Q_OBJECT
public:
    explicit PlumeCustomButton(const QString& title = {}, QWidget* parent = nullptr);

    // Each setter keeps the value and redraws in the current state.
    void setCornerRadius(qreal radius);
    void setBorderWidth(qreal width);
    void setBorderNormalColor(const QColor& c);
    void setBackgroundNormalColor(const QColor& c);
    void setBackgroundHighlightColor(const QColor& c);
    void setBackgroundClickColor(const QColor& c);
    void setBackgroundDisableColor(const QColor& c);
    void setTitleColor(const QColor& c);
    void setTitleDisableColor(const QColor& c);

    // 0xRRGGBB as an opaque colour.
    static QColor getColorWithHex(quint32 rgb);
    // The background and title colours of a state.
    QColor currentBackgroundColor() const;
    QColor currentTitleColor() const;
    bool isMouseHover() const { return mouseHover; }
    bool isMouseDown() const { return mouseDownFlag; }
    // Sets the preset colours of the current appearance (the grey preset has a dark column).
    virtual void setButtonColor() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    qreal cornerRadius = 0, borderWidth = 0;
    std::optional<QColor> borderNormalColor, backgroundNormalColor, backgroundHighlightColor,
        backgroundClickColor, backgroundDisableColor, titleColor, titleDisableColor;
    bool mouseDownFlag = false, mouseHover = false;
};

class PlumeCustomButtonBlue : public PlumeCustomButton {
    Q_OBJECT
public:
    explicit PlumeCustomButtonBlue(const QString& title = {}, QWidget* parent = nullptr);
};

class PlumeCustomButtonGray : public PlumeCustomButton {
    Q_OBJECT
public:
    explicit PlumeCustomButtonGray(const QString& title = {}, QWidget* parent = nullptr);
    void setButtonColor() override;
};

// The step pages' button; its identifier ("qvmc_wizard_main_button", "qvmc_wizard_previous_button",
// "qvmc_wizard_option_button1", "qvmc_wizard_link_button_help", "qvmc_wizard_link_button_jump",
// "qvmc_wizard_link_button_jump1") gives its look, any other keeps the plain button's.
class QVMCButton : public QPushButton {
    Q_OBJECT
public:
    QVMCButton(const QString& identifier, const QString& title = {}, QWidget* parent = nullptr);
    const QString& identifier() const { return identifier_; }
    qint64 tag2 = 0;
    // The fill of the normal, hover and pressed looks; none for the link and plain buttons.
    std::optional<QColor> fillColor(bool hover, bool pressed) const;
    std::optional<QColor> titleColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString identifier_;
};

// The base view of a step page: presented or not, the Previous button, and a waiting state that
// disables every control of the page (and restores each as it was) with a progress indicator
// shown after 0.3 s.
class QVMCBaseView : public QWidget {
    Q_OBJECT
public:
    explicit QVMCBaseView(QWidget* parent = nullptr);

    QPointer<QAbstractButton> mainButton, btnPrevious;
    QPointer<QProgressBar> progressIndicator;
    qint64 stage = -1;

    bool presented() const { return presented_; }
    void setPresented(bool on);
    bool canPrevious() const { return canPrevious_; }
    void setCanPrevious(bool on);
    void setPreviousEnabled(bool on);
    bool waitting() const { return waitting_; }
    void setWaitting(bool on);

    // The page's controls that take the focus, found through the views that do not.
    static QList<QWidget*> getResponedControls(QWidget* view);
    void saveControlsEnableStateAndDisableControlls();
    void restoreControlsEnableState();

protected:
    virtual void viewDidPresent() {}
    virtual void viewDidDisappear() {}

private:
    bool presented_ = false, canPrevious_ = true, previousEnabled_ = true, waitting_ = false;
    QHash<QWidget*, bool> dictEnableAttrs;
    QList<QPointer<QWidget>> saved_;
};

} // namespace qv::cloud::dialogs
