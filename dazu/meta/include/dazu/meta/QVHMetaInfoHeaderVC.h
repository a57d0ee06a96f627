#pragma once

// The title bars of the meta-information panel's items: the plain header with its show/hide button,
// which also stores the item's open/closed state per section, the preview's header with its two zoom
// buttons, and the two views that paint plain header backgrounds.

#include "dazu/meta/QVHMetaInfoStack.h"

#include "qv/appkit/Appearance.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;

namespace qv::dazu {

// The show/hide button of a header: on means open. Tabbing onto it scrolls the panel so that its
// header is visible.
class QVHMetaHeaderdiscloseBtn : public QPushButton {
    Q_OBJECT
public:
    explicit QVHMetaHeaderdiscloseBtn(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class QVHMetaInfoHeaderVC : public QWidget,
                            public QVHMetaInfoStackItemHeader,
                            public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    // The title must not be empty.
    QVHMetaInfoHeaderVC(const QString& title, const QString& section, QWidget* parent = nullptr);
    ~QVHMetaInfoHeaderVC() override;

    QLabel* headerTextField = nullptr;
    QVHMetaHeaderdiscloseBtn* showHideButton = nullptr;
    QString section;

    QWidget* viewController() override { return this; }
    std::function<void()>& disclose() override { return disclose_; }
    bool isFloating() const override { return isFloating_; }
    void setFloating(bool floating) override { isFloating_ = floating; }
    QAbstractButton* discloseButton() const override;
    // Sets the button and, for a document type, stores 0 (open) or 1 (closed) under `section`.
    void update(DisclosureState state, qint64 doctype) override;

    void showHidePressed();
    void doThemeChange() override;
    const QColor& backgroundColor() const { return background_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void layoutControls();

private:
    std::function<void()> disclose_;
    bool isFloating_ = false;
    QColor background_;
};

class QVHMetaInfoCellView;

// The preview's header: its two zoom buttons lie in the fit-button box.
class QVHMetaInfoHeaderPreviewVC : public QVHMetaInfoHeaderVC {
    Q_OBJECT
public:
    QVHMetaInfoHeaderPreviewVC(const QString& title, const QString& section, QWidget* parent = nullptr);

    QVHMetaInfoCellView* zoomButtons = nullptr;
    // The box's buttons: whole page and page width.
    QPushButton* zoomToFit = nullptr;
    QPushButton* zoomToFitWidth = nullptr;
    std::function<void()> handleZoomToFit;
    std::function<void()> handleZoomToFitWidth;

    void zoomToFitAction();
    void zoomToFitWidthAction();
    // Each given state enables or disables its button; none leaves it alone.
    void updateZoomButtonState(std::optional<bool> zoomToFitState, std::optional<bool> zoomToFitWidthState);
    void doThemeChange() override;

protected:
    void layoutControls() override;
};

// A plain view painting (128, 128, 128).
class QVHMetaInfoHeaderView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A view that draws one line of text, centred or from `leftX`, over its background. Takes no focus,
// clicks and keys on it go nowhere.
class QVHFloatingHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QVHFloatingHeaderView(QWidget* parent = nullptr);

    QColor bgColor{0, 0, 0, 0};
    QColor textColor;
    QFont textFont;
    std::optional<QString> text;
    std::optional<double> leftX;

    // Where the text goes in the current frame; none without a text.
    std::optional<QRectF> textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv::dazu
