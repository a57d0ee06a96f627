#pragma once

// A business card of the earlier card product as the converter describes it: one JSON object, a
// flat copy of one row of the product's card table. Every field is optional.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

// The fields in the order of the table: 15 integers, 3 dates (seconds since 2001-01-01 UTC), 56 texts.
// clang-format off
#define QVHC_NOMIRO_INTEGERS(X) \
    X(_pk) \
    X(_ent) \
    X(_opt) \
    X(back_image_page) \
    X(check) \
    X(connected) \
    X(countryid) \
    X(deletedflag) \
    X(face_image_page) \
    X(fixed_flag) \
    X(input_type) \
    X(other_image_page) \
    X(scannow) \
    X(select) \
    X(status)
#define QVHC_NOMIRO_DATES(X) \
    X(accept_date) \
    X(register_date) \
    X(update_date)
#define QVHC_NOMIRO_TEXTS(X) \
    X(address) \
    X(address_xy) \
    X(back_image_file) \
    X(cardid) \
    X(city) \
    X(company) \
    X(company_kana) \
    X(company_xy) \
    X(country) \
    X(department) \
    X(department_xy) \
    X(e_mail) \
    X(e_mail_xy) \
    X(face_image_file) \
    X(family_name) \
    X(family_name_kana) \
    X(fax_number) \
    X(fax_number_xy) \
    X(first_name) \
    X(first_name_kana) \
    X(flag1) \
    X(flag2) \
    X(full_name) \
    X(full_name_kana) \
    X(full_name_xy) \
    X(groupid) \
    X(job_title) \
    X(job_title_xy) \
    X(memo) \
    X(memo_xy) \
    X(middle_name) \
    X(middle_name_kana) \
    X(mobile_number) \
    X(mobile_number_xy) \
    X(other_image_file) \
    X(prefix_name) \
    X(prefix_name_kana) \
    X(previous_creator) \
    X(short_cut) \
    X(state) \
    X(street) \
    X(suffix_name) \
    X(suffix_name_kana) \
    X(syncid) \
    X(sync_email) \
    X(sync_phone_fax) \
    X(sync_phone_mobile) \
    X(sync_phone_work) \
    X(sync_street) \
    X(sync_url) \
    X(telephone_number) \
    X(telephone_number_xy) \
    X(web_page_address) \
    X(web_page_address_xy) \
    X(zip_postalcode) \
    X(zip_postalcode_xy)
// clang-format on

struct QVHCNomiroEntity {
#define QVHC_INT_FIELD(name) std::optional<int32_t> name;
#define QVHC_DATE_FIELD(name) std::optional<double> name;
#define QVHC_TEXT_FIELD(name) std::optional<QString> name;
    QVHC_NOMIRO_INTEGERS(QVHC_INT_FIELD)
    QVHC_NOMIRO_DATES(QVHC_DATE_FIELD)
    QVHC_NOMIRO_TEXTS(QVHC_TEXT_FIELD)
#undef QVHC_INT_FIELD
#undef QVHC_DATE_FIELD
#undef QVHC_TEXT_FIELD

    // The largest JSON text decoded, in bytes.
    static constexpr qsizetype kMaxJsonBytes = 1 << 20;
    // None for no text, a text over the cap, JSON that is no object, or a value of the wrong kind
    // for its key (an integer beyond 32 bits included). Keys outside the table are ignored.
    static std::optional<QVHCNomiroEntity> newInstance(const std::optional<QString>& jsonString);
    // The fields present, as a JSON object text.
    QString encode() const;
    // How many fields are present.
    int presentCount() const;
};

} // namespace qv::reg
