/*
 * Shows a list of contents as up to four stacked tables, one per document type, inside a single
 * scroll view with a pinned copy of the current section's header. ListViewController splits the
 * contents by type and hands each part to a BaseListViewTableController, which sorts it by the
 * column rules in QVHDetailColumns and fills its model. A table's selection travels back through
 * handleSelectionChanged to sectionSelected, which stores the ids, clears the other sections and
 * posts the change. The stored id list is the shared state: setContentData narrows it to one
 * section before the sections read it. Column layouts have to be restored before anything is
 * saved, so saving does nothing until then.
 */
#include "dazu/contentlist/QVHDetailList.h"

#include "ContentValues.h"
#include "DetailListSettings.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Options.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/contentlist/QVHCardReceiptExport.h"
#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHContentDrag.h"
#include "dazu/contentlist/QVHContentViewWiring.h"
#include "dazu/contentlist/QVHDataSyncButtonLook.h"
#include "dazu/contentlist/QVHDataSyncCommands.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/QVHSelectionRecords.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Restricted.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace qv::dazu {

namespace {

namespace K = db::ItemKey::Text;
namespace P = DetailPlistKey;
namespace N = SelectionNotification;
// The key is data shared through QVHSelectionDefaults, so its spelling must stay as it is: a
// corrected spelling would read and write a different entry.
constexpr char kSelectedContens[] = "SelectedContens";
// These strings are compared with the action type handed to setContentData. Search and file sync
// may select the first row when nothing is stored, search also leaves the keyboard focus where it
// is, and favourite switches off scrolling to the selection.
constexpr char kSearchAction[] = "##ActionType-File-search##";
constexpr char kSyncFilesAction[] = "##ActionType-File-getSyncfiles##";
constexpr char kFavoriteAction[] = "##ActionType-File-favorite##";
// The height of a row's text and of the section header.
constexpr int kRowHeight = 22;
// scrollToSelection tests against a literal 26 for the strip the pinned header covers, so the two
// numbers have to change together.
constexpr int kSectionHeaderHeight = 26;
// Both widths reappear as numbers in allowance(): 40 for documents, 142 for cards, and 98 for
// photos, which is this 40 plus the 58 of the thumbnail column.
constexpr int kButtonColumnWidth = 40;
constexpr int kCardButtonColumnWidth = 142;

// Builds the dotted form "info.key" that valueAtKeyPath resolves step by step. The same text
// serves as a column's identity for sorting and is what the stored sort record holds.
QString path(const char* info, const char* key) {
    return QLatin1String(info) + QLatin1Char('.') + QLatin1String(key);
}

// The localizer is asked for at each call and not kept, so a text made later follows whichever
// localizer is set by then.
QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The underscore matters: "Tax", "TaxType" and "TaxCategory" are ordinary receipt columns, while
// the five slots such as "Tax_GST" take their names and visibility from the tax settings.
bool isTaxSlot(const QString& identifier) {
    return identifier.startsWith(QLatin1String("Tax_"));
}

// A column's header and menu text: the localised title, a tax slot's own name.
QString columnTitle(const QVHDetailColumn& c) {
    // Button columns have no title key and get an empty header. The photo column has a key but is
    // left blank here too, so columnMenu fetches its text directly.
    if (c.titleKey.isEmpty() || c.identifier == QLatin1String(DetailColumnId::PhotoUrl)) return {};
    if (isTaxSlot(c.identifier)) return c.titleKey;
    return routesLocalizer()(c.titleKey);
}

Defaults* defaults() {
    return Defaults::standard();
}

// Posts without a sender and wraps the payload in a map under one fixed key, the form in which
// every notification sent through this helper arrives.
void post(const char* name, const QVariant& object) {
    NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr,
                                             {{QLatin1String(N::object), object}});
}

void postSelectCount(qint64 count) {
    post(N::updateContentSelState, QVariantMap{{QLatin1String(N::selectCount), count}});
}

// The selection shared by the home application's views, through its in-memory mirror; absent or
// mistyped counts as empty.
QStringList storedSelection() {
    return QVHSelectionDefaults::shared().ids(QLatin1String(kSelectedContens));
}

void storeSelection(const QStringList& ids) {
    QVHSelectionDefaults::shared().setIds(QLatin1String(kSelectedContens), ids);
}

QString objectIdOf(const QVariantMap& content) {
    return values::textOf(content, K::objectIdKey);
}

enum class RowGlyph { star, starFilled, mail, url, map };

// The pictures of the row buttons, drawn once per appearance.
QImage rowGlyph(RowGlyph kind) {
    const bool dark = QVHCommon::isDarkMode();
    // 36 pixels at a device ratio of 2 give an 18 by 18 drawing area, so all coordinates below lie
    // between 0 and 18.
    QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = dark ? QColor(200, 200, 200) : QColor(110, 110, 110);
    p.setPen(QPen(ink, 1.2));
    switch (kind) {
    case RowGlyph::star:
    case RowGlyph::starFilled: {
        QPainterPath star;
        // Ten points 36 degrees apart alternate between the outer radius 7.5 and the inner radius
        // 3.2. Point 0 lies at 90 degrees, giving (9, 9.5 - 7.5) = (9, 2), the top tip; the sine
        // is subtracted because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.2 : 7.5;
            const double a = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(9 + r * std::cos(a), 9.5 - r * std::sin(a));
            // The first point has to open the path; a line drawn first would start at the path's
            // default origin (0, 0) and spoil the outline.
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        if (kind == RowGlyph::starFilled) {
            p.setPen(QPen(QColor(226, 170, 0), 1));
            p.setBrush(QColor(250, 196, 20));
        }
        p.drawPath(star);
        break;
    }
    case RowGlyph::mail:
        p.drawRect(QRectF(3, 5, 12, 8));
        p.drawPolyline(QPolygonF({QPointF(3, 5), QPointF(9, 10), QPointF(15, 5)}));
        break;
    case RowGlyph::url:
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawEllipse(QRectF(6.5, 3, 5, 12));
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        break;
    case RowGlyph::map: {
        QPainterPath pin;
        pin.moveTo(9, 16);
        pin.cubicTo(3, 9, 4, 2, 9, 2);
        pin.cubicTo(14, 2, 15, 9, 9, 16);
        p.drawPath(pin);
        p.drawEllipse(QPointF(9, 7), 2, 2);
        break;
    }
    }
    return image;
}

// The picture of a photo whose thumbnail cannot be read: a grey landscape in a frame.
QImage photoPlaceholder() {
    // Built on the first call and reused from then on. Returning it by value is cheap because
    // QImage shares its pixels until one of the copies is changed.
    static const QImage picture = [] {
        QImage image(48, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 236, 236));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 190, 190));
        p.drawPolygon(
            QPolygonF({QPointF(6, 30), QPointF(18, 14), QPointF(28, 26), QPointF(34, 20), QPointF(42, 30)}));
        p.drawEllipse(QPointF(34, 10), 4, 4);
        return image;
    }();
    return picture;
}

// The content is being processed: its processing state lacks the finished bit.
bool isInProcessing(const QVariantMap& content) {
    // Content without a state counts as not being processed, while a state of 0 counts as in
    // processing because the bit is missing. For example 0x80000001 is finished and 0x00000001 is
    // not.
    const std::optional<qint64> state = values::integerOf(content, K::processStatusKey);
    return state && !(*state & 0x80000000LL);
}

// The tag is the number the column menu uses to find the column; it need not equal the column's
// position. The share is a fraction of the free width and is used only when no layout has been
// stored yet.
QVHDetailColumn data(const char* id, const char* titleKey, QString keyPath, int tag, bool visible = false,
                     double share = 0, QVHDetailCompare compare = QVHDetailCompare::localized) {
    QVHDetailColumn c;
    c.identifier = QLatin1String(id);
    c.titleKey = QLatin1String(titleKey);
    c.keyPath = std::move(keyPath);
    c.tag = tag;
    c.visibleByDefault = visible;
    c.defaultShare = share;
    c.compare = compare;
    return c;
}

// A button column gets no title, key path or tag here. Without a key path it shows no text and
// cannot be sorted by; its cell is drawn by fillCell.
QVHDetailColumn button(const char* id, bool visible) {
    QVHDetailColumn c;
    c.identifier = QLatin1String(id);
    c.visibleByDefault = visible;
    c.compare = QVHDetailCompare::plain;
    return c;
}

// These names become part of the defaults keys for layout, sort order and section state as well as
// of object names. Changing one, such as the plural "Photos", would leave the user's stored
// settings unread.
QString tableName(QVHDetailTableKind kind) {
    switch (kind) {
    case QVHDetailTableKind::document:
        return QStringLiteral("Doc");
    case QVHDetailTableKind::card:
        return QStringLiteral("Card");
    case QVHDetailTableKind::receipt:
        return QStringLiteral("Receipt");
    case QVHDetailTableKind::photo:
        return QStringLiteral("Photos");
    }
    return {};
}

// Accepts only values that are stored as numbers. Text such as "12", booleans, missing values, NaN
// and infinity all give no result, so callers can treat a result as usable for arithmetic and
// comparison.
std::optional<double> finiteNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

// The rows of one section: the shown texts made by the column's rule.
class QVHDetailTableModel : public QVHFileListTableModel {
public:
    // The definitions are copied, so later title changes made by refreshTaxColumns in the section
    // do not reach this copy. That is harmless to data(), which needs the identifier, key path and
    // compare rule but not the title; the visible title is set through setColumnTitle.
    QVHDetailTableModel(QVHDetailTableKind kind, const QList<QVHDetailColumn>& columns, QObject* parent)
        : QVHFileListTableModel(parent), kind_(kind), defs_(columns) {}
    // Only the display text is made here. Other roles, an invalid index and a column beyond the
    // definitions go to the base model.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.column() >= defs_.size())
            return QVHFileListTableModel::data(index, role);
        const QVHDetailColumn& c = defs_[index.column()];
        // Button columns, the photo column and the receipt type column have no key path and show
        // no text.
        if (c.keyPath.isEmpty()) return {};
        const QVariantMap content = contentAt(index.row());
        // A present but empty processing text still wins over the stored value: the cell is then
        // deliberately blank, whereas an absent one lets the normal text through.
        if (const std::optional<QString> shown = QVHDetailColumns::processingText(kind_, c, content))
            return *shown;
        return QVHDetailColumns::displayText(c, content);
    }

private:
    QVHDetailTableKind kind_;
    QList<QVHDetailColumn> defs_;
};

} // namespace

// ---- columns, layout and sort order ----

namespace QVHDetailColumns {

// The order of this list is a contract. A column's position is its model column and its logical
// header section, and code here and in the section addresses receipt columns by number (10 to 14
// for the tax slots). A column inserted in the middle shifts those numbers, so they must be
// adjusted with it. The invoice flag changes a title, the default widths and one default
// visibility, but neither order nor tags.
QList<QVHDetailColumn> columns(QVHDetailTableKind kind, bool invoice) {
    using C = QVHDetailCompare;
    const QString scanDate = path(K::scanInfoKey, K::createDateKey);
    QList<QVHDetailColumn> out;
    switch (kind) {
    case QVHDetailTableKind::card: {
        const auto card = [](const char* key) { return path(K::businessCardInfoKey, key); };
        out = {data("Name", "IDS_tablecard_name", card(K::fullNameKey), 0, true, 0.25),
               data("NameKana", "IDS_tablecard_namekana", card(K::fullNameKanaKey), 1),
               data("Company", "IDS_tablecard_company", card(K::companyKey), 2, true, 0.5),
               data("CompanyKana", "IDS_tablecard_companykana", card(K::companyKanaKey), 3),
               data("Department", "IDS_tablecard_department", card(K::departmentKey), 4, true, 0.25),
               data("JobTitle", "IDS_tablecard_jobtitle", card(K::jobTitleKey), 5),
               data("ZIP", "IDS_tablecard_zip", card(K::zipCodeKey), 6),
               data("Address", "IDS_tablecard_address", card(K::addressKey), 7),
               data("Country", "IDS_tablecard_country", card(K::regionKey), 8, false, 0, C::region),
               data("Tel.", "IDS_tablecard_tel", card(K::phoneNumberKey), 9),
               data("Fax", "IDS_tablecard_fax", card(K::faxNumberKey), 10),
               data("Mobile", "IDS_tablecard_mobile", card(K::mobilePhoneKey), 11),
               data("E-mail", "IDS_tablecard_email", card(K::emailKey), 12),
               data("URL", "IDS_tablecard_url", card(K::websiteKey), 13),
               data("Date", "IDS_tablecard_date", card(K::cardDateKey), 14, false, 0, C::plain),
               data("ScanDate", "IDS_Metabasic_scandate", scanDate, 15, false, 0, C::plain)};
        // A required column stays visible: restoreLayout overrides a stored hidden mark, the menu
        // entry is greyed and setColumnHidden refuses to hide it.
        out[0].required = out[2].required = true;
        // Kana columns remain in the table in every setup; the mark only decides whether
        // columnMenu offers them.
        out[1].kanaOnly = out[3].kanaOnly = true;
        break;
    }
    case QVHDetailTableKind::document:
        out = {data("Title", "IDS_tabledoc_title", QLatin1String(K::titleKey), 0, true, 0.75),
               data("DocumentMemo", "IDS_Metadoc_memo", path(K::documentInfoKey, K::documentMemoKey), 1),
               data("Date", "IDS_tabledoc_date", path(K::documentInfoKey, K::documentDateKey), 2, true, 0.25,
                    C::plain),
               data("ScanDate", "IDS_Metabasic_scandate", scanDate, 3, false, 0, C::plain)};
        out[0].required = true;
        break;
    case QVHDetailTableKind::photo:
        // The thumbnail has a title for the menu but an empty key path, since its cell is a
        // picture filled by fillCell and not a text.
        out = {data(DetailColumnId::PhotoUrl, "IDS_tablephotos_Thumbnail", QString(), 0, true),
               data("Title", "IDS_tablephotos_title", QLatin1String(K::titleKey), 1, true, 0.75),
               data("Date", "IDS_tablephotos_date", path(K::photoInfoKey, K::photoDateKey), 2, true, 0.25,
                    C::plain),
               data("ScanDate", "IDS_Metabasic_scandate", scanDate, 3, false, 0, C::plain)};
        out[0].required = out[1].required = out[2].required = true;
        out[0].defaultWidth = 58;
        break;
    case QVHDetailTableKind::receipt: {
        const auto r = [](const char* key) { return path(K::receiptInfoKey, key); };
        // Position and tag part ways after index 9: the tax slots sit at 10 to 14 with tags 21 to
        // 25, so PaymentMethod has index 15 but tag 10. Use the position for header and model
        // calls and the tag for the menu.
        out = {data("Vendor", "IDS_tablereceipt_vendor", r(K::vendorKey), 0, true),
               data("Vendorkana", "IDS_tablereceipt_vendorkana", r(K::vendorKanaKey), 1),
               data("TaxType", "IDS_tablereceipt_taxtype", r(K::taxTypeKey), 2),
               data("TaxCategory", "IDS_tablereceipt_taxcategory", r(K::taxCategoryKey), 3),
               data("Category", "IDS_tablereceipt_category", r(K::categoryKey), 4),
               data("Subcategory", "IDS_tablereceipt_subcategory", r(K::subcategoryKey), 5),
               data("ReceiptDate", invoice ? "IDS_tablereceiptinvoice_date" : "IDS_tablereceipt_date",
                    r(K::receiptDateKey), 6, true, 0, C::plain),
               data("Currency", "IDS_tablereceipt_currency", r(K::currencySignKey), 7),
               data("Amount", "IDS_tablereceipt_amount", r(K::amountKey), 8, true, 0, C::amount),
               data("Tax", "IDS_tablereceipt_tax", r(K::taxKey), 9, true, 0, C::amount),
               data("Tax_GST", "IDS_tablereceipt_tax_gst", r(K::gstKey), 21, false, 0, C::amount),
               data("Tax_PST", "IDS_tablereceipt_tax_pst", r(K::pstKey), 22, false, 0, C::amount),
               data("Tax_HST", "IDS_tablereceipt_tax_hst", r(K::hstKey), 23, false, 0, C::amount),
               data("Tax_QST", "IDS_tablereceipt_tax_qst", r(K::qstKey), 24, false, 0, C::amount),
               data("Tax_Other", "IDS_tablereceipt_tax_other", r(K::othertaxKey), 25, false, 0, C::amount),
               data("PaymentMethod", "IDS_tablereceipt_paymentmethod", r(K::paymentMethodKey), 10, true),
               data("CardType", "IDS_tablereceipt_cardtype", r(K::cardTypeKey), 11),
               data("CardNumber", "IDS_tablereceipt_cardnumber", r(K::cardNumberKey), 12),
               data("ScanDate", "IDS_Metabasic_scandate", scanDate, 13, false, 0, C::plain),
               data("Refno", "IDS_Metareceipt_Refno", r(K::refnumKey), 14),
               data("Terms", "IDS_MetaInvoice_Terms", r(K::termsKey), 15),
               data("Duedate", "IDS_MetaInvoice_Duedate", r(K::duedateKey), 16),
               data("PaymentAccout", "IDS_Metareceipt_PaymentAccount", r(K::paymentAccountKey), 17),
               data("RecType", "IDS_Metareceipt_Type", r(K::descriptionKey), 18, invoice),
               data("Description", "IDS_Metareceipt_Description", r(K::descriptionKey), 19),
               data("Comments", "IDS_Metareceipt_comments", r(K::commentsKey), 20)};
        // The numbers are positions in the list above, not tags; 15 is PaymentMethod. These
        // columns store an option's code, and the slice names the option list in which optionName
        // finds its text. Category and Subcategory share one slice because subcategories are
        // children of the categories.
        const struct {
            int index;
            const char* slice;
        } lookups[] = {{0, "Vendors"},         {2, "Taxtypes"},   {3, "TaxCategorys"},
                       {4, "Categorys"},       {5, "Categorys"},  {7, "CurrencySigns"},
                       {15, "PaymentMethods"}, {16, "CardTypes"}, {17, "CardNumbers"}};
        for (const auto& l : lookups) {
            out[l.index].compare = C::lookup;
            out[l.index].optionSlice = QLatin1String(l.slice);
        }
        // The parent path tells displayText and sortedOrder which category code to search under,
        // so one subcategory code may mean different things in different categories.
        out[5].parentKeyPath = r(K::categoryKey);
        // The receipt type is not stored by this store's receipts: the column shows nothing.
        out[23].keyPath.clear();
        out[0].required = out[6].required = out[8].required = true;
        out[1].kanaOnly = true;
        // The tax slots are titled by the user's tax settings.
        const std::array<detailsettings::TaxColumn, 5> taxes = detailsettings::taxColumns();
        // Entry i of the settings belongs to column 10 + i, so the order of the two lists has to
        // agree. The name takes the place of the localisation key, and columnTitle shows it
        // untranslated.
        for (int i = 0; i < 5; ++i)
            out[10 + i].titleKey = taxes[size_t(i)].name;
        // Receipts have no share of the free width, so their default-visible columns start at a
        // fixed width, somewhat narrower with the invoice setting. Hidden columns keep the default
        // width of the column type.
        const double width = invoice ? 100 : 120;
        for (QVHDetailColumn& c : out)
            if (c.visibleByDefault) c.defaultWidth = width;
        break;
    }
    }
    // In data-sync mode the star column starts hidden except for cards, whose button column also
    // holds the mail, web and map links. The sync column starts hidden in every table.
    const bool dataSync = isDataSync();
    out << button(DetailColumnId::imagebutton, !(dataSync && kind != QVHDetailTableKind::card))
        << button(DetailColumnId::syncbutton, false);
    // Two columns were appended just above, so the last but one is the image button column. Cards
    // need the wider value for four buttons in place of a single star.
    out[out.size() - 2].defaultWidth =
        kind == QVHDetailTableKind::card ? kCardButtonColumnWidth : kButtonColumnWidth;
    return out;
}

// Gives -1 for an unknown identifier. The column list is built afresh for each call, and the
// invoice flag can be left out because tags do not depend on it.
int tagWithIdentifier(QVHDetailTableKind kind, const QString& identifier) {
    for (const QVHDetailColumn& c : columns(kind))
        if (c.identifier == identifier) return c.tag;
    return -1;
}

// The width set aside before the shares are handed out on a first start: the button column for
// cards (142) and documents (40), the button column plus the thumbnail for photos (40 + 58 = 98).
// Receipts use no shares and so need none.
double allowance(QVHDetailTableKind kind) {
    switch (kind) {
    case QVHDetailTableKind::card:
        return 142;
    case QVHDetailTableKind::document:
        return 40;
    case QVHDetailTableKind::photo:
        return 98;
    case QVHDetailTableKind::receipt:
        return 0;
    }
    return 0;
}

// Newest key first. Reading walks the list until a usable record turns up, so layouts under older
// keys still load, while saving writes only the first key. Data-sync mode has a single key of its
// own and so leaves the normal layout alone.
QStringList layoutKeys(QVHDetailTableKind kind, bool dataSync) {
    const QString base = tableName(kind) + QStringLiteral("TableViewInfo");
    if (dataSync) return {base + QStringLiteral("_DataSync")};
    if (kind == QVHDetailTableKind::receipt)
        return {base + QStringLiteral("_V5"), base + QStringLiteral("_V4"), base + QStringLiteral("_V3"),
                base + QStringLiteral("_V2"), base};
    return {base + QStringLiteral("_V3"), base + QStringLiteral("_V2"), base};
}

QString disclosureKey(QVHDetailTableKind kind) {
    return QStringLiteral("DetailListSectionState_") + tableName(kind);
}

// Derived from the layout keys by replacing the middle part, so both lists have the same
// generations in the same order: "CardTableViewInfo_V3" becomes "CardTableViewSortInfo_V3".
QStringList sortKeys(QVHDetailTableKind kind, bool dataSync) {
    QStringList keys = layoutKeys(kind, dataSync);
    for (QString& key : keys)
        key.replace(QStringLiteral("TableViewInfo"), QStringLiteral("TableViewSortInfo"));
    return keys;
}

// A value counts only if it is a list made up entirely of maps; anything else is passed over for
// the next older key. An empty list meets that test and ends the search, and callers then treat it
// as no stored layout.
QVariant firstStoredList(const QStringList& keys) {
    for (const QString& key : keys) {
        const QVariant v = defaults()->value(key);
        if (v.typeId() != QMetaType::QVariantList) continue;
        const QVariantList list = v.toList();
        if (std::all_of(list.begin(), list.end(),
                        [](const QVariant& e) { return e.typeId() == QMetaType::QVariantMap; }))
            return v;
    }
    return {};
}

// The counterpart for sort records, which are single maps. An invalid variant means that no key
// held one.
QVariant firstStoredMap(const QStringList& keys) {
    for (const QString& key : keys) {
        const QVariant v = defaults()->value(key);
        if (v.typeId() == QMetaType::QVariantMap) return v;
    }
    return {};
}

// Turns stored records into a complete layout in visual order. Each known column appears once:
// unknown and repeated records are dropped, and columns without a record are added with their
// defaults. applyLayout relies on this completeness when it uses list positions as target
// positions.
QList<QVHDetailColumnState> restoreLayout(const QList<QVHDetailColumn>& columns, const QVariant& stored,
                                          double width, bool invoice) {
    Q_UNUSED(invoice);
    const QVariantList records = stored.toList();
    QList<QVHDetailColumnState> out;
    // With nothing stored, the definitions' own order, widths and visibility are used. The section
    // then replaces some of these widths by shares of the free room.
    if (records.isEmpty()) {
        for (const QVHDetailColumn& c : columns)
            out << QVHDetailColumnState{c.identifier, c.defaultWidth, !c.visibleByDefault};
        return out;
    }
    // Each record repeats the table width at saving time, so the first one is enough. Widths
    // shrink in proportion for a narrower view but do not grow for a wider one: saved at 1000 and
    // shown at 800, a column of 250 becomes 200; shown at 1200 it stays 250.
    std::optional<double> total = finiteNumber(records.first().toMap().value(QLatin1String(P::Totalsize)));
    const double scale = total && *total > 0 && width > 0 && width <= *total ? width / *total : 1.0;
    struct Placed {
        QVHDetailColumnState state;
        qint64 index;
        int order;
    };
    QList<Placed> placed;
    QStringList seen;
    for (const QVariant& record : records) {
        const QVariantMap m = record.toMap();
        const QString id = m.value(QLatin1String(P::ItemName)).toString();
        const auto known = std::find_if(columns.begin(), columns.end(),
                                        [&](const QVHDetailColumn& c) { return c.identifier == id; });
        // A column removed since the record was saved is ignored, and of two records with the same
        // name the first one counts.
        if (known == columns.end() || seen.contains(id)) continue;
        seen << id;
        // Starts from the definition and lets only well-formed stored values override it, so a
        // damaged record costs that one setting and not the whole column.
        QVHDetailColumnState s{id, known->defaultWidth, !known->visibleByDefault};
        if (const std::optional<double> w = finiteNumber(m.value(QLatin1String(P::ItemSize))); w && *w > 0)
            s.width = *w * scale;
        if (m.value(QLatin1String(P::isHidden)).typeId() == QMetaType::Bool)
            s.hidden = m.value(QLatin1String(P::isHidden)).toBool();
        // These two rules come after the stored mark has been read because they must beat it: a
        // required column is visible again, and the sync column starts hidden whatever was saved.
        if (known->required) s.hidden = false;
        if (id == QLatin1String(DetailColumnId::syncbutton)) s.hidden = true;
        // A missing, negative or too large index becomes columns.size(), which is greater than any
        // valid index, so such a column sorts behind the properly placed ones.
        const std::optional<qint64> index = asInteger(m.value(QLatin1String(P::Index)));
        placed << Placed{s, index && *index >= 0 && *index < columns.size() ? *index : columns.size(),
                         int(placed.size())};
    }
    // The sort must be stable: records with equal indices, including those sent to the end, then
    // keep the order in which they were stored.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.index < b.index; });
    for (const Placed& p : placed)
        out << p.state;
    // Columns the record does not mention, such as ones introduced after it was saved, follow the
    // placed ones and take their default width and visibility.
    for (const QVHDetailColumn& c : columns)
        if (!seen.contains(c.identifier))
            out << QVHDetailColumnState{c.identifier, c.defaultWidth, !c.visibleByDefault};
    // The button columns end the table.
    for (const char* id : {DetailColumnId::imagebutton, DetailColumnId::syncbutton}) {
        const auto it = std::find_if(out.begin(), out.end(), [&](const QVHDetailColumnState& s) {
            return s.identifier == QLatin1String(id);
        });
        if (it == out.end()) continue;
        // The state is copied before the erase because erasing invalidates the iterator. Handling
        // the image button first and the sync button second leaves the sync button in last place.
        const QVHDetailColumnState s = *it;
        out.erase(it);
        out << s;
    }
    return out;
}

// Writes what restoreLayout reads. The index is the visual position, not the column's position in
// the definitions, and the table width is repeated in each record so that widths can be scaled
// later.
QVariantList layoutRecord(const QList<QVHDetailColumnState>& layout, double width) {
    QVariantList out;
    for (int i = 0; i < layout.size(); ++i)
        out << QVariantMap{{QLatin1String(P::ItemName), layout[i].identifier},
                           {QLatin1String(P::ItemSize), layout[i].width},
                           {QLatin1String(P::Index), qint64(i)},
                           {QLatin1String(P::isHidden), layout[i].hidden},
                           {QLatin1String(P::Totalsize), width}};
    return out;
}

// The flag means ascending: cards run by company and receipts by vendor from the start of the
// alphabet, documents and photos by date with the newest first.
QVHDetailSort defaultSort(QVHDetailTableKind kind) {
    switch (kind) {
    case QVHDetailTableKind::card:
        return {path(K::businessCardInfoKey, K::companyKey), true};
    case QVHDetailTableKind::document:
        return {path(K::documentInfoKey, K::documentDateKey), false};
    case QVHDetailTableKind::photo:
        return {path(K::photoInfoKey, K::photoDateKey), false};
    case QVHDetailTableKind::receipt:
        return {path(K::receiptInfoKey, K::vendorKey), true};
    }
    return {};
}

// The name in a sort record is a key path, although layout records use the same map key for a
// column identifier. A record with a missing name, a wrong type or an unknown path falls back to
// the default order.
QVHDetailSort restoreSort(QVHDetailTableKind kind, const QList<QVHDetailColumn>& columns,
                          const QVariant& stored) {
    const QVariantMap m = stored.toMap();
    const QVariant name = m.value(QLatin1String(P::ItemName));
    const QVariant ascending = m.value(QLatin1String(P::ascendingSort));
    if (name.typeId() != QMetaType::QString || ascending.typeId() != QMetaType::Bool)
        return defaultSort(kind);
    // The path must still belong to a column that can be sorted. The empty check keeps an empty
    // stored name from matching the button columns, which have an empty path too.
    const bool known = std::any_of(columns.begin(), columns.end(), [&](const QVHDetailColumn& c) {
        return !c.keyPath.isEmpty() && c.keyPath == name.toString();
    });
    if (!known) return defaultSort(kind);
    return {name.toString(), ascending.toBool()};
}

QVariantMap sortRecord(const QVHDetailSort& sort) {
    return {{QLatin1String(P::ItemName), sort.keyPath}, {QLatin1String(P::ascendingSort), sort.ascending}};
}

// Picks the text by the column's compare rule first and by the value's type second. A missing
// value, or one of a type not listed below, gives an empty cell.
QString displayText(const QVHDetailColumn& column, const QVariantMap& content) {
    const QVariant value = QVHFileListTableModel::valueAtKeyPath(content, column.keyPath);
    if (column.compare == QVHDetailCompare::region && value.typeId() == QMetaType::QString)
        return cardCountryDisplayName(value.toString());
    if (column.compare == QVHDetailCompare::amount) {
        // A missing or non-numeric amount leaves the cell blank and does not show 0, which would
        // look like a real amount.
        const std::optional<double> d = finiteNumber(value);
        if (!d) return {};
        // The currency comes from the same receipt because amountText uses it to decide on
        // decimals. The sign itself is not added to the text; it has a column of its own.
        const QVariant currency =
            QVHFileListTableModel::valueAtKeyPath(content, path(K::receiptInfoKey, K::currencySignKey));
        return amountText(*d, currency.typeId() == QMetaType::QString ? currency.toString() : QString(),
                          qv::appkit::firstPreferredLanguage(), QLocale());
    }
    // The stored value is a code, and the cell shows the option's name. If no name is found, the
    // cell stays empty, while sortedOrder still places such a row by its code.
    if (column.compare == QVHDetailCompare::lookup) {
        if (value.typeId() != QMetaType::QString) return {};
        QString parent;
        if (!column.parentKeyPath.isEmpty())
            parent = QVHFileListTableModel::valueAtKeyPath(content, column.parentKeyPath).toString();
        return optionName(column.optionSlice, value.toString(), parent).value_or(QString());
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    // The time of day is dropped and the date follows the user's locale, so two rows may read the
    // same and still sort differently by their full time.
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // The 'g' format with 12 digits drops trailing zeros, so a double 3.0 reads "3", and very
        // large values switch to exponent notation.
        return QLocale().toString(value.toDouble(), 'g', 12);
    default:
        return {};
    }
}

// Distinguishes three outcomes: no result means that the stored value is shown, an empty text
// means a deliberately blank cell, and any other text describes the state. Receipts, photos and
// finished contents give no result. The checks run in order of priority, because several state
// bits may be set at once.
std::optional<QString> processingText(QVHDetailTableKind kind, const QVHDetailColumn& column,
                                      const QVariantMap& content) {
    if (kind != QVHDetailTableKind::card && kind != QVHDetailTableKind::document) return std::nullopt;
    if (!isInProcessing(content)) return std::nullopt;
    using S = db::QVContentProcessStatus;
    const qint64 state = values::integerOf(content, K::processStatusKey).value_or(0);
    const auto has = [state](qint64 bit) { return (state & bit) != 0; };
    const bool card = kind == QVHDetailTableKind::card;
    // Only the leading column speaks for the row while it is processed; the others go blank so
    // that half-recognised values do not appear.
    if (column.identifier != QLatin1String(card ? "Name" : "Title")) return QString();
    if (has(S::feedbacking)) return text("IDS_State_Feedbacking");
    if (card) {
        if (has(S::AIOCRExtracting)) return text("IDS_OMBRA_AIOCR_Handle_Title");
        // The text extraction state was tested before this, so a card that carries both that bit
        // and one of these origins still shows the extraction text. With an origin alone the name
        // stays blank.
        if (has(S::fromScan) || has(S::fromImport) || has(S::fromTypeChange) || has(S::fromUserFolder))
            return QString();
        return text("IDS_State_Recogning");
    }
    // Documents from these sources keep the title they already have. A type change counts only
    // without the extraction bit, while an import or a user folder wins even when that bit is set.
    if (has(S::fromImport) || (has(S::fromTypeChange) && !has(S::AIOCRExtracting)) || has(S::fromUserFolder))
        return values::textOf(content, K::titleKey);
    if (has(S::AIOCRExtracting)) return text("IDS_OMBRA_AIOCR_Handle_Title");
    if (has(S::fromScan)) {
        // A scanned document is titled by its scan time until it is recognised.
        const QVariant date =
            QVHFileListTableModel::valueAtKeyPath(content, path(K::scanInfoKey, K::createDateKey));
        if (date.typeId() != QMetaType::QDateTime) return QString();
        // A fixed locale keeps digits and layout the same for all users: a scan of 5 March 2024 at
        // 14:07:09 reads "20240305140709".
        return QLocale(QStringLiteral("en_US_POSIX"))
            .toString(date.toDateTime(), QStringLiteral("yyyyMMddHHmmss"));
    }
    return text("IDS_State_Recogning");
}

// Resolves an option code to its shown name. No result means that the option list is unavailable,
// the code is not in it, or its name is not a text; the callers choose their own fallback.
std::optional<QString> optionName(const QString& slice, const QString& code, const QString& parentCode) {
    // In data-sync mode the code itself is returned as the name without consulting the option
    // lists. The first test is needed because calling an empty std::function throws.
    if (commandContext().isDataSync && commandContext().isDataSync()) return code;
    const CardReceiptExportContext& c = cardReceiptExportContext();
    const std::optional<QVariantList> options = c.optionRecords ? c.optionRecords(slice) : std::nullopt;
    if (!options) return std::nullopt;
    // Returns the first option whose code is a text equal to the wanted one. Codes of another type
    // do not match even if they would read the same when converted.
    const auto find = [](const QVariantList& list, const QString& wanted) -> std::optional<QVariantMap> {
        for (const QVariant& o : list) {
            const QVariantMap option = values::recordOf(o);
            const QVariant c = option.value(db::QVOptionsKey::code);
            if (c.typeId() == QMetaType::QString && c.toString() == wanted) return option;
        }
        return std::nullopt;
    };
    std::optional<QVariantMap> match;
    if (parentCode.isEmpty()) {
        match = find(*options, code);
    } else {
        // A subcategory is looked for under categories of the parent's code only.
        for (const QVariant& o : *options) {
            const QVariantMap category = values::recordOf(o);
            const QVariant c = category.value(db::QVOptionsKey::code);
            if (c.typeId() != QMetaType::QString || c.toString() != parentCode) continue;
            const QVariant children = category.value(db::QVOptionsKey::children);
            if (children.typeId() != QMetaType::QVariantList) continue;
            // The search goes on after a category without the wanted child. If two categories
            // carry the parent's code and only the second has the subcategory, that one is still
            // found.
            if ((match = find(children.toList(), code))) break;
        }
    }
    if (!match) return std::nullopt;
    const QVariant value = match->value(db::QVOptionsKey::value);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

QString amountText(double amount, const QString& currency, const QString& firstLanguage,
                   const QLocale& locale) {
    // The currency and the first language together decide this. Without decimals the amount is
    // rounded to a whole number, so 1234.6 reads "1,235".
    const int decimals = isOSJPOrKorean(currency, firstLanguage) ? 0 : 2;
    const QString decimal = getCurrencyDecimalSeparator(locale).value_or(QStringLiteral("."));
    QString group = locale.groupSeparator();
    // If both separators were the same, "1.234.56" could not be read reliably, so the group
    // separator switches to the other of comma and dot.
    if (group == decimal) group = decimal == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    // Digits of the rounded magnitude, grouped by three.
    const QString digits = QString::number(std::abs(amount), 'f', decimals);
    // QString::number writes a dot in every locale, so searching for a dot is right here even
    // where the shown separator is a comma. Without decimals there is no dot and the whole string
    // is the integer part.
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three.
        // For "1234567" that is before index 1 with six left and before index 4 with three left; i
        // > 0 prevents one at the front of "123".
        if (i > 0 && (whole.size() - i) % 3 == 0) out += group;
        out += whole[i];
    }
    if (point >= 0) out += decimal + digits.mid(point + 1);
    // The minus appears only if some digit other than zero is left after rounding, so -0.004 reads
    // "0.00" and not "-0.00".
    const bool negative = amount < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

// Returns row numbers and leaves the contents untouched: entry k is the input row to show at place
// k. An empty key path keeps the input order. The column is needed only for option columns, whose
// codes are turned into names before comparing.
QList<int> sortedOrder(const QVariantList& contents, const QVHDetailSort& sort, QVHDetailCompare compare,
                       const QVHDetailColumn* column) {
    QList<int> order(contents.size());
    std::iota(order.begin(), order.end(), 0);
    if (sort.keyPath.isEmpty()) return order;
    const auto valueOf = [&](int row) {
        return QVHFileListTableModel::valueAtKeyPath(values::recordOf(contents[row]), sort.keyPath);
    };
    if (compare == QVHDetailCompare::localized || compare == QVHDetailCompare::region ||
        compare == QVHDetailCompare::lookup) {
        // Keys made once per row; numbers inside texts compare by value (A9 before A10).
        QCollator collator;
        // Case is ignored along with this, so "a9", "A10" and "b1" come out in that order.
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(contents.size());
        for (int row = 0; row < contents.size(); ++row) {
            const QVariant v = valueOf(row);
            // A missing value or one that is not a text becomes an empty key, so such rows gather
            // at the top in ascending order and at the bottom in descending order.
            QString s = v.typeId() == QMetaType::QString ? v.toString() : QString();
            if (compare == QVHDetailCompare::region && !s.isEmpty()) s = cardCountryDisplayName(s);
            // Options by their names, codes without one by the code.
            if (compare == QVHDetailCompare::lookup && column && !s.isEmpty()) {
                const QString parent = column->parentKeyPath.isEmpty()
                                           ? QString()
                                           : QVHFileListTableModel::valueAtKeyPath(
                                                 values::recordOf(contents[row]), column->parentKeyPath)
                                                 .toString();
                s = optionName(column->optionSlice, s, parent).value_or(s);
            }
            // The key is pushed for every row, empty ones included, because the comparison below
            // looks keys up by row number.
            keys.push_back(collator.sortKey(QVHCommon::standardSortText(s)));
        }
        // Descending order reverses the comparison and not the finished list. Rows with equal keys
        // therefore keep their input order in both directions.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys[a].compare(keys[b]);
            return sort.ascending ? c < 0 : c > 0;
        });
        return order;
    }
    // Plain order: absent values first, then dates or numbers by value, texts by code point.
    struct Key {
        // Rank 0 is an absent or unusable value, 1 a number or date, 2 a text. Rows of different
        // rank are compared by rank alone, so mixed columns still have a consistent order, which
        // std::stable_sort requires.
        int rank = 0;
        double number = 0;
        QString text;
    };
    std::vector<Key> keys(contents.size());
    for (int row = 0; row < contents.size(); ++row) {
        const QVariant v = valueOf(row);
        Key& k = keys[row];
        if (v.typeId() == QMetaType::QDateTime)
            k = {1, double(v.toDateTime().toMSecsSinceEpoch()), {}};
        else if (v.typeId() == QMetaType::QDate)
            k = {1, double(v.toDate().toJulianDay()), {}};
        else if (const std::optional<double> d = finiteNumber(v); d && v.typeId() != QMetaType::QString)
            k = {1, *d, {}};
        else if (compare == QVHDetailCompare::amount && v.typeId() == QMetaType::QString) {
            // An amount stored as text is compared by its number: "12.5" gets rank 1 and 12.5, so
            // "9" comes before "12.5", which would be the other way round as text. Text that is no
            // number counts as absent.
            bool ok = false;
            const double d2 = v.toString().toDouble(&ok);
            k = ok ? Key{1, d2, {}} : Key{0, 0, {}};
        } else if (v.typeId() == QMetaType::QString)
            k = {2, 0, v.toString()};
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        // Compares rank first, then the number for rank 1 and the text otherwise. Two absent
        // values both carry an empty text and so compare as equal.
        int c = x.rank != y.rank ? (x.rank < y.rank ? -1 : 1)
                : x.rank == 1    ? (x.number < y.number   ? -1
                                    : x.number > y.number ? 1
                                                          : 0)
                                 : x.text.compare(y.text);
        return sort.ascending ? c < 0 : c > 0;
    });
    return order;
}

} // namespace QVHDetailColumns

// ---- the section header ----

QVHDetailSectionHeader::QVHDetailSectionHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    setFixedHeight(kSectionHeaderHeight);
    // paintEvent fills the whole rectangle itself, so an automatic background would only be
    // painted over.
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("disclosureButton"));
    button_->setAutoRaise(true);
    button_->setArrowType(Qt::DownArrow);
    button_->setFixedSize(18, 18);
    label_ = new QLabel(title, this);
    label_->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    row->addWidget(button_);
    row->addWidget(label_, 1);
    // The click is merely passed on. The arrow does not turn here; the section turns it on both
    // headers through setExpanded, so the fixed and the floating copy agree whichever was clicked.
    connect(button_, &QToolButton::clicked, this, &QVHDetailSectionHeader::disclose);
}

QString QVHDetailSectionHeader::title() const {
    return label_->text();
}

// Changes the look only and emits nothing, so a section may call it from its disclose handler
// without starting another round.
void QVHDetailSectionHeader::setExpanded(bool expanded) {
    expanded_ = expanded;
    button_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

void QVHDetailSectionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = QVHCommon::isDarkMode();
    painter.fillRect(rect(), dark ? QColor(44, 46, 48) : QColor(240, 240, 240));
    painter.setPen(dark ? QColor(70, 70, 70) : QColor(214, 214, 214));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // The label paints its own text, so its colour has to be set on its palette. Doing this at
    // each paint lets the title follow a change between light and dark appearance.
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(40, 40, 40));
    label_->setPalette(pal);
}

// ---- the header view ----

QVHDetailHeaderView::QVHDetailHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    // Qt cannot veto a move: a refused one is moved back at once.
    connect(this, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        // Moving the section back emits sectionMoved again, and undoing_ stops that second round
        // from being judged. A refused move from 2 to 5 is followed by one from 5 to 2. This
        // handler is connected in the constructor and so runs before handlers added later, which
        // then find the old order restored.
        if (undoing_ || !shouldReorderColumn || shouldReorderColumn(logical, from, to)) return;
        undoing_ = true;
        moveSection(to, from);
        undoing_ = false;
    });
}

// ---- the content commands of a section ----

QVHDetailTableCommands::QVHDetailTableCommands(BaseListViewTableController& section)
    : section_(&section), table_(section.tableView()), commands_(*this) {
    // Selection changes, resets, reordering and data changes all advance the same counter, so
    // comparing two readings of it tells whether anything happened in between.
    auto bump = [this] { ++revision_; };
    // Selection model and model are looked up once, here. The table must therefore have its model
    // before this object is made, and a model set later would not be watched.
    if (QItemSelectionModel* selection = table_->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, bump);
    if (QAbstractItemModel* model = table_->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, bump);
        connect(model, &QAbstractItemModel::layoutChanged, this, bump);
        connect(model, &QAbstractItemModel::dataChanged, this, bump);
    }
    // Ties the commands to the table as its responder; the destructor takes the tie away again so
    // the table does not keep a pointer to a destroyed object.
    qv::appkit::attachResponder(table_, &commands_);
    // Every detail table hears these; only one on screen acts.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Stores one token per notification. The handlers capture this object, so the destructor has
    // to remove them all before it is gone.
    auto observe = [&](const char* name, void (QVHContentCommands::*handler)()) {
        tokens_ << center.addObserver(QLatin1String(name), nullptr, [this, handler](const Notification&) {
            if (table_ && table_->isVisible()) (commands_.*handler)();
        });
    };
    observe(CollectionNotification::AddTag, &QVHContentCommands::AddTagFromMetaInfoVC);
    observe(CollectionNotification::SelecteAllFiles, &QVHContentCommands::NotificationSelectAll);
    observe(CollectionNotification::PCDataReload, &QVHContentCommands::reloadDataForSync);
}

// Observers go first because their closures use this object. The table may already have been
// destroyed, which is why the responder is detached only if it is still there.
QVHDetailTableCommands::~QVHDetailTableCommands() {
    for (ObserverToken t : tokens_)
        NotificationCenter::defaultCenter().removeObserver(t);
    if (table_) qv::appkit::attachResponder(table_, nullptr);
}

// Receipts form a host kind of their own; the other three types share the general one, which is
// also the answer when the section is gone.
QVHCommandHostKind QVHDetailTableCommands::hostKind() const {
    return section_ && section_->kind() == QVHDetailTableKind::receipt ? QVHCommandHostKind::receiptList
                                                                       : QVHCommandHostKind::detailTable;
}

bool QVHDetailTableCommands::exportsCardData() const {
    return section_ && section_->kind() == QVHDetailTableKind::card;
}

QObject* QVHDetailTableCommands::commandSender() {
    return section_.data();
}

QVariantList QVHDetailTableCommands::viewSelection() const {
    return table_ ? table_->getSelectedFiles() : QVariantList();
}

// Rows without an object id are left out, so this list can be shorter than viewSelection().
QStringList QVHDetailTableCommands::selectedObjectIds() const {
    QStringList ids;
    for (const QVariant& v : viewSelection())
        if (const QString id = objectIdOf(values::recordOf(v)); !id.isEmpty()) ids << id;
    return ids;
}

// This command and the similar ones below hand the work to the table and do nothing when there is
// no table any more.
void QVHDetailTableCommands::openFiles() {
    if (table_) table_->openFiles();
}

void QVHDetailTableCommands::openTogglePreview() {
    if (table_) table_->openTogglePreview();
}

void QVHDetailTableCommands::addTag() {
    if (table_) table_->addTag();
}

void QVHDetailTableCommands::typeChange(int tag) {
    if (table_) table_->typeChange(tag);
}

void QVHDetailTableCommands::rawDataDelete() {
    if (table_) table_->rawDataDelete();
}

void QVHDetailTableCommands::writeFilesToPasteboard() {
    // The rows in their order, none too.
    contentCommandServices().writeDataToPasteBoard(viewSelection());
}

void QVHDetailTableCommands::backTrashFiles() {
    if (table_) table_->backTrashFiles();
}

void QVHDetailTableCommands::deleteTrashFiles() {
    if (table_) table_->deleteTrashFiles();
}

void QVHDetailTableCommands::selectAll() {
    if (table_) table_->selectAll();
}

bool QVHDetailTableCommands::hasSelectedRow() const {
    return table_ && table_->selectionModel() && table_->selectionModel()->hasSelection();
}

// No rows are reloaded here: in this view the command only hides the sync column again.
void QVHDetailTableCommands::reloadForSync() {
    if (section_) section_->hideDataSyncColumn();
}

// ---- a section ----

BaseListViewTableController::BaseListViewTableController(QVHDetailTableKind kind, QObject* parent)
    : QObject(parent), kind_(kind), columns_(QVHDetailColumns::columns(kind, getIsCondorEXRAdd())) {
    // Both headers and the table are created without a parent. The host puts the fixed header and
    // the table into its stack and lays the floating header over the scroll view, while this
    // object keeps responsibility for deleting all three.
    header_ = new QVHDetailSectionHeader(headerTitle());
    header_->setObjectName(tableName(kind) + QStringLiteral("SectionHeader"));
    floating_ = new QVHDetailSectionHeader(headerTitle());
    floating_->setObjectName(tableName(kind) + QStringLiteral("FloatingHeader"));
    floating_->hide();
    connect(header_, &QVHDetailSectionHeader::disclose, this, &BaseListViewTableController::disclose);
    // The floating copy's button acts as the real one.
    connect(floating_, &QVHDetailSectionHeader::disclose, this, &BaseListViewTableController::disclose);

    table_ = new QVHFileListTableView;
    table_->setObjectName(tableName(kind) + QStringLiteral("TableView"));
    table_->setFrameShape(QFrame::NoFrame);
    // The table is made exactly as high as its rows, and the outer scroll view does the scrolling.
    // Its own scroll bars would take width and catch the wheel.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    headerView_ = new QVHDetailHeaderView(table_);
    table_->setHorizontalHeader(headerView_);
    // The low minimum keeps the style from raising the row height. Rows have to be exactly 24
    // high, because adjustConstraint works out the table height from 22 + 2 per row.
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight + 2);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    model_ = new QVHDetailTableModel(kind_, columns_, table_);
    // One model column is made for each definition in the same order, buttons included. Model
    // column, logical header section and index into columns_ are therefore the same number, and
    // the code relies on that throughout.
    QList<QVHFileListTableModel::Column> modelColumns;
    for (const QVHDetailColumn& c : columns_)
        modelColumns << QVHFileListTableModel::Column{c.identifier, columnTitle(c), c.keyPath};
    model_->setColumns(modelColumns);
    table_->setModel(model_);
    // The callback is kept by the table and could be called while the model is already gone, so it
    // holds a guarded pointer and answers with an empty list then.
    QPointer<QVHFileListTableModel> rows(model_);
    table_->getDataSource = [rows] { return rows ? rows->contents() : QVariantList(); };
    table_->typeSelectString = [this](int row) { return typeSelectString(row); };
    ContentViewWiring::wireTableView(*table_);

    // Region and amount columns show texts the model cannot make from the key path alone.
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].identifier == QLatin1String(DetailColumnId::imagebutton))
            table_->setCellColumn(i, kind == QVHDetailTableKind::card ? QVHTableCellKind::card
                                                                      : QVHTableCellKind::favorite);
        else if (columns_[i].identifier == QLatin1String(DetailColumnId::syncbutton))
            table_->setCellColumn(i, QVHTableCellKind::sync);
        else if (columns_[i].identifier == QLatin1String(DetailColumnId::PhotoUrl))
            table_->setCellColumn(i, QVHTableCellKind::photo);
    }
    // Like typeSelectString above, this callback captures the controller, so the destructor must
    // clear both before the table can use them again.
    table_->fillCell = [this](QVHFileListTableCell& cell, int row, int) { fillCell(cell, row); };
    table_->viewport()->installEventFilter(this);

    // Setting a model on a view gives it a new selection model, so this connection must come after
    // setModel; made earlier, it would stay on an object the table no longer uses.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { handleSelectionChanged(); });
    connect(headerView_, &QHeaderView::sectionClicked, this, &BaseListViewTableController::sortByColumn);
    headerView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(headerView_, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& at) { columnMenu()->popup(headerView_->mapToGlobal(at)); });
    headerView_->shouldReorderColumn = [this](int logical, int, int to) {
        const QString id = columns_.value(logical).identifier;
        if (id == QLatin1String(DetailColumnId::imagebutton) ||
            id == QLatin1String(DetailColumnId::syncbutton) || id == QLatin1String(DetailColumnId::PhotoUrl))
            return false;
        // Nothing goes behind the button columns or before the photo.
        const int image = headerView_->visualIndex(logicalOf(QLatin1String(DetailColumnId::imagebutton)));
        // The check runs after the move, so the image column may already have shifted. In the card
        // table it stands at 16: moving column 3 to 16 pushes it to 15, and 16 >= 15 is refused,
        // while moving to 15 leaves it at 16 and is allowed.
        if (to >= image) return false;
        if (kind_ == QVHDetailTableKind::photo && to == 0) return false;
        return true;
    };
    // A user's move may put another column in front of the buttons, so the stretching column is
    // chosen again before the layout is saved. While applying_ is set the code itself is moving
    // sections and handles both steps.
    connect(headerView_, &QHeaderView::sectionMoved, this, [this] {
        if (applying_) return;
        updateStretch();
        saveLayout();
    });
    connect(headerView_, &QHeaderView::sectionResized, this, [this] {
        if (!applying_) saveLayout();
    });

    sort_ = QVHDetailColumns::defaultSort(kind);
    // Gives the table its height for zero rows, the header alone, until the first contents arrive.
    adjustConstraint(0);
    // Comes last because the commands connect to the model and the selection model when they are
    // made, and both exist only now.
    commands_ = std::make_unique<QVHDetailTableCommands>(*this);
}

BaseListViewTableController::~BaseListViewTableController() {
    // The table outlives nothing of this controller: its signals and events stop reaching it first.
    commands_.reset();
    if (table_) {
        table_->viewport()->removeEventFilter(this);
        table_->selectionModel()->disconnect(this);
        headerView_->disconnect(this);
        table_->fillCell = nullptr;
        table_->typeSelectString = nullptr;
    }
    // The header, the floating copy and the table may sit in the host's widgets; deleting a widget
    // also takes it out of its parent and layout. Those already destroyed are null here, and
    // deleting null does nothing.
    delete header_.data();
    delete floating_.data();
    delete table_.data();
    delete columnMenu_.data();
}

QString BaseListViewTableController::headerTitle() const {
    switch (kind_) {
    case QVHDetailTableKind::document:
        return text("IDS_SidebarItem_Name_Document");
    case QVHDetailTableKind::card:
        return text("IDS_SidebarItem_Name_NameCard");
    case QVHDetailTableKind::photo:
        return text("IDS_SidebarItem_Name_Photo");
    case QVHDetailTableKind::receipt:
        return text(getIsCondorEXRAdd() ? "IDS_SidebarItem_Name_ReceiptInvoice"
                                        : "IDS_SidebarItem_Name_Receipt");
    }
    return {};
}

// The result is the logical section number, which stays the same when the user moves columns;
// visualIndex gives the place on screen. An unknown identifier gives -1.
int BaseListViewTableController::logicalOf(const QString& identifier) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].identifier == identifier) return i;
    return -1;
}

// Works out and remembers the full height of the open table: rows times 24 plus the header. Ten
// rows under a header 24 high give 264. The remembered value is what disclose opens to, so it is
// updated even while the section is closed.
int BaseListViewTableController::adjustConstraint(int rows) {
    // Before the header has been laid out its current height may be too small, so the larger of
    // height and size hint is used; otherwise the last row could be cut off.
    const int headerHeight =
        headerView_->isHidden() ? 0 : std::max(headerView_->height(), headerView_->sizeHint().height());
    const int rowHeight = int(std::trunc(double(kRowHeight))) + 2;
    savedDefaultHeight_ = rows * rowHeight + headerHeight;
    // A running animation owns the height, and setting it here would make the table jump. A closed
    // table stays closed; both cases pick up the new height later.
    if (!animation_ || animation_->state() != QAbstractAnimation::Running) {
        if (!collapsed_) table_->setFixedHeight(savedDefaultHeight_);
    }
    return savedDefaultHeight_;
}

// Flips the state, sets both arrows, stores the state and slides the table to its new height. It
// serves the clicks of the fixed and of the floating header alike.
void BaseListViewTableController::disclose() {
    collapsed_ = !collapsed_;
    header_->setExpanded(!collapsed_);
    floating_->setExpanded(!collapsed_);
    // The section's state under a key of its own (0 open, 1 closed), whatever its title reads.
    defaults()->setValue(QVHDetailColumns::disclosureKey(kind_), collapsed_ ? 1 : 0);
    // An earlier slide must stop first, or two animations would set the height in turn. Stopping
    // also disposes of it, as it was started with DeleteWhenStopped.
    if (animation_) animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(200);
    // Starts from the present height and not from a full or empty table, so a second click halfway
    // turns the movement round without a jump.
    animation->setStartValue(table_->height());
    animation->setEndValue(collapsed_ ? 0 : savedDefaultHeight_);
    connect(animation, &QVariantAnimation::valueChanged, table_,
            [this](const QVariant& v) { table_->setFixedHeight(v.toInt()); });
    // Reads the state and height at the end of the slide and not at its start. If contents arrived
    // meanwhile, the table settles at the height for the new row count.
    connect(animation, &QVariantAnimation::finished, this,
            [this] { table_->setFixedHeight(collapsed_ ? 0 : savedDefaultHeight_); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The order matters: the height is set for the new count, the contents are kept unsorted as
// received, rearrange sorts them into the model, and only then can the selection be looked up by
// row.
void BaseListViewTableController::updateContents(const QVariantList& contents, bool selectFirst) {
    adjustConstraint(int(contents.size()));
    contents_ = contents;
    rearrange();
    reloadAndSelectItemIfNecessary(selectFirst);
}

// Sorts contents_ afresh into the model and leaves contents_ in the order received, so rows with
// equal keys fall back to that order after any number of sort changes.
void BaseListViewTableController::rearrange() {
    const QVHDetailColumn* sorted = nullptr;
    // A sort path that belongs to no column is compared by the plain rule.
    for (const QVHDetailColumn& c : columns_)
        if (c.keyPath == sort_.keyPath && !c.keyPath.isEmpty()) sorted = &c;
    const QList<int> order = QVHDetailColumns::sortedOrder(
        contents_, sort_, sorted ? sorted->compare : QVHDetailCompare::plain, sorted);
    QVariantList arranged;
    arranged.reserve(order.size());
    for (int i : order)
        arranged << contents_[i];
    // Replacing the rows can drop the selection. With the signals blocked, this does not reach
    // handleSelectionChanged, which would otherwise report an empty selection and overwrite the
    // stored one.
    const QSignalBlocker quiet(table_->selectionModel());
    model_->setContents(arranged);
}

// Brings the table's selection in line with the stored one after new contents. It takes one of
// several ways: refresh a single favourite row, select the first row, confirm an unchanged
// selection, let go of rows because the selection lies elsewhere, or select the stored rows. Only
// the ways that select or confirm report anything.
void BaseListViewTableController::reloadAndSelectItemIfNecessary(bool selectFirst) {
    // Each sent favourite change left its id here. One id is used up per call, and if its row is
    // present only that row is redrawn and the rest is skipped. An id whose row has gone leads on
    // to the full reload.
    if (!_favoriteoid.isEmpty()) {
        const QString id = _favoriteoid.takeFirst();
        const QList<int> rows = itemIndexes({id});
        if (!rows.isEmpty()) {
            emit model_->dataChanged(model_->index(rows.first(), 0),
                                     model_->index(rows.first(), model_->columnCount() - 1));
            return;
        }
    }
    table_->reloadData();
    // Results of a search leave the focus alone so that the user can go on typing, unless the mode
    // or the favourite filter changed at the same time.
    const bool takeFocus =
        _updatewithActionType != QLatin1String(kSearchAction) || _bmodechange || _bfavoritechange;
    if (selectFirst) {
        if (takeFocus && table_->window()) table_->setFocus();
        // Reported as a new selection even when row 0 was selected already.
        clearSelection();
        // Here signals are not blocked, so handleSelectionChanged stores and announces the row.
        // The caller asks for this only for a section that has rows.
        table_->selectionModel()->select(model_->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QList<int> current;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        current << index.row();
    // itemIndexes yields rows in ascending order, while the selection model lists them in the
    // order of its ranges. Without sorting, equal selections could look different.
    std::sort(current.begin(), current.end());
    const QStringList stored = storedSelection();
    const QList<int> wanted = itemIndexes(stored);
    if (wanted == current) {
        // Nothing is stored and nothing is selected here, so listeners are told that the selection
        // is empty. If ids are stored but none lies in this section, both lists are empty as well
        // and this section stays silent, leaving the report to the one that holds them.
        if (stored.isEmpty()) {
            if (!_savedSelectionObjectIDs.isEmpty()) {
                _savedSelectionObjectIDs.clear();
                clearSelection();
            }
            post(N::MetaViewUpdate, QVariantList());
            postSelectCount(0);
        } else if (!current.isEmpty()) {
            // The section holding the selection: the panel hears of changed dates or states.
            handleSelectionChanged();
        }
        return;
    }
    if (wanted.isEmpty()) {
        // The stored selection lies in another section: this one lets its rows go without
        // reporting an empty selection over it.
        clearSelection();
        return;
    }
    if (takeFocus && table_->window()) table_->setFocus();
    // Ranges over the full width of each row are collected and applied in one call, which gives
    // one selection change for the whole set and not one per row.
    QItemSelection selection;
    for (int row : wanted)
        selection.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    table_->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives the rows in ascending order as the table shows them now, so the result is valid only until
// the next sort or fill. Ids that are not in this section are ignored, which is how a section
// finds out that a selection belongs elsewhere.
QList<int> BaseListViewTableController::itemIndexes(const QStringList& objectIds) const {
    QList<int> out;
    if (objectIds.isEmpty()) return out;
    // A set makes each test independent of the number of ids, which counts when many rows are
    // selected in a long list.
    const QSet<QString> wanted(objectIds.begin(), objectIds.end());
    const QVariantList& rows = arrangedObjects();
    for (int row = 0; row < rows.size(); ++row) {
        const QVariant id = values::recordOf(rows[row]).value(QLatin1String(K::objectIdKey));
        if (id.typeId() == QMetaType::QString && wanted.contains(id.toString())) out << row;
    }
    return out;
}

// Records the ids as already reported and, if asked, selects their rows without announcing it.
// Passing false leaves the table alone; an empty list then makes the next non-empty selection
// count as new.
void BaseListViewTableController::updateSavedSelection(const QStringList& objectIds,
                                                       bool isUpdateTableViewSelection) {
    _savedSelectionObjectIDs = objectIds;
    if (!isUpdateTableViewSelection) return;
    QItemSelection selection;
    for (int row : itemIndexes(objectIds))
        selection.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    // The view itself learns of selection changes through the same signals, so blocking them means
    // that it does not repaint by itself. The update of the viewport below makes up for that.
    const QSignalBlocker quiet(table_->selectionModel());
    table_->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->viewport()->update();
}

// Clears without reporting and does not touch the stored selection, so it can be used on the
// sections that lose the selection to another one. The saved ids go too; otherwise selecting the
// same rows again would be taken for no change.
void BaseListViewTableController::clearSelection() {
    _savedSelectionObjectIDs.clear();
    const QSignalBlocker quiet(table_->selectionModel());
    table_->selectionModel()->clearSelection();
    table_->viewport()->update();
}

// Collects the selected contents in row order and reports them only when something is different.
// New ids go to the host through selectionHandler; the same ids with another modification date or
// state only update the information view. The selection count is posted either way.
void BaseListViewTableController::handleSelectionChanged() {
    // Without a host nothing is collected or posted, so signals that arrive before the handler is
    // set have no effect.
    if (!selectionHandler) return;
    QList<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QVariantList selected;
    QStringList objectIds, contentIds;
    for (int row : rows) {
        const QVariantMap content = model_->contentAt(row);
        // A row whose content is empty is skipped and so does not count in the number posted
        // below.
        if (content.isEmpty()) continue;
        selected << content;
        if (const std::optional<QString> id = values::stringOf(content, K::objectIdKey)) objectIds << *id;
        if (const std::optional<QString> id = values::stringOf(content, K::contentIdKey)) contentIds << *id;
    }
    QList<QDateTime> dates;
    QList<qint64> states;
    for (const QVariant& v : selected) {
        const QVariantMap content = v.toMap();
        const std::optional<QDateTime> date =
            values::dateOf(content.value(QLatin1String(K::modifiedDateKey)));
        const std::optional<qint64> state = values::integerOf(content, K::processStatusKey);
        // Dates and states are kept in step by skipping a content that lacks either, so entry i of
        // both lists describes the same content.
        if (!date || !state) continue;
        dates << *date;
        states << *state;
    }
    // The lists are compared with their order. Sorting the rows above therefore matters: the same
    // rows picked in another sequence are not a new selection.
    if (objectIds == _savedSelectionObjectIDs) {
        if (dates != _currentFileModifyDate || states != _currentFileprocessStatus)
            post(N::MetaViewUpdate, selected);
    } else {
        // Saved before anyone is told, so a further selection signal raised during the calls below
        // finds the same ids and does not report them again.
        _savedSelectionObjectIDs = objectIds;
        if (makeSelectedVisible) {
            QPointer<QVHFileListTableView> table(table_);
            // Scrolling waits for the event loop so that table heights and positions from a fill
            // still in progress have settled. By then the table may be gone, hence the guarded
            // pointer.
            QTimer::singleShot(0, this, [this, table] {
                if (table && makeSelectedVisible) makeSelectedVisible(table);
            });
        }
        table_->updateTogglePreview(selected);
        if (table_->isTagViewShow)
            NotificationCenter::defaultCenter().post(QLatin1String(N::CloseLabelTokenNotification),
                                                     table_.data());
        table_->isTagViewShow = false;
        selectionHandler(selected, objectIds, contentIds);
    }
    postSelectCount(selected.size());
    // Remembered only after the comparison above, so the next call can tell whether the selected
    // contents changed while their ids stayed the same.
    _currentFileModifyDate = dates;
    _currentFileprocessStatus = states;
}

// ---- row buttons and drags ----

void BaseListViewTableController::fillCell(QVHFileListTableCell& cell, int row) {
    const QVariantMap content = model_->contentAt(row);
    const QString objectId = objectIdOf(content);
    const bool favorite = values::boolOf(content, K::isFavoriteKey).value_or(false);
    // The folder type comes from an optional callback; without one the list is treated as not
    // being the trash.
    const bool trash = table_->services().folderType && table_->services().folderType().bInTrash;
    // The buttons act on the content the row shows at the click, found again by its id.
    QPointer<BaseListViewTableController> self(this);
    const auto action = [self, objectId](const CardCellactionKey& key, bool value) {
        if (self) self->cellButtonPressed(objectId, key.actionType, value);
    };
    // The class of the cell follows from the kind set for its column in the constructor, so
    // exactly one branch applies and a cell of another class is left as it is.
    if (auto* star = qobject_cast<ImageChangeCellView*>(&cell)) {
        star->_bfavorite = favorite;
        star->_imageRow = row;
        star->_btnaction = action;
        star->ImageButton.image = rowGlyph(favorite ? RowGlyph::starFilled : RowGlyph::star);
        // In the trash and while the content is processed the star is a read-only mark, shown
        // only on a favourite.
        const bool readOnly = trash || isInProcessing(content);
        star->ImageButton.enabled = !readOnly;
        star->ImageButton.hidden = readOnly && !favorite;
        star->ImageButton.toolTip =
            text(favorite ? "IDS_ToBeNotFavorite_Button_Tooltip" : "IDS_ToBeFavorite_Button_Tooltip");
        star->updateMouseOver();
    } else if (auto* card = qobject_cast<ImageChangeCellView_card*>(&cell)) {
        const QVariantMap info = values::mapOf(content, K::businessCardInfoKey).value_or(QVariantMap());
        card->_bfavorite = favorite;
        card->_imageRow = row;
        card->_btnaction = action;
        const struct {
            QVHTableCellButton* button;
            RowGlyph glyph;
            const char* field;
            const char* tip;
        } buttons[] = {{&card->ImageButton_mail, RowGlyph::mail, K::emailKey, "IDS_Button_Mail"},
                       {&card->ImageButton_url, RowGlyph::url, K::websiteKey, "IDS_Button_URL"},
                       {&card->ImageButton_map, RowGlyph::map, K::addressKey, "IDS_Button_Poi"}};
        // In the trash and while the card is processed: no links, and the star is a read-only
        // mark shown only on a favourite. The data-sync view shows no star.
        const bool readOnly = trash || isInProcessing(content);
        // A link button appears only if its field holds more than blanks, so " " in the e-mail
        // field gives no mail button. It is hidden and not greyed, and the tooltip is set all the
        // same.
        for (const auto& b : buttons) {
            b.button->image = rowGlyph(b.glyph);
            b.button->hidden = readOnly || values::textOf(info, b.field).trimmed().isEmpty();
            b.button->enabled = true;
            b.button->toolTip = text(b.tip);
        }
        card->ImageButton_favorite.image = rowGlyph(favorite ? RowGlyph::starFilled : RowGlyph::star);
        card->ImageButton_favorite.enabled = !readOnly;
        card->ImageButton_favorite.hidden = isDataSync() || (readOnly && !favorite);
        card->ImageButton_favorite.toolTip =
            text(favorite ? "IDS_ToBeNotFavorite_Button_Tooltip" : "IDS_ToBeFavorite_Button_Tooltip");
        card->arrangeButtons();
        card->updateMouseOver();
    } else if (auto* sync = qobject_cast<ImageChangeCellView_sync*>(&cell)) {
        sync->_strContentID = values::textOf(content, K::contentIdKey);
        sync->_imageRow = row;
        sync->_btnaction = action;
        // A content without a sync status is shown with status 0, the same value cellButtonPressed
        // assumes for it.
        const qint64 status = values::integerOf(content, K::dataSyncStatusKey).value_or(0);
        sync->setSyncStatus(status);
        QVHDataSyncLookInputs inputs;
        inputs.isDark = QVHCommon::isDarkMode();
        inputs.localize = [](const QString& key) { return routesLocalizer()(key); };
        const QVHDataSyncButtonLook look = summaryLook(status, inputs);
        sync->syncButton.image = dataSyncLookIcon(look);
        sync->syncButton.toolTip = look.toolTip;
        // No sending from the trash, of a file kind the service does not take, or while processed.
        const std::optional<qint64> fileType = values::integerOf(content, K::fileTypeKey);
        // A content without a file type is not refused; only a present type other than 1, 2 or 3
        // is.
        const bool refused = trash || (fileType && *fileType != 1 && *fileType != 2 && *fileType != 3) ||
                             isInProcessing(content);
        sync->syncButton.enabled = !refused;
        sync->syncButton.hidden = refused;
        sync->updateMouseOver();
    } else if (auto* photo = qobject_cast<PhotosCellView*>(&cell)) {
        photo->_dicFileInfo = content;
        photo->isDataSync = [] { return isDataSync(); };
        // Cleared first so that the cell cannot show the picture of the row it displayed before,
        // above all while a thumbnail is still on its way.
        photo->image = QImage();
        if (bCurrentSyncMode_) {
            // The synced thumbnail arrives later; the frame stays empty until then.
            QVHSyncImage::shared().getThumbnail(content, photo);
        } else {
            // An empty path skips the read and leads straight to the placeholder.
            const QString path = values::textOf(content, K::thumbnailKey);
            const std::optional<QImage> picture =
                path.isEmpty() ? std::nullopt : QVHSyncImage::loadImage(path);
            // Kept at the size it is drawn at; a missing or broken file shows the placeholder.
            const QSize target = photo->imageViewFrame().size().toSize() * 2;
            photo->image = picture && !picture->isNull()
                               ? picture->scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : photoPlaceholder();
        }
    }
}

// Looks the row up again by id, because the list may have been sorted or refilled since the cell
// was drawn. If the content has left the section, the click is dropped.
void BaseListViewTableController::cellButtonPressed(const QString& objectId, cardactionType action,
                                                    bool value) {
    const QList<int> rows = itemIndexes({objectId});
    if (rows.isEmpty()) return;
    const QVariantMap content = model_->contentAt(rows.first());
    const QVariantMap info = values::mapOf(content, K::businessCardInfoKey).value_or(QVariantMap());
    switch (action) {
    case cardactionType::favorite: {
        if (isInProcessing(content)) return;
        bool sent = false;
        // The handler, if set, takes the place of the store and tells whether the change was
        // accepted. Without a handler or a store, sent stays false and the row returns to its
        // stored look.
        if (favoriteDispatch) {
            sent = favoriteDispatch(objectId, value);
        } else if (const auto store = redux::QVStore::shared()) {
            try {
                store->dispatch(QVFileActionCreator::favorite({objectId}, value));
                sent = true;
            } catch (...) {
                std::fputs("Failed to dispatch!\n", stdout);
            }
        }
        // Only a sent change refreshes one row at the next update; otherwise the row is filled
        // again from the stored state at once (its star takes clicks again).
        if (sent)
            _favoriteoid << objectId;
        else
            refreshRow(objectId);
        break;
    }
    case cardactionType::mail:
    case cardactionType::webside:
    case cardactionType::address:
        // Only the card table has links.
        if (kind_ != QVHDetailTableKind::card) return;
        if (action == cardactionType::mail)
            openmail(values::textOf(info, K::emailKey));
        else if (action == cardactionType::webside)
            openurl(values::textOf(info, K::websiteKey));
        else
            openmap(values::textOf(info, K::addressKey));
        break;
    case cardactionType::sync: {
        const qint64 status = values::integerOf(content, K::dataSyncStatusKey).value_or(0);
        // Sending or sent already: nothing to do.
        if (status == 1 || status == 2 || isInProcessing(content)) return;
        // A refused or failed send shows the stored state again.
        QPointer<BaseListViewTableController> self(this);
        // Runs later on the main queue and not directly, since the check may call it at any point.
        // The section may have been destroyed by then, which the guarded pointer catches.
        const auto reload = [self] {
            qv::mainQueueAsync([self] {
                if (self) self->reloadAndSelectItemIfNecessary(false);
            });
        };
        // The check yields the ids to send, or nothing if the send is refused. It gets reload as
        // well, so that it can put the row back to its stored look.
        const std::optional<QStringList> ids =
            syncChecks ? syncChecks(content, reload) : rowDataSyncIds(content, reload);
        if (!ids) return;
        // The handler receives the clicked id alone, while the store receives the ids the check
        // returned.
        if (syncDispatch) {
            syncDispatch(objectId);
        } else if (const auto store = redux::QVStore::shared()) {
            try {
                store->dispatch(QVFileActionCreator::dataSync(*ids, value));
            } catch (...) {
                // If the store throws, the stored state is shown again, so the button does not
                // stay in a state that was never sent.
                reload();
            }
        }
        break;
    }
    }
}

// Announcing the whole row as changed makes the table draw it again from the contents already
// held; nothing is fetched. An id that is not in the section does nothing.
void BaseListViewTableController::refreshRow(const QString& objectId) {
    const QList<int> rows = itemIndexes({objectId});
    if (rows.isEmpty()) return;
    emit model_->dataChanged(model_->index(rows.first(), 0),
                             model_->index(rows.first(), model_->columnCount() - 1));
}

// Gives the text that typing on the keyboard is matched against: the full name for cards, the
// title for documents and photos. A row out of range gives an empty text.
QString BaseListViewTableController::typeSelectString(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const QVariantMap content = model_->contentAt(row);
    if (kind_ == QVHDetailTableKind::card)
        return values::textOf(values::mapOf(content, K::businessCardInfoKey).value_or(QVariantMap()),
                              K::fullNameKey);
    // Receipts are found by their vendor's shown name, whatever column is under the pointer.
    if (kind_ == QVHDetailTableKind::receipt) {
        const QString vendor =
            values::textOf(values::mapOf(content, K::receiptInfoKey).value_or(QVariantMap()), K::vendorKey);
        if (vendor.isEmpty()) return {};
        // The row stores only the vendor's code, so its name is looked up here; a code without a
        // name gives an empty text and cannot be found by typing.
        return QVHDetailColumns::optionName(QStringLiteral("Vendors"), vendor).value_or(QString());
    }
    return values::textOf(content, K::titleKey);
}

// Recognises a drag from mouse events on the table's viewport. A press on a row notes the place, a
// release forgets it, and a move far enough away starts the drag. Presses and releases still go on
// to the table, so ordinary selecting works as usual.
bool BaseListViewTableController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != table_->viewport()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        // A press with another button or beside the rows clears the start, so moving the mouse
        // afterwards cannot drag.
        dragStart_ = e->button() == Qt::LeftButton && table_->indexAt(e->position().toPoint()).isValid()
                         ? std::optional<QPoint>(e->position().toPoint())
                         : std::nullopt;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragStart_.reset();
    } else if (event->type() == QEvent::MouseMove && dragStart_) {
        auto* e = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both directions: from (10, 10) to (14, 13) is 7, which is no
        // drag yet at a threshold of 10. Small movements during a click therefore stay clicks.
        if ((e->position().toPoint() - *dragStart_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Forgotten before the drag begins, so one press starts at most one attempt, even if the
        // drag is refused.
        dragStart_.reset();
        const QVariantList selected = table_->getSelectedFiles();
        if (mayDrag(selected)) {
            if (execDrag) {
                QDrag* drag = makeContentDrag(table_, selected);
                execDrag(drag);
                // Deleted through the event loop and not at once, because the drag may still be in
                // use while events are being handled.
                drag->deleteLater();
            } else {
                startContentDrag(table_, selected);
            }
            // Swallowing the move keeps the table from also stretching its selection while the
            // drag is under way.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// One content that is being processed blocks the whole drag; the finished ones are not dragged
// without it.
bool BaseListViewTableController::mayDrag(const QVariantList& selected) const {
    if (selected.isEmpty()) return false;
    if (table_->services().folderType && table_->services().folderType().bInTrash) return false;
    return std::none_of(selected.begin(), selected.end(),
                        [](const QVariant& v) { return isInProcessing(v.toMap()); });
}

// ---- columns of a section ----

QList<QVHDetailColumnState> BaseListViewTableController::currentLayout() const {
    QList<QVHDetailColumnState> out;
    // Walks the screen order, since layoutRecord saves list positions as indices. Qt reports a
    // width of 0 for a hidden section, and restoreLayout then takes the default width, as it
    // accepts only positive ones.
    for (int visual = 0; visual < headerView_->count(); ++visual) {
        const int logical = headerView_->logicalIndex(visual);
        out << QVHDetailColumnState{columns_[logical].identifier, double(headerView_->sectionSize(logical)),
                                    headerView_->isSectionHidden(logical)};
    }
    return out;
}

// Places columns from left to right: a move to place n leaves the places before it alone. The
// button columns end the layout, so they reach their places without being moved, which
// shouldReorderColumn would refuse.
void BaseListViewTableController::applyLayout(const QList<QVHDetailColumnState>& layout) {
    // Each move and resize below emits a signal; with this flag set, the handlers neither save the
    // half-finished layout nor choose the stretching column too early.
    applying_ = true;
    for (int visual = 0; visual < layout.size(); ++visual) {
        const int logical = logicalOf(layout[visual].identifier);
        if (logical < 0) continue;
        const int from = headerView_->visualIndex(logical);
        if (from != visual) headerView_->moveSection(from, visual);
        headerView_->setSectionHidden(logical, layout[visual].hidden);
        if (layout[visual].width > 0)
            headerView_->resizeSection(logical, int(std::lround(layout[visual].width)));
    }
    updateStretch();
    applying_ = false;
}

// The last visible column before the buttons takes up the spare width. The photo column is passed
// over because its width is fixed; an empty result means that no column can stretch.
QString BaseListViewTableController::stretchingColumn() const {
    const int image = logicalOf(QLatin1String(DetailColumnId::imagebutton));
    const int imageVisual = headerView_->visualIndex(image);
    for (int visual = imageVisual - 1; visual >= 0; --visual) {
        const int logical = headerView_->logicalIndex(visual);
        if (!headerView_->isSectionHidden(logical) &&
            columns_[logical].identifier != QLatin1String(DetailColumnId::PhotoUrl))
            return columns_[logical].identifier;
    }
    return {};
}

// Called after each change of order or visibility. It keeps one stretching column, so the table
// fills its width without a horizontal scroll bar, and gives the column that stretched before back
// to the user for resizing.
void BaseListViewTableController::updateStretch() {
    const QString stretch = stretchingColumn();
    for (int logical = 0; logical < columns_.size(); ++logical) {
        const QString& id = columns_[logical].identifier;
        const bool fixed = id == QLatin1String(DetailColumnId::imagebutton) ||
                           id == QLatin1String(DetailColumnId::syncbutton) ||
                           id == QLatin1String(DetailColumnId::PhotoUrl);
        headerView_->setSectionResizeMode(logical, id == stretch ? QHeaderView::Stretch
                                                   : fixed       ? QHeaderView::Fixed
                                                                 : QHeaderView::Interactive);
    }
}

// Loads layout and sort order for the current mode and opens the way for saving. The mode is
// remembered so that saveLayout writes to the keys this layout came from, even if the global mode
// changes later.
void BaseListViewTableController::restoreLayout(double width) {
    bCurrentSyncMode_ = isDataSync();
    restoredWidth_ = width;
    QList<QVHDetailColumnState> layout = QVHDetailColumns::restoreLayout(
        columns_, QVHDetailColumns::firstStoredList(QVHDetailColumns::layoutKeys(kind_, bCurrentSyncMode_)),
        width, getIsCondorEXRAdd());
    const bool firstStart =
        QVHDetailColumns::firstStoredList(QVHDetailColumns::layoutKeys(kind_, bCurrentSyncMode_))
            .toList()
            .isEmpty();
    if (firstStart) {
        // On a first start the shares divide what the fixed columns leave. For documents at width
        // 800 that is 760: the title gets 0.75 of it, 570, the date 190, and the remaining 40 hold
        // the button column.
        const double room = std::max(0.0, width - QVHDetailColumns::allowance(kind_));
        for (QVHDetailColumnState& s : layout) {
            const int logical = logicalOf(s.identifier);
            if (logical >= 0 && columns_[logical].defaultShare > 0)
                s.width = std::floor(columns_[logical].defaultShare * room);
        }
    }
    if (kind_ == QVHDetailTableKind::receipt) {
        const std::array<detailsettings::TaxColumn, 5> taxes = detailsettings::taxColumns();
        // The settings beat the stored layout: a slot that is switched off there is hidden even if
        // it was saved as visible. Logical index minus 10 gives the slot's entry in the settings.
        for (QVHDetailColumnState& state : layout)
            if (isTaxSlot(state.identifier) && !taxes[size_t(logicalOf(state.identifier) - 10)].shown)
                state.hidden = true;
    }
    applyLayout(layout);
    layoutRestored_ = true;
    // The sort order comes after the columns because it sets the header's arrow and rearranges
    // whatever rows are already present.
    setSort(QVHDetailColumns::restoreSort(
        kind_, columns_,
        QVHDetailColumns::firstStoredMap(QVHDetailColumns::sortKeys(kind_, bCurrentSyncMode_))));
}

// Does nothing before the first restore; otherwise the header's initial widths would overwrite the
// user's layout. Only the newest key is written, and older records stay as they are.
void BaseListViewTableController::saveLayout() const {
    if (!layoutRestored_) return;
    // A table that has not been laid out may have no width yet. The width used at restoring stands
    // in for it, so that the next restore has a sensible base for scaling.
    const double width = table_->viewport()->width() > 0 ? table_->viewport()->width() : restoredWidth_;
    defaults()->setValues({{QVHDetailColumns::layoutKeys(kind_, bCurrentSyncMode_).first(),
                            QVHDetailColumns::layoutRecord(currentLayout(), width)},
                           {QVHDetailColumns::sortKeys(kind_, bCurrentSyncMode_).first(),
                            QVHDetailColumns::sortRecord(sort_)}});
}

// Sets the order, moves the arrow and sorts the rows again without reporting a selection change.
// It does not save; sortByColumn does that after a user's click.
void BaseListViewTableController::setSort(const QVHDetailSort& sort) {
    sort_ = sort;
    const int logical = [&] {
        for (int i = 0; i < columns_.size(); ++i)
            if (!columns_[i].keyPath.isEmpty() && columns_[i].keyPath == sort.keyPath) return i;
        return -1;
    }();
    {
        // Setting the arrow makes the header emit a signal of its own, which is kept from any
        // listener here.
        const QSignalBlocker quiet(headerView_);
        headerView_->setSortIndicator(logical, sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The selection follows its rows.
    const QStringList selected = _savedSelectionObjectIDs;
    rearrange();
    // The rows are found again by id after sorting: a content that moved from row 2 to row 7 is
    // selected at row 7. No report is due, since the selected contents are still the same.
    updateSavedSelection(selected, true);
}

void BaseListViewTableController::sortByColumn(int logical) {
    // Qt has already moved its arrow to the clicked header, so applying the current order again
    // puts the arrow back. This covers the button, photo and receipt type columns.
    if (logical < 0 || logical >= columns_.size() || columns_[logical].keyPath.isEmpty()) {
        setSort(sort_);
        return;
    }
    const QString& keyPath = columns_[logical].keyPath;
    // A second click on the sorted column turns the direction round, while another column starts
    // ascending. With dates sorted newest first by default, the first click on the date gives the
    // oldest first.
    setSort({keyPath, keyPath == sort_.keyPath ? !sort_.ascending : true});
    saveLayout();
}

// The entries are created once, on the first opening; marks, tax names and tax visibility are
// brought up to date on each call. A change of the kana setting after that first opening therefore
// does not alter the entries.
QMenu* BaseListViewTableController::columnMenu() {
    if (!columnMenu_) {
        columnMenu_ = new QMenu;
        columnMenu_->setObjectName(tableName(kind_) + QStringLiteral("TvMenu"));
        const bool kana = detailsettings::kanaColumnsOffered();
        // The receipt menu has an order of its own; the others list their columns by tag.
        QList<int> tags;
        if (kind_ == QVHDetailTableKind::receipt)
            tags = {18, 0, 1,  2,  3,  4,  5,  6,  14, 15, 16, 7,  19,
                    8,  9, 21, 22, 23, 24, 25, 10, 17, 11, 12, 20, 13};
        else
            for (const QVHDetailColumn& c : columns_)
                if (c.tag >= 0) tags << c.tag;
        for (int tag : tags) {
            const auto c = std::find_if(columns_.begin(), columns_.end(),
                                        [tag](const QVHDetailColumn& d) { return d.tag == tag; });
            // A tag without a column is skipped, so the fixed receipt list may name a tag that no
            // column has without harm.
            if (c == columns_.end() || (c->kanaOnly && !kana)) continue;
            QAction* item = columnMenu_->addAction(
                kind_ == QVHDetailTableKind::photo && c->identifier == QLatin1String(DetailColumnId::PhotoUrl)
                    ? text(c->titleKey.toLatin1().constData())
                    : columnTitle(*c));
            // Tag and identifier travel with the entry: the loop below finds the header section by
            // object name and the tax settings by tag.
            item->setData(tag);
            item->setObjectName(c->identifier);
            item->setCheckable(true);
            item->setEnabled(!c->required);
            const QString id = c->identifier;
            // The triggered signal comes from the user's choice and not from setChecked, so
            // refreshing the marks below does not show or hide columns.
            connect(item, &QAction::triggered, this,
                    [this, id](bool checked) { setColumnHidden(id, !checked); });
        }
    }
    const std::array<detailsettings::TaxColumn, 5> taxes = kind_ == QVHDetailTableKind::receipt
                                                               ? detailsettings::taxColumns()
                                                               : std::array<detailsettings::TaxColumn, 5>{};
    for (QAction* item : columnMenu_->actions()) {
        const int logical = logicalOf(item->objectName());
        item->setChecked(logical >= 0 && !headerView_->isSectionHidden(logical));
        // A tax slot is offered only while the tax settings show it.
        if (isTaxSlot(item->objectName())) {
            // Tags 21 to 25 map to entries 0 to 4, so Tax_HST with tag 23 reads entry 2. Only
            // receipts have such entries, which is why the empty array for the other tables is not
            // read.
            const detailsettings::TaxColumn& tax = taxes[size_t(item->data().toInt() - 21)];
            item->setVisible(tax.shown);
            item->setText(tax.name);
        }
    }
    return columnMenu_;
}

void BaseListViewTableController::hideDataSyncColumn() {
    const int logical = logicalOf(QLatin1String(DetailColumnId::syncbutton));
    if (logical >= 0) headerView_->setSectionHidden(logical, true);
}

// Brings the header in line with the current tax settings. It hides slots that are switched off
// but does not show any again: a slot switched back on is merely offered in the menu.
void BaseListViewTableController::refreshTaxColumns() {
    if (kind_ != QVHDetailTableKind::receipt) return;
    const std::array<detailsettings::TaxColumn, 5> taxes = detailsettings::taxColumns();
    bool hid = false;
    // Hiding a section resizes others, and without the flag each of those signals would save the
    // layout.
    applying_ = true;
    for (int logical = 0; logical < columns_.size(); ++logical) {
        if (!isTaxSlot(columns_[logical].identifier)) continue;
        const detailsettings::TaxColumn& tax = taxes[size_t(logical - 10)];
        // A slot without a name keeps its title; one the settings no longer show goes.
        if (!tax.name.isEmpty() && tax.name != columns_[logical].titleKey) {
            columns_[logical].titleKey = tax.name;
            model_->setColumnTitle(logical, tax.name);
        }
        if (!tax.shown && !headerView_->isSectionHidden(logical)) {
            headerView_->setSectionHidden(logical, true);
            hid = true;
        }
    }
    if (hid) updateStretch();
    applying_ = false;
}

// Refuses unknown columns, those with a negative tag, and hiding a required one; showing a
// required column is allowed.
void BaseListViewTableController::setColumnHidden(const QString& identifier, bool hidden) {
    const int logical = logicalOf(identifier);
    if (logical < 0 || columns_[logical].tag < 0 || (columns_[logical].required && hidden)) return;
    applying_ = true;
    headerView_->setSectionHidden(logical, hidden);
    // A column may come back almost without width, which would look as if nothing had happened.
    // Anything under 40 is therefore opened to 100.
    if (!hidden && headerView_->sectionSize(logical) < 40) headerView_->resizeSection(logical, 100);
    updateStretch();
    applying_ = false;
    saveLayout();
}

// ---- the host ----

ListViewController::ListViewController() = default;

// Takes its filters and callbacks off first, because tearing down the widgets can still cause
// scroll and resize events that would reach a half-destroyed object.
ListViewController::~ListViewController() {
    if (scrollView_) {
        scrollView_->reflectScrolled = nullptr;
        scrollView_->viewport()->removeEventFilter(this);
        if (scrollView_->widget()) scrollView_->widget()->removeEventFilter(this);
    }
    if (root_) root_->removeEventFilter(this);
    // The sections take their tables and headers out of the stack before the stack goes.
    for (BaseListViewTableController*& s : sections_) {
        if (!s) continue;
        // The layout is read from the live header, so it has to be saved before the section
        // deletes its table.
        s->saveLayout();
        delete s;
        s = nullptr;
    }
    delete root_.data();
}

// The widgets are made on first use. Methods that need them call this first, so the order in which
// the host's methods are called does not matter.
QWidget* ListViewController::view() {
    if (!root_) build();
    return root_;
}

// The array is indexed by kind, whereas the order on screen comes from kDetailSectionOrder. Loops
// over sections_ therefore follow the kinds and not necessarily the screen. Before build the
// entries are null.
BaseListViewTableController* ListViewController::section(QVHDetailTableKind kind) const {
    return sections_[size_t(kind)];
}

void ListViewController::build() {
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("detailListView"));
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollView_ = new QVHStackScrollView(root_);
    scrollView_->setObjectName(QStringLiteral("detailStackScrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scrollView_);
    // A strip as high as a section header that is visible only while there are no contents;
    // willBeKeyView takes it as the sign of an empty list.
    blank_ = new QWidget;
    blank_->setObjectName(QStringLiteral("BlankVC"));
    blank_->setFixedHeight(kSectionHeaderHeight);
    scrollView_->addTable(blank_);
    blank_->hide();
    for (QVHDetailTableKind kind : kDetailSectionOrder) {
        auto* s = new BaseListViewTableController(kind, this);
        sections_[size_t(kind)] = s;
        scrollView_->addTable(s->header());
        scrollView_->addTable(s->tableView());
        // The floating copy belongs to the scroll view and not to the stack, so it stays in place
        // while the stack moves beneath it.
        s->floatingHeader()->setParent(scrollView_);
        s->makeSelectedVisible = [this](QVHFileListTableView* table) { scrollToSelection(table); };
        // The section is captured along with the handler, so sectionSelected knows which one
        // reported and can clear the others.
        s->selectionHandler = [this, s](const QVariantList& selected, const QStringList& ids,
                                        const QStringList&) { sectionSelected(s, selected, ids); };
        showItem(s, 0);
    }
    // The stretch takes up the spare height below the last table; otherwise a few short tables
    // would be spread over the whole view.
    scrollView_->stackLayout()->addStretch(1);
    scrollView_->reflectScrolled = [this] { reflectScrolled(); };
    scrollView_->viewport()->installEventFilter(this);
    scrollView_->widget()->installEventFilter(this);
    root_->installEventFilter(this);

    auto* message = new QLabel(scrollView_->viewport());
    message->setObjectName(QStringLiteral("nofileText"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The message lies over the scroll area, and letting the mouse through keeps clicks there
    // working as if it were absent.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->setText(QLatin1Char('\n') + text("IDS_FileList_Nofiles"));
    message->hide();
    nofileText_ = message;
}

void ListViewController::showItem(BaseListViewTableController* s, int count) {
    if (!s) return;
    s->header()->setVisible(count > 0);
    s->tableView()->setVisible(count > 0);
}

// Prefers the table that holds the selection, then the first with rows, and falls back to the
// document table, so callers get a table even from an empty list.
QWidget* ListViewController::tableView() {
    view();
    if (BaseListViewTableController* s = hasSelContentsVC()) return s->tableView();
    for (BaseListViewTableController* s : sections_)
        if (s->rowCount() > 0) return s->tableView();
    return section(QVHDetailTableKind::document)->tableView();
}

// Chooses the table for the keyboard focus. A document, card or receipt section with a remembered
// selection comes first; otherwise it is the last section with rows, and an empty list gives null.
QWidget* ListViewController::willBeKeyView() {
    view();
    if (!blank_->isHidden()) return nullptr;
    for (QVHDetailTableKind kind :
         {QVHDetailTableKind::document, QVHDetailTableKind::card, QVHDetailTableKind::receipt}) {
        BaseListViewTableController* s = section(kind);
        if (s->rowCount() > 0 && !s->savedSelectionObjectIDs().isEmpty()) return s->tableView();
    }
    QWidget* last = nullptr;
    for (BaseListViewTableController* s : sections_)
        if (s->rowCount() > 0) last = s->tableView();
    return last;
}

// May be called before the widgets exist, since missing sections are skipped. At most one section
// normally has a selection, because sectionSelected clears the others.
BaseListViewTableController* ListViewController::hasSelContentsVC() const {
    for (BaseListViewTableController* s : sections_)
        if (s && s->tableView()->selectionModel()->hasSelection()) return s;
    return nullptr;
}

BaseListViewTableController* ListViewController::lastVisbleVC() const {
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
        if (*it && (*it)->rowCount() > 0) return *it;
    return nullptr;
}

// Fills the whole view. The order is fixed by dependencies: layouts and tax columns first, then
// the split by type, then the stored selection is narrowed, and last the sections take their rows,
// since they read the stored selection while doing so.
void ListViewController::setContentData(const QVariantList& contents, const QString& actionType,
                                        bool modechange, bool favoritechange) {
    view();
    blank_->setVisible(contents.isEmpty());
    // The pinned header depends on the positions of the sections, which the layout works out only
    // after this method has returned; the update is therefore queued.
    const auto later = [this] {
        QPointer<QObject> self(this);
        QTimer::singleShot(0, this, [this, self] {
            if (self) reflectScrolled();
        });
    };
    // A layout is restored for the width the list first shows at.
    const double width = scrollView_->viewport()->width() > 100 ? scrollView_->viewport()->width() : 800;
    // Each section restores its layout once. A viewport of at most 100 is taken as not yet laid
    // out and 800 is assumed, as scaling to a tiny width would squeeze all columns.
    for (BaseListViewTableController* s : sections_)
        if (!s->layoutRestored()) s->restoreLayout(width);
    // The tax settings may have changed in the preferences since the last fill.
    section(QVHDetailTableKind::receipt)->refreshTaxColumns();
    // An empty list clears the sections' own selections but leaves the stored one alone, so it can
    // be picked up again when contents return.
    if (contents.isEmpty()) {
        scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (BaseListViewTableController* s : sections_) {
            showItem(s, 0);
            s->updateSavedSelection({}, true);
            s->updateContents({}, false);
        }
        post(N::MetaViewUpdate, QVariantList());
        later();
        return;
    }
    // A missing or mistyped stored selection counts as none.
    const QStringList stored = storedSelection();
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    std::array<QVariantList, 4> split;
    std::array<QStringList, 4> selected;
    for (const QVariant& v : contents) {
        const QVariantMap content = values::recordOf(v);
        std::optional<QVHDetailTableKind> kind;
        switch (values::integerOf(content, K::docTypeKey).value_or(0)) {
        case 1:
            kind = QVHDetailTableKind::document;
            break;
        case 3:
            kind = QVHDetailTableKind::card;
            break;
        case 4:
            kind = QVHDetailTableKind::receipt;
            break;
        case 2:
            kind = QVHDetailTableKind::photo;
            break;
        default:
            break;
        }
        // Contents of an unknown or missing type appear in no section.
        if (!kind) continue;
        split[size_t(*kind)] << v;
        const std::optional<QString> id = values::stringOf(content, K::objectIdKey);
        // A content counts as selected only if it has both ids and its object id is stored. The
        // ids are gathered in the order of the contents, not in the stored order.
        if (id && values::stringOf(content, K::contentIdKey) && stored.contains(*id))
            selected[size_t(*kind)] << *id;
    }
    // The first row is chosen automatically only after a search or a file sync, and only if
    // nothing is stored and neither mode nor favourite filter changed. Just one section gets this,
    // the first that has contents.
    std::optional<size_t> selectFirst;
    if ((actionType == QLatin1String(kSearchAction) || actionType == QLatin1String(kSyncFilesAction)) &&
        stored.isEmpty() && !modechange && !favoritechange)
        for (size_t i = 0; i < 4 && !selectFirst; ++i)
            if (!split[i].isEmpty()) selectFirst = i;
    // Marking a favourite should not make the list jump; scrollToSelection checks this flag.
    bscrollToVisible_ = actionType != QLatin1String(kFavoriteAction);
    // A selection may lie in one section only. The first section with stored ids keeps its own and
    // the rest are dropped: of stored ids a and b in two sections, only the earlier section's
    // remains.
    bool narrowed = false;
    for (size_t i = 0; i < 4 && !narrowed; ++i) {
        if (selected[i].isEmpty()) continue;
        narrowed = true;
        if (selected[i] != stored) {
            storeSelection(selected[i]);
            sections_[i]->forgetSelectionState();
        }
    }
    // None of the stored ids is in the new contents, so the selection is empty from now on.
    if (!narrowed) storeSelection({});
    for (size_t i = 0; i < 4; ++i) {
        BaseListViewTableController* s = sections_[i];
        // After a change of mode or filter the remembered ids are dropped while the rows are left
        // alone, so the selection made by the fill is reported as new even if the ids are the
        // same.
        if (modechange || favoritechange) s->updateSavedSelection({}, false);
        s->_updatewithActionType = actionType;
        s->_bmodechange = modechange;
        s->_bfavoritechange = favoritechange;
        showItem(s, int(split[i].size()));
        // An empty optional differs from every index, so without a choice all sections receive
        // false.
        s->updateContents(split[i], selectFirst == i);
    }
    later();
}

// Stores the new ids before clearing the other sections, so the shared list already names the new
// owner. The clearing is silent and so does not lead back here.
void ListViewController::sectionSelected(BaseListViewTableController* owner, const QVariantList& selected,
                                         const QStringList& objectIds) {
    storeSelection(objectIds);
    for (BaseListViewTableController* s : sections_)
        if (s != owner) s->clearSelection();
    post(N::MetaViewUpdate, selected);
}

// Selects the given contents wherever they are. Each selection is reported and clears the other
// sections, so if several sections have matches, the last one selected keeps it; the loop ends at
// the photo section.
void ListViewController::selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) {
    view();
    bool matched = false;
    for (BaseListViewTableController* s : sections_) {
        const QList<int> rows = s->itemIndexes(objectIds);
        if (rows.isEmpty()) continue;
        matched = true;
        QItemSelection selection;
        for (int row : rows)
            selection.select(s->model()->index(row, 0),
                             s->model()->index(row, s->model()->columnCount() - 1));
        s->tableView()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        QPointer<QVHFileListTableView> table(s->tableView());
        // Queued so that the scroll sees final positions; the table is checked again because it
        // may be gone by then.
        QTimer::singleShot(0, this, [this, table] {
            if (table) scrollToSelection(table);
        });
        if (s->kind() == QVHDetailTableKind::photo) break;
    }
    // Ids that are not shown yet are stored, and the next setContentData selects them if they
    // arrive with the contents.
    if (!matched) storeSelection(objectIds);
}

// Brings the topmost selected row into sight with as little scrolling as possible, then once more
// if the pinned header covers it.
void ListViewController::scrollToSelection(QVHFileListTableView* table) {
    if (!bscrollToVisible_ || !table->selectionModel()->hasSelection()) return;
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    const int row = *std::min_element(rows.begin(), rows.end());
    QWidget* stack = scrollView_->widget();
    // Converts the row's place to the coordinates of the stack, which are also those of the scroll
    // bar. The viewport's offset within the table adds the height of the column header.
    const int top =
        table->mapTo(stack, QPoint(0, table->viewport()->y() + table->rowViewportPosition(row))).y();
    const int height = table->rowHeight(row);
    QScrollBar* bar = scrollView_->verticalScrollBar();
    const int shown = scrollView_->viewport()->height();
    // Scrolls the least that brings the stack's lines `from` to `to` into sight.
    const auto reveal = [&](int from, int to) {
        if (from < bar->value())
            bar->setValue(from);
        else if (to > bar->value() + shown)
            bar->setValue(to - shown);
    };
    reveal(top, top + height);
    // The pinned header, as the scroll just left it, covers a row that is within 26 points of the
    // top of the table's part in sight: the row goes below it.
    const QVHDetailSectionHeader* pinned = nullptr;
    for (BaseListViewTableController* s : sections_)
        if (s->floatingHeader()->isFloating) {
            pinned = s->floatingHeader();
            break;
        }
    if (!pinned) return;
    const int tableTop = table->mapTo(stack, QPoint(0, table->viewport()->y())).y();
    // The part of the table in sight begins at the table's first row or at the upper edge of the
    // view, whichever is lower. The distance to the row is measured from there.
    const int visibleTop = std::max(tableTop, bar->value());
    const int visibleBottom = std::min(tableTop + table->viewport()->height(), bar->value() + shown);
    // Asks for the row's place shifted up by the header's height, which leaves the row just below
    // it. With row and view both at 500 and a header of 26, the bar goes to 474.
    if (visibleBottom > visibleTop && top - visibleTop <= 26)
        reveal(top - pinned->height(), top - pinned->height() + height);
}

// Decides which section's header is pinned after a scroll, resize or fill. At most one is shown;
// the others are hidden and lose their floating mark, which scrollToSelection reads.
void ListViewController::reflectScrolled() {
    if (!root_) return;
    const int clipTop = scrollView_->verticalScrollBar()->value();
    BaseListViewTableController* candidate = nullptr;
    for (BaseListViewTableController* s : sections_) {
        QWidget* header = s->header();
        QWidget* body = s->tableView();
        if (header->isHidden() || body->isHidden()) continue;
        const QRect h = header->geometry();
        const QRect b = body->geometry();
        // A section qualifies once its own header has begun to leave at the top and while its
        // table still reaches below one header's height. With the header at 100, 26 high, and a
        // table from 126 to 366, that is for scroll positions 101 to 339.
        if (clipTop > h.y() && b.y() + b.height() > clipTop + h.height()) {
            candidate = s;
            break;
        }
    }
    for (BaseListViewTableController* s : sections_) {
        QVHDetailSectionHeader* floating = s->floatingHeader();
        if (s != candidate) {
            floating->isFloating = false;
            floating->hide();
            continue;
        }
        const QRect b = s->tableView()->geometry();
        // The copy stays on top of the area until the table no longer reaches below it.
        const int bottom = b.y() + b.height() - clipTop;
        const int y = std::min(0, bottom - floating->height());
        // The copy is a child of the scroll view, so the viewport's offset is added to line it up
        // with the fixed headers.
        floating->setGeometry(scrollView_->viewport()->x(), scrollView_->viewport()->y() + y,
                              scrollView_->viewport()->width(), s->header()->height());
        floating->isFloating = true;
        floating->show();
        floating->raise();
    }
    // Rows pass under a resting mouse while scrolling without any mouse event, so the tables have
    // to work out again which row is under the pointer.
    for (BaseListViewTableController* s : sections_)
        s->tableView()->updateMouseOver();
}

// Answers a press on the area not covered by a table: the last section that has rows drops its
// selection and the shared one is emptied. Without any rows nothing changes.
void ListViewController::handleMouseDown() {
    BaseListViewTableController* last = lastVisbleVC();
    if (!last) return;
    last->clearSelection();
    storeSelection({});
}

// The label is in no layout, so its width is taken from the viewport on each call, and the text is
// fetched again so that it follows the current language.
void ListViewController::displayNofileView(bool isDisplay) {
    view();
    nofileText_->setText(QLatin1Char('\n') + text("IDS_FileList_Nofiles"));
    nofileText_->setGeometry(0, 20, scrollView_->viewport()->width(), 60);
    nofileText_->setVisible(isDisplay);
}

// Watches the scroll area and the root widget without consuming anything: each event goes on to
// its target after it has been handled here.
bool ListViewController::eventFilter(QObject* watched, QEvent* event) {
    if (scrollView_ && (watched == scrollView_->viewport() || watched == scrollView_->widget()) &&
        event->type() == QEvent::MouseButtonPress)
        handleMouseDown();
    // The children have not been laid out yet when the resize or show event arrives, so the pinned
    // header is updated on the next turn of the event loop.
    if (scrollView_ && watched == root_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { reflectScrolled(); });
    return QObject::eventFilter(watched, event);
}

} // namespace qv::dazu
