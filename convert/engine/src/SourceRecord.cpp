/*
 * Holds a record as a list of variants that runs parallel to a table of keys and kinds. Values
 * enter from a query row or from JSON, and both ways check them against the field's kind, so a
 * stored value is either unset or of that kind. The typed getters and the JSON writer rely on
 * this.
 */
#include "convert/engine/SourceRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qv::convert {

// The table is referenced and not copied, so it has to outlive the record. Resizing creates unset
// values, one for each entry.
SourceRecord::SourceRecord(std::span<const FieldSpec> specs) : m_specs(specs) {
    m_values.resize(qsizetype(specs.size()));
}

void SourceRecord::fill(const SqliteResult* row) {
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        // Cleared first, so that filling again leaves nothing from an earlier row.
        m_values[i] = QVariant();
        if (!row) continue;
        const FieldKind kind = m_specs[size_t(i)].kind;
        const QVariant v =
            kind == FieldKind::Double ? row->fieldValue(int(i), kSqliteFloat) : row->fieldValue(int(i));
        const int id = v.typeId();
        // The types must match exactly: a stored text "12" in an Int32 field is dropped, not
        // converted.
        if ((kind == FieldKind::Int32 && id == QMetaType::Int) ||
            (kind == FieldKind::Double && id == QMetaType::Double) ||
            (kind == FieldKind::Text && id == QMetaType::QString))
            m_values[i] = v;
    }
}

QVariant SourceRecord::value(int position) const {
    return position >= 0 && position < m_values.size() ? m_values[position] : QVariant();
}

std::optional<qint32> SourceRecord::integer(int position) const {
    const QVariant v = value(position);
    // The check keeps toInt() from converting a double or a text of digits when the position holds
    // another kind.
    if (v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toInt();
}

std::optional<double> SourceRecord::real(int position) const {
    const QVariant v = value(position);
    if (v.typeId() != QMetaType::Double) return std::nullopt;
    return v.toDouble();
}

std::optional<QString> SourceRecord::text(int position) const {
    const QVariant v = value(position);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<int> SourceRecord::positionOf(const QString& key) const {
    for (size_t i = 0; i < m_specs.size(); ++i)
        if (key == QLatin1String(m_specs[i].key)) return int(i);
    return std::nullopt;
}

const char* SourceRecord::keyText(std::span<const FieldSpec> specs, int position) {
    // The sign is tested before the cast, as a negative position would become a huge size_t.
    return position >= 0 && size_t(position) < specs.size() ? specs[size_t(position)].key : nullptr;
}

// QJsonObject sorts its keys, so the members do not come out in table order.
std::optional<QString> SourceRecord::toJsonString() const {
    QJsonObject object;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const QVariant& v = m_values[i];
        if (!v.isValid()) continue;
        const QString key = QString::fromLatin1(m_specs[size_t(i)].key);
        switch (m_specs[size_t(i)].kind) {
        case FieldKind::Int32:
            object.insert(key, qint64(v.toInt()));
            break;
        case FieldKind::Double:
            // JSON has no form for NaN or infinity, and Qt would write null, so one such value
            // gives up the whole text.
            if (!std::isfinite(v.toDouble())) return std::nullopt;
            object.insert(key, v.toDouble());
            break;
        case FieldKind::Text:
            object.insert(key, v.toString());
            break;
        }
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool SourceRecord::decode(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject object = doc.object();
    // Collected apart from m_values, so that a failure halfway leaves the record as it was.
    QList<QVariant> values(m_values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QJsonValue member = object.value(QLatin1String(m_specs[size_t(i)].key));
        // Only a missing key is skipped; an explicit null is a member of the wrong kind and fails
        // below.
        if (member.isUndefined()) continue;
        switch (m_specs[size_t(i)].kind) {
        case FieldKind::Int32: {
            const double d = member.toDouble();
            // 3.0 passes, while 3.5 and 2147483648 fail. The range has to be checked before the
            // cast, which is undefined for a double outside qint32.
            if (!member.isDouble() || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return false;
            values[i] = QVariant(qint32(d));
            break;
        }
        case FieldKind::Double:
            if (!member.isDouble()) return false;
            values[i] = QVariant(member.toDouble());
            break;
        case FieldKind::Text:
            if (!member.isString()) return false;
            values[i] = QVariant(member.toString());
            break;
        }
    }
    // Replaces every field, so one that the JSON lacks becomes absent even if it was set before.
    m_values = values;
    return true;
}

} // namespace qv::convert
