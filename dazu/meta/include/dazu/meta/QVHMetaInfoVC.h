#pragma once

// The host of the right-hand meta-information panel: a vertical split view with the preview item
// above and the scrolling stack of detail items below (basic information, one pane per document
// type, tags). It makes every item once, shows those that fit the selection, keeps per document type
// whether each is open and how tall the preview is, pins the header of the item being scrolled past
// at the top of the details, keeps the keyboard chain through preview, headers and bodies, and covers
// the panel with a mask while nothing is selected.
//
// Panes are made by bodyFactory(); until the real panes exist, it makes stand-in bodies.

#include "dazu/meta/QVHImageInfoModel.h"
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"
#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"
#include "dazu/meta/QVHMetaInfoStack.h"
#include "dazu/meta/QVHTagInfoViewCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Listener.h"
#include "qv/appkit/Appearance.h"

#include <QSplitter>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QThreadPool;
namespace qv {
class SerialQueue;
}
class QVariantAnimation;

namespace qv::dazu {

class QVHMetaInfoVC;
class QVHInformationBaseViewCtl;
class QVHInformationDocViewCtl;
class QVHInformationPhotosViewCtl;
class QVHInformationMemoDateViewCtl;
class QVHInformationReceiptViewCtl;
class QVHInformationCardViewCtl;
class QVHSearchablePDFCheck;

// The split view of the panel: moves a divider with or without animation and tells whether one is
// animating; its divider limits and pane sizing come from the host.
class QVHMetaInfoSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit QVHMetaInfoSplitView(QWidget* parent = nullptr);
    QVHMetaInfoVC* host = nullptr;

    // Puts divider 0 at `position` (the first pane's height); `done` runs when it is there.
    void setPosition(double position, bool animated, std::function<void()> done = {});
    bool isAnimating() const { return animating_; }
    double dividerPosition() const;
    // Applies the host's pane sizing for the current height.
    void resizeSubviews();
    // A drag of the divider to `position` (divider `index` + 1 as the splitter counts), held within
    // the host's limits.
    void dividerDragged(int position, int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyPosition(int position);
    bool animating_ = false;
    bool applying_ = false;
    QPointer<QVariantAnimation> animation_;
};

// A pane shown before its real implementation lands: rows of a label and a value at a given open
// height, under the pane's title and section. A row with a content key shows that attribute of the
// one selected content; an editable one sends its edit as a metadata edit of that content.
class QVHMetaInfoStandInBodyVC : public QVHMetaInfoBodyBaseVC {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QString contentKey;
        bool editable = false;
    };
    QVHMetaInfoStandInBodyVC(QString title, QString section, const QList<Row>& rows, int openHeight,
                             QWidget* parent = nullptr);
    QString headerTitle() const override { return title_; }
    QString headerSection() const override { return section_; }
    // The body's basic-information pane has been shown once (the keyboard chain waits for it).
    bool isViewdidshow = false;
    void didShow() override { isViewdidshow = true; }
    QVariantList files;
    // Fills the rows from the one selected content (empty for none or several).
    void showStoredValues();
    // Sends a metadata edit ("Base" values) of the given contents; the file action of the state
    // store by default.
    static std::function<void(const QStringList& objectIds, const QVariantMap& metaInfo)>& metaEditSender();
    QWidget* fieldOf(const QString& contentKey) const;

private:
    QString title_;
    QString section_;
    QList<Row> rows_;
    QList<QWidget*> fields_;
};

// The host is the panel's outer view: when a resize of it ends, the header scrolled past is placed
// again.
class QVHMetaInfoVC : public QVHMetaInfoView,
                      public ModifyKeyViewChainDelegate,
                      public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    enum class StoryboardId {
        previewVC = 0,
        baseInfoVC,
        docInfoVC,
        cardInfoVC,
        photoInfoVC,
        receiptInfoVC,
        TagInfoVC
    };
    static QString rawValue(StoryboardId id);
    static std::optional<StoryboardId> storyboardId(const QString& raw);
    // Makes the body of an identifier; the stand-ins by default.
    static std::function<QVHMetaInfoBodyBaseVC*(StoryboardId)>& bodyFactory();

    explicit QVHMetaInfoVC(QWidget* parent = nullptr);
    ~QVHMetaInfoVC() override;

    QVHMetaInfoStackView* stackPreview = nullptr;
    QVHMetaInfoDetailedStackView* stackDetails = nullptr;
    QVHMetaInfoStackScrollView* detailsScrollView = nullptr;
    QVHMetaInfoSplitView* metaInfoSplitView = nullptr;
    qint64 docType = -1;
    std::map<StoryboardId, QVHMetaInfoBodyBaseVC*> vcs;
    QVariantList _currentfiles;
    QStringList _arrselIDs;
    std::function<void()> dataDidUpdateHandler;
    // The view the keyboard chain leaves to after the last pane (the window's content view by
    // default: the window itself).
    std::function<QWidget*()> contentViewProvider;

    // The type of the one selected content; none for none or several.
    std::optional<qint64> currentContentType() const;
    QVHMetaInfoBodyBaseVC* body(StoryboardId id) const;
    QVHInformationThumbnailViewCtl* previewVC() const;

    void showItem(StoryboardId identifier, qint64 count, QVHMetaInfoStackView* in, qint64 doctype);
    void makeVisible(const std::function<QRect(QWidget*)>& rectOf);

    // The container's default behaviour: open, close, toggle. (The widget's own show and hide stay.)
    using QWidget::hide;
    using QWidget::show;
    void show(QVHMetaInfoStackItemContainer* container, bool animated, qint64 doctype);
    void hide(QVHMetaInfoStackItemContainer* container, bool animated, qint64 doctype);
    void disclose(QVHMetaInfoStackItemContainer* container, bool animated);

    // The split view's rules for divider 0.
    double constrainMinCoordinate(double proposed, int dividerIndex) const;
    double constrainMaxCoordinate(double proposed, int dividerIndex) const;
    void resizeSubviews();
    void splitViewDidResizeSubviews();

    void doThemeChange() override;

    // The selection: the notification's object (absent, not an array of dictionaries, or empty
    // clears the panel).
    void MetaViewDataUpdate(const QVariant& object);
    void setMatainfoDatas(const QVariantList& files);
    QVHInformationBaseViewCtl* baseInfoVC() const;
    QVHInformationDocViewCtl* docInfoVC() const;
    QVHInformationPhotosViewCtl* photoInfoVC() const;
    QVHInformationReceiptViewCtl* receiptInfoVC() const;
    QVHInformationCardViewCtl* cardInfoVC() const;
    void resetSubviewCtlFlag();
    // A pane waits for the answer to an edit it sent.
    bool editAwaited() const;
    void resetBasicInfoTitle();
    // A refused edit: the shown document and photo panes show their stored values again.
    void metainfoChangeFailed();
    void SetBasicInformationData(const QVariantList& data, const QVHContentStatus& status);
    void SetDocumentData(const QVariantList& data, const QVHContentStatus& status);
    void SetPhotosData(const QVariantList& data, const QVHContentStatus& status);
    void SetReceiptData(const QVariantList& data, const QVHContentStatus& status);
    void SetBusinessCardData(const QVariantList& data, const QVHContentStatus& status);
    // The tax settings of the receipt rows: read once, then kept up to date by the preferences.
    std::optional<QList<qv::profiles::QVTaxSettings>> _taxSettingsArray;
    // Fills the panel again from the shown contents when they are receipts only.
    void reloadReceiptData();
    // The preferences' common settings changed (each value the "PreferenceCommon" slice, invalid
    // when absent): changed tax settings are kept and the receipts shown again.
    void handleChangePreferenceCommon(const QVariant& oldSlice, const QVariant& newSlice);
    // Subscribes a listener to the preferences' state; the profile store by default. None when
    // there is no store.
    static std::function<qv::redux::UnsubscriberPtr(const qv::redux::ListenerPtr&)>& preferenceSubscriber();
    // The processing state of the latest dispatch.
    QVHContentStatus lastStatus;
    // Finds the searchable state of one PDF content for the basic pane; none leaves the placeholder.
    std::function<void(const QVariantList&)> searchableCheck;
    // Inspects the files of the contents off the GUI thread and writes the answer into the basic pane.
    void updateSearchablePDFinBasicInfo(const QVariantList& files);
    QVHSearchablePDFCheck* searchablePDFCheck = nullptr;
    void scrollDetailedStackviewToVisible(QWidget* view);

    // The floating header and the keyboard chain.
    QList<QVHMetaInfoBodyBaseVC*> stackDetailsVCs() const;
    QVHMetaInfoBodyBaseVC* vcContainsFloatingHeader(const QList<QVHMetaInfoBodyBaseVC*>& bodies) const;
    void reflectScrolled();
    void removeFloatingView();
    // Queues one rebuild per turn of the event loop, however often it is asked.
    void modifyKeyViewChain() override;
    int keyViewChainRebuilds() const { return chainRebuilds_; }

    QWidget* maskView() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void preparePreview();
    void prepareStackViewDetails();
    QVHMetaInfoBodyBaseVC* addPreviewController(StoryboardId identifier);
    QVHMetaInfoBodyBaseVC* addViewControllerForDetails(StoryboardId identifier);
    double openPreviewHeight() const;
    void collapsePreview(QVHMetaInfoStackItemContainer* container, bool animated, std::function<void()> done);
    void expandPreview(QVHMetaInfoStackItemContainer* container, bool animated, std::function<void()> done);
    void addObserver();
    void layMask();
    void takeAway(QVHMetaInfoStackItemContainer* container);
    void rebuildKeyViewChain();
    void setMemoDateData(QVHInformationMemoDateViewCtl* pane, MemoDateKind kind, const QVariantList& data,
                         const QVHContentStatus& status);

    std::vector<ObserverToken> observers_;
    qv::redux::UnsubscriberPtr unSubscriber;
    // The handle the store's listener reaches the panel by from another thread.
    std::shared_ptr<QPointer<QVHMetaInfoVC>> self_;
    bool chainQueued_ = false;
    int chainRebuilds_ = 0;
};

} // namespace qv::dazu
