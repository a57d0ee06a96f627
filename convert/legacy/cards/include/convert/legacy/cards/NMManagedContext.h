#pragma once

// The card product's object store as its store code uses it: a SQLite file whose tables are named
// "Z" and the entity in capitals, with columns "Z" and the attribute in capitals, keys Z_PK, the
// entity numbers in Z_ENT and each entity's highest key in Z_PRIMARYKEY. A context reads whole
// objects, inserts and changes them, and writes every change of its life at once when saved; one
// that is dropped unsaved leaves the file as it was. Values reach SQLite only as bound parameters.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

struct sqlite3;

namespace qv::convert::cards {

// The models: the card entity alone (a copy of the card data model's), the card data model (cards,
// folders, memberships and the version record), and the merged model of the program (the card data
// model with the card attributes of the newest layout).
enum class NMModel { CardOnly, CardData, Merged };

struct NMObject {
    qint64 pk = 0;
    QVariantMap values; // by attribute name; a NULL column is left out
};

class NMManagedContext {
public:
    // The attributes of an entity in the model, in the model's order ("Card", "Folder",
    // "CardBelong", "Version").
    static const QStringList& attributes(const QString& entity, NMModel model);
    // The column of an attribute: "Z" and the name in capitals.
    static QString column(const QString& attribute);

    // Opens (making it when missing) the file with the model: the model's tables that the file
    // lacks are made, the file's journal is "DELETE". Nothing when it cannot be opened.
    static std::unique_ptr<NMManagedContext> open(const QString& file, NMModel model);
    ~NMManagedContext();
    NMManagedContext(const NMManagedContext&) = delete;
    NMManagedContext& operator=(const NMManagedContext&) = delete;

    // Every object of the entity by key, or those whose attribute equals the value; nothing when
    // the fetch fails.
    std::optional<QList<NMObject>> fetchAll(const QString& entity);
    std::optional<QList<NMObject>> fetch(const QString& entity, const QString& attribute,
                                         const QVariant& value);
    // A new object's key; -1 when it cannot be inserted.
    qint64 insert(const QString& entity, const QVariantMap& values);
    bool update(const QString& entity, qint64 pk, const QVariantMap& values);
    // Writes the changes; false (the changes dropped) when any step of them failed.
    bool save();
    QString file() const { return m_file; }

private:
    NMManagedContext() = default;
    bool begin();
    bool exec(const QString& sql, const QVariantList& values);
    sqlite3* m_db = nullptr;
    QString m_file;
    NMModel m_model = NMModel::CardData;
    bool m_inTransaction = false;
    bool m_failed = false;
};

// The object store's dates: seconds since 1 January 2001 UTC.
double NMStoreDateNow();

} // namespace qv::convert::cards
