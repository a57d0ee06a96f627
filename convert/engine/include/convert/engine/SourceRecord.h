#pragma once

// A record of an earlier product's database row as the converter passes it on: a fixed list of
// optional fields, each filled from the query column at its position, and its JSON form (one
// compact object, an absent field has no key, never null). Values are not interpreted or
// converted: a column whose storage class does not match the field's kind leaves the field absent.

#include "convert/engine/SqliteDB.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

namespace qv::convert {

enum class FieldKind {
    Int32,  // read without a requested type; only a stored integer is kept
    Double, // requested as float: a stored integer or real becomes a double
    Text,   // read without a requested type; only a stored text is kept
};

struct FieldSpec {
    const char* key;
    FieldKind kind;
};

class SourceRecord {
public:
    int fieldCount() const { return int(m_specs.size()); }
    // The field at a position: a qint32, a double or a QString; invalid when absent.
    QVariant value(int position) const;
    std::optional<qint32> integer(int position) const;
    std::optional<double> real(int position) const;
    std::optional<QString> text(int position) const;
    // The position of a key text; nothing for a key outside the record's set.
    std::optional<int> positionOf(const QString& key) const;
    static const char* keyText(std::span<const FieldSpec> specs, int position);

    // The record's JSON text; nothing when it cannot be encoded (a double that is not finite).
    std::optional<QString> toJsonString() const;

protected:
    explicit SourceRecord(std::span<const FieldSpec> specs);
    // Fills every field from the row the result stands on; with no result every field stays absent.
    void fill(const SqliteResult* row);
    // Fills the fields whose keys the JSON object holds; false (the record unchanged) for a text
    // that is no JSON object or a member of the wrong kind.
    bool decode(const QString& json);

private:
    std::span<const FieldSpec> m_specs;
    QList<QVariant> m_values;
};

} // namespace qv::convert
