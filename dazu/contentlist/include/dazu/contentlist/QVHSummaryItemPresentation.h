#pragma once

// What each summary item shows for its content: a document its title, summary line and processing or
// AI OCR state; a receipt its amount, tax type and category; a business card name, department and job
// title with its map, web and mail buttons; a photo its date and memo; and every item its favourite
// star, type-change button and data-sync button. `QVHSummaryItemFill::fill` turns a content
// dictionary, the sidebar's FolderType and the view modes into a QVHSummaryItemPresentation, a plain
// record that the item views apply; the pointer rules (`mouseOver`, `mouseAway`) give the states the
// buttons take under the pointer and away from it.
//
// Every dictionary value is optional: an absent value or one of another type takes its fallback and
// a fill never fails. A refill of the content the item showed keeps what its state leaves untouched
// (the star without a Boolean favourite value, the title after a feedbacking fill, the receipt lines
// while it is processed); an item bound to another content starts from a fresh record. Pure: every
// outside answer comes in through QVHSummaryViewModes.
//
// An item view applies the record after each fill, hands `syncLook.status` and its content id (none
// when empty) to its QVHDataSyncProgress, and redraws the button with `progressLook` for each
// progress that reports. The data-sync button stays hidden in every pointer and selection state.

#include "dazu/contentlist/QVHDataSyncButtonLook.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/state/Models.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::dazu {

enum class QVHSummaryItemKind { Document, Receipt, Card, Photo };

// Texts and pictures the items show.
namespace SummaryItemText {
inline constexpr char starOn[] = "btn_star_on";
inline constexpr char starOff[] = "btn_star_off";
inline constexpr char toBeNotFavorite[] = "IDS_ToBeNotFavorite_Button_Tooltip";
inline constexpr char toBeFavorite[] = "IDS_ToBeFavorite_Button_Tooltip";
inline constexpr char cautionAIOcr[] = "icn_caution_1";
inline constexpr char cautionAIOcrError[] = "icn_caution_r";
inline constexpr char feedbacking[] = "IDS_State_Feedbacking";
inline constexpr char recognising[] = "IDS_State_Recogning";
inline constexpr char aiOcrTitle[] = "IDS_OMBRA_AIOCR_Handle_Title";
inline constexpr char aiOcrSummary[] = "IDS_OMBRA_AIOCR_Handle_Summary";
inline constexpr char receiptIcon[] = "icn_documenttype_receipt";
inline constexpr char receiptInvoiceIcon[] = "icn_documenttype_receiptinvoice";
inline constexpr char taxTypes[] = "Taxtypes";
inline constexpr char categories[] = "Categorys";
inline constexpr char currencySigns[] = "CurrencySigns";
} // namespace SummaryItemText

// What the fill reads besides the dictionary.
struct QVHSummaryViewModes {
    bool isDataSync = false;  // the main window shows the data-sync view
    bool isCloudMode = false; // cloud-service mode
    bool isDark = false;
    bool isArabic = false;       // the interface runs right to left
    bool isCondorEZRAdd = false; // receipts may be invoices
    // The first preferred language ("ja", "en-GB"); empty when none can be read.
    QString firstLanguage;
    QLocale locale; // the user's locale (separators, short dates)
    // The receipt option lists by slice name; an absent slice gives no texts. None: no shared store.
    std::optional<QHash<QString, QVMetasModel>> optionLists;
    // Geometry of the item's view: its width, the favourite star's and the type-change area's x.
    qreal itemWidth = 0;
    qreal favouriteX = 0;
    qreal typeChangeX = 0;
    bool titleEditing = false; // the title field is being edited
    // Whether a content has an AI OCR error; the progress the registry knows for a content id.
    std::function<bool(const QVariantMap&)> hasAIOCRError;
    std::function<std::optional<double>(const QString&)> currentProgress;
    // Localised texts and the data-sync button's title width (the application's by default).
    std::function<QString(const QString&)> localize;
    std::function<qreal(const QString&)> syncTitleWidth;
    QColor controlTextColor = Qt::black;

    // The application's modes now: user defaults, appearance, direction, the shared store's lists,
    // the registry. Geometry stays zero.
    static QVHSummaryViewModes current();
};

// A text line: its text and whether it is hidden.
struct QVHItemLine {
    QString text;
    bool hidden = false;
    bool operator==(const QVHItemLine&) const = default;
};

// A small button: hidden, enabled, its layer background cleared.
struct QVHItemButton {
    bool hidden = false;
    bool enabled = true;
    bool cleared = false;
    std::optional<qreal> x; // set where the fill places it
    bool operator==(const QVHItemButton&) const = default;
};

// The thumbnail the item asks for, in this order: the file, else the file-type icon, else nothing;
// in the data-sync view the synced-thumbnail loader answers instead.
struct QVHItemPicture {
    bool fromSyncLoader = false;
    QString thumbnailPath;      // empty: none
    QString iconTypeIdentifier; // the stored type's icon ("public.jpeg" for a JPEG collection)
    bool operator==(const QVHItemPicture&) const = default;
};

struct QVHSummaryItemPresentation {
    QVHSummaryItemKind kind = QVHSummaryItemKind::Document;
    QString strObjectID, strContentID;
    bool bFav = false;
    QString strFileTitle;

    // The title field; after a fill never selectable nor editable.
    QString titleText;
    bool titleHidden = false;
    bool titleEnabled = false;
    // The card's title field fitted beside its buttons (18 high): its x where moved, its width.
    std::optional<qreal> titleX, titleWidth;

    // The favourite star: picture and tool tip as last set (empty: as the view was made).
    QString favouriteImage, favouriteToolTip;
    QVHItemButton favourite;
    QVHItemButton typeChange; // the document-type button (its visibility is the owner's)
    bool typeChangeAreaCleared = false;

    QVHItemLine processing{QString(), true};
    bool ocrMarkHidden = true;
    QString aiOcrImage; // the AI OCR mark's picture
    bool aiOcrHidden = true;

    QVHItemButton sync{true, true, false, std::nullopt};
    QVHDataSyncButtonLook syncLook;
    QVHItemPicture picture;
    QString typeIcon; // the document-type icon the fill chooses (receipt)

    // Document.
    QVHItemLine detail;
    QString strFileDetail;
    bool titleListHidden = true;
    // Receipt.
    QVHItemLine amount, taxType, category;
    // Business card.
    QVHItemLine name, department, jobTitle;
    QString strAddress, strUrl, strMail;
    QVHItemButton map{true, true, false, std::nullopt}, url{true, true, false, std::nullopt},
        mail{true, true, false, std::nullopt};
    // Photo.
    QVHItemLine date, memo;

    bool operator==(const QVHSummaryItemPresentation&) const = default;
};

class QVHSummaryItemFill {
public:
    QVHSummaryItemFill() = delete;

    // The record of a freshly made item of the kind (a document's star off, the others' on).
    static QVHSummaryItemPresentation fresh(QVHSummaryItemKind kind);
    // The kind that shows a content of this document type (1 to 4; anything else a document).
    static QVHSummaryItemKind kindOf(const QVariantMap& content);
    // Fills an item of `kind`; `previous` is what the item showed before, kept in part when it showed
    // the same content.
    static QVHSummaryItemPresentation fill(QVHSummaryItemKind kind, const QVariantMap& dictionary,
                                           const FolderType& folderType, const QVHSummaryViewModes& modes,
                                           const QVHSummaryItemPresentation* previous = nullptr);
    // The buttons with the pointer over the item and away from it.
    static QVHSummaryItemPresentation mouseOver(const QVHSummaryItemPresentation& p,
                                                const QVHSummaryViewModes& modes);
    static QVHSummaryItemPresentation mouseAway(const QVHSummaryItemPresentation& p,
                                                const QVHSummaryViewModes& modes);
    // The card's buttons placed after its values, the title fitted beside them.
    static void setIconLocation(QVHSummaryItemPresentation& p, const QVHSummaryViewModes& modes);

    // The data-sync look of the item's status with the modes' appearance, direction and progress.
    static QVHDataSyncLookInputs syncInputs(QVHSummaryItemKind kind, const QString& contentId,
                                            const QVHSummaryViewModes& modes);

    // The card's action buttons by identifier: "btn_map", "btn_url" and "btn_mail" open the card's
    // postal address, web site and mail address through `open` (the shared link helpers by default,
    // which refuse text that would add to the address and report their own failures); true when the
    // identifier named one of them. An empty value is never opened.
    struct CardLinks {
        std::function<void(const QString&)> map, url, mail;
    };
    static bool cardButtonClicked(const QString& identifier, const QVHSummaryItemPresentation& p,
                                  const CardLinks& open = {});

    // Receipts: the option text of a code in a list; none without a match or store.
    static std::optional<QString> optionText(const QVHSummaryViewModes& modes, const char* slice,
                                             const QString& code);
    // The amount in the item's pattern: "#,##0" for yen and won on a Japanese or Korean system,
    // "#,##0.00" otherwise, grouped by the locale, "-" before negatives; none for a non-finite amount.
    static std::optional<QString> formatAmount(double amount, const QString& currency,
                                               const QString& firstLanguage, const QLocale& locale);
};

} // namespace qv::dazu
