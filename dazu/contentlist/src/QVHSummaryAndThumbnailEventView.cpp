/*
 * Draws contents as summary rows or thumbnail tiles in a scroll area, with a renderer only for the
 * items in sight. Model signals are gathered and handled once from the event loop: a change of
 * rows goes through reloadData(), changed contents through showChangedContents(). Both depend on
 * placeElements() and bind(), which match renderers to the visible layout, let the data source
 * fill them and request their pictures. Layout and selection geometry use content coordinates,
 * while renderer frames use viewport coordinates that differ by the scroll position. Mouse and key
 * input not taken by an item's own buttons goes to the selection engine, which calls back to
 * change the selection.
 */
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "ContentValues.h"
#include "FirstRowsPainted.h"
#include "QVDBManager/Entities.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/contentlist/QVHCollectionSyncPicture.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHThumbnailLoader.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace qv::dazu {

namespace {

namespace K = db::ItemKey::Text;

// Renderers left over after a placement are kept up to this number, so a row scrolling in can
// usually take one over instead of having it built.
constexpr int kSpareRenderers = 2;
// A thumbnail file that is not there or does not decode is asked again this often, this far apart.
constexpr int kPictureAttempts = 10;
// With the ten attempts above, a picture that never arrives is given up after roughly ten seconds
// and not polled for as long as the item is shown.
constexpr int kPictureRetryMs = 1000;
constexpr int kTitleDisplayLength = QVHSummaryAndThumbnailEventView::kTitleMaxLength;

// The favourite star, filled or as an outline, made once per kind.
QImage starImage(bool filled) {
    static QImage images[2];
    // A null image marks a kind not drawn yet, so the star is painted on first need and shared by
    // all items afterwards.
    QImage& image = images[filled ? 1 : 0];
    if (image.isNull()) {
        image = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPolygonF star;
        // Ten corners 36 degrees apart, alternating between the outer radius 14 and the inner 6.5,
        // from the top round. Corner 0 lies at 90 degrees, which gives (16, 2); the sine is
        // subtracted because y grows downwards in the image.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 6.5 : 14.0;
            const double a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(16 + r * std::cos(a), 16 - r * std::sin(a));
        }
        p.setPen(QPen(filled ? QColor(230, 160, 0) : QColor(150, 150, 150), 2));
        p.setBrush(filled ? QColor(255, 190, 0) : QColor(Qt::transparent));
        p.drawPolygon(star);
    }
    return image;
}

bool isArabic() {
    return QVHSummaryAndThumbnailEventView::isArabicLanguage();
}

// The rectangle mirrored in a box of `width` (an Arabic user interface).
QRectF mirrored(const QRectF& r, qreal width, bool mirror) {
    return mirror ? QRectF(width - r.right(), r.y(), r.width(), r.height()) : r;
}

} // namespace

// ---- renderer ----

QVHCollectionItemRenderer::QVHCollectionItemRenderer(QVHSummaryAndThumbnailEventView* owner)
    : QVHSummaryAndThumbnailBaseView(owner), owner_(owner) {}

QVHCollectionStyle QVHCollectionItemRenderer::style() const {
    return owner_->style();
}

// The data source fills a different structure for each style, so the title has to be read from the
// one that belongs to the current style.
QString QVHCollectionItemRenderer::title() const {
    return style() == QVHCollectionStyle::summary ? presentation.strFileTitle : thumbnail.strFileTitle;
}

// Relative to the item, as are the other rectangles here. A tile 100 wide gets a square of 92 with
// a margin of 4 on both sides, which needs no mirroring; the lower bound of 0 covers a tile
// narrower than 8.
QRectF QVHCollectionItemRenderer::pictureRect() const {
    const bool rtl = isArabic();
    if (style() == QVHCollectionStyle::summary) return mirrored(QRectF(10, 10, 80, 80), frame.width(), rtl);
    const qreal side = std::max<qreal>(0, frame.width() - 8);
    return QRectF(4, 4, side, side);
}

// In a row 400 wide the title runs from 100 to 350 and ends before the star at 360. Changing the
// 150 taken off here without a look at favouriteRect() can let the two overlap.
QRectF QVHCollectionItemRenderer::titleRect() const {
    const bool rtl = isArabic();
    if (style() == QVHCollectionStyle::summary)
        return mirrored(QRectF(100, 14, std::max<qreal>(0, frame.width() - 150), 22), frame.width(), rtl);
    return QVHThumbnailTile::flipped(QVHThumbnailTile::titleFrame(frame.width()), frame.height());
}

// Used for drawing and for the pointer tests alike. It is relative to the item, so callers add the
// item's top left corner before comparing it with a viewport point.
QRectF QVHCollectionItemRenderer::favouriteRect() const {
    const bool rtl = isArabic();
    if (style() == QVHCollectionStyle::summary)
        return mirrored(QRectF(frame.width() - 40, 12, 24, 24), frame.width(), rtl);
    return mirrored(QRectF(frame.width() - 28, 6, 22, 22), frame.width(), rtl);
}

// Selection wins over hovering. An item resting after a new layout keeps its plain colour even
// while hovered, until the pointer handling ends the rest.
QColor QVHCollectionItemRenderer::backgroundColor() const {
    if (isSelected()) return itemSelectedColor;
    if (hovered && !restingAfterLayout()) return itemFocusColor;
    return itemBgColor;
}

// Derives what is drawn from the data just filled in. It reads the item's width, so the frame must
// be set before; placeElements() does that ahead of bind().
void QVHCollectionItemRenderer::applyChoice() {
    const QVariantMap& d = thumbnail.fileInfo;
    const auto status = values::integerOf(d, K::processStatusKey);
    // A content without a status counts as not processing; with one, it is processing as long as
    // the finished bit is not set.
    processing = status && !(*status & db::QVContentProcessStatus::finished);
    picture.image = thumbnail.image;
    picture.defaultTag = thumbnail.defaultTag;
    favourite.frame = favouriteRect();
    if (style() == QVHCollectionStyle::summary) {
        applyPresentation();
        favourite.image = starImage(presentation.bFav);
        return;
    }
    favourite.image = starImage(thumbnail.bFavourite);
    favourite.enabled = thumbnail.favouriteEnabled;
    // A fill re-arms the star; a tile at rest shows it only on favourites.
    favouriteArmed = true;
    tile.fill(thumbnail, frame.width());
    // Puts the tile in its resting state first; the hover state is then laid over it again if the
    // pointer is still there, as otherwise a refill would hide the hover parts under the pointer.
    tile.rest(favourite, modes.isDataSync);
    if (hovered) tileHover(true);
}

// Either part may be missing: the separator appears only between two. One page has a text of its
// own, and a count of zero or less is left out.
QString QVHCollectionItemRenderer::dateAndPages() const {
    const QVariantMap& d = thumbnail.fileInfo;
    QStringList parts;
    if (const auto date = values::dateOf(d.value(QLatin1String(K::modifiedDateKey))))
        parts << QLocale().toString(date->toLocalTime(), QLocale::ShortFormat);
    if (const auto pages = values::integerOf(d, K::totalPagesKey); pages && *pages > 0)
        parts << (*pages == 1
                      ? values::localizedText(modes.localize, "IDS_SummaryItem_OnePage")
                      : formatWithArguments(values::localizedText(modes.localize, "IDS_SummaryItem_Pages"),
                                            {QLocale().toString(*pages)}));
    return parts.join(QStringLiteral("  ·  "));
}

// Paints in item coordinates after moving the painter to the item's corner, so the rectangle
// methods can be used as they are; save and restore keep font, pen and origin from leaking into
// the next item.
void QVHCollectionItemRenderer::paint(QPainter& painter) const {
    const bool rtl = isArabic();
    painter.save();
    painter.translate(frame.topLeft());
    const QRectF bounds(0, 0, frame.width(), frame.height());
    if (style() == QVHCollectionStyle::thumbnail) {
        QPainterPath path;
        path.addRoundedRect(bounds, 4, 4);
        painter.fillPath(path, backgroundColor());
    } else {
        painter.fillRect(bounds, backgroundColor());
        painter.fillRect(QRectF(0, bounds.height() - 1, bounds.width(), 1),
                         QVHCommon::isDarkMode() ? DarkModeLineColor() : NormalModeLineColor());
    }
    picture.draw(painter, pictureRect());

    QFont font = QApplication::font();
    font.setPixelSize(style() == QVHCollectionStyle::summary ? 14 : 12);
    font.setBold(style() == QVHCollectionStyle::summary);
    painter.setFont(font);
    painter.setPen(processing ? itemTxtOcrProcessColor : itemTxtTitleColor);
    // A tile's title label is taller than its one line of text, drawn at its top.
    const QRectF t = style() == QVHCollectionStyle::thumbnail
                         ? QRectF(titleRect().topLeft(), QSizeF(titleRect().width(), 22))
                         : titleRect();
    const Qt::Alignment align =
        style() == QVHCollectionStyle::thumbnail ? Qt::AlignHCenter : (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The title being edited is drawn by its editor.
    // A summary row shows its processing text in place of a hidden title.
    const bool summaryRow = style() == QVHCollectionStyle::summary;
    // Outside the data-sync view a title shows up to its first line break and 64 units at most.
    auto titleShown = [this](const QString& t) {
        return modes.isDataSync ? t : QVRDataFormatter::displayString(t, kTitleDisplayLength);
    };
    // A tile always shows its title. A row shows the processing text only if the title is hidden
    // and that text is not; in the other cases it shows its title text.
    const QString shown = !summaryRow ? titleShown(title())
                          : presentation.titleHidden && !presentation.processing.hidden
                              ? presentation.processing.text
                              : titleShown(presentation.titleText);
    if (!(owner_->titleEditor() && owner_->editorPath_ == indexPath))
        painter.drawText(t, align | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(shown, Qt::ElideMiddle, int(t.width())));
    if (summaryRow) {
        // The content's date and page count below the title.
        if (const QString line = dateAndPages(); !line.isEmpty()) {
            QFont small = QApplication::font();
            small.setPixelSize(12);
            painter.setFont(small);
            painter.setPen(itemTxtContentsColor);
            // Shifted by 26, the line runs from 40 to 62 in a row whose title takes 14 to 36. It
            // inherits the title's width and so stays clear of the star as well.
            const QRectF d = t.translated(0, 26);
            painter.drawText(d, align | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(line, Qt::ElideRight, int(d.width())));
        }
    }
    if (summaryRow) paintTypeChange(painter);
    if (!summaryRow) tile.paint(painter);
    favourite.paint(painter, QPointF(0, 0));
    painter.restore();
}

// Returns when nothing changes, because notifySelection() calls it for all shown items; only those
// whose state really flips are painted again.
void QVHCollectionItemRenderer::setSelected(bool selected) {
    if (selected == isSelected()) return;
    QVHSummaryAndThumbnailBaseView::setSelected(selected);
    owner_->viewport()->update(frame.toAlignedRect());
}

// Also called by updateHover() on mouse moves, not just on a real entry, so a repeat must be
// cheap: without the early return the row would be repainted on each move. The end of a rest still
// goes through, as it changes the colour.
void QVHCollectionItemRenderer::mouseEntered(QEvent*) {
    if (style() == QVHCollectionStyle::thumbnail) return tileHover(true);
    const bool restEnded = followRest();
    if (hovered && !restEnded) return;
    hovered = true;
    applyPointer();
    owner_->viewport()->update(frame.toAlignedRect());
}

// updateHover() calls this for the items without the pointer too, most of which were not hovered.
// The rest is followed even for those, before the early return.
void QVHCollectionItemRenderer::mouseExited(QEvent*) {
    if (style() == QVHCollectionStyle::thumbnail) return tileHover(false);
    followRest();
    if (!hovered) return;
    hovered = false;
    applyPointer();
    owner_->viewport()->update(frame.toAlignedRect());
}

// ---- view ----

QVHSummaryAndThumbnailEventView::PointerSource& QVHSummaryAndThumbnailEventView::defaultPointerSource() {
    static PointerSource source = [] { return QCursor::pos(); };
    return source;
}

// Looks at the user's first preferred language, so "ar-EG" mirrors the items. It is asked anew on
// each call, and nothing here keeps the answer.
bool QVHSummaryAndThumbnailEventView::isArabicLanguage() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

QVHSummaryAndThumbnailEventView::QVHSummaryAndThumbnailEventView(QVHCollectionStyle style, QWidget* parent)
    : QAbstractScrollArea(parent), pointerSource(defaultPointerSource()), style_(style) {
    setObjectName(style == QVHCollectionStyle::summary ? QStringLiteral("summaryCollectionView")
                                                       : QStringLiteral("thumbnailCollectionView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held down, and hovering would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    // The grid is mirrored by the layout itself.
    setLayoutDirection(Qt::LeftToRight);
    layout_ = style == QVHCollectionStyle::summary ? SectionedLayout::summary(true)
                                                   : SectionedLayout::thumbnail(100, true, false);
    records.subCollectionViewFlag = int(style);
    records.selectionIndexPaths = [this] { return selectionIndexPaths(); };
    loader_ = &QVHThumbnailLoader::shared();
    // Last, because the geometry it builds is made from layout_, which has to be set by then.
    wireSelectionEngine();
}

// Pending pictures are cancelled first, so none is delivered to a view half gone. The two lists
// hold plain pointers into renderers_, so they are emptied before the renderers themselves are
// destroyed.
QVHSummaryAndThumbnailEventView::~QVHSummaryAndThumbnailEventView() {
    if (loader_) loader_->cancelAll(this);
    delete editor_.data();
    shown_.clear();
    spare_.clear();
    renderers_.clear();
}

// Null is allowed and leaves the view without a selection model, which the methods below test for.
// The reload happens at once here, not through the event loop.
void QVHSummaryAndThumbnailEventView::setModel(QVHGroupedContentModel* model) {
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // A selection model belongs to one model, so a new one is made and the earlier selection is
    // gone.
    selection_ = model ? std::make_unique<QItemSelectionModel>(model) : nullptr;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &QVHSummaryAndThumbnailEventView::modelChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this,
                &QVHSummaryAndThumbnailEventView::modelChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                &QVHSummaryAndThumbnailEventView::modelChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &QVHSummaryAndThumbnailEventView::modelChanged);
        connect(model, &QAbstractItemModel::rowsMoved, this, &QVHSummaryAndThumbnailEventView::modelChanged);
        connect(model, &QAbstractItemModel::dataChanged, this,
                &QVHSummaryAndThumbnailEventView::contentsChanged);
    }
    reloadData();
}

// Gathers a burst of changes: three insertions in a row raise the flag once and lead to one
// reload. The model is then read when its changes are complete, not from inside its signal.
void QVHSummaryAndThumbnailEventView::modelChanged() {
    if (pendingPlace_) return;
    pendingPlace_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct reloadData() in the meantime has lowered the flag, and this queued call
            // then has nothing to do.
            if (pendingPlace_) reloadData();
        },
        Qt::QueuedConnection);
}

void QVHSummaryAndThumbnailEventView::contentsChanged(const QModelIndex& topLeft,
                                                      const QModelIndex& bottomRight) {
    // Changed contents refill only their items (a favourite toggled leaves the other items as they
    // are); changed sections redraw their headers; a change of the rows reloads everything.
    if (pendingPlace_ || !model_) return modelChanged();
    // Rows without a parent are the sections; rows with one are contents, and the section is that
    // parent.
    const QModelIndex section = topLeft.parent();
    if (!section.isValid())
        changedSections_ = true;
    else
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            changedPaths_ << pathOf(model_->index(row, 0, section));
    // Further changes before the queued call only add to the collected paths.
    if (changedPending_) return;
    changedPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { showChangedContents(); }, Qt::QueuedConnection);
}

void QVHSummaryAndThumbnailEventView::showChangedContents() {
    if (!changedPending_) return;
    changedPending_ = false;
    // Taken out and emptied in one step, so changes reported while this runs are collected for the
    // next round and not lost or handled twice.
    const QList<QVHIndexPath> paths = std::exchange(changedPaths_, {});
    const bool sections = std::exchange(changedSections_, false);
    // A full reload follows and takes these along.
    if (pendingPlace_) return;
    // Their pictures are looked up again: a changed content may have a new thumbnail (with no picture
    // looked up yet there is nothing to forget).
    QSet<QString> changed;
    // The cached ids have the form path, line break, size, such as "a.jpg", a break and "80x80".
    // Collecting the path with its break matches all sizes of that file, but not a file whose name
    // merely begins the same way.
    if (!keys_.isEmpty())
        for (const QVHIndexPath& p : paths)
            changed << values::textOf(indexOf(p).data(QVHGroupedContentModel::ContentRole).toMap(),
                                      K::thumbnailKey) +
                           QLatin1Char('\n');
    if (!changed.isEmpty())
        for (auto it = keys_.begin(); it != keys_.end();)
            it = changed.contains(it.key().left(it.key().indexOf(QLatin1Char('\n')) + 1)) ? keys_.erase(it)
                                                                                          : std::next(it);
    reloadItems(paths);
    // The sections keep their places: only a header whose title changed is drawn again (one that
    // goes away lays the elements out again).
    if (sections && dataSource_)
        for (ShownHeader& h : headers_) {
            const std::optional<QString> title = dataSource_->headerTitle(h.section);
            if (!title) {
                // This rebuilds headers_, the very list being looped over, so the loop has to stop
                // here. Nothing is missed, since the placement reads all visible titles again.
                placeElements(false);
                break;
            }
            if (*title == h.title) continue;
            h.title = *title;
            viewport()->update(h.frame.toAlignedRect());
        }
}

// Items whose size stays the same under the new layout keep their contents; placeElements()
// refills only those that are new or resized.
void QVHSummaryAndThumbnailEventView::setCollectionViewLayout(const SectionedLayout& layout) {
    layout_ = layout;
    invalidateLayout();
}

void QVHSummaryAndThumbnailEventView::setBackgroundColor(const QColor& color) {
    if (background_ == color) return;
    background_ = color;
    viewport()->update();
}

qreal QVHSummaryAndThumbnailEventView::scrollY() const {
    return verticalScrollBar()->value();
}

// Moving the bar already places the elements through scrollContentsBy(), but only if its value
// changes. The explicit call covers a target equal to the present position or one cut off at the
// end of the range.
void QVHSummaryAndThumbnailEventView::scrollToY(qreal y) {
    verticalScrollBar()->setValue(qRound(y));
    placeElements(false);
}

// In content coordinates: scrolled down by 480, a viewport 600 high covers 480 to 1080.
QRectF QVHSummaryAndThumbnailEventView::visibleRect() const {
    return QRectF(0, scrollY(), viewport()->width(), viewport()->height());
}

// Scrolls as little as needed and not at all for an item fully in view. With a header of 30, an
// item at 500 and the view at 480, the wanted top is 470, so the view moves up by 10 and the
// header does not cover the item.
void QVHSummaryAndThumbnailEventView::scrollToItem(const QVHIndexPath& path) {
    const auto frame = layout_.itemFrame(path);
    if (!frame) return;
    const QRectF visible = visibleRect();
    // Below the pinned header of its section.
    const qreal top = frame->top() - layout_.headerHeight;
    if (top < visible.top())
        scrollToY(top);
    else if (frame->bottom() > visible.bottom())
        scrollToY(frame->bottom() - visible.height());
}

// Takes the counts from the data source and lays the content out for the present width. It places
// nothing, so callers follow it with placeElements().
void QVHSummaryAndThumbnailEventView::prepareLayout() {
    std::vector<qint64> counts;
    if (dataSource_) {
        const int sections = std::max(0, dataSource_->numberOfSections());
        counts.reserve(size_t(sections));
        for (int s = 0; s < sections; ++s)
            counts.push_back(dataSource_->numberOfItemsInSection(s));
    }
    layout_.prepare(viewport()->width(), std::move(counts));
    QScrollBar* bar = verticalScrollBar();
    // A shorter range can pull the bar's value back, which would place elements in the middle of
    // this update; the caller does that once everything is set.
    bar->blockSignals(true);
    // Rounded up so the last line can be reached in full: a content of 1000.4 in a viewport of 600
    // gives a range up to 401. Content shorter than the viewport gives 0.
    bar->setRange(0, std::max(0, int(std::ceil(layout_.contentHeight())) - viewport()->height()));
    bar->setPageStep(viewport()->height());
    // Half a row for each step: a height of 100 with a spacing of 10 gives 55. At least 1, so the
    // arrows still move with very low rows.
    bar->setSingleStep(std::max(1, qRound(layout_.itemHeight + layout_.minimumLineSpacing) / 2));
    bar->blockSignals(false);
}

// Starts afresh after a change of rows. The flag goes down first so a queued reload is skipped,
// the engine is told before the paths take on new meanings, and the layout is prepared before
// items are placed by it.
void QVHSummaryAndThumbnailEventView::reloadData() {
    pendingPlace_ = false;
    engine_->dataReloaded();
    keys_.clear();
    prefetchedFrom_.reset();
    prepareLayout();
    placeElements(true);
}

// For changes of size or layout with the same contents: the picture keys stay, and items that keep
// their size are moved without being filled again.
void QVHSummaryAndThumbnailEventView::invalidateLayout() {
    prepareLayout();
    placeElements(false);
}

// Paths out of sight are passed over; they have no renderer and read the current data when they
// scroll in.
void QVHSummaryAndThumbnailEventView::reloadItems(const QList<QVHIndexPath>& paths) {
    // Only the items refilled are drawn again.
    for (const QVHIndexPath& p : paths)
        if (auto* item = visibleItem(p)) {
            bind(*item, p);
            viewport()->update(item->frame.toAlignedRect());
        }
}

// The returned pointer is borrowed: renderers_ keeps ownership, and since it holds pointers, its
// growth does not move the renderers. A spare one still carries its former content, so the caller
// has to bind it.
QVHCollectionItemRenderer* QVHSummaryAndThumbnailEventView::takeRenderer() {
    if (!spare_.empty()) {
        QVHCollectionItemRenderer* r = spare_.back();
        spare_.pop_back();
        return r;
    }
    renderers_.push_back(std::make_unique<QVHCollectionItemRenderer>(this));
    return renderers_.back().get();
}

// Gives a renderer a new content in three steps: wipe, let the data source fill it, derive the
// looks. The wipe matters because renderers are reused, and a field the data source leaves alone
// would otherwise show the former content.
void QVHSummaryAndThumbnailEventView::bind(QVHCollectionItemRenderer& item, const QVHIndexPath& path) {
    // Counted up with each fill, so a delayed picture retry can tell that the renderer has moved
    // on, even if it now shows the same path.
    ++item.binds;
    item.indexPath = path;
    item.summary = {};
    item.thumbnail = {};
    item.processing = false;
    item.picture = {};
    item.pictureKey.clear();
    item.favourite = {};
    item.favourite.highlight.reset();
    if (dataSource_) dataSource_->fillItem(item, path);
    item.applyChoice();
    const QModelIndex index = indexOf(path);
    QVHSummaryAndThumbnailBaseView& base = item;
    // Read from the selection model and not from the renderer, whose state may stem from the
    // content it showed before.
    base.setSelected(selection_ && index.isValid() && selection_->isSelected(index));
    item.titleEdit = [this, path] { editTitle(path); };
    item.titleEditEnd = [this] { endTitleEditing(); };
    requestPicture(item);
}

// Tries the data-sync loader first and then the file loader. It returns at once, and the picture
// arrives later in a callback that checks whether the renderer still wants it.
void QVHSummaryAndThumbnailEventView::requestPicture(QVHCollectionItemRenderer& item, int attempt) {
    // The data-sync view: a thumbnail not on this computer comes through the data-sync loader.
    const bool synced = item.thumbnail.picture == QVHThumbnailItem::Picture::FromSync;
    if (synced && QVHCollectionSyncPicture::request(item)) return;
    if (!loader_) return;
    const QString path = values::textOf(item.thumbnail.fileInfo, K::thumbnailKey);
    if (path.isEmpty()) return;
    const QSize target = item.pictureRect().size().toSize();
    // Renderers are destroyed when too many are spare, so what runs later must be able to find
    // that this one is gone.
    QPointer<QVHCollectionItemRenderer> guard(&item);
    // A thumbnail the engine is still writing (not there yet, or cut off) is asked again a few
    // times while the renderer shows the same content.
    const int binds = item.binds;
    auto askAgain = [this, guard, binds, attempt] {
        if (attempt >= kPictureAttempts) return;
        QTimer::singleShot(kPictureRetryMs, this, [this, guard, binds, attempt] {
            // Asks again only if the renderer is alive, has not been filled anew and still has no
            // picture or just the default one. A picture that came in by another way ends the
            // retries.
            const bool waiting = guard && guard->binds == binds &&
                                 (guard->picture.image.isNull() || guard->picture.defaultTag);
            if (waiting) requestPicture(*guard, attempt + 1);
        });
    };
    // Set before the request goes out, because the callback accepts a picture only if its key
    // equals the one kept here. An empty key means the file is not there yet.
    item.pictureKey = pictureKeyFor(path, target);
    if (item.pictureKey.isEmpty()) {
        askAgain();
        return;
    }
    loader_->requestKey(item.pictureKey, path, target, false, this,
                        [this, guard, synced, askAgain](const QString& key, const QImage& image) {
                            // A renderer rebound since the request shows another content.
                            if (!guard || guard->pictureKey != key) return;
                            // A synced content's file that does not decode is fetched again.
                            if (image.isNull() && synced) QVHCollectionSyncPicture::request(*guard, true);
                            // A failed picture leaves what is shown in place. Synced contents have
                            // been passed back to their own loader above, so only the others are
                            // asked for again here.
                            if (image.isNull()) {
                                if (!synced) askAgain();
                                return;
                            }
                            guard->picture.image = image;
                            guard->picture.defaultTag = false;
                            viewport()->update(guard->frame.toAlignedRect());
                        });
}

// Matches the renderers to what is in sight: those no longer needed are freed, the rest moved, and
// missing ones taken over or made. With `refill` all are filled again; otherwise only new or
// resized ones, which keeps scrolling cheap.
void QVHSummaryAndThumbnailEventView::placeElements(bool refill) {
    const QRectF visible = visibleRect();
    const std::vector<SectionedLayout::Attributes> attributes =
        layout_.layoutAttributesForElements(visible, visible.top());
    std::set<std::pair<qint64, qint64>> needed;
    for (const auto& a : attributes)
        if (a.kind == SectionedLayout::Kind::item) needed.insert({a.indexPath.section, a.indexPath.item});
    // Freed before new items are placed, so a row scrolling in can take the renderer of the one
    // that just went out.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!needed.contains(it->first)) {
            // With the key gone, a picture still on its way for the old content no longer matches
            // and is dropped by the callback.
            it->second->pictureKey.clear();
            it->second->hovered = false;
            spare_.push_back(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    headers_.clear();
    // Turns content positions into viewport positions: with the view scrolled to 480, an item at
    // 500 is placed at 20.
    const qreal dy = -visible.top();
    for (const auto& a : attributes) {
        const QRectF frame = a.frame.translated(0, dy);
        if (a.kind == SectionedLayout::Kind::sectionHeader) {
            if (!dataSource_) continue;
            if (auto title = dataSource_->headerTitle(int(a.indexPath.section)))
                headers_.push_back({int(a.indexPath.section), frame, *title});
            continue;
        }
        const auto key = std::make_pair(a.indexPath.section, a.indexPath.item);
        QVHCollectionItemRenderer* item = nullptr;
        bool fresh = false;
        if (auto found = shown_.find(key); found != shown_.end()) {
            item = found->second;
        } else {
            item = takeRenderer();
            shown_[key] = item;
            fresh = true;
        }
        // Only the size counts. Scrolling changes positions alone and so causes no refill, while
        // another size needs a picture made for it and therefore a new prefetch as well.
        const bool resized = item->frame.size() != frame.size();
        if (resized) prefetchedFrom_.reset();
        // Has to come before bind(), which places the star and picks the picture size from this
        // frame.
        item->frame = frame;
        if (fresh || refill || resized) bind(*item, a.indexPath);
        // The item's layout: the colours follow the appearance.
        if (fresh || resized) item->viewDidLayout();
        if (resized && !fresh) item->restAfterLayout();
    }
    // Keep at most two spare renderers.
    while (spare_.size() > size_t(kSpareRenderers)) {
        QVHCollectionItemRenderer* r = spare_.back();
        spare_.pop_back();
        // Dropping the owning pointer destroys the renderer, so it was taken off the spare list
        // first; pending callbacks notice through their guarded pointers.
        std::erase_if(renderers_, [r](const auto& p) { return p.get() == r; });
    }
    if (loader_) prefetchAround(visible);
    // Updated after the prefetch, which compares it with the new position to find the direction of
    // the scroll.
    lastScrollY_ = visible.top();
    placeTitleEditor();
    // Items may have moved under a pointer that stood still, for which no mouse event arrives.
    updateHover();
    viewport()->update();
}

// Remembers the loader's key for a path and size, so keyFor() is not called again for items seen
// before. The remembered keys must be dropped when a file may have changed, as reloadData() and
// showChangedContents() do.
QString QVHSummaryAndThumbnailEventView::pictureKeyFor(const QString& path, const QSize& target) {
    const QString id = path + QLatin1Char('\n') + QString::number(target.width()) + QLatin1Char('x') +
                       QString::number(target.height());
    auto it = keys_.find(id);
    if (it == keys_.end()) {
        // Bounded: a long scroll through a large list starts over now and then.
        if (keys_.size() > 20000) keys_.clear();
        const QString key = QVHThumbnailLoader::keyFor(path, target);
        // A file not there yet gets its key once it is.
        if (key.isEmpty()) return key;
        it = keys_.insert(id, key);
    }
    return *it;
}

// Loads pictures just out of sight and cancels this view's requests that are no longer of use. It
// runs after the visible items were bound, since their keys have to be among those kept.
void QVHSummaryAndThumbnailEventView::prefetchAround(const QRectF& visible) {
    // Asked again only when another row comes into sight.
    const std::optional<std::pair<qint64, qint64>> first =
        shown_.empty() ? std::nullopt : std::optional(shown_.begin()->first);
    if (first == prefetchedFrom_) return;
    prefetchedFrom_ = first;
    QSet<QString> keep;
    for (const auto& [slot, item] : shown_)
        if (!item->pictureKey.isEmpty()) keep.insert(item->pictureKey);
    // One screen ahead in the direction of the scroll.
    const bool up = visible.top() < lastScrollY_;
    // For a viewport 600 high now at 1200, scrolling down asks for 1800 to 2400 and scrolling up
    // for 600 to 1200.
    const QRectF ahead = visible.translated(0, up ? -visible.height() : visible.height());
    if (model_) {
        // Has to agree with the size of pictureRect(), 80 for a row and the width less 8 for a
        // tile. With another size the key would differ and the prefetched picture would not be
        // found when the item appears.
        const QSize target = style_ == QVHCollectionStyle::summary
                                 ? QSize(80, 80)
                                 : QSize(int(std::max<qreal>(0, std::ceil(layout_.tileWidth()) - 8)),
                                         int(std::max<qreal>(0, std::ceil(layout_.tileWidth()) - 8)));
        for (const QVHIndexPath& p : layout_.itemsInRect(ahead)) {
            const QVariantMap content = indexOf(p).data(QVHGroupedContentModel::ContentRole).toMap();
            const QString path = values::textOf(content, K::thumbnailKey);
            if (path.isEmpty()) continue;
            const QString key = pictureKeyFor(path, target);
            if (key.isEmpty()) continue;
            keep.insert(key);
            // No callback is given: the picture only needs to be in the loader's cache by the time
            // its item is bound.
            if (!loader_->cached(key)) loader_->requestKey(key, path, target, true, this, {});
        }
    }
    // Without the visible keys in this set, the requests of the items on screen would be cancelled
    // too.
    loader_->cancelExcept(this, keep);
}

// The point may lie outside the viewport, as the pointer is asked for wherever it is; callers
// compare it with item frames.
std::optional<QPoint> QVHSummaryAndThumbnailEventView::pointerInViewport() const {
    if (!pointerSource) return std::nullopt;
    return viewport()->mapFromGlobal(pointerSource());
}

// Works out the hover state from the pointer's position instead of relying on enter and leave
// events, so it is also right after scrolling or a new layout. Items are told each time and ignore
// what is no change.
void QVHSummaryAndThumbnailEventView::updateHover() {
    const auto pointer = pointerInViewport();
    // Without a native window or while hidden nothing counts as hovered, even if the pointer's
    // coordinates happen to fall on an item.
    const bool inWindow = window()->windowHandle() && isVisible();
    for (auto& [slot, item] : shown_) {
        const bool inside = inWindow && pointer && item->frame.contains(*pointer);
        QEvent event(inside ? QEvent::Enter : QEvent::Leave);
        if (inside)
            item->mouseEntered(&event);
        else
            item->mouseExited(&event);
        const bool onButton =
            pointer && item->favouriteRect().translated(item->frame.topLeft()).contains(*pointer);
        item->favourite.updateTrackingAreas(inWindow, inside && onButton);
    }
}

void QVHSummaryAndThumbnailEventView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // What is drawn again: the items and headers in the area asked for (changed items apart from
    // each other leave the ones between them as they are).
    const QRect dirty = event->rect();
    const QRegion& asked = event->region();
    // Fills the whole bounding rectangle, yet items between two changed ones survive, because Qt
    // clips the painter to the region asked for.
    painter.fillRect(dirty, background_);
    const auto pointer = pointerInViewport();
    const bool inWindow = window()->windowHandle() && isVisible();
    const bool child = windowHasChildWindow && windowHasChildWindow();
    for (auto& [slot, item] : shown_) {
        if (!asked.intersects(item->frame.toAlignedRect())) continue;
        const bool onButton =
            inWindow && pointer && item->favouriteRect().translated(item->frame.topLeft()).contains(*pointer);
        // The star is told about window and pointer right before it is drawn, so its looks fit
        // this very paint and not the last mouse event.
        item->favourite.viewWillDraw(inWindow, onButton, child);
        item->paint(painter);
    }
    const bool rtl = isArabic();
    // Drawn after the items, so a pinned header covers the rows that scroll beneath it.
    for (const ShownHeader& h : headers_) {
        if (!asked.intersects(h.frame.toAlignedRect())) continue;
        QVHFileListGroupHeaderView header;
        header.sectionTitle = h.title;
        header.draw(painter, h.frame, rtl);
    }
    if (const auto box = engine_->selectionBox()) {
        // The engine works in content coordinates, so the box is moved by the scroll position. The
        // pen took the colour before its alpha was lowered, which gives a solid outline round a
        // translucent fill.
        const QRectF shown = box->translated(0, -scrollY());
        QColor fill = palette().color(QPalette::Highlight);
        painter.setPen(fill);
        fill.setAlpha(60);
        painter.setBrush(fill);
        painter.drawRect(shown);
    }
    if (!shown_.empty()) noteFirstRowsPainted();
}

void QVHSummaryAndThumbnailEventView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    invalidateLayout();
}

// The amounts are not needed: positions are worked out again from the bar's value, and the
// viewport is repainted instead of having its pixels shifted.
void QVHSummaryAndThumbnailEventView::scrollContentsBy(int, int) {
    placeElements(false);
}

bool QVHSummaryAndThumbnailEventView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The small buttons of the items tell what they do.
        auto* help = static_cast<QHelpEvent*>(event);
        // Null under a pinned header or between items, and then a tip still showing from before is
        // hidden.
        const auto path = indexPathForItemAt(help->pos());
        const QVHCollectionItemRenderer* item = path ? visibleItem(*path) : nullptr;
        const QString tip = item ? item->toolTipAt(help->pos()) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    // Put off to the event loop, so the pointer is looked at once showing is complete and the
    // visibility test in updateHover() can hold.
    if (event->type() == QEvent::Show)
        QMetaObject::invokeMethod(
            this, [this] { updateHover(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::UngrabMouse) mouseActionLost();
    return QAbstractScrollArea::viewportEvent(event);
}

void QVHSummaryAndThumbnailEventView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The release of a held button may go elsewhere once the window is no longer active, so the
    // action is ended here instead of waiting for it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) mouseActionLost();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::StyleChange) {
        // Renderers take their colours in viewDidLayout(), so without this the shown items would
        // keep the old appearance until they were placed anew.
        for (auto& [slot, item] : shown_) {
            item->viewDidLayout();
            item->restAfterLayout();
        }
        viewport()->update();
    }
}

// Null for a content out of sight, so callers test it. The pointer should not be kept, since the
// next placement may give the renderer to another content or destroy it.
QVHCollectionItemRenderer* QVHSummaryAndThumbnailEventView::visibleItem(const QVHIndexPath& path) const {
    const auto it = shown_.find({path.section, path.item});
    return it == shown_.end() ? nullptr : it->second;
}

std::vector<QVHCollectionItemRenderer*> QVHSummaryAndThumbnailEventView::visibleItems() const {
    std::vector<QVHCollectionItemRenderer*> out;
    for (const auto& [slot, item] : shown_)
        out.push_back(item);
    return out;
}

std::optional<QVHIndexPath>
QVHSummaryAndThumbnailEventView::indexPathForItemAt(const QPoint& viewportPoint) const {
    // A pinned header covers the rows under it.
    for (const ShownHeader& h : headers_)
        if (h.frame.contains(viewportPoint)) return std::nullopt;
    return layout_.itemAt(QPointF(viewportPoint.x(), viewportPoint.y() + scrollY()));
}

// Together with indexOf() the only bridge between model indexes and layout paths; the model itself
// knows how the two relate.
QVHIndexPath QVHSummaryAndThumbnailEventView::pathOf(const QModelIndex& index) const {
    return QVHGroupedContentModel::pathForIndex(index);
}

// Without a model the index is invalid, and reading data from it gives an empty value, so callers
// that only read contents need no check of their own.
QModelIndex QVHSummaryAndThumbnailEventView::indexOf(const QVHIndexPath& path) const {
    return model_ ? model_->indexForPath(path) : QModelIndex();
}

// Sorted by section and then by item, because the selection model promises no order and
// notifySelection() relies on this one.
QList<QVHIndexPath> QVHSummaryAndThumbnailEventView::selectionIndexPaths() const {
    QList<QVHIndexPath> out;
    if (!selection_) return out;
    for (const QModelIndex& index : selection_->selectedIndexes()) {
        const QVHIndexPath p = pathOf(index);
        if (p.isValid()) out << p;
    }
    std::sort(out.begin(), out.end(), [](const QVHIndexPath& a, const QVHIndexPath& b) {
        return std::pair(a.section, a.item) < std::pair(b.section, b.item);
    });
    return out;
}

// Works out what changed since `before`, which has to be read ahead of the change. From items 0,
// 1, 2 to 1, 2, 3 it finds 3 added and 0 removed.
void QVHSummaryAndThumbnailEventView::notifySelection(const QList<QVHIndexPath>& before) {
    // Both lists come sorted from selectionIndexPaths(), so one walk over both finds the changes (a
    // select-all of a large library would otherwise compare every pair).
    const QList<QVHIndexPath> after = selectionIndexPaths();
    const auto less = [](const QVHIndexPath& a, const QVHIndexPath& b) {
        return std::pair(a.section, a.item) < std::pair(b.section, b.item);
    };
    QList<QVHIndexPath> added, removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added),
                        less);
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed),
                        less);
    // The shown items get their new state before the data source is told, so whatever it does in
    // response meets renderers that are up to date. It is not called when nothing changed.
    for (auto& [slot, item] : shown_)
        item->setSelected(std::binary_search(after.begin(), after.end(), item->indexPath, less));
    if ((!added.isEmpty() || !removed.isEmpty()) && dataSource_)
        dataSource_->didChangeSelection(added, removed);
}

// Replaces the whole selection. Paths the model does not know are skipped, and the rest go in as
// one selection, so there is one change and one notice to the data source.
void QVHSummaryAndThumbnailEventView::setSelectionIndexPaths(const QList<QVHIndexPath>& paths) {
    if (!selection_) return;
    const QList<QVHIndexPath> before = selectionIndexPaths();
    QItemSelection s;
    for (const QVHIndexPath& p : paths)
        if (const QModelIndex i = indexOf(p); i.isValid()) s.select(i, i);
    selection_->select(s, QItemSelectionModel::ClearAndSelect);
    notifySelection(before);
}

void QVHSummaryAndThumbnailEventView::selectAll() {
    QList<QVHIndexPath> all;
    // Counts come from the layout, so this covers what was there when it was last prepared. The
    // path takes the item first and the section second.
    for (int s = 0; s < layout_.numberOfSections(); ++s)
        for (qint64 i = 0; i < layout_.numberOfItems(s); ++i)
            all << QVHIndexPath{i, s};
    setSelectionIndexPaths(all);
}

// Offers a left press in turn to the tile's buttons, the star and the type button, and lets the
// engine have it only if none took it. A press taken earlier leaves engineOwnsPress_ false, so its
// moves and release do not reach the engine.
void QVHSummaryAndThumbnailEventView::mousePressEvent(QMouseEvent* event) {
    records.isMouseActionEnd = false;
    engineOwnsPress_ = false;
    const QPoint point = event->position().toPoint();
    const auto path = indexPathForItemAt(point);
    if (path && event->button() == Qt::LeftButton) {
        QVHCollectionItemRenderer* item = visibleItem(*path);
        if (item && item->tileButtonPressed(point)) return;
        if (item && item->favouriteTakesClick(point)) {
            // Disarmed until the item is filled again, so a quick second click asks nothing more.
            if (item->favouriteArmed && dataSource_) {
                item->favouriteArmed = false;
                dataSource_->favouriteClicked({item->favouriteState(), item->objectId()});
            }
            return;
        }
    }
    ++pressSerial_;
    if (path && event->button() == Qt::LeftButton) {
        // A press on a showing type button pops its menu up and goes no further.
        QVHCollectionItemRenderer* item = visibleItem(*path);
        if (item && item->typeChangeShown() &&
            item->typeChangeRect().translated(item->frame.topLeft()).contains(event->position())) {
            popUpTypeMenu(*path);
            return;
        }
        // Called ahead of the engine, so it still sees the selection as it was before this press
        // changes it.
        titleClickPressed(*path, point, event->modifiers());
    }
    engineOwnsPress_ = true;
    engine_->mouseDown(mouseInputOf(event, 1));
    QAbstractScrollArea::mousePressEvent(event);
}

void QVHSummaryAndThumbnailEventView::mouseReleaseEvent(QMouseEvent* event) {
    records.isMouseActionEnd = true;
    // Read and cleared in one step, so the engine gets one release for each press it was given and
    // none for a press on a button.
    if (std::exchange(engineOwnsPress_, false)) {
        engine_->mouseUp(mouseInputOf(event, 1));
        viewport()->update();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Hovering follows all moves; dragging needs both a press that went to the engine and the left
// button still down.
void QVHSummaryAndThumbnailEventView::mouseMoveEvent(QMouseEvent* event) {
    updateHover();
    if (engineOwnsPress_ && (event->buttons() & Qt::LeftButton)) {
        engine_->mouseDragged(mouseInputOf(event, 1));
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

// Qt sends the second press of a double click here and not to mousePressEvent(), so the state of a
// press has to be set up again for the release that follows.
void QVHSummaryAndThumbnailEventView::mouseDoubleClickEvent(QMouseEvent* event) {
    ++pressSerial_;
    if (const auto path = indexPathForItemAt(event->position().toPoint())) {
        // The second click of two quick ones on a star opens nothing.
        const QVHCollectionItemRenderer* item = visibleItem(*path);
        if (item && item->favouriteTakesClick(event->position())) return;
    }
    // The second press of a double click; a double right click is two context clicks.
    records.isMouseActionEnd = false;
    engineOwnsPress_ = true;
    engine_->mouseDown(mouseInputOf(event, event->button() == Qt::LeftButton ? 2 : 1));
    // Looked up again after the engine has had the press, so the path reported fits the layout as
    // it is now.
    if (const auto path = indexPathForItemAt(event->position().toPoint());
        path && event->button() == Qt::LeftButton)
        emit itemDoubleClicked(*path);
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

// Gives the engine both positions: in the content, which stays with the items while scrolling, and
// in the window. At viewport height 20 and scrolled by 480, the content position is 500.
QVHMouseInput QVHSummaryAndThumbnailEventView::mouseInputOf(const QMouseEvent* event, int clickCount) const {
    QVHMouseInput in;
    in.location = QPointF(event->position().x(), event->position().y() + scrollY());
    in.windowLocation = event->scenePosition();
    in.clickCount = clickCount;
    in.button = event->button();
    in.modifiers = event->modifiers();
    return in;
}

// Connects the engine to this view through callbacks, so that it works on paths and positions
// without knowing the widget. The geometry is made first, as the engine is built on it.
void QVHSummaryAndThumbnailEventView::wireSelectionEngine() {
    selectionGeometry_ =
        std::make_unique<QVHSectionedLayoutGeometry>(layout_, [this] { return visibleRect(); });
    // Tells the engine where a pinned header hides the items, by the same headers
    // indexPathForItemAt() uses, so both agree on what a point hits.
    selectionGeometry_->covered = [this](const QPointF& p) {
        const QPointF inViewport(p.x(), p.y() - scrollY());
        for (const ShownHeader& h : headers_)
            if (h.frame.contains(inViewport)) return true;
        return false;
    };
    engine_ = std::make_unique<QVHCollectionSelectionEngine>(records, *selectionGeometry_);
    QVHCollectionSelectionEngine& e = *engine_;
    e.setSelection = [this](const QList<QVHIndexPath>& paths, bool throughDelegate) {
        if (throughDelegate) {
            setSelectionIndexPaths(paths);
            return;
        }
        // Raised only while this change runs, to mark it as one not made through the delegate; the
        // selection itself is set in the same way in both cases.
        quietSelection_ = true;
        setSelectionIndexPaths(paths);
        quietSelection_ = false;
    };
    e.seletedFilesUpdate = [this] { publishSelection(); };
    e.scheduleAfter = [this](int ms, std::function<void()> step) {
        // A timer set from outside takes precedence; otherwise the step runs on the main loop with
        // this view as its context.
        if (scheduleAfter)
            scheduleAfter(ms, std::move(step));
        else
            QVHCollectionSelectionEngine::onMainLoopAfter(ms, this, std::move(step));
    };
    e.scrollToItem = [this](int, const QVHIndexPath& path) { scrollToItem(path); };
    e.standardKeyHandling = [this](const QVHKeyInput&) {
        // The original event exists only while keyPressEvent() is running, so a call from anywhere
        // else is ignored.
        if (currentKey_) QAbstractScrollArea::keyPressEvent(currentKey_);
    };
    e.takeFocus = [this] {
        if (window()->windowHandle() && !hasFocus()) setFocus(Qt::MouseFocusReason);
    };
    e.startRenaming = [this](const QVHIndexPath& path) {
        // Only an item in sight can be renamed, because its editing callback is set when a
        // renderer is bound to it.
        QVHCollectionItemRenderer* item = visibleItem(path);
        if (item && item->titleEdit) item->titleEdit();
    };
}

// Hands the selection on to the rest of the program and then calls the data source with empty
// lists, which report no change but let it bring the items' looks up to date.
void QVHSummaryAndThumbnailEventView::publishSelection() {
    records.seletedFilesUpdate();
    // The items' looks follow the published selection.
    if (!dataSource_) return;
    quietSelection_ = true;
    dataSource_->didChangeSelection({}, {});
    quietSelection_ = false;
}

// Ends a press whose release will not come, after a lost grab, a popup or a switch of windows. It
// does nothing when no action is under way, so these events may arrive more than once.
void QVHSummaryAndThumbnailEventView::mouseActionLost() {
    if (records.isMouseActionEnd && !engineOwnsPress_) return;
    engineOwnsPress_ = false;
    engine_->mouseActionCancelled();
    viewport()->update();
}

void QVHSummaryAndThumbnailEventView::keyPressEvent(QKeyEvent* event) {
    // While a title is edited its keys are the editor's; those it leaves go no further.
    if (editor_) {
        event->ignore();
        return;
    }
    // Kept for standardKeyHandling, through which the engine can pass a key back to the scroll
    // area, and cleared right after because the event does not outlive this call.
    currentKey_ = event;
    engine_->keyDown(QVHKeyInput::from(*event));
    currentKey_ = nullptr;
}

void QVHSummaryAndThumbnailEventView::focusOutEvent(QFocusEvent* event) {
    // Only a popup or another window ends the mouse action; focus moving within the window leaves
    // a held button alone.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        mouseActionLost();
    QAbstractScrollArea::focusOutEvent(event);
}

void QVHSummaryAndThumbnailEventView::leaveEvent(QEvent* event) {
    // The pointer's position is read again, so items it has left lose their hover state even
    // though no further move arrives.
    updateHover();
    QAbstractScrollArea::leaveEvent(event);
}

} // namespace qv::dazu
