#include "convert/legacy/cards/NMManagedContext.h"

#include "convert/engine/QVRLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <sqlite3.h>

#include <map>

namespace qv::convert::cards {

namespace {

enum class Kind { Integer, Date, Text };

struct Attribute {
    const char* name;
    Kind kind;
};

// The card entity's 68 attributes in the model's order.
const std::vector<Attribute>& cardAttributes() {
    static const std::vector<Attribute> a = {
        {"cardID", Kind::Text},
        {"scanNow", Kind::Integer},
        {"status", Kind::Integer},
        {"deletedFlag", Kind::Integer},
        {"connected", Kind::Integer},
        {"prefix_Name", Kind::Text},
        {"prefix_Name_Kana", Kind::Text},
        {"first_Name", Kind::Text},
        {"first_Name_Kana", Kind::Text},
        {"middle_Name", Kind::Text},
        {"middle_Name_Kana", Kind::Text},
        {"family_Name", Kind::Text},
        {"family_Name_Kana", Kind::Text},
        {"suffix_Name", Kind::Text},
        {"suffix_Name_Kana", Kind::Text},
        {"full_Name", Kind::Text},
        {"full_Name_XY", Kind::Text},
        {"full_Name_Kana", Kind::Text},
        {"company", Kind::Text},
        {"company_XY", Kind::Text},
        {"company_Kana", Kind::Text},
        {"job_Title", Kind::Text},
        {"job_Title_XY", Kind::Text},
        {"department", Kind::Text},
        {"department_XY", Kind::Text},
        {"zip_PostalCode", Kind::Text},
        {"zip_PostalCode_XY", Kind::Text},
        {"country", Kind::Text},
        {"address", Kind::Text},
        {"address_XY", Kind::Text},
        {"telephone_Number", Kind::Text},
        {"telephone_Number_XY", Kind::Text},
        {"fax_Number", Kind::Text},
        {"fax_Number_XY", Kind::Text},
        {"mobile_Number", Kind::Text},
        {"mobile_Number_XY", Kind::Text},
        {"e_Mail", Kind::Text},
        {"e_Mail_XY", Kind::Text},
        {"web_Page_Address", Kind::Text},
        {"web_Page_Address_XY", Kind::Text},
        {"city", Kind::Text},
        {"state", Kind::Text},
        {"street", Kind::Text},
        {"memo", Kind::Text},
        {"memo_XY", Kind::Text},
        {"update_Date", Kind::Date},
        {"accept_Date", Kind::Date},
        {"register_Date", Kind::Date},
        {"face_Image_File", Kind::Text},
        {"face_Image_Page", Kind::Integer},
        {"back_Image_File", Kind::Text},
        {"back_Image_page", Kind::Integer},
        {"other_Image_File", Kind::Text},
        {"other_Image_Page", Kind::Integer},
        {"select", Kind::Integer},
        {"check", Kind::Integer},
        {"syncID", Kind::Text},
        {"sync_Phone_work", Kind::Text},
        {"sync_Phone_Mobile", Kind::Text},
        {"sync_Phone_Fax", Kind::Text},
        {"sync_Street", Kind::Text},
        {"sync_Email", Kind::Text},
        {"sync_URL", Kind::Text},
        {"groupID", Kind::Text},
        {"countryID", Kind::Integer},
        {"short_Cut", Kind::Text},
        {"flag1", Kind::Text},
        {"flag2", Kind::Text},
    };
    return a;
}

const std::map<QString, std::vector<Attribute>>& otherEntities() {
    static const std::map<QString, std::vector<Attribute>> e{
        {"Folder",
         {{"folder_ID", Kind::Text},
          {"folder_Level", Kind::Integer},
          {"folder_Type", Kind::Integer},
          {"folder_Name", Kind::Text},
          {"folder_Parent", Kind::Text},
          {"folder_Attribute", Kind::Integer},
          {"create_Date", Kind::Date},
          {"update_Date", Kind::Date},
          {"smart_Condition", Kind::Text}}},
        {"CardBelong",
         {{"cardID", Kind::Text},
          {"folder_ID", Kind::Text},
          {"ToCardRelation", Kind::Integer},
          {"folder1_Name", Kind::Text},
          {"folder2_Name", Kind::Text}}},
        {"Version",
         {{"database_name", Kind::Text},
          {"database_version", Kind::Integer},
          {"product_VL", Kind::Text},
          {"product_OS", Kind::Text},
          {"create_Date", Kind::Date},
          {"update_Date", Kind::Date}}},
    };
    return e;
}

const std::vector<Attribute>& newestCardAttributes() {
    static const std::vector<Attribute> a = {
        {"input_Type", Kind::Integer}, {"previous_Creator", Kind::Text}, {"fixed_Flag", Kind::Integer}};
    return a;
}

std::vector<Attribute> modelAttributes(const QString& entity, NMModel model) {
    if (entity == QLatin1String("Card")) {
        std::vector<Attribute> a = cardAttributes();
        if (model == NMModel::Merged)
            for (const Attribute& n : newestCardAttributes())
                a.push_back(n);
        return a;
    }
    if (model == NMModel::CardOnly) return {};
    const auto it = otherEntities().find(entity);
    return it == otherEntities().end() ? std::vector<Attribute>{} : it->second;
}

QStringList entities(NMModel model) {
    if (model == NMModel::CardOnly) return {"Card"};
    return {"Card", "CardBelong", "Folder", "Version"};
}

int entityNumber(const QString& entity) {
    static const std::map<QString, int> n{{"Card", 1}, {"CardBelong", 2}, {"Folder", 3}, {"Version", 4}};
    const auto it = n.find(entity);
    return it == n.end() ? 0 : it->second;
}

QString table(const QString& entity) {
    return QStringLiteral("Z") + entity.toUpper();
}

const char* declared(Kind k) {
    return k == Kind::Integer ? "INTEGER" : k == Kind::Date ? "TIMESTAMP" : "VARCHAR";
}

bool bind(sqlite3_stmt* stmt, int position, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(stmt, position) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, position, v.toDouble()) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, position, v.toLongLong()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(stmt, position, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, position, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

} // namespace

double NMStoreDateNow() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

const QStringList& NMManagedContext::attributes(const QString& entity, NMModel model) {
    static std::map<std::pair<QString, int>, QStringList> cache;
    static QMutex lock;
    QMutexLocker guard(&lock);
    auto& names = cache[{entity, int(model)}];
    if (names.isEmpty())
        for (const Attribute& a : modelAttributes(entity, model))
            names << QString::fromLatin1(a.name);
    return names;
}

QString NMManagedContext::column(const QString& attribute) {
    return QStringLiteral("Z") + attribute.toUpper();
}

std::unique_ptr<NMManagedContext> NMManagedContext::open(const QString& file, NMModel model) {
    std::unique_ptr<NMManagedContext> ctx(new NMManagedContext);
    ctx->m_file = file;
    ctx->m_model = model;
    if (file.isEmpty() || sqlite3_open_v2(QFile::encodeName(file).constData(), &ctx->m_db,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                          nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(ctx->m_db, 5000);
    if (!ctx->exec(QStringLiteral("PRAGMA journal_mode=DELETE"), {})) return nullptr;
    // The model's tables the file lacks, and the store's own key and metadata tables.
    QStringList statements{"CREATE TABLE IF NOT EXISTS Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME "
                           "VARCHAR, Z_SUPER INTEGER, "
                           "Z_MAX INTEGER)",
                           "CREATE TABLE IF NOT EXISTS Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID "
                           "VARCHAR(255), Z_PLIST BLOB)"};
    for (const QString& entity : entities(model)) {
        QStringList defs{"Z_PK INTEGER PRIMARY KEY", "Z_ENT INTEGER", "Z_OPT INTEGER"};
        for (const Attribute& a : modelAttributes(entity, model))
            defs << column(QString::fromLatin1(a.name)) + ' ' + QString::fromLatin1(declared(a.kind));
        statements
            << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( %2 )").arg(table(entity), defs.join(", "));
    }
    for (const QString& s : statements)
        if (!ctx->exec(s, {})) return nullptr;
    return ctx;
}

NMManagedContext::~NMManagedContext() {
    if (m_inTransaction) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

bool NMManagedContext::exec(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        NMNSLog("sqlite3 error! SQL:[%s] error:[%s]", sql.toUtf8().constData(), sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < values.size(); ++i)
        ok = bind(stmt, i + 1, values[i]);
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    ok = ok && rc == SQLITE_DONE;
    if (!ok) NMNSLog("sqlite3 error! SQL:[%s] error:[%s]", sql.toUtf8().constData(), sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    return ok;
}

bool NMManagedContext::begin() {
    if (m_failed) return false;
    if (m_inTransaction && !sqlite3_get_autocommit(m_db)) return true;
    // SQLite may have rolled the transaction back after an error: that counts as a failure.
    if (m_inTransaction) {
        m_failed = true;
        return false;
    }
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"), {})) {
        m_failed = true;
        return false;
    }
    m_inTransaction = true;
    return true;
}

std::optional<QList<NMObject>> NMManagedContext::fetch(const QString& entity, const QString& attribute,
                                                       const QVariant& value) {
    const QStringList& names = attributes(entity, m_model);
    if (names.isEmpty() || (!attribute.isEmpty() && !names.contains(attribute))) return std::nullopt;
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table(entity));
    if (!attribute.isEmpty()) sql += QStringLiteral(" WHERE %1 = ?").arg(column(attribute));
    sql += QStringLiteral(" ORDER BY Z_PK");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    if (!attribute.isEmpty() && !bind(stmt, 1, value)) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    // The columns the model knows, by their attribute.
    std::map<int, QString> known;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const QString col = QString::fromUtf8(sqlite3_column_name(stmt, i));
        for (const QString& n : names)
            if (column(n) == col) known[i] = n;
    }
    QList<NMObject> objects;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        NMObject o;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (QLatin1String(sqlite3_column_name(stmt, i)) == QLatin1String("Z_PK"))
                o.pk = sqlite3_column_int64(stmt, i);
            const auto it = known.find(i);
            if (it == known.end()) continue;
            const QVariant v = columnValue(stmt, i);
            if (v.isValid()) o.values.insert(it->second, v);
        }
        objects.append(o);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return std::nullopt;
    return objects;
}

std::optional<QList<NMObject>> NMManagedContext::fetchAll(const QString& entity) {
    return fetch(entity, QString(), QVariant());
}

qint64 NMManagedContext::insert(const QString& entity, const QVariantMap& values) {
    const QStringList& names = attributes(entity, m_model);
    if (names.isEmpty() || !begin()) return -1;
    qint64 pk = -1;
    {
        sqlite3_stmt* stmt = nullptr;
        const QString sql = QStringLiteral("SELECT coalesce(max(Z_PK), 0) FROM %1").arg(table(entity));
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            pk = sqlite3_column_int64(stmt, 0) + 1;
        sqlite3_finalize(stmt);
    }
    if (pk < 0) {
        m_failed = true;
        return -1;
    }
    QStringList cols{"Z_PK", "Z_ENT", "Z_OPT"}, marks{"?", "?", "?"};
    QVariantList bound{pk, entityNumber(entity), 1};
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!names.contains(it.key())) {
            m_failed = true;
            return -1;
        }
        cols << column(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    if (!exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(table(entity), cols.join(','), marks.join(',')),
              bound) ||
        !exec(QStringLiteral(
                  "INSERT OR REPLACE INTO Z_PRIMARYKEY(Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES(?, ?, 0, ?)"),
              {entityNumber(entity), entity, pk})) {
        m_failed = true;
        return -1;
    }
    return pk;
}

bool NMManagedContext::update(const QString& entity, qint64 pk, const QVariantMap& values) {
    const QStringList& names = attributes(entity, m_model);
    if (names.isEmpty() || !begin()) return false;
    if (values.isEmpty()) return true;
    QStringList sets;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!names.contains(it.key())) {
            m_failed = true;
            return false;
        }
        sets << column(it.key()) + QStringLiteral(" = ?");
        bound << it.value();
    }
    sets << QStringLiteral("Z_OPT = coalesce(Z_OPT, 0) + 1");
    bound << pk;
    if (!exec(QStringLiteral("UPDATE %1 SET %2 WHERE Z_PK = ?").arg(table(entity), sets.join(", ")), bound)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool NMManagedContext::save() {
    if (m_failed) {
        if (m_inTransaction) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        m_failed = false;
        return false;
    }
    if (!m_inTransaction) return true;
    m_inTransaction = false;
    if (sqlite3_get_autocommit(m_db)) return false; // rolled back by SQLite
    if (!exec(QStringLiteral("COMMIT"), {})) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

} // namespace qv::convert::cards
