#include "QVDBManager/Options.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/RegionTable.h"

#include "qv/plist/QtPlist.h"

#include <QFile>

#include <limits>

namespace qv::db {

namespace {
struct KindInfo {
    OptionKind kind;
    const char* raw;
    const char* caseName;
    std::optional<QVEntityName> entity;
};
const KindInfo kKinds[] = {
    {OptionKind::cardNumber, "CardNumber", "cardNumber", QVEntityName::cardNumber},
    {OptionKind::cardType, "CardType", "cardType", QVEntityName::cardType},
    {OptionKind::category, "Category", "category", QVEntityName::category},
    {OptionKind::currencySign, "CurrencySign", "currencySign", QVEntityName::currencySign},
    {OptionKind::paymentMethod, "PaymentMethod", "paymentMethod", QVEntityName::paymentMethod},
    {OptionKind::vendor, "Vendor", "vendor", QVEntityName::vendor},
    {OptionKind::indexVendors, "IndexVendors", "indexVendors", std::nullopt},
    {OptionKind::taxCategory, "TaxCategory", "taxCategory", QVEntityName::taxCategory},
    {OptionKind::taxType, "TaxType", "taxType", QVEntityName::taxType},
    {OptionKind::region, "Region", "region", QVEntityName::region},
    {OptionKind::company, "Company", "company", std::nullopt},
    {OptionKind::fullName, "FullName", "fullName", std::nullopt},
    {OptionKind::title, "Title", "title", std::nullopt},
    {OptionKind::history, "History", "history", std::nullopt},
    {OptionKind::docType, "DocType", "docType", std::nullopt},
    {OptionKind::label, "Label", "label", QVEntityName::label},
    {OptionKind::importHistory, "ImportHistory", "importHistory", std::nullopt},
};
const KindInfo& info(OptionKind k) {
    return kKinds[int(k)];
}
} // namespace

QString rawValue(OptionKind k) {
    return QString::fromLatin1(info(k).raw);
}
QString caseName(OptionKind k) {
    return QString::fromLatin1(info(k).caseName);
}
std::optional<OptionKind> optionKindFromRawValue(const QString& text) {
    for (const auto& i : kKinds)
        if (text == QLatin1String(i.raw)) return i.kind;
    return std::nullopt;
}
std::optional<QVEntityName> entityName(OptionKind k) {
    return info(k).entity;
}
bool isOptionEntityKind(OptionKind k) {
    return info(k).entity.has_value() && k != OptionKind::label;
}
std::optional<OptionKind> optionKindForEntity(QVEntityName e) {
    for (const auto& i : kKinds)
        if (i.entity == e && i.kind != OptionKind::label) return i.kind;
    return std::nullopt;
}

const QString QVOptionsKey::code = QStringLiteral("code");
const QString QVOptionsKey::parent = QStringLiteral("parent");
const QString QVOptionsKey::value = QStringLiteral("value");
const QString QVOptionsKey::pronunciation = QStringLiteral("pronunciation");
const QString QVOptionsKey::sequence = QStringLiteral("sequence");
const QString QVOptionsKey::isHidden = QStringLiteral("isHidden");
const QString QVOptionsKey::isPreset = QStringLiteral("isPreset");
const QString QVOptionsKey::referenceCount = QStringLiteral("referenceCount");
const QString QVOptionsKey::invoicereferenceCount = QStringLiteral("invoicereferenceCount");
const QString QVOptionsKey::referenceCountInTrash = QStringLiteral("referenceCountInTrash");
const QString QVOptionsKey::children = QStringLiteral("children");
const QString QVOptionsKey::changeFlag = QStringLiteral("changeFlag");
const QString QVOptionsKey::optionID = QStringLiteral("optionID");
const QString QVOptionsKey::parentID = QStringLiteral("parentID");
const QString QVOptionsKey::createDate = QStringLiteral("createDate");
const QString QVOptionsKey::modifiedDate = QStringLiteral("modifiedDate");
const QString QVOptionsKey::receipts = QStringLiteral("receipts");

std::vector<QVOptionsKey> QVOptionsKey::allKeys() {
    return {QVOptionsKey(code),          QVOptionsKey(parent),        QVOptionsKey(value),
            QVOptionsKey(pronunciation), QVOptionsKey(sequence),      QVOptionsKey(isHidden),
            QVOptionsKey(isPreset),      QVOptionsKey(referenceCount)};
}

QVariantMap QVOptionsKey::asDictionary(const Fields& f) {
    QVariantMap d;
    d.insert(code, f.code);
    d.insert(value, f.value.isNull() ? QString("") : f.value);
    if (f.parentCode) d.insert(parent, *f.parentCode);
    if (f.pronunciation) d.insert(pronunciation, *f.pronunciation);
    if (f.sequence) d.insert(sequence, qlonglong(*f.sequence));
    if (f.isHidden) d.insert(isHidden, *f.isHidden);
    if (f.isPreset) d.insert(isPreset, *f.isPreset);
    if (f.referenceCount) d.insert(referenceCount, qlonglong(*f.referenceCount));
    if (f.invoicereferenceCount) d.insert(invoicereferenceCount, qlonglong(*f.invoicereferenceCount));
    if (f.referenceCountInTrash) d.insert(referenceCountInTrash, qlonglong(*f.referenceCountInTrash));
    if (f.children) d.insert(children, *f.children);
    if (f.optionID) d.insert(optionID, *f.optionID);
    if (f.parentID) d.insert(parentID, *f.parentID);
    if (f.createDate) d.insert(createDate, *f.createDate);
    if (f.modifiedDate) d.insert(modifiedDate, *f.modifiedDate);
    return d;
}

QVariantList QVOptionsKey::updateValues(const QVariantList& records, const QString& resourceName,
                                        const QString& localizationName) {
    const auto path = RegionTable::resourcePath(resourceName, localizationName);
    if (!path) return records;
    const QVariant table = qv::plist::readPlist(*path);
    if (table.typeId() != QMetaType::QVariantMap) return records;
    const QVariantMap names = table.toMap();
    QVariantList out;
    for (const auto& r : records) {
        if (r.typeId() != QMetaType::QVariantMap) {
            out << r;
            continue;
        }
        QVariantMap m = r.toMap();
        const QVariant id = m.value(optionID);
        const QVariant v = m.value(value);
        const bool emptyText = v.typeId() == QMetaType::QString && v.toString().isEmpty();
        if (m.contains(optionID) && emptyText && names.contains(id.toString())) {
            m.insert(value, names.value(id.toString()));
            out << m;
        } else {
            out << r;
        }
    }
    return out;
}

std::optional<ChangeFlag> changeFlagFromRawValue(qint64 raw) {
    if (raw >= 1 && raw <= 3) return ChangeFlag(raw);
    return std::nullopt;
}
std::optional<ChangeFlag> changeFlagFromVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return changeFlagFromRawValue(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return changeFlagFromRawValue(qint64(d));
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString rawValue(ChangesDataKindKey k) {
    return k == ChangesDataKindKey::diff ? "Differences" : "All";
}
std::optional<ChangesDataKindKey> changesDataKindKeyFromRawValue(const QString& t) {
    if (t == "Differences") return ChangesDataKindKey::diff;
    if (t == "All") return ChangesDataKindKey::all;
    return std::nullopt;
}

const QString IsUsingOptionNameKey = QStringLiteral("IsUsingOptionNameKey");

std::optional<qint64> parseSignedDecimal(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size()) return std::nullopt;
    // Accumulate as a negative number so the smallest value fits.
    qint64 acc = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        const int d = c.unicode() - '0';
        if (acc < (std::numeric_limits<qint64>::min() + d) / 10) return std::nullopt;
        acc = acc * 10 - d;
    }
    if (!negative) {
        if (acc == std::numeric_limits<qint64>::min()) return std::nullopt;
        return -acc;
    }
    return acc;
}

QString trimBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.mid(b, e - b);
}

// --- OptionEntity ---

bool OptionEntity::isOption(const ManagedObject& o) {
    const auto e = o.entity().entity;
    return optionKindForEntity(e).has_value();
}
std::optional<OptionEntity> OptionEntity::from(const ObjectPtr& object) {
    if (!object || !isOption(*object)) return std::nullopt;
    return OptionEntity(object);
}
bool OptionEntity::isRegion() const {
    return object_->entity().entity == QVEntityName::region;
}
bool OptionEntity::isCategory() const {
    return object_->entity().entity == QVEntityName::category;
}
qint64 OptionEntity::code() const {
    return isRegion() ? 0 : object_->integerValue("code");
}
void OptionEntity::setCode(qint64 c) {
    if (!isRegion()) object_->setValue("code", qlonglong(c));
}
qint64 OptionEntity::parentCode() const {
    return isCategory() ? object_->integerValue("parentCode") : 0;
}
void OptionEntity::setParentCode(qint64 c) {
    if (isCategory()) object_->setValue("parentCode", qlonglong(c));
}
QVariant OptionEntity::value() const {
    return object_->value("value");
}
void OptionEntity::setValue(const QVariant& v) {
    object_->setValue("value", v);
}
bool OptionEntity::isHidden() const {
    return object_->boolValue("isHidden");
}
void OptionEntity::setIsHidden(bool h) {
    object_->setValue("isHidden", h);
}
bool OptionEntity::isPreset() const {
    return object_->boolValue("isPreset");
}
void OptionEntity::setIsPreset(bool p) {
    object_->setValue("isPreset", p);
}
qint64 OptionEntity::sequence() const {
    return object_->integerValue("sequence");
}
void OptionEntity::setSequence(qint64 s) {
    object_->setValue("sequence", qlonglong(s));
}
std::optional<QString> OptionEntity::optionID() const {
    if (isRegion()) {
        const QVariant v = object_->value("optionID");
        if (v.isNull()) return std::nullopt;
        return v.toString();
    }
    return QString::number(code());
}
void OptionEntity::setOptionID(const std::optional<QString>& text) {
    if (isRegion()) {
        object_->setValue("optionID", text ? QVariant(*text) : QVariant());
        return;
    }
    if (!text || text->isEmpty()) return;
    if (auto n = parseSignedDecimal(*text)) setCode(*n);
}

} // namespace qv::db
