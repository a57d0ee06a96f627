#pragma once

// A large rounded card among which a page lets the user choose (connect by Wi-Fi or by USB): lit
// under the pointer, in the Tab chain with a focus ring, selected by a click or Space (not Return),
// then the page's handler runs; the page clears the other cards.

#include <QColor>
#include <QWidget>

#include <functional>

namespace qv::wizard {

class QVSelectionMethodCustomerView : public QWidget {
    Q_OBJECT
public:
    explicit QVSelectionMethodCustomerView(QWidget* parent = nullptr);

    std::function<void()> onSelected;
    bool bHover = false;
    qreal cornerRadius = 15;
    bool bSelect = false;
    bool bFocus = false;

    // The fill of the current state and appearance.
    QColor fillColor(bool dark) const;
    // The border of the appearance.
    static QColor borderColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void select();
};

} // namespace qv::wizard
