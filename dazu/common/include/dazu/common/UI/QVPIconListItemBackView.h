#pragma once

// The tiles of the user-icon selection and the user-icon button. A tile paints its background
// (selected, under the pointer or plain, light and dark), places its icon view and colours the icon
// from the user colour of the common settings: an unselected icon is a white glyph on a disc of the
// user colour, the selected one a glyph of the user colour on a white disc ringed in it.

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVProfileIconImageView.h"

#include <QWidget>

#include <functional>

namespace qv::dazu {

class QVPIconListItemBackView : public QWidget {
    Q_OBJECT
public:
    explicit QVPIconListItemBackView(QWidget* parent = nullptr);

    // The raw user colour of the common settings; 1 until the preferences' store answers for it.
    static std::function<qint64()>& commonColor();

    QVProfileIconImageView* imageView() const { return imageView_; }
    bool bHover() const { return bHover_; }
    QString iconName;
    bool bSelect() const { return bSelect_; }
    // Recolours the icon and places it.
    void setBSelect(bool on);
    // Hover tracking is installed (once, when the tile is first shown).
    int trackingAreas() const { return trackingAreas_; }
    QColor fillColor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeIcon();
    QVProfileIconImageView* imageView_ = nullptr;
    bool bHover_ = false;
    bool bSelect_ = false;
    int trackingAreas_ = 0;
};

class QVBtnUserIcon : public QVColorButton {
    Q_OBJECT
public:
    explicit QVBtnUserIcon(QWidget* parent = nullptr);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    QImage image;
    // Where the disc and the image go (y-down).
    QRectF discRect() const;
    QRectF imageRect() const;
    QImage backgroundImage() const override;

private:
    QColor backColor_ = Qt::transparent;
};

} // namespace qv::dazu
