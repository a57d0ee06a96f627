/*
 * Turns business cards into vCard or XML files in a given folder and returns their paths. Stored
 * and scanned cards are first brought to one form, an identifier plus a function that reads the
 * fields, so the writing code is the same for both sources. The public overloads pick the source
 * and pass the list to vCardFiles() or xmlFiles(), which hand the fields to the shared exporter. A
 * scanned card's fields are built from its recognition result and its first two pages.
 */
#include "ContactFileHandler.h"

#include "DBContentHandle.h"
#include "MRCCommon.h"
#include "TaskInfoScan.h"

#include "QVHContactExport/QVHCExporter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"

#include <QDateTime>
#include <QDir>

#include <functional>
#include <utility>

namespace qv::reg {

namespace {

// One card: the identifier its files are named by and how its fields are read.
struct Card {
    // Becomes the base name of the output file, so two cards with the same identifier in one run
    // aim at the same path.
    QString id;
    // Run when the card's turn comes, so a stored card is not read from the database before then.
    std::function<QVariantMap()> fields;
};

// The lambda copies the identifier, since the returned cards are used after this loop has ended.
std::vector<Card> storedCards(const QStringList& contentIDs) {
    std::vector<Card> out;
    for (const QString& id : contentIDs)
        out.push_back({id, [id] { return DBContentHandle::getContactDic(id); }});
    return out;
}

// Null records are skipped, so the result can be shorter than the input. Each lambda holds a
// shared pointer, which keeps its record alive until the fields have been read.
std::vector<Card> scannedCards(const std::vector<ActionInfoScanPtr>& scanInfos) {
    std::vector<Card> out;
    for (const auto& record : scanInfos)
        if (record)
            out.push_back(
                {record->_contentID, [record] { return ContactFileHandler::getContactDic(*record); }});
    return out;
}

// The exporter names a vCard file by the card's name: it writes into a private folder of its own
// and the one file is moved to the card's name.
bool writeVCard(const QVariantMap& card, const QString& target, const QString& saveFolder) {
    // The scratch folder is created for the target's own save folder, so the finished file needs
    // just a rename to reach its place.
    const std::string scratch = qv::paths::makeTempDir(saveFolder.toStdString(), ".vcard-");
    if (scratch.empty()) return false;
    bool ok = QVHCExporter::shareQVHCExporter().ExportToVCard(QString::fromStdString(scratch), {card}) ==
              QVHCExporter::kNoError;
    const QStringList made =
        QDir(QString::fromStdString(scratch)).entryList({QStringLiteral("*.vcf")}, QDir::Files);
    // Exactly one vCard must have appeared; none or several count as failure. The size test also
    // has to come before front(), which needs a non-empty list. The rename does not replace an
    // existing target: a file already at that path makes the card fail.
    ok = ok && made.size() == 1 &&
         !qv::fs::renameNoReplace(scratch + '/' + made.front().toStdString(), target.toStdString());
    // Reached after success and failure alike, so leftovers of a failed export go with the folder.
    qv::fs::removeTree(scratch);
    return ok;
}

// A failing card does not end the loop: later cards are still written and each failure is logged,
// but the result is then absent. An empty card list succeeds with an empty path list, while an
// empty folder name is refused, as the paths would otherwise start at the root.
std::optional<QStringList> vCardFiles(const std::vector<Card>& cards, const QString& saveFolder) {
    if (saveFolder.isEmpty()) return std::nullopt;
    QStringList paths;
    bool failed = false;
    for (const Card& c : cards) {
        const QString path = saveFolder + u'/' + c.id + QStringLiteral(".vcf");
        const QVariantMap fields = c.fields();
        if (fields.isEmpty() || !writeVCard(fields, path, saveFolder)) {
            QVLOG_ERROR("no contact file for %s", qUtf8Printable(c.id));
            failed = true;
            continue;
        }
        paths << path;
    }
    if (failed) return std::nullopt;
    return paths;
}

// Works in two modes. Combined, the fields of all cards are gathered first and written by one
// export call; separately, the loop carries on past failures as in vCardFiles(). No scratch folder
// is needed, because this export takes the full file path instead of a folder.
std::optional<QStringList> xmlFiles(const std::vector<Card>& cards, bool needCombine,
                                    const QString& saveFolder) {
    if (saveFolder.isEmpty()) return std::nullopt;
    QVHCExporter& exporter = QVHCExporter::shareQVHCExporter();
    if (needCombine) {
        // The combined file is named after the first card, so there must be one. In separate mode
        // an empty list gives an empty result instead.
        if (cards.empty()) return std::nullopt;
        QVariantList all;
        for (const Card& c : cards) {
            const QVariantMap fields = c.fields();
            // Returning before the export starts means that one card without data leaves no
            // partial combined file.
            if (fields.isEmpty()) return std::nullopt;
            all << fields;
        }
        // Cards A, B and C together become "A.xml".
        const QString path = saveFolder + u'/' + cards.front().id + QStringLiteral(".xml");
        if (exporter.ExportToXML(path, all) != QVHCExporter::kNoError) return std::nullopt;
        return QStringList{path};
    }
    QStringList paths;
    bool failed = false;
    for (const Card& c : cards) {
        const QString path = saveFolder + u'/' + c.id + QStringLiteral(".xml");
        const QVariantMap fields = c.fields();
        if (fields.isEmpty() || exporter.ExportToXML(path, {fields}) != QVHCExporter::kNoError) {
            QVLOG_ERROR("no contact file for %s", qUtf8Printable(c.id));
            failed = true;
            continue;
        }
        paths << path;
    }
    if (failed) return std::nullopt;
    return paths;
}

// Values of another type count as empty text rather than being converted, so a number is not taken
// for a name.
QString textOf(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

// The registration date is set unconditionally, so the result is never empty and the file makers'
// test for missing fields does not stop a scanned card.
QVariantMap ContactFileHandler::getContactDic(const ActionInfo_SCAN& scanInfo) {
    QVariantMap out{{"register_Date", QDateTime::currentDateTime()}};
    if (scanInfo._extractResult) {
        // Recognised fields are keyed by item number written as text: the pair {"name", 4} copies
        // the value under "4" to "name".
        const QVariant info = scanInfo._extractResult->value(QStringLiteral("metaDataInfo"));
        const QVariantMap fields = info.typeId() == QMetaType::QVariantMap ? info.toMap() : QVariantMap();
        static const std::pair<const char*, int> kTextFields[] = {{"company", 1},
                                                                  {"company_kana", 2},
                                                                  {"department", 3},
                                                                  {"name", 4},
                                                                  {"name_kana", 5},
                                                                  {"position", 6},
                                                                  {"phone", 7},
                                                                  {"fax", 8},
                                                                  {"zip_code", 9},
                                                                  {"address", 10},
                                                                  {"email", 11},
                                                                  {"web", 12},
                                                                  {"mobile_phone", 13},
                                                                  {"name_kana_compo_sei", 61},
                                                                  {"name_kana_compo_mei", 62},
                                                                  {"name_kana_compo_middle", 63}};
        for (const auto& [key, item] : kTextFields) {
            // An item that is missing or not text leaves its key out; an empty text is kept.
            const QVariant v = fields.value(QString::number(item));
            if (v.typeId() == QMetaType::QString) out.insert(QLatin1String(key), v.toString());
        }
        // The region table and the address parser are not available here: no country, region,
        // city or street.
        QString family = textOf(fields.value(QStringLiteral("51")));
        QString given = textOf(fields.value(QStringLiteral("52")));
        QString middle = textOf(fields.value(QStringLiteral("53")));
        // The full name is split only when all three recognised parts are empty. With just a
        // family name recognised, the other two stay empty, so recognised and guessed parts are
        // not mixed.
        if (family.isEmpty() && given.isEmpty() && middle.isEmpty()) {
            const QVariant name = fields.value(QStringLiteral("4"));
            if (name.typeId() == QMetaType::QString)
                if (const auto parts = MRCCommon::separateName(name.toString())) {
                    family = textOf(parts->value(QStringLiteral("familyName")));
                    given = textOf(parts->value(QStringLiteral("firstName")));
                    middle = textOf(parts->value(QStringLiteral("middleName")));
                }
        }
        // Unlike the table's fields, these three are set even when empty, provided there is a
        // recognition result.
        out.insert(QStringLiteral("name_compo_sei"), family);
        out.insert(QStringLiteral("name_compo_mei"), given);
        out.insert(QStringLiteral("name_compo_middle"), middle);
    }
    const ScanDataList pages = scanInfo._scanData.value_or(ScanDataList());
    // Both the list and the page pointer may be empty; either case counts as a page without an
    // image.
    const QString first = !pages.empty() && pages[0] ? pages[0]->imgSDKPath : QString();
    if (!first.isEmpty()) out.insert(QStringLiteral("image_url_N1"), first);
    // Image keys are filled without a gap: if only the second page has an image, it becomes
    // "image_url_N1". Pages after the second are not looked at.
    if (pages.size() >= 2 && pages[1] && !pages[1]->imgSDKPath.isEmpty())
        out.insert(first.isEmpty() ? QStringLiteral("image_url_N1") : QStringLiteral("image_url_N2"),
                   pages[1]->imgSDKPath);
    return out;
}

std::optional<QStringList> ContactFileHandler::createvCardFiles(const QStringList& contentIDs,
                                                                const QString& saveFolder) {
    return vCardFiles(storedCards(contentIDs), saveFolder);
}

std::optional<QStringList>
ContactFileHandler::createvCardFiles(const std::vector<ActionInfoScanPtr>& scanInfos,
                                     const QString& saveFolder) {
    return vCardFiles(scannedCards(scanInfos), saveFolder);
}

std::optional<QStringList> ContactFileHandler::createXMLFiles(const QStringList& contentIDs, bool needCombine,
                                                              const QString& saveFolder) {
    return xmlFiles(storedCards(contentIDs), needCombine, saveFolder);
}

// If the records are all null, combined mode gives no result, while separate mode gives an empty
// list.
std::optional<QStringList> ContactFileHandler::createXMLFiles(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                              bool needCombine, const QString& saveFolder) {
    return xmlFiles(scannedCards(scanInfos), needCombine, saveFolder);
}

} // namespace qv::reg
