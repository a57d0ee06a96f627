/*
 * Shows the page picture of the selected item in the information pane, lets the user turn its
 * pages, and reads a dragged region of it into one metadata field. Refresh builds the model from
 * the selection, openFileImage queues the decoding on a serial worker, and deliverPage hands the
 * answer to showFileImage on the pane's own thread. A generation number raised by each request
 * decides whether an answer is still wanted. In data sync mode the picture arrives through
 * syncRetGetimage instead of the worker. Region reading starts in recognitionAction, is bracketed
 * by beforeOCR and afterOCR, and ends as a metadata edit sent to the shared store.
 */
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"

#include "dazu/meta/QVHMetaInfoHeaderVC.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Modules/OCR/QVHOcrController.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {

namespace IK = db::ItemKey;

// A key without a translation is shown as the key itself, so a missing text appears as its
// identifier and not as a blank label.
QString localized(const char* key) {
    const QString text = routesLocalizer()(QLatin1String(key));
    return text.isEmpty() ? QLatin1String(key) : text;
}

constexpr qint64 kCardDocType = 3, kReceiptDocType = 4;
// Needs 64 bits: as 2147483648 it lies one above the largest 32-bit signed value, and
// isRecognition compares it with the file state for equality.
constexpr qint64 kFinished = 0x80000000LL;

struct MenuEntry {
    const db::QVItemAttributeKey* key;
    const char* title;
};

// The position in the table is the tag: 0 to 11 are the card fields, 12 to 23 the receipt and
// invoice fields. getRecognitionMeun lists these numbers literally, so a new entry belongs at the
// end, together with the upper bound here and in recognitionItemKey and recognitionAction.
const MenuEntry& menuEntry(int tag) {
    static const MenuEntry entries[] = {
        {&IK::fullNameKey, "IDS_Metacard_name"},
        {&IK::companyKey, "IDS_Metacard_company"},
        {&IK::departmentKey, "IDS_Metacard_department"},
        {&IK::jobTitleKey, "IDS_Metacard_jobtitle"},
        {&IK::zipCodeKey, "IDS_Metacard_zip"},
        {&IK::addressKey, "IDS_Metacard_address"},
        {&IK::phoneNumberKey, "IDS_Metacard_tel"},
        {&IK::faxNumberKey, "IDS_Metacard_fax"},
        {&IK::mobilePhoneKey, "IDS_Metacard_mobile"},
        {&IK::emailKey, "IDS_tablecard_email"},
        {&IK::websiteKey, "IDS_Metacard_url"},
        {&IK::memoKey, "IDS_Metacard_memo"},
        {&IK::vendorKey, "IDS_Metareceipt_vendor"},
        {&IK::receiptDateKey, "IDS_Metareceipt_date"},
        {&IK::currencySignKey, "IDS_Metareceipt_currency"},
        {&IK::amountKey, "IDS_Metareceipt_amount"},
        {&IK::taxKey, "IDS_Metareceipt_tax"},
        {&IK::paymentMethodKey, "IDS_Metareceipt_paymentmethod"},
        {&IK::cardTypeKey, "IDS_Metareceipt_cardtype"},
        {&IK::cardNumberKey, "IDS_Metareceipt_cardnumber"},
        {&IK::refnumKey, "IDS_Metareceipt_Refno"},
        {&IK::paymentAccountKey, "IDS_Metareceipt_PaymentAccount"},
        {&IK::termsKey, "IDS_MetaInvoice_Terms"},
        {&IK::duedateKey, "IDS_MetaInvoice_Duedate"},
    };
    // A tag outside the table is pulled to its nearest end, so -1 gives the full name entry and 30
    // the due date entry. Callers that must refuse such a tag check the range themselves.
    return entries[std::clamp(tag, 0, 23)];
}

std::optional<qint64> intOf(const QVariant& v) {
    bool ok = false;
    // A bool would otherwise convert to 0 or 1 and pass for a status number. Numeric text such as
    // "12" still converts, while other text gives no value.
    if (v.typeId() == QMetaType::Bool || !v.isValid()) return std::nullopt;
    const qint64 value = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The largest side a page is kept at on screen; the region is still measured on the whole page.
constexpr int kShownSide = 2000;

} // namespace

// Unlike menuEntry this refuses a bad tag: 24 gives no key, where the clamped lookup would return
// the last field.
std::optional<QString> recognitionItemKey(int tag) {
    if (tag < 0 || tag > 23) return std::nullopt;
    return menuEntry(tag).key->key();
}

// Returns a reference to one function-local sender shared by all panes, so assigning to it
// replaces how recognized values are saved. The default dispatches an edit marked as area
// recognized, and does nothing when there is no shared store.
std::function<void(const QStringList&, const QVariantMap&)>&
QVHInformationThumbnailViewCtl::regionEditSender() {
    static std::function<void(const QStringList&, const QVariantMap&)> sender =
        [](const QStringList& ids, const QVariantMap& metaInfo) {
            if (const auto store = redux::QVStore::shared())
                store->dispatch(
                    QVFileActionCreator::editMeta(ids, metaInfo, QVHMETAINFO_RESULT_SOURCE::areaRecognized));
        };
    return sender;
}

// Replaceable in the same way as regionEditSender. getRecognitionMeun tests that the function is
// set before calling it, so an emptied one counts as false.
std::function<bool()>& QVHInformationThumbnailViewCtl::isCondorEZRAdd() {
    static std::function<bool()> answer = [] { return getIsCondorEXRAdd(); };
    return answer;
}

// Builds the child widgets by hand, without a layout for the pane itself; resizeEvent and
// layoutNavigator place them. The queue is created in the initializer list, so it exists before a
// page can be requested.
QVHInformationThumbnailViewCtl::QVHInformationThumbnailViewCtl(QWidget* parent)
    : QVHMetaInfoBodyBaseVC(parent), queue_(std::make_unique<qv::SerialQueue>("loadImage")) {
    setObjectName(QStringLiteral("QVHInformationThumbnailViewCtl"));
    // The preview opens and closes through the divider; its height follows the pane.
    hasHeightConstraint = false;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    NoIamgeStr = localized("IDS_Meta_View_ImgNotExist_Text");
    recognizeStr = localized("IDS_State_Recogning");

    ShowScrollView = new QVHPreviewScrollView(this);
    imageView = new QVHInfoImageView;
    ShowScrollView->setWidget(imageView);
    imageView->delegate = this;
    // Off until the pointer is over the pane; enterEvent and leaveEvent switch it.
    imageView->canUpdateCursorRect = false;

    pageNavigator = new QVHPageNavigatorView(this);
    auto* row = new QHBoxLayout(pageNavigator);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    leftPageBtn = new QToolButton(pageNavigator);
    leftPageBtn->setObjectName(QStringLiteral("leftPageBtn"));
    leftPageBtn->setArrowType(Qt::LeftArrow);
    leftPageBtn->setAutoRaise(true);
    leftPageBtn->setFocusPolicy(Qt::NoFocus);
    rightPageBtn = new QToolButton(pageNavigator);
    rightPageBtn->setObjectName(QStringLiteral("rightPageBtn"));
    rightPageBtn->setArrowType(Qt::RightArrow);
    rightPageBtn->setAutoRaise(true);
    rightPageBtn->setFocusPolicy(Qt::NoFocus);
    pageInfoLabel = new QLabel(pageNavigator);
    pageInfoLabel->setObjectName(QStringLiteral("pageInfoLabel"));
    pageInfoLabel->setAlignment(Qt::AlignCenter);
    QPalette white = pageInfoLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    pageInfoLabel->setPalette(white);
    row->addWidget(leftPageBtn);
    row->addWidget(pageInfoLabel, 1);
    row->addWidget(rightPageBtn);
    // layoutNavigator centres the bar from this size, so it has to be fixed before the first
    // placement.
    pageNavigator->setFixedSize(140, 26);
    pageNavigator->hide();
    connect(leftPageBtn, &QToolButton::clicked, this, &QVHInformationThumbnailViewCtl::leftBtnAction);
    connect(rightPageBtn, &QToolButton::clicked, this, &QVHInformationThumbnailViewCtl::rightBtnAction);
    // Comes last because showFileImage uses imageView and, through updatePageNavigatorState, the
    // navigator and its buttons.
    showFileImage(ShowImageType::LoadingState, {});
}

// The delegate is cleared first, because the child widgets are destroyed later by the base class,
// when this part of the object is already gone. The queued tasks hold a plain pointer to the pane
// and write to read_ under readLock_, so the queue has to be emptied while those members still
// exist.
QVHInformationThumbnailViewCtl::~QVHInformationThumbnailViewCtl() {
    imageView->delegate = nullptr;
    // Runs what is queued, then ends the worker; its answers find the pane gone.
    queue_.reset();
}

// The empty task returns after the tasks queued before it have run, and by then each of them has
// posted its deliverPage call. Sending the posted events afterwards delivers the answer at once;
// in the opposite order it would stay in the event queue. Call it on the pane's thread.
void QVHInformationThumbnailViewCtl::waitForDone() {
    queue_->sync([] {});
    QCoreApplication::sendPostedEvents(this);
}

// The lock covers the pointer and not the fields behind it. Callers share one model, and the page
// buttons change curPage in place, which is why the worker gets a copy.
std::shared_ptr<QVHImageInfoModel> QVHInformationThumbnailViewCtl::imageInfoModel() const {
    std::lock_guard<std::mutex> guard(modelLock_);
    return model_;
}

void QVHInformationThumbnailViewCtl::setImageInfoModel(std::shared_ptr<QVHImageInfoModel> model) {
    std::lock_guard<std::mutex> guard(modelLock_);
    model_ = std::move(model);
}

// Can be called from another thread: it then queues itself on the pane's thread with its own copy
// of the data, and the guarded pointer drops the call if the pane has been destroyed by that time.
void QVHInformationThumbnailViewCtl::Refresh(const QVariantList& data) {
    if (QThread::currentThread() != thread()) {
        QPointer<QVHInformationThumbnailViewCtl> self(this);
        qv::mainQueueAsync(this, [self, data] {
            if (self) self->Refresh(data);
        });
        return;
    }
    arrWithFileDatas = data;
    if (data.isEmpty()) {
        enableView(this);
        // A page still being read for the previous selection now carries an old number, so it
        // cannot replace the empty view when it arrives.
        ++generation_;
        setImageInfoModel(nullptr);
        showFileImage(ShowImageType::LoadingState, {});
        return;
    }
    std::shared_ptr<QVHImageInfoModel> next = QVHImageInfoModel::initWith(data);
    std::shared_ptr<QVHImageInfoModel> old = imageInfoModel();
    if (next && old) {
        // An unchanged selection leaves the picture, the model and the page as they are, and no
        // file is read again. The stored data has already been replaced above, so later calls use
        // the fresh values.
        if (!QVHImageInfoModel::isChanged(*old, *next)) return;
        // The same content stays on the page the user had reached, as long as that page still
        // exists. Index 4 is kept when the new model has 6 pages; with 3 pages the new model's own
        // starting page stands.
        if (old->contentId == next->contentId && old->curPage < next->countPage) next->curPage = old->curPage;
    }
    setImageInfoModel(next);
    // A null model is passed on deliberately possible: openFileImage answers it with the icon for
    // several items.
    openFileImage(next);
}

void QVHInformationThumbnailViewCtl::openFileImage(const std::shared_ptr<QVHImageInfoModel>& model) {
    // Taken before the early returns, so the branches that answer at once also make an earlier
    // read out of date.
    const quint64 generation = ++generation_;
    if (!model) {
        enableView(this);
        showFileImage(ShowImageType::DamagedImage, namedIcon("img_multiple"));
        emit imageUpdated();
        return;
    }
    const int page = model->curPage;
    const QString path = model->pathGetter ? model->pathGetter(page) : QString();
    if (path.isEmpty()) {
        showFileImage(ShowImageType::NoImage, {});
        emit imageUpdated();
        return;
    }
    enableView(this);
    showFileImage(ShowImageType::LoadingState, {});
    // No task is queued in this mode. The pane passes itself to the sync image loader, and
    // syncRetGetimage accepts the picture if the same content is still selected.
    if (isDataSync()) {
        if (!arrWithFileDatas.isEmpty() && arrWithFileDatas.first().typeId() == QMetaType::QVariantMap)
            QVHSyncImage::shared().getThumbnailForMeta(arrWithFileDatas.first().toMap(), this);
        return;
    }
    // The worker works on a copy: the page buttons change the pane's model on this thread.
    auto copy = std::make_shared<QVHImageInfoModel>(*model);
    // For file type 1 the password is fetched here, on the pane's thread, and travels in the copy,
    // so the worker does not look it up itself.
    if (copy->fileType == 1) copy->scanPassword = getScanPDFFilePsw(copy->fileData);
    // Twice the view's width in device pixels, but at least 800. A view 300 wide at ratio 2 gives
    // 1200, while one 350 wide at ratio 1 gives 700 and is raised to 800. It is used for pages
    // drawn by renderPage.
    const int width = std::max(800, int(std::ceil(ShowScrollView->width() * devicePixelRatioF())) * 2);
    // A plain pointer is enough here because the destructor empties the queue before the members
    // go.
    QVHInformationThumbnailViewCtl* self = this;
    queue_->async([self, copy, path, page, width, generation] {
        Display shown;
        shown.generation = generation;
        const QFileInfo info(path);
        // A folder at this path is treated like a missing file, and both end in the damaged
        // picture.
        if (!info.exists() || info.isDir()) {
            shown.type = ShowImageType::DamagedImage;
        } else if (!fileImageIsMeetRequirements(path)) {
            shown.type = ShowImageType::IconImage;
            shown.iconType = getUniformTypeId(path).value_or(QString());
        } else if (copy->fileType != 1) {
            // Receives the size of the full page while the picture itself is limited to
            // kShownSide. A scan of 4000 by 3000 is then held at 2000 by 1500 but keeps 4000 by
            // 3000 as its original size, which is what a dragged region refers to.
            QSize whole;
            shown.image = QVHGetImageModel::getJPEGImageScaled(path, kShownSide, &whole);
            shown.type = shown.image.isNull() ? ShowImageType::DamagedImage : ShowImageType::NormalImage;
            if (!shown.image.isNull()) shown.originalSize = QSizeF(whole);
            shown.isOurs = copy->checkIsQuvindraFile(true);
        } else {
            const bool ours = copy->checkIsQuvindraFile(true);
            shown.isOurs = ours;
            const std::optional<QString> password = copy->scanPassword;
            QVHGetImageError error = QVHGetImageError::none;
            QSize whole;
            const QVHPDFPageImage got = QVHGetImageModel::getPDFImage(
                path, ours, page, [password] { return password; }, &error, kShownSide, &whole);
            if (!got.image.isNull()) {
                shown.originalSize = QSizeF(whole);
                shown.image = got.image;
            } else if (got.document) {
                // Another writer's PDF: its page drawn by the PDF library, at the width it is shown.
                shown.image = QVHGetImageModel::renderPage(*got.document, page, width);
                // There is no larger source picture in this case, so the size of the drawn page
                // serves as the original size.
                if (!shown.image.isNull()) shown.originalSize = QSizeF(shown.image.size());
            }
            // A usable picture wins over a reported error. Without one, a locked PDF gets the PDF
            // icon, and other failures count as damage.
            if (!shown.image.isNull())
                shown.type = ShowImageType::NormalImage;
            else if (error == QVHGetImageError::locked) {
                shown.type = ShowImageType::IconImage;
                shown.iconType = QStringLiteral("com.adobe.pdf");
            } else
                shown.type = ShowImageType::DamagedImage;
        }
        {
            // Handed over under a lock of the pane's own: the queued call carries nothing.
            std::lock_guard<std::mutex> guard(self->readLock_);
            // There is one slot, so a newer result overwrites one that has not been delivered. If
            // two calls are then pending, the first takes the newer result and the second finds
            // the slot empty and returns.
            self->read_ = std::move(shown);
        }
        // The method is looked up by name at run time, so renaming deliverPage without changing
        // this text still compiles but no page would arrive. The queued connection moves the work
        // to the pane's thread.
        QMetaObject::invokeMethod(self, "deliverPage", Qt::QueuedConnection);
    });
}

void QVHInformationThumbnailViewCtl::deliverPage() {
    std::optional<Display> shown;
    {
        std::lock_guard<std::mutex> guard(readLock_);
        // Taking the value out leaves the slot empty, so one result is shown once. The lock is
        // released before any widget is touched, and the worker does not wait for the drawing.
        shown = std::exchange(read_, std::nullopt);
    }
    // A newer request (another content or page) came since: this answer is dropped.
    if (!shown || shown->generation != generation_) return;
    // The worker made this check on its own copy, so a positive answer is carried back to the
    // pane's model. A negative one leaves the stored value untouched.
    if (std::shared_ptr<QVHImageInfoModel> model = imageInfoModel(); model && shown->isOurs)
        model->isQuvindraFile = shown->isOurs;
    switch (shown->type) {
    case ShowImageType::NormalImage:
        showFileImage(ShowImageType::NormalImage, shown->image, shown->originalSize);
        break;
    case ShowImageType::IconImage:
        showFileImage(ShowImageType::IconImage, QVHSyncImage::fileTypeIcon(shown->iconType));
        break;
    default:
        showFileImage(ShowImageType::DamagedImage, namedIcon("icn_noimage"));
        break;
    }
    emit imageUpdated();
}

// The answer may come late, so it is dropped when sync mode has ended, the selection is empty or
// its first item has another content id. A default picture is shown as an icon and has no original
// size; a real one uses its own dimensions.
void QVHInformationThumbnailViewCtl::syncRetGetimage(const std::optional<QImage>& img,
                                                     const QString& contentId, bool bdefault) {
    if (!isDataSync() || arrWithFileDatas.isEmpty()) return;
    const QVariantMap first = arrWithFileDatas.first().toMap();
    if (first.value(QLatin1String(db::ItemKey::Text::contentIdKey)).toString() != contentId) return;
    if (img && !img->isNull())
        showFileImage(bdefault ? ShowImageType::IconImage : ShowImageType::NormalImage, *img,
                      bdefault ? std::nullopt : std::optional<QSizeF>(QSizeF(img->size())));
    else
        showFileImage(ShowImageType::DamagedImage, namedIcon("icn_noimage"));
    emit imageUpdated();
}

// Accepts JPEG, JPEG 2000 and PDF by their type identifiers. The preview and isRecognition share
// this test, so a kind added here becomes eligible in both; a file whose type cannot be determined
// is refused.
bool QVHInformationThumbnailViewCtl::fileImageIsMeetRequirements(const QString& path) {
    const std::optional<QString> type = getUniformTypeId(path);
    return type && (*type == QLatin1String("public.jpeg") || *type == QLatin1String("public.jpeg-2000") ||
                    *type == QLatin1String("com.adobe.pdf"));
}

QImage QVHInformationThumbnailViewCtl::namedIcon(const char* name) {
    const QIcon icon = QIcon::fromTheme(QLatin1String(name));
    // This goes through a pixmap, which belongs to the GUI thread. The worker therefore hands over
    // a type, and deliverPage chooses the icon.
    if (!icon.isNull()) return icon.pixmap(64, 64).toImage();
    // Drawn here when the theme has none: a stack of pages for several items, a torn page for none.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without the fill the area around the drawn pages
    // would show random content.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 128, 128), 3));
    painter.setBrush(QColor(250, 250, 250));
    if (qstrcmp(name, "img_multiple") == 0) {
        painter.drawRect(QRectF(18, 6, 36, 44));
        painter.drawRect(QRectF(10, 14, 36, 44));
    } else {
        painter.drawRect(QRectF(14, 6, 36, 52));
        painter.drawLine(QPointF(22, 22), QPointF(42, 42));
        painter.drawLine(QPointF(42, 22), QPointF(22, 42));
    }
    return image;
}

// The state recorded here is what zoomImage and isRecognition later test. The bottom margin and
// the navigator are worked out from the current model, so the model has to be set before this is
// called.
void QVHInformationThumbnailViewCtl::showFileImage(ShowImageType type, const QImage& image,
                                                   std::optional<QSizeF> originalSize) {
    showImageType = type;
    const qreal margin = isShouldSpace() ? imageBottomSpace : 0;
    const auto fit =
        EqualWidthModel ? QVHInfoImageView::FitMode::fitWidth : QVHInfoImageView::FitMode::contain;
    using T = QVHInfoImageView::ImageType;
    if (type == ShowImageType::NormalImage) {
        imageView->initState(image, image.isNull() ? std::nullopt : originalSize, fit, margin,
                             T::normalImage);
        // While a page is shown the two flags are opposites taken from the fit mode. Without a
        // page both are false, matching zoomImage, which then ignores requests.
        if (updateZoomButtonState) updateZoomButtonState(EqualWidthModel, !EqualWidthModel);
    } else {
        T shown = T::noImage;
        QImage icon;
        if (type == ShowImageType::NoImage) {
            // A mask that is already up is kept, so repeated calls do not stack several of them
            // over the pane.
            if (!qvhMaskView(this)) {
                QVHMaskView* mask =
                    QVHMaskView::maskView(rect(), QColor(Qt::transparent), QColor(Qt::gray),
                                          QFont(QApplication::font().family(), 20), NoIamgeStr);
                mask->setObjectName(QStringLiteral("noImageMask"));
                mask->setParent(this);
                mask->setGeometry(rect());
                mask->show();
                mask->raise();
            }
        } else if (type == ShowImageType::IconImage) {
            shown = T::fileIcon;
            icon = image;
        } else if (type == ShowImageType::DamagedImage) {
            shown = T::specifiedIcon;
            icon = image;
        }
        // The loading state reaches this point with neither icon nor mask, which clears the
        // previous page from the view.
        imageView->initState(icon, std::nullopt, fit, margin, shown);
        if (updateZoomButtonState) updateZoomButtonState(false, false);
    }
    updatePageNavigatorState();
}

// ---- pages -------------------------------------------------------------------------------------

bool QVHInformationThumbnailViewCtl::isShouldSpace() const {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    // The document type is optional, and an unset one equals neither constant, so an item without
    // a type gets no space for the navigator.
    if (!model || !(model->docType == kCardDocType || model->docType == kReceiptDocType)) return false;
    if (!(model->fileType == 1 || model->fileType == 2 || model->fileType == 3)) return false;
    if (!model->pathGetter || model->pathGetter(model->curPage).isEmpty()) return false;
    return model->countPage > 1;
}

// Being over the pane is not enough: the item must have several pages and a path for the current
// one, and no region may be in the course of being dragged.
bool QVHInformationThumbnailViewCtl::isPageNavigatorDisplay() const {
    return isShouldSpace() && !isDataSync() && isMouseEntered_ && !isDragRecognize_;
}

// Page indexes start at 0 and the label at 1, so index 2 of 5 pages reads "3 / 5". Without a model
// the text is empty.
QString QVHInformationThumbnailViewCtl::pageLabelText() const {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    if (!model) return {};
    const qint64 cur = model->curPage + 1, count = model->countPage;
    if (qv::appkit::isArabicOC()) {
        // The locale's own digits.
        const QLocale locale;
        return locale.toString(cur) + QStringLiteral(" / ") + locale.toString(count);
    }
    return QString::number(cur) + QStringLiteral(" / ") + QString::number(count);
}

void QVHInformationThumbnailViewCtl::updatePageNavigatorState() {
    if (!isPageNavigatorDisplay()) {
        pageNavigator->hide();
        return;
    }
    // Present at this point, because isPageNavigatorDisplay has just required a model with more
    // than one page.
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    const qint64 cur = model->curPage, count = model->countPage;
    bool left = false, right = false;
    // With 3 pages, index 0 enables the right button, index 1 both and index 2 the left one. An
    // index outside the range matches no branch and leaves both off.
    if (cur == 0) {
        right = true;
    } else if (count == cur + 1) {
        left = true;
    } else if (cur > 0 && cur < count - 1) {
        left = right = true;
    }
    if (count <= 1) left = right = false;
    pageInfoLabel->setText(pageLabelText());
    leftPageBtn->setEnabled(left);
    rightPageBtn->setEnabled(right);
    layoutNavigator();
    pageNavigator->show();
    pageNavigator->raise();
}

// Changes the shared model in place and opens it again. Each click takes a new generation number,
// so with quick clicks the pages passed over are dropped when they arrive and the last one is
// shown.
void QVHInformationThumbnailViewCtl::leftBtnAction() {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    if (!model || !model->fileType || model->curPage <= 0) return;
    --model->curPage;
    // For file type 3 the ownership answer is not carried over to the next page. deliverPage sets
    // it again once the new page has been found to be ours.
    if (model->fileType == 3) model->isQuvindraFile.reset();
    openFileImage(model);
}

void QVHInformationThumbnailViewCtl::rightBtnAction() {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    // The last index is one below the count: with 3 pages, index 2 stops here because 2 + 1
    // reaches 3.
    if (!model || !model->fileType || model->curPage + 1 >= model->countPage) return;
    ++model->curPage;
    if (model->fileType == 3) model->isQuvindraFile.reset();
    openFileImage(model);
}

// Centres the bar 8 pixels above the bottom edge. In a pane of 400 by 300 the bar of 140 by 26
// goes to x 130 and y 266.
void QVHInformationThumbnailViewCtl::layoutNavigator() {
    const QSize size = pageNavigator->size();
    pageNavigator->move((width() - size.width()) / 2, height() - size.height() - 8);
}

void QVHInformationThumbnailViewCtl::enterEvent(QEnterEvent* event) {
    QVHMetaInfoBodyBaseVC::enterEvent(event);
    isMouseEntered_ = true;
    updatePageNavigatorState();
    imageView->canUpdateCursorRect = true;
}

// Qt sends no leave event to a parent when the pointer moves onto its child, so the navigator
// stays visible while its own buttons are used.
void QVHInformationThumbnailViewCtl::leaveEvent(QEvent* event) {
    QVHMetaInfoBodyBaseVC::leaveEvent(event);
    isMouseEntered_ = false;
    updatePageNavigatorState();
    imageView->canUpdateCursorRect = false;
}

void QVHInformationThumbnailViewCtl::resizeEvent(QResizeEvent* event) {
    QVHMetaInfoBodyBaseVC::resizeEvent(event);
    // The view, the navigator and a mask are outside any layout of the pane, so each is given its
    // new place here. A mask left at its old size would cover just a part of the pane.
    ShowScrollView->setGeometry(rect());
    imageView->update();
    layoutNavigator();
    pageNavigator->raise();
    if (QVHMaskView* mask = qvhMaskView(this)) mask->setGeometry(rect());
}

QWidget* QVHInformationThumbnailViewCtl::pageNavigatorView() const {
    return pageNavigator;
}

// Hides the navigator during a drag, so it does not lie over the part of the page being selected,
// and brings it back afterwards if its other conditions hold.
void QVHInformationThumbnailViewCtl::setDragRecognize(bool dragging) {
    isDragRecognize_ = dragging;
    updatePageNavigatorState();
}

void QVHInformationThumbnailViewCtl::zoomImage(int by) {
    if (showImageType != ShowImageType::NormalImage) return;
    // The value 1 selects fitting to the width, and other values select showing the whole page.
    // The choice is kept in EqualWidthModel, so pages opened later use it as well.
    const bool width = by == 1;
    if (EqualWidthModel == width) return;
    EqualWidthModel = width;
    imageView->changeFitMode(width ? QVHInfoImageView::FitMode::fitWidth
                                   : QVHInfoImageView::FitMode::contain);
    if (updateZoomButtonState) updateZoomButtonState(EqualWidthModel, !EqualWidthModel);
}

// ---- opening -----------------------------------------------------------------------------------

void QVHInformationThumbnailViewCtl::openFiles() {
    if (arrWithFileDatas.size() != 1) return;
    // The continuation may run after the selection has changed, so it works on this copy and opens
    // the item that was asked for.
    const QVariantList files = arrWithFileDatas;
    if (isDataSync()) {
        QVHFileListCommonCtl::openDataSyncFiles(files);
        return;
    }
    // Captures the files and not the pane, so it can still run once the pane has been destroyed.
    auto post = [files] {
        NotificationCenter::defaultCenter().post(QStringLiteral("PreviewOpenFiles"), nullptr,
                                                 {{QStringLiteral("object"), files}});
    };
    if (QVHFileListCommonCtl::isContainScanToFiles(files)) {
        const CommandContext& c = commandContext();
        if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
            c.showAlert(window, localized("IDS_Scan_Edit_Failed"),
                        {QStringLiteral("IDS_Title_Alert_Button_OK")}, {{}});
        return;
    }
    if (!QVHFileListCommonCtl::checkOS1015ContentAccess(files)) return;
    // When this returns true the method stops without posting, and the callback does it instead,
    // queued on the application object. Posting here as well would announce the same files twice.
    if (QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(
            files, [post] { QMetaObject::invokeMethod(qApp, post, Qt::QueuedConnection); }))
        return;
    post();
}

// ---- region recognition ------------------------------------------------------------------------

bool QVHInformationThumbnailViewCtl::isRecognition() {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    // One reading at a time: while a request is running no further one is offered.
    if (!model || recognizing_) return false;
    if (model->fileType == 1 && model->pathGetter && isPdfFileHasPsw(model->pathGetter(model->curPage)))
        return false;
    // An unknown trash state refuses recognition just like a known one, and the missing file state
    // below is handled in the same way.
    if (!model->fileIsInTrash || *model->fileIsInTrash) return false;
    if (!(model->docType == kCardDocType || model->docType == kReceiptDocType)) return false;
    if (!model->fileState || *model->fileState != kFinished) return false;
    const QString path = model->pathGetter ? model->pathGetter(model->curPage) : QString();
    if (path.isEmpty() || !fileImageIsMeetRequirements(path)) return false;
    if (showImageType != ShowImageType::NormalImage) return false;
    if (isDataSync()) return false;
    if (!model->checkIsQuvindraFile(false)) return false;
    const std::optional<qint64> sync =
        intOf(model->fileData.value(QLatin1String(IK::Text::dataSyncStatusKey)));
    // A missing or unreadable sync status does not stand in the way; the value 1 does.
    return !(sync && *sync == 1);
}

// The menu is a child of the pane, so it goes with the pane if the caller does not delete it
// sooner. The result is null when there is no model or the document type has no field list.
QMenu* QVHInformationThumbnailViewCtl::getRecognitionMeun() {
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    if (!model || !model->docType) return nullptr;
    QList<int> tags;
    bool invoice = false;
    if (*model->docType == kCardDocType) {
        tags = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    } else if (*model->docType == kReceiptDocType) {
        if (isCondorEZRAdd() && isCondorEZRAdd()()) {
            // A receipt without a status counts as a receipt.
            const qint64 status =
                intOf(model->fileData.value(QLatin1String(IK::Text::doctypeStatusKey))).value_or(0);
            invoice = status == 1;
            // The order of the list is the order on screen, which differs from the table:
            // reference number 20 follows date 13. Status 1 also adds terms 22 and due date 23.
            tags = invoice ? QList<int>{12, 13, 20, 22, 23, 14, 15, 16, 17, 21, 18, 19}
                           : QList<int>{12, 13, 20, 14, 15, 16, 17, 21, 18, 19};
        } else {
            tags = {12, 13, 14, 15, 16, 17, 18, 19};
        }
    } else {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recognitionMenu"));
    for (int tag : tags) {
        const char* title = menuEntry(tag).title;
        // For an invoice just the title changes. The tag stays the same, so the value read is
        // saved under the same key as for a receipt.
        if (invoice && tag == 13) title = "IDS_MetaInvoice_date";
        if (invoice && tag == 20) title = "IDS_MetaInvoice_no";
        QAction* action = menu->addAction(localized(title));
        action->setData(tag);
        QPointer<QVHInformationThumbnailViewCtl> self(this);
        connect(action, &QAction::triggered, this, [self, tag] {
            if (self) self->recognitionAction(tag);
        });
    }
    return menu;
}

std::optional<qint64> QVHInformationThumbnailViewCtl::getLocalLangCodeByDocType(qint64 docType) {
    const std::optional<QVariantMap> settings = getPreferencesForQuvindraDazuSetting();
    const QVariant common = settings ? settings->value(QStringLiteral("Common")) : QVariant();
    const QVariant langs = common.toMap().value(QStringLiteral("OCRLang"));
    // Converting a variant of the wrong type to a map gives an empty map, so the lookups above can
    // run before these checks. A broken settings tree is logged here and ends without a language.
    if (!settings || common.typeId() != QMetaType::QVariantMap || langs.typeId() != QMetaType::QVariantMap) {
        QVLOG_INFO("QuvindraDazu: QVHSettingPlist's content is wrong");
        return std::nullopt;
    }
    QString key;
    switch (docType) {
    case 1:
        key = QStringLiteral("Document");
        break;
    case 3:
        key = QStringLiteral("Card");
        break;
    case 4:
        key = QStringLiteral("Receipt");
        break;
    default:
        break;
    }
    const QVariant value = langs.toMap().value(key);
    // Stricter than intOf: text such as "5", a floating-point number or a bool is not taken as a
    // language code.
    if (value.typeId() != QMetaType::Int && value.typeId() != QMetaType::LongLong &&
        value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::ULongLong)
        return std::nullopt;
    return value.toLongLong();
}

// Repeats the essential checks, since the model may have changed while the menu was open. It then
// stores the request's own values, blocks the window through beforeOCR and starts the reading.
void QVHInformationThumbnailViewCtl::recognitionAction(int tag) {
    if (!window() || recognizing_) return;
    const std::shared_ptr<QVHImageInfoModel> model = imageInfoModel();
    if (!model || !model->objectId || model->objectId->isEmpty()) return;
    if (!(model->docType == kCardDocType || model->docType == kReceiptDocType)) return;
    const QString path = model->pathGetter ? model->pathGetter(model->curPage) : QString();
    if (path.isEmpty()) return;
    // Without a dragged region there is nothing to read, and the method ends below before any
    // state has changed.
    const std::optional<QRect> region = imageView->draggingRect();
    if (!model->checkIsQuvindraFile(true) || !region) return;
    if (tag < 0 || tag > 23) return;
    if (QVHFileListCommonCtl::isContentsEditByScanTo({*model->objectId}, true)) {
        const CommandContext& c = commandContext();
        if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
            c.showAlert(window, localized("IDS_Scan_Edit_Failed"),
                        {QStringLiteral("IDS_Title_Alert_Button_OK")}, {{}});
        return;
    }
    const qint64 docType = *model->docType;
    QVHOcrPageInfo info;
    info.docType = db::DocType(docType);
    info.path = path;
    // File type 1 holds its pages in one file and needs a number counted from 1, so index 2
    // becomes 3. Other types pass 0, with the path already chosen for the page.
    info.pageNo = model->fileType == 1 ? model->curPage + 1 : 0;
    info.whichItem = *menuEntry(tag).key;
    info.recognizeRect = QRectF(*region);
    // The code 9999 is treated like a missing language, and the setting for the document type is
    // used instead. That too may give no value.
    info.ocrLanguage = model->fileOCRLanguage && *model->fileOCRLanguage != 9999
                           ? model->fileOCRLanguage
                           : getLocalLangCodeByDocType(docType);
    if (!arrWithFileDatas.isEmpty())
        changeImageLog(arrWithFileDatas, {{QStringLiteral("Action"), 1},
                                          {QStringLiteral("ImageID"), QString::number(model->curPage + 1)},
                                          {QStringLiteral("MetaType"), tag}});
    // These copies describe what was shown at the start. The answer is compared with them, since
    // the shared model can move to another page or be replaced in the meantime.
    const QString objectId = *model->objectId;
    const QString typeName =
        docType == kCardDocType ? QStringLiteral("BusinessCard") : QStringLiteral("Receipt");
    const int page = model->curPage;
    const std::optional<QString> contentId = model->contentId;
    beforeOCR(docType, localized(menuEntry(tag).title), menuEntry(tag).key->key());
    const quint64 recognition = ++recognition_;
    QPointer<QVHInformationThumbnailViewCtl> self(this);
    // Read on the controller's worker; the answer is applied only while the same content and page are
    // still shown.
    QVHOcrController::reRecognizeDetails(
        info, this,
        [self, recognition, docType, objectId, typeName, page,
         contentId](const QVHOcrController::Outcome& outcome) {
            // The pane may have been destroyed before the answer came, so this test precedes any
            // access to it. A number other than the latest marks an answer to another request.
            if (!self || recognition != self->recognition_) return;
            // Runs before success and failure part ways, so the busy state has ended before an
            // alert can open.
            self->afterOCR(docType);
            if (const auto* error = std::get_if<QVHOcrError>(&outcome)) {
                QVLOG_ERROR("QuvindraDazu: the region could not be read (%s, line %d)",
                            qPrintable(error->function()), error->line());
                const CommandContext& c = commandContext();
                if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
                    c.showAlert(window, localized("IDS_Meta_AreaRecognize_Failed"),
                                {QStringLiteral("IDS_Title_Alert_Button_OK")}, {{}});
                emit self->recognitionEnded();
                return;
            }
            const std::shared_ptr<QVHImageInfoModel> now = self->imageInfoModel();
            const QVariantMap values = std::get<QVHOcrResult>(outcome).saveValues();
            // A result for another item, content or page is discarded, as is an empty one.
            // recognitionEnded is still emitted, so listeners see the end in these cases too.
            if (now && now->objectId == objectId && now->contentId == contentId && now->curPage == page &&
                !values.isEmpty()) {
                // The values are nested under the document type's name, so a receipt amount
                // travels as an entry inside "Receipt".
                regionEditSender()({objectId}, {{typeName, values}});
            }
            emit self->recognitionEnded();
        });
}

void QVHInformationThumbnailViewCtl::beforeOCR(qint64 docType, const QString& itemTitle,
                                               const QString& itemKey) {
    recognizing_ = true;
    // Focus is taken away if it lies inside this window; a field in another window keeps it.
    if (QWidget* focus = QApplication::focusWidget(); focus && window() && window()->isAncestorOf(focus))
        focus->clearFocus();
    // The start message names the field being read. afterOCR sends the matching end message with
    // the document type alone.
    NotificationCenter::defaultCenter().post(QStringLiteral("RecognizeState"), nullptr,
                                             {{QStringLiteral("object"), docType},
                                              {QStringLiteral("isRecognizing"), true},
                                              {QStringLiteral("itemName"), itemTitle},
                                              {QStringLiteral("itemKey"), itemKey}});
    if (!qvhMaskView(this)) {
        QColor background = QColor::fromRgbF(241 / 255.0, 241 / 255.0, 241 / 255.0, 0.5);
        QVHMaskView* mask = QVHMaskView::maskView(
            rect(), background,
            QVHCommon::isDarkMode() ? std::optional<QColor>(QColor(Qt::gray)) : std::nullopt,
            QFont(QApplication::font().family(), 15), recognizeStr);
        mask->setObjectName(QStringLiteral("recognitionMask"));
        mask->setParent(this);
        mask->setGeometry(rect());
        mask->show();
        mask->raise();
    }
    // The window takes no input until the region has been read.
    busySheet_ = QVHSpinProgressIndicator::shared().beginProgress({}, {}, window(), true, false);
}

// Undoes beforeOCR and must follow each call of it, otherwise recognizing_ would stay set and
// block later readings.
void QVHInformationThumbnailViewCtl::afterOCR(qint64 docType) {
    recognizing_ = false;
    // The handle is cleared as it is used, so a second call would not end the same progress
    // display again.
    QVHSpinProgressIndicator::shared().endProgress(std::exchange(busySheet_, 0));
    NotificationCenter::defaultCenter().post(
        QStringLiteral("RecognizeState"), nullptr,
        {{QStringLiteral("object"), docType}, {QStringLiteral("isRecognizing"), false}});
    enableView(this);
}

// ---- stack item --------------------------------------------------------------------------------

QString QVHInformationThumbnailViewCtl::headerTitle() const {
    return localized("IDS_MetaTitle_ImageView");
}

std::unique_ptr<QVHMetaInfoStackItemContainer> QVHInformationThumbnailViewCtl::makeStackItemContainer() {
    auto container = std::make_unique<QVHMetaInfoStackItemContainer>();
    container->header = new QVHMetaInfoHeaderPreviewVC(headerTitle(), headerSection());
    // The container refers to this pane itself, while the header is created anew, so a second call
    // gives another header for the same body.
    container->body = this;
    container->state = dislcosureState;
    return container;
}

} // namespace qv::dazu
