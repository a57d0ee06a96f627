#pragma once

// A plain horizontal line through the middle of its bounds, and a section title followed by a
// rule to the right edge.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace qv::dazu {

class QVNormalLine : public QWidget {
    Q_OBJECT
public:
    explicit QVNormalLine(QWidget* parent = nullptr);
    // Setting it does not redraw.
    QColor targetColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVTitleView : public QWidget {
    Q_OBJECT
public:
    explicit QVTitleView(QWidget* parent = nullptr);

    qreal margin() const { return margin_; }
    void setMargin(qreal margin);
    QFont titleFont() const { return font_; }
    void setTitleFont(const QFont& font);
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& c);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    QString title() const { return title_; }
    void setTitle(const QString& title);

    // Where the title and the rule go (y-down).
    QRectF titleRect() const;
    QLineF ruleLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal margin_ = 20;
    QFont font_;
    QColor lineColor_;
    QColor backgroundColor_ = Qt::white;
    QString title_;
};

} // namespace qv::dazu
