#pragma once

// The reading side of the business-card conversion: the queries over the card product's store
// (the work file its upgrade leaves), the card record and the folder record filled from their rows,
// and the card record's JSON form for the registration engine. Only reads; every value from the
// data reaches SQLite as a bound parameter.

#include "convert/engine/SourceRecord.h"
#include "convert/engine/SqliteDB.h"

#include <memory>
#include <optional>

namespace qv::convert {

// One card: 74 optional fields, the columns of the card query in order (the column's name
// without its leading "Z", in lower case, is the field's key).
class QVHCNomiroEntity : public SourceRecord {
public:
    enum class CodingKeys : int {
        _pk,
        _ent,
        _opt,
        back_image_page,
        check,
        connected,
        countryid,
        deletedflag,
        face_image_page,
        fixed_flag,
        input_type,
        other_image_page,
        scannow,
        select,
        status,
        accept_date,
        register_date,
        update_date,
        address,
        address_xy,
        back_image_file,
        cardid,
        city,
        company,
        company_kana,
        company_xy,
        country,
        department,
        department_xy,
        e_mail,
        e_mail_xy,
        face_image_file,
        family_name,
        family_name_kana,
        fax_number,
        fax_number_xy,
        first_name,
        first_name_kana,
        flag1,
        flag2,
        full_name,
        full_name_kana,
        full_name_xy,
        groupid,
        job_title,
        job_title_xy,
        memo,
        memo_xy,
        middle_name,
        middle_name_kana,
        mobile_number,
        mobile_number_xy,
        other_image_file,
        prefix_name,
        prefix_name_kana,
        previous_creator,
        short_cut,
        state,
        street,
        suffix_name,
        suffix_name_kana,
        syncid,
        sync_email,
        sync_phone_fax,
        sync_phone_mobile,
        sync_phone_work,
        sync_street,
        sync_url,
        telephone_number,
        telephone_number_xy,
        web_page_address,
        web_page_address_xy,
        zip_postalcode,
        zip_postalcode_xy
    };
    static constexpr int kFieldCount = 74;
    static std::span<const FieldSpec> fields();
    // The case of a key text; nothing for a text outside the set.
    static std::optional<CodingKeys> codingKey(const QString& key);
    static QString keyText(CodingKeys key);

    // Reads positions 0 to 73 of the row the result stands on; with no result every field is absent.
    explicit QVHCNomiroEntity(const SqliteResult* row = nullptr);
    // The record of a JSON text; nothing for a text that is no such record.
    static std::optional<QVHCNomiroEntity> fromJsonString(const QString& json);

    QVariant value(CodingKeys key) const { return SourceRecord::value(int(key)); }
    std::optional<qint32> integer(CodingKeys key) const { return SourceRecord::integer(int(key)); }
    std::optional<double> real(CodingKeys key) const { return SourceRecord::real(int(key)); }
    std::optional<QString> text(CodingKeys key) const { return SourceRecord::text(int(key)); }
};

// One folder: 12 optional fields in the order of the folder query.
class QVHCNomiroFolderEntity : public SourceRecord {
public:
    enum class CodingKeys : int {
        _pk,
        _ent,
        _opt,
        folder_attribute,
        folder_level,
        folder_type,
        create_date,
        update_date,
        folder_id,
        folder_name,
        folder_parent,
        smart_condition
    };
    static constexpr int kFieldCount = 12;
    static std::span<const FieldSpec> fields();

    explicit QVHCNomiroFolderEntity(const SqliteResult* row = nullptr);
    static std::optional<QVHCNomiroFolderEntity> fromJsonString(const QString& json);

    QVariant value(CodingKeys key) const { return SourceRecord::value(int(key)); }
    std::optional<qint32> integer(CodingKeys key) const { return SourceRecord::integer(int(key)); }
    std::optional<QString> text(CodingKeys key) const { return SourceRecord::text(int(key)); }
};

// The card store's queries over the shared connection. Each card query row is one membership of
// a card: a card that belongs to two folders comes back once for each, a card without any
// membership never.
class QVHCNomiroDB {
public:
    QVHCNomiroDB() = default;
    // Releases the shared connection.
    ~QVHCNomiroDB();
    QVHCNomiroDB(const QVHCNomiroDB&) = delete;
    QVHCNomiroDB& operator=(const QVHCNomiroDB&) = delete;

    // Opens the shared connection on the store file. Throws CannotOpenDB.
    void open(const QString& dbpath);
    // The joined rows, with `isTrash` only those of deleted cards; -1 when the query gives no row.
    // Throws PrepareFailed.
    int getTotalCardCount(bool isTrash);
    // The folders under `parent`, or the top-level folders for no or an empty parent, by type.
    // Nothing when none matches. Throws PrepareFailed.
    std::unique_ptr<SqliteResult> getFolders(const std::optional<QString>& parent);
    // The live cards filed in the folder (NULL folder id for no folder), or with `isTrash` every
    // deleted card's memberships, by card id. Nothing when none matches. Throws PrepareFailed.
    std::unique_ptr<SqliteResult> getCardData(const std::optional<QString>& dbfolderId, bool isTrash);
};

} // namespace qv::convert
