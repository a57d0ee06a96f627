#pragma once

// What the summary and thumbnail collection views show for one content and one section header:
// the item class by document type, the state of the item's title field, buttons and picture, and the
// header's text. The collection view asks for these and applies them to its reused item views.
// Main thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QImage>

#include <functional>

namespace qv::dazu {

// Reuse identifiers of the item and header views.
namespace ContentItemIdentifier {
inline constexpr char SummaryDoc[] = "QVHFileListSummaryDocItemView";
inline constexpr char SummaryPhoto[] = "QVHFileListSummaryPhotoItemView";
inline constexpr char SummaryCard[] = "QVHFileListSummaryCardItemView";
inline constexpr char SummaryReceipt[] = "QVHFileListSummaryReceiptItemView";
inline constexpr char Thumbnail[] = "QVHFileListThumbnailItemView";
inline constexpr char GroupHeader[] = "QVHFileListGroupHeaderView";
} // namespace ContentItemIdentifier

// Element kinds a header request may name.
namespace ContentElementKind {
inline constexpr char SectionHeader[] = "sectionHeader";
inline constexpr char InterItemGapIndicator[] = "interItemGapIndicator";
} // namespace ContentElementKind

// What the views around the items tell about the list being shown.
struct QVHItemContext {
    QStringList selectedIds; // the event view's selected object ids
    bool inTrash = false;
    bool isDataSync = false;
    QString sortKey;
    QStringList scanDataObjectIds; // the latest scans
    // Whether a content has an AI OCR error (none by default).
    std::function<bool(const QVariantMap&)> hasAIOCRError;
};

struct QVHSummaryItem {
    bool empty = true; // a fresh item of the class, nothing filled
    QString identifier = ContentItemIdentifier::SummaryDoc;
    QVariantMap fileInfo;
    bool titleEnabled = false;    // the title field
    bool typeChangeShown = false; // the type-change button
    bool installsMouseChange = false;
};

struct QVHThumbnailItem {
    enum class Picture { None, Thumbnail, FileIcon, FromSync };
    bool empty = true;
    QVariantMap fileInfo;
    Picture picture = Picture::None;
    QImage image;
    bool defaultTag = false; // the picture is a file-type icon
    bool bFavourite = false;
    bool favouriteShown = false;
    bool favouriteEnabled = true;
    bool isFileFavouriteActive = true;
    qint64 dataSyncStatus = 0;
    QString strObjectId;
    int docType = 1;
    QString strAddress, strUrl, strMail;
    bool titleEnabled = false;
    QString strFileTitle;
    bool titleListHidden = false;
    bool aiOcrImageShown = false;
    QString aiOcrImage = QStringLiteral("icn_caution_1");
    bool aiOcrStateShown = false; // the AI OCR state picture, shown while it extracts
    std::optional<bool> isBussinessCardActive;
    bool installsMouseChange = false;
};

struct QVHGroupHeader {
    bool zeroView = true; // a plain view of no size in place of a header
    QString sectionTitle;
};

class QVHContentItemChoice {
public:
    QVHContentItemChoice() = delete;

    // The store's document type 1..4, else 0 (no type).
    static int docTypeOf(const QVariantMap& content);
    // `titleEnabledBefore` and `typeChangeEnabled`: the state the reused item's title field and
    // type-change button have now.
    static QVHSummaryItem summaryItem(const QVHGroupedList& data, const QVHIndexPath& indexPath,
                                      const QVHItemContext& context, bool titleEnabledBefore = false,
                                      bool typeChangeEnabled = true);
    static QVHThumbnailItem thumbnailItem(const QVHGroupedList& data, const QVHIndexPath& indexPath,
                                          const QVHItemContext& context);
    static QVHGroupHeader groupHeader(const QVHGroupedList& data, const QString& kind,
                                      const QVHIndexPath& indexPath, const QVHItemContext& context);
    // The file-type icon of a stored type identifier (the MIME database and the icon theme).
    static std::function<QImage(const QString&)>& fileTypeIconProvider();
};

} // namespace qv::dazu
