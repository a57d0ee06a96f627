// The contact fields of a stored business card, in the keys the contact exporter reads.

#include "DBContentHandle.h"

#include "DBController.h"
#include "MRCCommon.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/RegionTable.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QLocale>

namespace qv::reg {

using namespace qv::db;

namespace {

// The region table of the first preferred localisation the store framework carries, else its
// unlocalised copy; none when there is none.
std::optional<QVariantMap> regionTable() {
    // The outer loop follows the user's order of preference and the inner one the order of the
    // carried tables, so a match for an earlier language beats any match for a later one.
    const QStringList carried = RegionTable::localizations();
    std::optional<QString> chosen;
    for (const QString& language : QLocale::system().uiLanguages()) {
        // The part before the first hyphen: "ja-JP" gives "ja", so a table carried under the plain
        // language serves its regional forms too. Of the carried entries that equal either form,
        // the first one listed is taken.
        const QString base = language.section(u'-', 0, 0);
        for (const QString& l : carried)
            if (l.compare(language, Qt::CaseInsensitive) == 0 || l.compare(base, Qt::CaseInsensitive) == 0) {
                chosen = l;
                break;
            }
        if (chosen) break;
    }
    const auto path = RegionTable::resourcePath(RegionTable::ResourceName_QVRegions, chosen);
    if (!path) return std::nullopt;
    const QVariant table = qv::plist::readPlist(*path);
    // A file whose top level is not a dictionary counts as no table at all.
    if (table.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return table.toMap();
}

// Stricter than a plain toString(): a value of another type, such as a number or a date, gives an
// empty string instead of its text form.
QString textOf(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

// The result is an empty map when there is no stack, no match, or a match that is not a business
// card. The region table is read first, outside the store's block, because it does not depend on
// the record.
QVariantMap DBContentHandle::getContactDic(const QString& contentID) {
    QVariantMap out;
    const std::optional<QVariantMap> regions = regionTable();
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    try {
        // The block fills the map by reference, so it has to be finished before the map is
        // returned.
        stack->performAndWait([&](TransactionContext& t) {
            const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentID)));
            if (found.empty()) return;
            for (const auto& c : found)
                if (!std::dynamic_pointer_cast<QVBusinessCardMO>(c)) return;
            const QVContentMO& card = *found.front();
            // Null attributes leave their key out, so the reader must expect missing keys. Values
            // keep their stored type: cardDate is passed on as it is, not as formatted text.
            auto copy = [&](const char* key, const char* attribute) {
                const QVariant v = card.value(QLatin1String(attribute));
                if (v.isValid() && !v.isNull()) out.insert(QLatin1String(key), v);
            };
            copy("company", "company");
            copy("company_kana", "companyKana");
            copy("department", "department");
            copy("name", "fullName");
            copy("name_kana", "fullNameKana");
            copy("position", "jobTitle");
            copy("phone", "phoneNumber");
            copy("fax", "faxNumber");
            copy("zip_code", "zipCode");
            if (const ObjectPtr region = card.object(QStringLiteral("region"))) {
                const QVariant id = region->value(QStringLiteral("optionID"));
                // The identifier is turned into text to serve as the key: 81 looks up "81". The
                // table's entry wins, and the text stored with the region stands in only when the
                // table lacks that key. With a null identifier or no table, no country is given.
                if (id.isValid() && !id.isNull() && regions) {
                    const QString key = id.toString();
                    if (regions->contains(key))
                        out.insert(QStringLiteral("country"), regions->value(key));
                    else if (const QVariant v = region->value(QStringLiteral("value"));
                             v.isValid() && !v.isNull())
                        out.insert(QStringLiteral("country"), v);
                }
            }
            // No address parser exists here: region, city and street are left out.
            copy("address", "address");
            copy("email", "email");
            copy("web", "website");
            copy("mobile_phone", "mobilePhone");
            copy("memo", "memo");
            QString first = textOf(card, "firstName"), family = textOf(card, "familyName"),
                    middle = textOf(card, "middleName");
            // The full name is split only when all three stored parts are empty. A single stored
            // part, say just the family name, is enough to keep the stored parts as they are.
            const QString full = textOf(card, "fullName");
            if (first.isEmpty() && family.isEmpty() && middle.isEmpty() && !full.isEmpty())
                if (const auto parts = MRCCommon::separateName(full)) {
                    first = parts->value(QStringLiteral("firstName")).toString();
                    family = parts->value(QStringLiteral("familyName")).toString();
                    middle = parts->value(QStringLiteral("middleName")).toString();
                }
            // Unlike the keys written by copy, these three are always present, with an empty
            // string where a part is unknown.
            out.insert(QStringLiteral("name_compo_sei"), family);
            out.insert(QStringLiteral("name_compo_mei"), first);
            out.insert(QStringLiteral("name_compo_middle"), middle);
            copy("name_kana_compo_sei", "familyNameKana");
            copy("name_kana_compo_mei", "firstNameKana");
            copy("name_kana_compo_middle", "middleNameKana");
            copy("register_Date", "cardDate");
            // At most the first two files are handed over: one file gives only image_url_N1, and
            // any beyond the second are left out.
            const QStringList files = DBController::getAllFilesInMO(card);
            if (!files.isEmpty()) out.insert(QStringLiteral("image_url_N1"), files.at(0));
            if (files.size() >= 2) out.insert(QStringLiteral("image_url_N2"), files.at(1));
        });
    } catch (const std::exception& e) {
        // The error ends the filling but not the call: keys inserted before it stay in the
        // returned map.
        QVLOG_ERROR("%s", e.what());
    }
    return out;
}

} // namespace qv::reg
