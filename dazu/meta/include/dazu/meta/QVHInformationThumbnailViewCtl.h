#pragma once

// The preview at the top of the panel: one page at a time of the one selected content (a PDF, a
// JPEG or a collection of JPEG pages) in the image view, fit to the pane or to its width as the
// header's zoom buttons choose; the icon of several items, of a file of another type or of a locked
// PDF, or a note when the content has no page. A navigator over the bottom of the preview pages
// through the content while the pointer is inside. Pages are read on a worker of the pane's own, one
// at a time; an answer for a content or page the user has left is dropped.
//
// A double click opens the content; on a card or receipt page the user drags a box and picks a
// field, and the box is read by the region recognition and stored into that field.

#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/meta/QVHImageInfoModel.h"
#include "dazu/meta/QVHInfoImageView.h"
#include "dazu/meta/QVHMetaInfoStack.h"

#include <QImage>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;
namespace qv {
class SerialQueue;
}

namespace qv::dazu {

// A field a region is read into: the menu item's tag.
enum class RecognitionMenuItem {
    fullName = 0,
    company,
    department,
    jobTitle,
    zipCode,
    address,
    phoneNumber,
    faxNumber,
    mobilePhone,
    email,
    website,
    memo,
    vendor,
    receiptDate,
    currencySign,
    amount,
    tax,
    paymentMethod,
    cardType,
    cardNumber,
    refnum,
    paymentAccount,
    terms,
    duedate,
};
// The stored attribute of a field; none outside 0 to 23.
std::optional<QString> recognitionItemKey(int tag);

class QVHInformationThumbnailViewCtl : public QVHMetaInfoBodyBaseVC,
                                       public QVHInfoImageViewDelegate,
                                       public QVHSyncImageDelegate {
    Q_OBJECT
public:
    enum class ShowImageType {
        LoadingState = -1,
        NoImage = 0,
        NormalImage = 1,
        IconImage = 2,
        DamagedImage = 3
    };

    explicit QVHInformationThumbnailViewCtl(QWidget* parent = nullptr);
    ~QVHInformationThumbnailViewCtl() override;

    QVHPageNavigatorView* pageNavigator = nullptr;
    QToolButton* leftPageBtn = nullptr;
    QToolButton* rightPageBtn = nullptr;
    QLabel* pageInfoLabel = nullptr;
    QVHPreviewScrollView* ShowScrollView = nullptr;
    QVHInfoImageView* imageView = nullptr;
    std::function<void(std::optional<bool>, std::optional<bool>)> updateZoomButtonState;
    qreal imageBottomSpace = 40.0;
    QString NoIamgeStr;
    QString recognizeStr;
    // Fit width is chosen (else the page fits the pane); kept for every later content.
    bool EqualWidthModel = false;
    ShowImageType showImageType = ShowImageType::NoImage;
    QVariantList arrWithFileDatas;

    // Takes the selected contents; an unchanged content keeps what is shown.
    void Refresh(const QVariantList& data);
    void setFiles(const QVariantList& contents) { Refresh(contents); }
    std::shared_ptr<QVHImageInfoModel> imageInfoModel() const;
    // The page image on screen (null while none is).
    QImage shownImage() const {
        return showImageType == ShowImageType::NormalImage ? imageView->image() : QImage();
    }
    // 1: fit width, 0: fit the pane.
    void zoomImage(int by);
    void leftBtnAction();
    void rightBtnAction();
    bool isShouldSpace() const;
    bool isPageNavigatorDisplay() const;
    QString pageLabelText() const;

    // QVHInfoImageViewDelegate
    void openFiles() override;
    bool isRecognition() override;
    void setDragRecognize(bool dragging) override;
    void updatePageNavigatorState() override;
    QMenu* getRecognitionMeun() override;
    QWidget* pageNavigatorView() const override;
    // Reads the dragged box of the shown page into the field of `tag` and stores it.
    void recognitionAction(int tag);
    // A region is being read.
    bool isRecognizing() const { return recognizing_; }

    // QVHSyncImageDelegate
    void syncRetGetimage(const std::optional<QImage>& img, const QString& contentId, bool bdefault) override;

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("View"); }
    std::unique_ptr<QVHMetaInfoStackItemContainer> makeStackItemContainer() override;
    // Waits for the page being read (tests and shutdown).
    void waitForDone();

    // The default OCR language of a document type in the home settings; none when unset.
    static std::optional<qint64> getLocalLangCodeByDocType(qint64 docType);
    // Stores a value read from a region as the content's edit, marked as read from an area.
    static std::function<void(const QStringList& objectIds, const QVariantMap& metaInfo)>& regionEditSender();
    // Receipts are receipts and invoices (replaceable for tests).
    static std::function<bool()>& isCondorEZRAdd();
    // The file can be previewed: a JPEG, a JPEG 2000 or a PDF.
    static bool fileImageIsMeetRequirements(const QString& path);

signals:
    // A page request ended on screen (shown, or an icon or note in its place).
    void imageUpdated();
    // A region recognition ended (with or without a stored value).
    void recognitionEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void deliverPage();

private:
    struct Display {
        ShowImageType type = ShowImageType::LoadingState;
        QImage image;
        std::optional<QSizeF> originalSize;
        QString iconType;           // the file's type, for its icon
        std::optional<bool> isOurs; // the suite wrote the page's file
        quint64 generation = 0;
    };
    void setImageInfoModel(std::shared_ptr<QVHImageInfoModel> model);
    void openFileImage(const std::shared_ptr<QVHImageInfoModel>& model);
    void showFileImage(ShowImageType type, const QImage& image, std::optional<QSizeF> originalSize = {});
    void layoutNavigator();
    void beforeOCR(qint64 docType, const QString& itemTitle, const QString& itemKey);
    void afterOCR(qint64 docType);
    static QImage namedIcon(const char* name);

    mutable std::mutex modelLock_;
    std::shared_ptr<QVHImageInfoModel> model_;
    bool isMouseEntered_ = false;
    bool isDragRecognize_ = false;
    bool recognizing_ = false;
    quint64 generation_ = 0;
    quint64 recognition_ = 0;
    quint64 busySheet_ = 0;
    std::unique_ptr<qv::SerialQueue> queue_;
    std::mutex readLock_;
    std::optional<Display> read_;
};

} // namespace qv::dazu
