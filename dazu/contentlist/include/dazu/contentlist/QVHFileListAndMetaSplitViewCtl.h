#pragma once

// The split view that puts the content area and the metadata panel side by side, and the data-sync
// area's "no file" view.
//
// The split view opens and closes the panel with an animated divider when "metaInfosViewIsShownKey"
// changes, widens the panel to the width remembered for a panel type when the content area asks, and
// remembers the panel's width per type whenever the user drags the divider. It stays left to right
// in every language (the panel is on the right in Arabic as well).

#include "dazu/contentlist/QVHFileListViewCtl.h"

#include "qv/appkit/Appearance.h"

#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::dazu {

// User defaults and the notification of the split view.
namespace MetaSplitKey {
inline constexpr char metaInfosViewIsShownKey[] = "metaInfosViewIsShownKey";
inline constexpr char showOrHideMetaInfosViewIsAnimatedKey[] = "showOrHideMetaInfosViewIsAnimatedKey";
inline constexpr char metaInfosViewchangeConstraintKey[] = "metaInfosViewchangeConstraintKey";
} // namespace MetaSplitKey

// What the split view uses of the metadata panel and its width store.
class QVHMetaPanel {
public:
    virtual ~QVHMetaPanel() = default;
    virtual QWidget* view() = 0;
    // The type the panel shows: none while the cloud list is shown or not exactly one content is
    // selected.
    virtual QVHPanelDocType currentContentType() const = 0;
    virtual bool isMetaViewShown() const = 0;
    virtual std::optional<double> metaViewWidth() const = 0;
    virtual void expandMetaView() = 0;
    virtual void collapseMetaView() = 0;
    // The remembered width of a type (the panel's default width when none is).
    virtual double storedWidth(QVHPanelDocType type) const = 0;
    virtual void storeWidth(double width, QVHPanelDocType type) = 0;
    // The panel is to be shown ("metaInfosViewIsShownKey").
    virtual bool shownByDefaults() const = 0;
    // The panel's own requests to be widened.
    virtual void setExpandMetaViewHandler(QVHExpandMetaViewHandler) {}
};

// The divider: a one-point line that can be grabbed 5 points to either side of it.
class QVHMetaSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit QVHMetaSplitView(QWidget* parent = nullptr);
    static constexpr int kGrabBeyondLine = 5;
    static constexpr int kHandleWidth = 1 + 2 * kGrabBeyondLine;

protected:
    QSplitterHandle* createHandle() override;
};

class QVHFileListAndMetaSplitViewCtl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    // The split view of `list` and `panel` (neither owned: the list's and the panel's views become
    // the split view's children).
    QVHFileListAndMetaSplitViewCtl(QVHFileListViewCtl* list, QVHMetaPanel* panel, QWidget* parent = nullptr);
    ~QVHFileListAndMetaSplitViewCtl() override;

    QVHMetaSplitView* dataDetailInfoSplitView = nullptr;
    bool isDidAppear() const { return _isDidAppear; }

    void viewDidLoad();
    void viewDidAppear();
    void viewDidDisappear();
    // Animates the divider so that the panel gets `width`.
    void expandMetaView(double width);
    // The reaction to a change of "metaInfosViewIsShownKey".
    void observeValue(const QString& keyPath, const QVariant& newValue);
    // The divider's grab area for its drawn line.
    static QRect effectiveRect(const QRect& drawnRect);
    // Remembers the panel's width after a resize.
    void splitViewDidResizeSubviews();

    // The x of the divider's line, and the panel's width right of it.
    int dividerPosition() const;
    int panelWidth() const;
    // The divider position that gives the panel `width`.
    int positionForPanel(double width) const;
    bool isAnimating() const { return animation_ != nullptr; }
    // Animations run so far (a request that changes nothing starts none).
    int animationsStarted() const { return animationsStarted_; }

signals:
    void animationFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void animateDivider(int position);
    void setDividerPosition(int position);

    QPointer<QVHFileListViewCtl> list_;
    QVHMetaPanel* panel_ = nullptr;
    bool _isDidAppear = false;
    bool loaded_ = false;
    QPointer<QVariantAnimation> animation_;
    int animationsStarted_ = 0;
    QMetaObject::Connection defaultsConnection_;
};

// The data-sync area's "no file" view: four texts and a tip picture stacked under the picture at
// the top, centred in the width, with light, dark and right-to-left variants.
class QVHFileListNoFileForSyncViewCtl : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHFileListNoFileForSyncViewCtl(QWidget* parent = nullptr);
    ~QVHFileListNoFileForSyncViewCtl() override;

    QLabel* txtNofileTitle = nullptr;
    QLabel* txtTitle = nullptr;
    QLabel* txtProfileTitle = nullptr;
    QLabel* txtProfileScanTitle = nullptr;
    QLabel* imageNoDataTip = nullptr;
    QLabel* imageData = nullptr;
    int imageViewWidth() const { return _imageViewWidth; }
    // The name of the tip picture in use.
    QString tipImageName() const { return tipImageName_; }

    void setImage();
    // Lays the stack out for the width `viewWidth`.
    void updateUI(int viewWidth);
    void doThemeChange() override { setImage(); }
    // Layouts run so far.
    int layoutCount() const { return layoutCount_; }

    // The application's pictures by name; a drawn stand-in picture where the name has none.
    static std::function<QImage(const QString&)>& imageNamed();
    // The localised texts of the main bundle.
    static std::function<QString(const QString&)>& localize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit(QLabel* field, int width);

    QVariantMap _dictViewBoundsWidth;
    int _imageViewWidth = 0;
    QString tipImageName_;
    int layoutCount_ = 0;
};

} // namespace qv::dazu
