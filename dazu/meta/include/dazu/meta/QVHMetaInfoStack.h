#pragma once

// The pieces of the right-hand meta-information panel's items: the disclosure state, the header and
// body interfaces, the container that pairs them, the body base every pane derives from, the stack
// views that arrange the items and the stored preview height.
//
// An item is a header (title bar with a show/hide button) over a body (the pane). Hidden items stay
// in their stack with visibility priority 0; nothing is ever removed.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QVBoxLayout;
class QVariantAnimation;

namespace qv::dazu {

// Document types of the panel: the store's raw values 1 document, 2 photo, 3 business card,
// 4 receipt. -1 (none or a mixed selection) and every other value name no type and never read or
// write a stored state.
bool isPanelDocType(qint64 raw);

enum class DisclosureState { open = 0, closed = 1 };

// A panel item's title bar.
class QVHMetaInfoStackItemHeader {
public:
    virtual ~QVHMetaInfoStackItemHeader() = default;
    // The header's view (controller and view are one widget here).
    virtual QWidget* viewController() = 0;
    virtual std::function<void()>& disclose() = 0;
    virtual bool isFloating() const = 0;
    virtual void setFloating(bool floating) = 0;
    virtual QAbstractButton* discloseButton() const = 0;
    virtual void update(DisclosureState state, qint64 doctype) = 0;
};

// A panel item's pane.
class QVHMetaInfoStackItemBody {
public:
    virtual ~QVHMetaInfoStackItemBody() = default;
    virtual QWidget* viewController() = 0;
    virtual void show(bool animated) = 0;
    virtual void hide(bool animated) = 0;
    virtual void didShow() {}
    virtual void didHide() {}
};

// One item: its header, its state, its body and the copy of the header that floats at the top of
// the scrolled details (none for the preview).
struct QVHMetaInfoStackItemContainer {
    QVHMetaInfoStackItemHeader* header = nullptr;
    DisclosureState state = DisclosureState::open;
    QVHMetaInfoStackItemBody* body = nullptr;
    QVHMetaInfoStackItemHeader* floatingHeader = nullptr;
};

// Implemented by the host: rebuilds the keyboard chain on the next turn of the event loop.
class ModifyKeyViewChainDelegate {
public:
    virtual ~ModifyKeyViewChainDelegate() = default;
    virtual void modifyKeyViewChain() = 0;
};

// A table cell with several controls links them and gives the one that comes last in the chain.
class KeyViewChainModifierDelegate {
public:
    virtual ~KeyViewChainModifierDelegate() = default;
    virtual QWidget* modifyKeyViewChainAndGetLastControl() = 0;
};

// The base of every pane. Its widget's height is its height constraint: open at
// `savedDefaultHeight`, closed at 0, animated in between.
class QVHMetaInfoBodyBaseVC : public QWidget, public QVHMetaInfoStackItemBody {
    Q_OBJECT
public:
    explicit QVHMetaInfoBodyBaseVC(QWidget* parent = nullptr);
    ~QVHMetaInfoBodyBaseVC() override;

    static QColor StackItemBackgroundColor(); // (244, 244, 244)

    // Without a height constraint the body is shown and hidden only through its visibility priority.
    bool hasHeightConstraint = true;
    double savedDefaultHeight = 0;
    DisclosureState dislcosureState = DisclosureState::open;
    // Installed by the host: asks it to scroll the rectangle that the function gives (in the details
    // stack's coordinates) into view.
    std::function<void(const std::function<QRect(QWidget*)>&)> makeVisible;

    virtual QString headerTitle() const { return {}; }
    virtual QString headerSection() const { return {}; }
    // Made on first use by makeStackItemContainer() and kept (also when that gives none).
    QVHMetaInfoStackItemContainer* stackItemContainer();
    virtual std::unique_ptr<QVHMetaInfoStackItemContainer> makeStackItemContainer();

    // Remembers the loaded height as the open height and paints the item background.
    virtual void viewDidLoad();

    QWidget* viewController() override { return this; }
    void show(bool animated) override { animateDisclosure(true, animated); }
    void hide(bool animated) override { animateDisclosure(false, animated); }
    void animateDisclosure(bool disclose, bool animated);
    // The height constraint's constant.
    double heightConstant() const { return heightConstant_; }
    void setHeightConstant(double height);
    bool isAnimatingHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double heightConstant_ = 0;
    bool containerMade_ = false;
    std::unique_ptr<QVHMetaInfoStackItemContainer> container_;
    QPointer<QVariantAnimation> animation_;
};

// A vertical stack with its origin at the top. Hidden items keep their place with priority 0.
class QVHMetaInfoStackView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaInfoStackView(QWidget* parent = nullptr);
    ModifyKeyViewChainDelegate* delegate = nullptr;

    void addArrangedSubview(QWidget* view);
    // The view takes the height left over by the others (the stack no longer ends in empty space).
    void setFillingSubview(QWidget* view);
    QList<QWidget*> arrangedSubviews() const { return arranged_; }
    // 1000 must hold (shown), 0 not visible (hidden, kept in place).
    void setVisibilityPriority(QWidget* view, int priority);
    int visibilityPriority(QWidget* view) const;
    // The stack may shrink below its contents (the split view decides the pane heights).
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    QVBoxLayout* layout_;
    QList<QWidget*> arranged_;
    std::map<const QWidget*, int> priorities_;
};

// The details stack: every layout pass asks its delegate for a keyboard-chain rebuild.
class QVHMetaInfoDetailedStackView : public QVHMetaInfoStackView {
    Q_OBJECT
public:
    using QVHMetaInfoStackView::QVHMetaInfoStackView;
    // The details keep their full height inside the scroll view.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }

protected:
    bool event(QEvent* event) override;
};

class QVHMetaInfoVC;

// The scroll view around the details stack: every scroll reports to the host, which places the
// floating header and rebuilds the keyboard chain. A floating header is a child of this view laid
// over the top of its viewport, across its full width.
class QVHMetaInfoStackScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit QVHMetaInfoStackScrollView(QWidget* parent = nullptr);
    QVHMetaInfoVC* host = nullptr;
    // Places `view` over the top of the viewport; the width follows the viewport.
    void addFloatingSubview(QWidget* view);
    void reflectScrolledClipView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFloating();
    QList<QPointer<QWidget>> floating_;
};

namespace MetaInfoKey {
inline constexpr char MetaInfoPreviewHeight[] = "MetaInfoPreviewHeight";
} // namespace MetaInfoKey

// The panel's sizes and its stored preview heights (standard user defaults).
struct MetaInfoDefaults {
    static constexpr double minPreviewHeight = 250;
    static constexpr double minDetailHeight = 106;
    // 250 for no type; otherwise the stored entry of the type, 250 when absent or mistyped.
    static double getPreviewHeight(std::optional<qint64> type);
    // Stores at least 250 under the type's raw value.
    static void setPreviewHeight(double height, qint64 type);
};

} // namespace qv::dazu
