#include "convert/legacy/receipt/SQLFormater.h"

#include "PresetCategoryRows.h"

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include <map>

namespace qv::convert::receipt {

namespace {

const std::map<QString, const char*>& columnTexts() {
    static const std::map<QString, const char*> texts{
        {"Receipt",
         "(ReceiptID INTEGER PRIMARY KEY ,InboxID INTEGER DEFAULT 1 ,InTrashBox INTEGER DEFAULT 0 ,Unchecked "
         "INTEGER DEFAULT 1 ,Vendor INTEGER DEFAULT 0 ,TaxType INTEGER DEFAULT 0 ,Category INTEGER DEFAULT 0 "
         ",Subcategory INTEGER DEFAULT 0 ,TaxCategory INTEGER DEFAULT 0 ,ReceiptDate TEXT ,CreatedDate TEXT "
         "NOT "
         "NULL ,ModifiedDate TEXT NOT NULL ,Tax TEXT ,Amount TEXT ,PaymentMethod INTEGER DEFAULT 0 ,CardType "
         "INTEGER DEFAULT 0 ,CardNumber INTEGER DEFAULT 0 ,Tags TEXT ,Comments TEXT ,CurrencySign INTEGER "
         "DEFAULT 0 ,OCRPageNumber INTEGER DEFAULT 0 ,VendorRect TEXT ,ReceiptDateRect TEXT ,TaxRect TEXT "
         ",AmountRect TEXT ,PaymentMethodRect TEXT ,CardTypeRect TEXT ,CardNumberRect TEXT ,CurrencySignRect "
         "TEXT);"},
        {"Filter",
         "(FilterID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentFolder INTEGER DEFAULT 0 "
         ",DeleteTarget INTEGER DEFAULT 0 ,IsPreset INTEGER DEFAULT 0 ,Name TEXT NOT NULL ,FilterType "
         "INTEGER "
         "DEFAULT 0 ,SearchText TEXT DEFAULT NULL ,Cond1_Left INTEGER DEFAULT NULL ,Cond1_Pattern INTEGER "
         "DEFAULT NULL ,Cond1_Right1 TEXT DEFAULT NULL ,Cond1_Right2 TEXT DEFAULT NULL ,Cond2_Left INTEGER "
         "DEFAULT NULL ,Cond2_Pattern INTEGER DEFAULT NULL ,Cond2_Right1 TEXT DEFAULT NULL ,Cond2_Right2 "
         "TEXT "
         "DEFAULT NULL ,Cond3_Left INTEGER DEFAULT NULL ,Cond3_Pattern INTEGER DEFAULT NULL ,Cond3_Right1 "
         "TEXT "
         "DEFAULT NULL ,Cond3_Right2 TEXT DEFAULT NULL);"},
        {"Inbox",
         "(InboxID INTEGER PRIMARY KEY ,Name TEXT ,InTrashBox INTEGER DEFAULT 0 ,IsPreset INTEGER DEFAULT 0 "
         ",Sequence INTEGER);"},
        {"Image",
         "(ImageID INTEGER PRIMARY KEY ,ReceiptID INTEGER DEFAULT 0 ,DeleteTarget INTEGER DEFAULT 0 "
         ",PageNumber INTEGER DEFAULT 1 ,RotateType INTEGER DEFAULT 0 ,SkewAngle REAL DEFAULT 0.0 ,ImageFile "
         "TEXT NOT NULL);"},
        {"Vendor", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount INTEGER "
                   "DEFAULT 1);"},
        {"Category", "(ID INTEGER PRIMARY KEY , Sequence INTEGER NOT NULL , ParentCategory INTEGER DEFAULT 0 "
                     ", Value TEXT "
                     ", RefCount INTEGER DEFAULT 1);"},
        {"PaymentMethod", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                          "INTEGER DEFAULT 1);"},
        {"CardType", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                     "INTEGER DEFAULT 1);"},
        {"CardNumber", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                       "INTEGER DEFAULT 1);"},
        {"Tag", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount INTEGER "
                "DEFAULT 1);"},
        {"CurrencySign", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                         "INTEGER DEFAULT 1);"},
        {"Version", "(ID INTEGER PRIMARY KEY ,DBVersion TEXT NOT NULL);"},
        {"Linkage", "(ReceiptID INTEGER ,AppType INTEGER,PRIMARY KEY(ReceiptID ,AppType));"},
        {"QvRCategory", "(ID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentCategory INTEGER DEFAULT "
                        "0 ,Value TEXT NOT "
                        "NULL ,LanguageType INTEGER NOT NULL);"},
        {"QBCategory", "(ID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentCategory INTEGER DEFAULT 0 "
                       ",Value TEXT NOT "
                       "NULL ,LanguageType INTEGER NOT NULL);"},
        {"QBCompany", "(CompanyID INTEGER PRIMARY KEY ,Name TEXT UNIQUE,FilePath TEXT);"},
        {"QBMapping",
         "(ID INTEGER PRIMARY KEY ,CompanyID INTEGER DEFAULT 0 ,ItemType INTEGER DEFAULT 0 ,ItemID INTEGER "
         "DEFAULT 0 ,QBValue TEXT NOT NULL);"},
        {"HideMaster", "(MasterType INTEGER NOT NULL,ItemID INTEGER NOT NULL);"},
    };
    return texts;
}

// A constant text inside single quotes, its apostrophes doubled.
QString quoted(const char* text) {
    QString t = QString::fromUtf8(text);
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

} // namespace

QString SQLFormater::createTableSQLStatement(const QString& tableName) {
    QVRDebugScope scope("+[SQLFormater createTableSQLStatement:]");
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1").arg(tableName);
    const auto it = columnTexts().find(tableName);
    if (it != columnTexts().end()) sql += QString::fromUtf8(it->second);
    return sql;
}

QString SQLFormater::createMasterTableSQLStatement() {
    QVRDebugScope scope("+[SQLFormater createMasterTableSQLStatement]");
    QString sql;
    sql += "INSERT OR IGNORE INTO Inbox(InboxID, Name, InTrashBox, IsPreset, Sequence) VALUES(0, 'My Inbox', "
           "0, 1, 0);";
    sql += "INSERT OR IGNORE INTO Vendor(ID, Value, IsPreset, RefCount) VALUES(0, NULL, 1, 0);";
    sql += "INSERT OR IGNORE INTO Category(ID, Sequence, ParentCategory, Value, RefCount) VALUES(0, 0, 0, "
           "NULL, 0);";
    sql += "INSERT OR IGNORE INTO PaymentMethod(ID, Value, IsPreset, RefCount) VALUES(0, NULL, 1, 0);";
    sql += "INSERT OR IGNORE INTO PaymentMethod(ID, Value, IsPreset, RefCount) VALUES(1, 'CARD', 1, 0);";
    sql += "INSERT OR IGNORE INTO PaymentMethod(ID, Value, IsPreset, RefCount) VALUES(2, 'CASH', 1, 0);";
    sql += "INSERT OR IGNORE INTO CardType(ID, Value, IsPreset, RefCount) VALUES(0, NULL, 1, 0);";
    sql += "INSERT OR IGNORE INTO CardNumber(ID, Value, IsPreset, RefCount) VALUES(0, NULL, 1, 0);";
    sql += "INSERT OR IGNORE INTO CurrencySign(ID, Value, IsPreset, RefCount) VALUES(0, NULL, 1, 0);";
    const char* currencies[] = {"USD", "GBP", "EUR", "RUB", "CAD", "MXN", "AUD", "SGD", "CNY", "TWD", "KRW"};
    for (int i = 0; i < 11; ++i)
        sql +=
            QStringLiteral(
                "INSERT OR IGNORE INTO CurrencySign(ID, Value, IsPreset, RefCount) VALUES(%1, '%2', 1, 0);")
                .arg(i + 1)
                .arg(QLatin1String(currencies[i]));
    sql += "INSERT OR IGNORE INTO Filter(FilterID, Sequence, IsPreset, Name, Cond1_Left, Cond1_Pattern, "
           "Cond1_Right1) "
           "VALUES(0, 1, 1, 'Unchecked', 100, 100, 'True');";
    sql += QStringLiteral("INSERT OR IGNORE INTO Version(ID, DBVersion) VALUES(0,'%1');")
               .arg(QLatin1String("5.0.0"));
    return sql;
}

QList<BoundSql> SQLFormater::updateMasterTableSQLStatement() {
    QVRDebugScope scope("+[SQLFormater updateMasterTableSQLStatement]");
    const QString inbox = QVRgetLocalString("IDS_NAME_MYINBOX");
    const QString card = QVRgetLocalString("IDS_PAYMENT_METHOD_CARD");
    const QString cash = QVRgetLocalString("IDS_PAYMENT_METHOD_CASH");
    const QString unchecked = QVRgetLocalString("IDS_NAME_UNCHECKED");
    return {
        {"update Inbox set Name = ? where InboxID = 0;", {inbox}},
        {"update PaymentMethod set Value = ? where ID = 1 and (select count(1) from PaymentMethod where "
         "value = ?) = 0;",
         {card, card}},
        {"update PaymentMethod set Value = ? where ID = 2 and (select count(1) from PaymentMethod where "
         "value = ?) = 0;",
         {cash, cash}},
        {"update Filter set Name = ? where FilterID = 0;", {unchecked}},
    };
}

QString SQLFormater::createPreSetQvRCategory(int) {
    QVRDebugScope scope("+[SQLFormater createPreSetQvRCategory:]");
    QString sql;
    for (int language = 0; language < 10; ++language)
        for (const PresetReceiptCategory& row : kPresetReceiptCategories) {
            const int parent = row.parentSequence ? language * 1000 + row.parentSequence : 0;
            sql += QStringLiteral("INSERT OR IGNORE INTO QvRCategory(ID, Sequence, ParentCategory, Value, "
                                  "LanguageType) VALUES(%1, %2, %3, %4, %5);")
                       .arg(language * 1000 + row.sequence)
                       .arg(row.sequence)
                       .arg(parent)
                       .arg(quoted(row.text[language]))
                       .arg(language);
        }
    return sql;
}

QString SQLFormater::createPreSetQBCategory(int) {
    QVRDebugScope scope("+[SQLFormater createPreSetQBCategory:]");
    QString sql;
    for (int language = 0; language < 10; ++language)
        for (const PresetExpenseCategory& row : kPresetExpenseCategories)
            sql += QStringLiteral("INSERT OR IGNORE INTO QBCategory(ID, Sequence, ParentCategory, Value, "
                                  "LanguageType) VALUES(%1, %2, 0, %3, %4);")
                       .arg(language * 1000 + row.sequence)
                       .arg(row.sequence)
                       .arg(quoted(row.text[language]))
                       .arg(language);
    return sql;
}

std::optional<BoundSql> SQLFormater::createInsertSql(const EntityBase& record) {
    QVRDebugScope scope("+[SQLFormater createInsertSql:]");
    const QStringList& keys = record.attributeKeys();
    if (keys.isEmpty()) return std::nullopt;
    BoundSql sql;
    sql.text = QStringLiteral(" insert or replace into %1 (").arg(record.className());
    QStringList marks;
    for (const QString& key : keys) {
        sql.text += QStringLiteral(" %1,").arg(key);
        marks << QStringLiteral(" ?");
        QVariant v = record.value(key);
        if (v.typeId() == QMetaType::QString && record.className() != QLatin1String("Filter"))
            v = trimBlanks(v.toString());
        sql.args << v;
    }
    sql.text.chop(1);
    sql.text += QStringLiteral(" ) values (") + marks.join(',') + QStringLiteral(" );");
    return sql;
}

BoundSql SQLFormater::createSelectSql(const QString& table, const std::optional<BoundSql>& condition,
                                      const std::optional<QString>& sort) {
    QVRDebugScope scope("+[SQLFormater createSelectSql:condition:sort:]");
    const EntityClass* cls = entityClass(table);
    if (!cls) return {};
    BoundSql sql{QStringLiteral(" select"), {}};
    for (const QString& key : cls->keys)
        sql.text += QStringLiteral(" %1,").arg(key);
    sql.text.chop(1);
    sql.text += QStringLiteral(" from %1").arg(table);
    if (condition) {
        sql.text += QStringLiteral(" Where ");
        sql += *condition;
    }
    if (sort) sql.text += QStringLiteral(" Order by %1").arg(*sort);
    sql.text += ';';
    return sql;
}

QString SQLFormater::createMainSql() {
    QVRDebugScope scope("+[SQLFormater createMainSql]");
    QString sql = QStringLiteral(" select distinct");
    const std::pair<const char*, const char*> groups[] = {
        {"Receipt", "Receipt"},   {"Inbox", "Inbox"},           {"Vendor", "Vendor"},
        {"Category", "Category"}, {"Subcategory", "Category"},  {"PaymentMethod", "PaymentMethod"},
        {"CardType", "CardType"}, {"CardNumber", "CardNumber"}, {"CurrencySign", "CurrencySign"}};
    for (const auto& [prefix, cls] : groups)
        for (const QString& key : entityClass(cls)->keys)
            sql += QStringLiteral(" %1.%2,").arg(QLatin1String(prefix), key);
    sql.chop(1);
    sql += QStringLiteral(" from Receipt");
    const std::tuple<const char*, const char*, const char*> joins[] = {
        {"Inbox", "InboxID", "InboxID"},          {"Vendor", "Vendor", "ID"},
        {"Category", "Category", "ID"},           {"Category Subcategory", "Subcategory", "ID"},
        {"PaymentMethod", "PaymentMethod", "ID"}, {"CardType", "CardType", "ID"},
        {"CardNumber", "CardNumber", "ID"},       {"CurrencySign", "CurrencySign", "ID"}};
    for (const auto& [joined, column, key] : joins) {
        const QString name = QString::fromLatin1(joined);
        const QString prefix = name.section(' ', -1);
        sql += QStringLiteral(" inner join %1 on Receipt.%2 = %3.%4")
                   .arg(name, QLatin1String(column), prefix, QLatin1String(key));
    }
    return sql;
}

std::optional<BoundSql> SQLFormater::createCountSql(const QString& table,
                                                    const std::optional<BoundSql>& condition) {
    QVRDebugScope scope("+[SQLFormater createCountSql:condition:]");
    if (table.isEmpty()) return std::nullopt;
    BoundSql sql{QStringLiteral(" select COUNT(*) from %1").arg(table), {}};
    if (condition) {
        sql.text += QStringLiteral(" Where ");
        sql += *condition;
    }
    return sql;
}

std::optional<BoundSql> SQLFormater::createDeleteSql(const QString& table,
                                                     const std::optional<BoundSql>& condition) {
    QVRDebugScope scope("+[SQLFormater createDeleteSql:condition:]");
    if (table.isEmpty()) return std::nullopt;
    BoundSql sql{QStringLiteral(" delete from %1").arg(table), {}};
    if (condition) {
        sql.text += QStringLiteral(" Where ");
        sql += *condition;
    }
    return sql;
}

std::optional<BoundSql> SQLFormater::createDistinctSql(const QString& table, const QString& column,
                                                       const std::optional<BoundSql>& condition) {
    QVRDebugScope scope("+[SQLFormater createDistinctSql:columnName:condition:]");
    if (table.isEmpty() || column.isEmpty()) return std::nullopt;
    BoundSql sql{QStringLiteral(" select distinct %1 from %2").arg(column, table), {}};
    if (condition) {
        sql.text += QStringLiteral(" where ");
        sql += *condition;
    }
    sql.text += table == QLatin1String("Category") ? QStringLiteral(" order by Sequence asc")
                                                   : QStringLiteral(" order by upper(%1) asc").arg(column);
    sql.text += QStringLiteral(" ;");
    return sql;
}

QString SQLFormater::createUpdateRefcountSQLStatement() {
    QVRDebugScope scope("+[SQLFormater createUpdateRefcountSQLStatement]");
    QString sql;
    for (const char* t : {"Vendor", "PaymentMethod", "CardType", "CardNumber", "CurrencySign"})
        sql += QStringLiteral(
                   "update %1 set RefCount = (select count(1) from Receipt where Receipt.%1 = %1.ID);")
                   .arg(QLatin1String(t));
    return sql;
}

BoundSql SQLFormater::createDeleteInboxDisuseSql() {
    QVRDebugScope scope("+[SQLFormater createDeleteInboxDisuseSql]");
    const QString counts =
        QStringLiteral("SELECT box.InboxID as ID, count(rct.InboxID) as cntID FROM Inbox box LEFT "
                       "OUTER JOIN Receipt rct  ON box.InboxID = rct.InboxID GROUP BY box.InboxID");
    const QString unused = QStringLiteral("select sub.ID from (%1)sub where sub.cntID = 0").arg(counts);
    return {QStringLiteral("InboxID IN (%1) and InTrashBox = ? and IsPreset = ?").arg(unused), {1, 0}};
}

std::optional<BoundSql> SQLFormater::kouhoListSQLStatement(int masterType) {
    QVRDebugScope scope("+[SQLFormater kouhoListSQLStatement:]");
    const char* tables[] = {"Vendor", "PaymentMethod", "CardType", "CardNumber", "CurrencySign"};
    if (masterType < 0 || masterType > 4) return std::nullopt;
    return BoundSql{
        QStringLiteral(" select (case when h.ItemID is null then 1 else 0 end), m.ID, m.Value, m.RefCount "
                       "from %1 m left outer join HideMaster h on h.ItemID = m.ID and h.MasterType = ? "
                       "where m.RefCount > 0 and m.Value is not null")
            .arg(QLatin1String(tables[masterType])),
        {masterType}};
}

} // namespace qv::convert::receipt
