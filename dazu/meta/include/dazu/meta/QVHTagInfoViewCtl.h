#pragma once

// The tag pane of the meta-information panel: the tags of the one selected content as a row of
// rounded tokens, each with a delete mark, followed by the add token that opens the add-tag popover.
// The pane never changes the store itself: it records the pending tag changes and sends one metadata
// edit of the contents through the state store; the reply reaches the panel, which hands the pane the
// updated contents, and the tokens are built again.

#include "dazu/meta/QVHAddTagPopoverViewCtl.h"
#include "dazu/meta/QVHMetaInfoStack.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Listener.h"
#include "dazu/state/Models.h"
#include "qv/appkit/Appearance.h"

#include <QColor>
#include <QFrame>
#include <QPainterPath>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace qv::dazu {

// The colours of the tag tokens.
struct QVHTagColors {
    static const QColor& darkLabelColor();       // 40, 158, 178: a tag token's fill
    static const QColor& lightLabelColor();      // 106, 170, 165
    static const QColor& darkLabelClickColor();  // 33, 132, 137
    static const QColor& lightLabelClickColor(); // 84, 130, 124
    static const QColor& darkLabelMOColor();     // 52, 210, 226
    static const QColor& lightLabelMOColor();    // 138, 219, 211
};

// Implemented by the tag pane: the width of one line of tokens, and an immediate redraw.
class MyLabelDelegate {
public:
    virtual ~MyLabelDelegate() = default;
    virtual double width() const = 0;
    virtual void changeBackgroundColor() = 0;
};

// Implemented by the tag pane: the token view's width changed.
class changeSizeDelegate {
public:
    virtual ~changeSizeDelegate() = default;
    virtual void metaTagChangeSize() = 0;
};

// One token: a tag (its name and, when editable, a delete mark at its end) or the add token (a plus
// and the add text) that ends the row.
class QVHTagAttachmentCell {
public:
    QVHTagAttachmentCell(const QString& text, const QColor& color, bool isAddLabel, bool isEditable);

    std::optional<QString> labelName;
    std::optional<QSizeF> labelSize;
    QColor labelColor;
    bool isAddToken = false;
    bool isTokenEditable = false;
    double imageWidth = 8;
    double textSize = 15;
    double kOEXTokenAttachmentMargin = 5;
    double kOEXTokenAttachmentTokenMargin = 2;
    MyLabelDelegate* myDelegate = nullptr;
    bool _isHasLineBreak = false;
    bool _isMouseDown = false;
    bool isHOver = false;
    // The frame of the last drawing, in the token view's coordinates.
    QRectF cellFrame;
    // Right to left (an Arabic interface): the marks sit at the other end.
    bool rightToLeft = false;

    // Measures the title (15-point system font) and gives the token's size.
    QSizeF cellSize();
    // The same measure of a title `titleSize` (for a line `lineWidth` wide, 0 for no limit).
    static QSizeF tokenSize(QSizeF titleSize, bool isAddToken, bool isEditable, double lineWidth,
                            bool* lineBreak = nullptr);
    QRectF titleRect(const QRectF& bounds) const;
    QPainterPath tokenPath(const QRectF& bounds) const;
    QPainterPath tokenCloseAreaPath(const QRectF& bounds) const;
    void draw(QPainter& painter, const QRectF& frame, bool darkMode);
    void drawTitle(QPainter& painter, const QRectF& titleRect, bool darkMode);
    static QFont titleFont(double size);
};

// The view holding the tokens, laid out in lines (a line feed starts a new line). It keeps the
// tokens' hover state, tracks a press to its release, never takes the focus, shows no context menu,
// hands wheel events to the panel around it and reports width changes.
class QVHTagContainerTextView : public QWidget {
    Q_OBJECT
public:
    explicit QVHTagContainerTextView(QWidget* parent = nullptr);
    changeSizeDelegate* sizeDelegate = nullptr;
    // The tokens in order; a null entry is a line feed.
    std::vector<std::shared_ptr<QVHTagAttachmentCell>> tokens;
    void setTokens(std::vector<std::shared_ptr<QVHTagAttachmentCell>> cells);
    bool selectable = false;
    // Lays the tokens out for the current width; the height they take.
    double layoutTokens();
    double usedHeight() const { return usedHeight_; }
    // The token at a point, or none.
    QVHTagAttachmentCell* tokenAt(const QPointF& at) const;
    // The view's content (the window's central widget, else the window).
    QWidget* contentView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void publishTokens();
    double usedHeight_ = 0;
    QVHTagAttachmentCell* pressed_ = nullptr;
    bool widthCheckQueued_ = false;
};

// The frame of the popover: a transient window around the popover's content, closing when the user
// clicks elsewhere or presses Escape.
class QVHTagPopoverWindow : public QFrame {
    Q_OBJECT
public:
    explicit QVHTagPopoverWindow(QWidget* content, QWidget* parent = nullptr);
    ~QVHTagPopoverWindow() override;
    // Shows it below `rect` of `view` (above when the screen has no room below).
    void showRelativeTo(const QRectF& rect, QWidget* view);
    void setContentSize(const QSize& size);
    QPointer<QWidget> content;
    std::function<void()> didClose;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    bool closedOnce_ = false;
};

class QVHTagInfoViewCtl : public QVHMetaInfoBodyBaseVC,
                          public MyLabelDelegate,
                          public changeSizeDelegate,
                          public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHTagInfoViewCtl(QWidget* parent = nullptr);
    ~QVHTagInfoViewCtl() override;

    static constexpr double MarginBottom = 30;
    // The last built add token is enabled (the content list's add-tag item reads it).
    static bool isCanbeAdd;

    QPointer<QVHTagPopoverWindow> addLablePopover;
    QVHAddTagPopoverViewCtl* AddLevelPopover = nullptr;
    QVHTagContainerTextView* tokenField = nullptr;
    QLabel* txfCheckOver = nullptr;
    QString content;
    std::optional<QVariantList> targetFiles;
    QVMetasModel arrTotalLabels;
    QVariantMap dicRtnLabels;
    bool labelCanbeEdit = false;
    bool isFromFileListView = false;
    QStringList objectIDs;
    QStringList labelNames;
    QStringList loadfilelabels;
    bool isFinished = true;

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("Label Information"); }

    // The store's "Labels" slice changed.
    void handleChange(const QVariant& oldSlice, const QVariant& newSlice);
    // The panel hands over the contents to show.
    void SetLabelsData(const QVariantList& data);
    void loadData();
    void appendToken(const QString& name, const QColor& color, bool isAddToken, bool isEditable,
                     std::vector<std::shared_ptr<QVHTagAttachmentCell>>& to);
    void updateValueOfTokenField(std::vector<std::shared_ptr<QVHTagAttachmentCell>> tokens);
    void adjustHeightOfTokenField();
    // An open pane takes the height at once; in every case it is the height of the next opening.
    void adjustConstraint(int height);
    void createAddLabelPopover(const QRectF& rect, QWidget* attachView);
    void showAddTagPopover(const QRectF& rect, QWidget* view, const QStringList& names);
    void closeAddLabelPopover(const Notification& notification);
    void addLabelTokenToLabelView(const QString& labelName);
    void popoverDidClose();
    void addLabelToken(const Notification& notification);
    void moveLabelToken(const Notification& notification);
    void deleteLabelToken(const Notification& notification);
    void closeLabelToken();
    void metaTagChangeSize() override { adjustHeightOfTokenField(); }
    void changeBackgroundColor() override;
    double width() const override { return QWidget::width(); }
    void doThemeChange() override;

    // The request for every tag of the scan profiles; the bus client's by default.
    using TagsReply = std::function<void(const QVariantMap& reply)>;
    using TagsError = std::function<void(int code, const QString& reason)>;
    static std::function<void(TagsReply, TagsError)>& allTagsRequester();
    // Sends the tag edit of the contents; the state store's metadata edit by default. `done` runs
    // once the edit is settled, on any thread.
    static std::function<bool(const QStringList& ids, const QVariantMap& metaInfo,
                              std::function<void()> done)>&
    metaEditSender();
    // Whether a scan-to application edits one of the contents; the content list's check by default.
    static std::function<bool(const QVariantList& files)>& scanToCheck();

private:
    void makeLastTokenVisible();
    void recordEntry(const QString& name, int flag);
    void sizePopoverList(int rows);
    std::vector<ObserverToken> observers_;
    redux::UnsubscriberPtr unSubscriber;
    std::shared_ptr<QPointer<QVHTagInfoViewCtl>> self_;
};

} // namespace qv::dazu
