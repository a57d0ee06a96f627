/*
 * Computes the values of a content object that are not plain stored attributes: identifier, page
 * number, folder and file paths, dates, and five receipt taxes packed into one text attribute.
 * Keyed reads and writes enter through value() and setValue(), which send derived keys to the
 * functions here and hand the rest to the object. A page belonging to a document collection takes
 * its identifier and folder from that collection, so the path functions first resolve one of those
 * two. A missing piece travels up as nullopt and becomes a null QVariant in value().
 */
#include "QVDBManager/ContentProperties.h"

#include "QVDBManager/Constants.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qv::db {

namespace {
// Zero point of the stored date texts, which count seconds from it. Moving it would shift each
// date already stored.
const QDateTime& referenceDate() {
    static const QDateTime d(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return d;
}
// The position here is also the position in the stored JSON array, so reordering the names would
// reassign saved amounts. taxIndex() loops over exactly five entries.
const char* const kTaxKeys[] = {"gst", "pst", "hst", "qst", "othertax"};

bool isKind(const ManagedObject& o, QVEntityName e) {
    return o.entity().entity == e;
}

// indexPath must hold URL text, already percent-encoded: strict parsing rejects malformed text
// instead of repairing it, and the caller then gets nullopt.
std::optional<QUrl> urlOfIndexPath(const std::shared_ptr<QVFolderMO>& folder) {
    if (!folder) return std::nullopt;
    const QVariant p = folder->indexPath();
    if (p.isNull() || p.toString().isEmpty()) return std::nullopt;
    const QUrl url(p.toString(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

// "/a" and "/a/" joined with "b" both give "/a/b".
QString joinPath(QString dir, const QString& name) {
    if (!dir.endsWith('/')) dir += '/';
    return dir + name;
}

// Turns the file URL of a base folder into a local path and appends the identifier path; nullopt
// when either part is missing.
std::optional<QString> standardFolderPath(const std::optional<QString>& folderURL, const QVContentMO& c) {
    const auto idPath = ContentProperties::contentIDPath(c);
    if (!folderURL || !idPath) return std::nullopt;
    return joinPath(pathForFileURL(*folderURL), *idPath);
}
} // namespace

// The collection decides alone: if its contentId is null the result is nullopt, with no fallback
// to the page's own contentId.
std::optional<QString> ContentProperties::effectiveIdentifier(const QVContentMO& c) {
    const auto collection = c.docCollection();
    const QVariant id = collection ? collection->value("contentId") : c.value("contentId");
    if (id.isNull()) return std::nullopt;
    return id.toString();
}

// Content outside a collection counts as page 1, whatever its pageNumber attribute holds.
qint64 ContentProperties::effectivePageNumber(const QVContentMO& c) {
    return c.docCollection() ? c.integerValue("pageNumber") : 1;
}

// The first two characters form a parent folder: "AB1234" gives "AB/AB1234". An identifier of one
// character is used whole for both parts.
std::optional<QString> ContentProperties::contentIDPath(const QVContentMO& c) {
    const auto id = effectiveIdentifier(c);
    if (!id) return std::nullopt;
    return id->left(2) + "/" + *id;
}

std::optional<QUrl> ContentProperties::contentFolderURL(const QVContentMO& c) {
    if (const auto collection = c.docCollection()) {
        auto url = urlOfIndexPath(collection->contentFolder());
        if (!url) return std::nullopt;
        const QString name = collection->fileName();
        if (name.isEmpty()) return url;
        // path() and setPath() both use the decoded form by default, so a name with a space or
        // percent sign goes in as plain text and QUrl does the encoding.
        QString path = url->path();
        if (!path.endsWith('/')) path += '/';
        url->setPath(path + name + "/");
        return url;
    }
    return urlOfIndexPath(c.contentFolder());
}

// The result is percent-encoded URL text, not a local path; fullPath() is the one that gives a
// decoded local path.
std::optional<QString> ContentProperties::contentFolderPath(const QVContentMO& c) {
    const auto url = contentFolderURL(c);
    if (!url) return std::nullopt;
    return QString::fromUtf8(url->toEncoded());
}

std::optional<QString> ContentProperties::fullPath(const QVContentMO& c) {
    const auto url = contentFolderURL(c);
    const QString name = c.fileName();
    if (!url || name.isEmpty()) return std::nullopt;
    return joinPath(url->toLocalFile(), name);
}

// Pages of one collection share this folder, because the identifier comes from the collection.
std::optional<QString> ContentProperties::contentManagedPath(const QVContentMO& c) {
    return standardFolderPath(DefaultPathDirectory::rawURL(), c);
}

std::optional<QString> ContentProperties::thumbnailFolder(const QVContentMO& c) {
    return standardFolderPath(DefaultPathDirectory::thumbnailURL(), c);
}

// The folder is shared by a collection's pages, so the page number has to go into the file name
// request.
std::optional<QString> ContentProperties::thumbnail(const QVContentMO& c) {
    const auto dir = thumbnailFolder(c);
    if (!dir) return std::nullopt;
    return joinPath(*dir, thumbnailName(effectivePageNumber(c)));
}

std::optional<QString> ContentProperties::bookmarkPath(const QVContentMO& c) {
    const auto dir = contentManagedPath(c);
    if (!dir) return std::nullopt;
    return joinPath(*dir, bookmarkName(effectivePageNumber(c)));
}

// Each of four kinds keeps its date under a different attribute; other entities, plain content
// included, have none.
std::optional<QDateTime> ContentProperties::draftDate(const QVContentMO& c) {
    const char* key = nullptr;
    switch (c.entity().entity) {
    case QVEntityName::document:
        key = "documentDate";
        break;
    case QVEntityName::photo:
        key = "photoDate";
        break;
    case QVEntityName::businessCard:
        key = "cardDate";
        break;
    case QVEntityName::receipt:
        key = "receiptDate";
        break;
    default:
        return std::nullopt;
    }
    const QVariant d = c.value(key);
    if (d.isNull()) return std::nullopt;
    return d.toDateTime();
}

std::optional<QDateTime> ContentProperties::date(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    auto blank = [](QChar ch) { return ch.isSpace() || ch == QChar(0); };
    if (blank(text.front()) || blank(text.back())) return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok); // C locale: "." is the separator
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// Counterpart of date(). Sixteen significant digits keep the milliseconds of present-day dates,
// whose seconds take nine digits before the point; a day and a half second gives "86400.5".
QString ContentProperties::timeIntervalString(const QDateTime& d) {
    const double seconds = double(referenceDate().msecsTo(d)) / 1000.0;
    return QString::number(seconds, 'g', 16);
}

std::optional<QDateTime> ContentProperties::importDate(const QVContentMO& c) {
    const QVariant t = c.value("reserveText0");
    if (t.isNull()) return std::nullopt;
    return date(t.toString());
}

// nullopt leaves the stored text as it is; it does not clear the date.
void ContentProperties::setImportDate(QVContentMO& c, const std::optional<QDateTime>& d) {
    if (d) c.setValue("reserveText0", timeIntervalString(*d));
}

// The key list must stay in step with the branches of value(). Tax names count as computed for
// receipts only.
bool ContentProperties::isComputedKey(const ManagedObject& o, const QString& key) {
    if (!dynamic_cast<const QVContentMO*>(&o)) return false;
    static const QStringList keys{"contentFolderPath", "contentManagedPath", "pageNumber", "thumbnail",
                                  "fullPath",          "bookmarkPath",       "draftDate"};
    if (keys.contains(key)) return true;
    return isKind(o, QVEntityName::receipt) && ReceiptTaxes::taxIndex(key).has_value();
}

// Objects that are not QVContentMO are read directly, even for a key that is derived on content.
QVariant ContentProperties::value(const ManagedObject& o, const QString& key) {
    const auto* c = dynamic_cast<const QVContentMO*>(&o);
    if (!c) return o.value(key);
    if (isKind(o, QVEntityName::receipt))
        if (auto i = ReceiptTaxes::taxIndex(key)) return ReceiptTaxes::amount(o, *i);
    auto text = [](const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); };
    if (key == "contentFolderPath") return text(contentFolderPath(*c));
    if (key == "contentManagedPath") return text(contentManagedPath(*c));
    if (key == "pageNumber") return qlonglong(effectivePageNumber(*c));
    if (key == "thumbnail") return text(thumbnail(*c));
    if (key == "fullPath") return text(fullPath(*c));
    if (key == "bookmarkPath") return text(bookmarkPath(*c));
    if (key == "draftDate") {
        const auto d = draftDate(*c);
        return d ? QVariant(*d) : QVariant();
    }
    return o.value(key);
}

// A tax key on a receipt ends here even when the value is refused, so it never reaches the object
// as an attribute of that name.
void ContentProperties::setValue(ManagedObject& o, const QString& key, const QVariant& v) {
    if (isKind(o, QVEntityName::receipt))
        if (auto i = ReceiptTaxes::taxIndex(key)) {
            bool ok = false;
            // The type is tested as well as the conversion, because a string such as "5" would
            // convert successfully and must still be refused.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Float ||
                                v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong;
            const double d = v.toDouble(&ok);
            if (number && ok) ReceiptTaxes::setAmount(o, *i, d);
            return;
        }
    o.setValue(key, v);
}

std::optional<int> ReceiptTaxes::taxIndex(const QString& key) {
    for (int i = 0; i < 5; ++i)
        if (key == QLatin1String(kTaxKeys[i])) return i;
    return std::nullopt;
}

// All or nothing: null text, invalid JSON, a non-array or a single non-number element gives an
// empty list, since dropping one element would shift the later taxes.
QList<double> ReceiptTaxes::multitaxs(const QVariant& text) {
    if (text.isNull()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toString().toUtf8());
    if (!doc.isArray()) return {};
    QList<double> out;
    for (const auto& v : doc.array()) {
        if (!v.isDouble()) return {};
        out << v.toDouble();
    }
    return out;
}

// Writes compact JSON such as "[5,0,0,0,0]"; nullopt when an amount is infinite or NaN, which JSON
// cannot express.
std::optional<QString> ReceiptTaxes::multitaxs(const QList<double>& amounts) {
    QJsonArray a;
    for (double d : amounts) {
        if (!std::isfinite(d)) return std::nullopt;
        a.append(d);
    }
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// A tax beyond the end of the stored list reads as 0. The index must not be negative; taxIndex()
// supplies 0 to 4.
double ReceiptTaxes::amount(const ManagedObject& r, int index) {
    const auto list = multitaxs(r.value("reserveText46"));
    return index < list.size() ? list[index] : 0.0;
}

void ReceiptTaxes::setAmount(ManagedObject& r, int index, double amount) {
    // A value JSON cannot hold would lose the other four amounts: it is not taken.
    if (!std::isfinite(amount)) return;
    // The whole list is read, changed and written back so the other taxes survive. Padding makes
    // the index valid: setting "hst" (index 2) to 7.5 on an empty list stores "[0,0,7.5,0,0]".
    auto list = multitaxs(r.value("reserveText46"));
    while (list.size() < 5)
        list << 0.0;
    list[index] = amount;
    const auto text = multitaxs(list);
    r.setValue("reserveText46", text ? QVariant(*text) : QVariant());
}

std::optional<QDateTime> ReceiptTaxes::duedate(const ManagedObject& r) {
    const QVariant t = r.value("reserveText42");
    if (t.isNull()) return std::nullopt;
    return ContentProperties::date(t.toString());
}

// Uses the same seconds text as the import date; nullopt keeps the due date already stored.
void ReceiptTaxes::setDuedate(ManagedObject& r, const std::optional<QDateTime>& d) {
    if (d) r.setValue("reserveText42", ContentProperties::timeIntervalString(*d));
}

} // namespace qv::db
