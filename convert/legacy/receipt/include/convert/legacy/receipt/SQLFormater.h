#pragma once

// The statements of the receipt database: the creation statements of its tables, its fixed rows
// and preset categories (constant texts), and the statements that read and write records. Values
// never go into a statement's text: a statement that carries values has "?" in their places and
// the values beside it, to be bound in order.

#include "convert/legacy/receipt/EntityBase.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace qv::convert::receipt {

// A statement or condition with its values in the order of its "?" marks.
struct BoundSql {
    QString text;
    QVariantList args;

    bool isEmpty() const { return text.isEmpty(); }
    BoundSql& operator+=(const BoundSql& other) {
        text += other.text;
        args += other.args;
        return *this;
    }
};

class SQLFormater {
public:
    // Tables.
    static QString createTableSQLStatement(const QString& tableName);
    static QString createMasterTableSQLStatement();
    // The fixed rows' texts in the user's language, one bound statement each.
    static QList<BoundSql> updateMasterTableSQLStatement();
    static QString createPreSetQvRCategory(int languageType);
    static QString createPreSetQBCategory(int languageType);

    // Records. Each gives nothing where the builder has nothing to build.
    static std::optional<BoundSql> createInsertSql(const EntityBase& record);
    // "" for a table that is no record class.
    static BoundSql createSelectSql(const QString& table, const std::optional<BoundSql>& condition,
                                    const std::optional<QString>& sort);
    static QString createMainSql();
    static std::optional<BoundSql> createCountSql(const QString& table,
                                                  const std::optional<BoundSql>& condition);
    static std::optional<BoundSql> createDeleteSql(const QString& table,
                                                   const std::optional<BoundSql>& condition);
    static std::optional<BoundSql> createDistinctSql(const QString& table, const QString& column,
                                                     const std::optional<BoundSql>& condition);
    static QString createUpdateRefcountSQLStatement();
    static BoundSql createDeleteInboxDisuseSql();
    static std::optional<BoundSql> kouhoListSQLStatement(int masterType);
};

} // namespace qv::convert::receipt
