#pragma once

// The container of the right-hand meta-information panel. It hosts the local panel while the
// application shows documents of the local store and the cloud panel in cloud mode ("isQcloud"),
// keeps the panel width per document type in the user defaults, holds the panel at its minimum
// width while shown and at width 0 while collapsed, and after each data update of the local panel
// asks the host (the split view beside the content list) to resize the panel for the type in view.
// Also the width and shown-state accessors of `Defaults` and the panel's expand/collapse button.

#include "dazu/meta/QVHMetaInfoVC.h"

#include <QPointer>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::dazu {

// The store's document types (raw values 1 to 4).
enum class DocType { document = 1, photo = 2, businessCard = 3, receipt = 4 };
std::optional<DocType> docTypeFromRaw(qint64 raw);

// User defaults and the notification of the panel.
namespace MetaViewKey {
inline constexpr char metaInfosViewPreviousWidth[] = "metaInfosViewPreviousWidth";
inline constexpr char metaInfosViewIsShownKey[] = "metaInfosViewIsShownKey";
inline constexpr char showOrHideMetaInfosViewIsAnimatedKey[] = "showOrHideMetaInfosViewIsAnimatedKey";
inline constexpr char MetaViewWidth[] = "MetaViewWidth";
inline constexpr char isQcloud[] = "isQcloud";
inline constexpr char metaInfosViewchangeConstraintKey[] = "metaInfosViewchangeConstraintKey";
// The width key of no document type.
inline constexpr char noTypeKey[] = "99";
} // namespace MetaViewKey

// Layout constants of the main window and the panel-width accessors (standard user defaults).
struct Defaults {
    static constexpr double metaInfosViewDefaultsWidth = 326;
    static constexpr double metaInfosViewShownMinWidthConstraint = 150;
    static constexpr double metaInfosViewShownMaxWidthConstraint = 1475;
    static constexpr double metaInfosViewHiddenMinWidthConstraint = 0;
    static constexpr double metaInfosViewHiddenMaxWidthConstraint = 0;
    static constexpr double minPreviewHeight = 250;

    // The stored width of the type ("99" for none); 326 when none is stored or the stored value is
    // of the wrong type.
    static double getMetaViewWidth(std::optional<DocType> type);
    // Stores a width below 150 as 250 and any other as at most 1475.
    static void setMetaViewWidth(double width, std::optional<DocType> type);
    // "metaInfosViewIsShownKey"; true when absent or not a Bool.
    static bool getMetaViewIsShown();
    // The key of a type's width: "1" to "4", "99" for none.
    static QString widthKey(std::optional<DocType> type);
};

// Asks the host to resize the panel for a document type.
using ExpandMetaViewHandler = std::function<void(std::optional<DocType>)>;
class QVHMetaViewExpandable {
public:
    virtual ~QVHMetaViewExpandable() = default;
    virtual void setExpandMetaViewHandler(ExpandMetaViewHandler handler) = 0;
};

// What the container uses of the cloud panel: its view.
class QVHCloudMetaInfoVC : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class QVHMetaViewCtl : public QWidget, public QVHMetaViewExpandable {
    Q_OBJECT
public:
    explicit QVHMetaViewCtl(QWidget* parent = nullptr);
    ~QVHMetaViewCtl() override;

    QVHMetaInfoVC* _metaViewCtl = nullptr;
    QVHCloudMetaInfoVC* _cloudmetaViewCtl = nullptr;
    std::optional<double> _metaViewWidth;
    bool _isMetaViewShown = true;
    std::optional<double> _minWidthConstraint;
    std::optional<double> _maxWidthConstraint;
    bool _isQcloudNow = false;
    ExpandMetaViewHandler _expandMetaViewHandler;

    // Reads the mode and the shown key, sizes the panel and starts observing. Once.
    void loadView();
    bool isViewLoaded() const { return loaded_; }

    std::optional<DocType> currentContentType() const;
    void collapseMetaView();
    void expandMetaView();
    void setDetailInfoViewMinWidthConstraint(double minWidth);
    void setDetailInfoViewMaxWidthConstraint(double maxWidth);
    void setUpDetailInfoViewSize();
    void changeDetailViewConstraints();
    void handleDataDidUpdate();
    void addMetaView(QWidget* view);
    void setExpandMetaViewHandler(ExpandMetaViewHandler handler) override {
        _expandMetaViewHandler = std::move(handler);
    }

    // The sidebar's selected item kind (the folder type); the main-window query by default.
    static std::function<int()>& sidebarItemType();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void switchPanel(bool cloud);
    void removeMinConstraint();
    void removeMaxConstraint();
    // The type found from the sidebar and the selection; `ends` tells the data-update reaction to stop.
    std::optional<DocType> typeInView(bool* ends) const;

    bool loaded_ = false;
    quint64 constraintObserver_ = 0;
    QMetaObject::Connection defaultsConnection_;
};

// The panel's expand/collapse button: its picture centred in a 25 by 20 rectangle inside a grey
// outline, a lighter background under the mouse, and a double click that acts once.
class QVHExpandCollapseForMetaInfoButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // The hover area is the button's visible rectangle (the widget's own rectangle here).
    bool trackingArea = false;
    void setImage(const QImage& image);
    const QColor& backgroundColor() const { return background_; }

    void updateTrackingAreas();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void mouseExited();
    QImage image_;
    QColor background_{241, 241, 241};
};

} // namespace qv::dazu
