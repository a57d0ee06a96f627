/*
 * Turns one record of a grouped content list into the plain values that a summary row, a thumbnail
 * tile or a group header shows, without drawing anything. The three builders check the index path
 * first and return a default-constructed result when it lies outside the data. Record fields come
 * from loosely typed maps, so each value is tested or given a fallback before use. The document
 * type found by docTypeOf and the single-selection test steer most choices, the former in both
 * item builders. The state kept between calls is the replaceable icon provider.
 */
#include "dazu/contentlist/QVHContentItemChoice.h"

#include "ContentValues.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHSyncImage.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

namespace qv::dazu {

namespace {

using PS = db::QVContentProcessStatus;
namespace K = db::ItemKey::Text;
using namespace values;

// Plain integers, so they can serve as case labels against the int that docTypeOf returns.
constexpr int kPhoto = int(db::DocType::photo);
constexpr int kCard = int(db::DocType::bussinessCard);
constexpr int kReceipt = int(db::DocType::receipt);
constexpr int kDocument = int(db::DocType::document);

// With no localizer installed the key itself is shown, so the result is still readable text.
QString text(const char* key) {
    const auto& localize = routesLocalizer();
    return localize ? localize(QLatin1String(key)) : QString::fromLatin1(key);
}

// True only when exactly one content is selected and it is this one. The type test matters: a
// record without a string id would otherwise convert to an empty string and could match an empty
// selected id.
bool isSingleSelected(const QVariantMap& content, const QVHItemContext& context) {
    const QVariant id = content.value(QLatin1String(K::objectIdKey));
    return context.selectedIds.size() == 1 && id.typeId() == QMetaType::QString &&
           context.selectedIds.first() == id.toString();
}

} // namespace

// Returns a reference to a function-local static, so assigning to it replaces the icon source for
// later thumbnails. An empty function may be assigned too; thumbnailItem then uses a null image.
std::function<QImage(const QString&)>& QVHContentItemChoice::fileTypeIconProvider() {
    static std::function<QImage(const QString&)> provider = [](const QString& type) {
        return QVHSyncImage::fileTypeIcon(type);
    };
    return provider;
}

int QVHContentItemChoice::docTypeOf(const QVariantMap& content) {
    // Both ends of the range are included. A missing, non-integer or out-of-range type becomes 0,
    // which the builders below treat like a document.
    const auto type = integerOf(content, K::docTypeKey);
    return type && *type >= kDocument && *type <= kReceipt ? int(*type) : 0;
}

QVHSummaryItem QVHContentItemChoice::summaryItem(const QVHGroupedList& data, const QVHIndexPath& indexPath,
                                                 const QVHItemContext& context, bool titleEnabledBefore,
                                                 bool typeChangeEnabled) {
    QVHSummaryItem item;
    if (indexPath.section < 0 || indexPath.section >= data.size() || indexPath.item < 0 ||
        indexPath.item >= data[indexPath.section].size())
        return item;
    const QVariantMap content = data[indexPath.section][indexPath.item].toMap();
    switch (docTypeOf(content)) {
    case kPhoto:
        item.identifier = ContentItemIdentifier::SummaryPhoto;
        break;
    case kCard:
        item.identifier = ContentItemIdentifier::SummaryCard;
        break;
    case kReceipt:
        item.identifier = ContentItemIdentifier::SummaryReceipt;
        break;
    // Takes documents as well as the unknown type 0, so a record with a damaged type still gets a
    // usable row.
    default:
        item.identifier = ContentItemIdentifier::SummaryDoc;
        item.installsMouseChange = true;
        break;
    }
    // Reached only for a path inside the data, so this flag separates a real row from the early
    // return above.
    item.empty = false;
    item.fileInfo = content;
    const bool single = isSingleSelected(content, context);
    // A title being edited survives a reload; every other title field is off.
    item.titleEnabled = single && titleEnabledBefore;
    item.typeChangeShown = single && !context.inTrash && typeChangeEnabled;
    return item;
}

QVHThumbnailItem QVHContentItemChoice::thumbnailItem(const QVHGroupedList& data,
                                                     const QVHIndexPath& indexPath,
                                                     const QVHItemContext& context) {
    QVHThumbnailItem item;
    if (indexPath.section < 0 || indexPath.section >= data.size() || indexPath.item < 0 ||
        indexPath.item >= data[indexPath.section].size())
        return item;
    const QVariantMap d = data[indexPath.section][indexPath.item].toMap();
    item.empty = false;
    item.fileInfo = d;
    const int type = docTypeOf(d);

    // In sync mode neither the thumbnail file nor the icon provider is touched; the picture is
    // only marked as coming from sync.
    if (context.isDataSync) {
        item.picture = QVHThumbnailItem::Picture::FromSync;
    } else {
        const QString thumb = textOf(d, K::thumbnailKey);
        QImage image;
        if (!thumb.isEmpty() && QFileInfo(thumb).isFile()) {
            QImageReader reader(thumb);
            // Applies the orientation stored in the image's metadata; without it, photos taken
            // with a rotated camera would show sideways.
            reader.setAutoTransform(true);
            image = reader.read();
        }
        const QString uti = textOf(d, K::uniformTypeIdKey);
        const auto& icon = fileTypeIconProvider();
        // The first match wins: a decoded thumbnail, then the JPEG icon for a page collection,
        // then the icon of the record's own type. An unreadable thumbnail leaves a null image and
        // so falls through to an icon. With none of the three, the picture keeps its default.
        if (!image.isNull()) {
            item.picture = QVHThumbnailItem::Picture::Thumbnail;
            item.image = image;
            item.defaultTag = false;
        } else if (integerOf(d, K::fileTypeKey) == kFileTypeJpegCollection) {
            item.picture = QVHThumbnailItem::Picture::FileIcon;
            item.image = icon ? icon(QStringLiteral("public.jpeg")) : QImage();
            item.defaultTag = true;
        } else if (d.value(QLatin1String(K::uniformTypeIdKey)).typeId() == QMetaType::QString) {
            item.picture = QVHThumbnailItem::Picture::FileIcon;
            item.image = icon ? icon(uti) : QImage();
            item.defaultTag = true;
        }
    }

    if (!context.isDataSync) {
        item.bFavourite = d.value(QLatin1String(K::isFavoriteKey)).toBool();
        item.favouriteShown = item.bFavourite;
    }
    item.dataSyncStatus = integerOf(d, K::dataSyncStatusKey).value_or(0);
    item.strObjectId = textOf(d, K::objectIdKey);
    // Type 0 is reported as a document, while the local variable keeps 0 for the tests below.
    item.docType = type ? type : kDocument;
    const QVariant card = d.value(QLatin1String(K::businessCardInfoKey));
    if (type == kCard && card.typeId() == QMetaType::QVariantMap) {
        const QVariantMap info = card.toMap();
        item.strAddress = textOf(info, K::addressKey);
        item.strUrl = textOf(info, K::websiteKey);
        item.strMail = textOf(info, K::emailKey);
    }
    item.isFileFavouriteActive = !context.inTrash;
    item.favouriteEnabled = !context.inTrash;

    const bool single = isSingleSelected(d, context);
    const QString title = textOf(d, K::titleKey);
    const auto status = integerOf(d, K::processStatusKey);
    // Captures item by reference; each branch below calls it at most once, so the title and the
    // hidden flag change together.
    auto show = [&](const QString& t) {
        item.strFileTitle = t;
        item.titleListHidden = true;
    };
    // A record without a status counts as finished, but a stored status of 0 has no finished bit
    // and counts as busy.
    if (status && !(*status & PS::finished)) {
        const qint64 ps = *status;
        if (ps & PS::feedbacking) {
            show(text("IDS_State_Feedbacking"));
        } else if (type == kPhoto) {
            show(title);
            // The order of the tests decides the text: feedback first, then photos, which keep
            // their title and stay editable. Progress text is limited to contents neither imported
            // nor from a user folder. A type change shows the plain title unless the AI extraction
            // bit is also set, in which case the AI text appears.
            item.titleEnabled = single;
        } else if (!(ps & PS::fromImport) && !(ps & PS::fromUserFolder) &&
                   ((ps & PS::AIOCRExtracting) || !(ps & PS::fromTypeChange))) {
            if (ps & PS::AIOCRExtracting) {
                item.aiOcrStateShown = true;
                show(text("IDS_OMBRA_AIOCR_Handle_Title"));
            } else if (ps & PS::fromScan) {
                // Until recognition gives a title, a scan is named by its local time: one made at
                // 14:07:09 ends in 140709. Without a scan date the title is empty.
                const auto scanned = scanDateOf(d);
                show(scanned ? QLocale::c().toString(scanned->toLocalTime(), QStringLiteral("yyyyMMddHHmmss"))
                             : QString());
            } else {
                show(text("IDS_State_Recogning"));
            }
        } else {
            show(title);
        }
        // Busy: nothing to favourite or open as a card until it is done.
        if (type == kCard) item.isBussinessCardActive = false;
        item.isFileFavouriteActive = false;
        item.favouriteEnabled = false;
    } else {
        show(title);
        item.titleEnabled = single;
        // The error check is an optional callback, so it is tested before the call; photos skip
        // it.
        if (type != kPhoto && context.hasAIOCRError && context.hasAIOCRError(d)) {
            item.aiOcrImageShown = true;
            item.aiOcrImage = QStringLiteral("icn_caution_r");
        }
        if (type == kCard) item.isBussinessCardActive = true;
    }
    // Uses the raw type, so an unknown type gets the same mouse handling as in summaryItem.
    item.installsMouseChange = type == kDocument || type == 0;
    return item;
}

QVHGroupHeader QVHContentItemChoice::groupHeader(const QVHGroupedList& data, const QString& kind,
                                                 const QVHIndexPath& indexPath,
                                                 const QVHItemContext& context) {
    QVHGroupHeader header;
    const bool outside = indexPath.section < 0 || indexPath.section >= data.size() || indexPath.item < 0 ||
                         indexPath.item >= data[indexPath.section].size();
    // Outside sync mode just the section header kind is served; in sync mode the kind is not
    // looked at.
    if (!context.isDataSync && kind != QLatin1String(ContentElementKind::SectionHeader)) return header;
    if (data.isEmpty() || outside || context.sortKey == QLatin1String(K::titleKey)) return header;

    const QVariantMap d = data[indexPath.section][indexPath.item].toMap();
    // The scan date goes through its own lookup; other sort keys name a record field that is read
    // directly.
    const std::optional<QDateTime> date = context.sortKey == QVHGroupedDataSource::scanDateSortKey()
                                              ? scanDateOf(d)
                                              : dateOf(d.value(context.sortKey));
    const QVariant id = d.value(QLatin1String(K::objectIdKey));
    header.zeroView = false;
    // Membership in the latest scan outranks the date, even if the date is valid. Otherwise the
    // day is taken after conversion to local time: 23:30 UTC shows as the next day in a zone two
    // hours ahead.
    if (!context.isDataSync && id.typeId() == QMetaType::QString &&
        context.scanDataObjectIds.contains(id.toString()))
        header.sectionTitle = text("IDS_SectionTitle_LatestScan");
    else if (date)
        header.sectionTitle = QLocale().toString(date->toLocalTime().date(), QLocale::ShortFormat);
    else
        header.sectionTitle = text("IDS_SectionTitle_DateNotExist");
    return header;
}

} // namespace qv::dazu
