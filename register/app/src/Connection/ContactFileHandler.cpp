#include "ContactFileHandler.h"

#include "DBContentHandle.h"

#include "QVHContactExport/QVHCExporter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"

#include <QDir>

namespace qv::reg {

namespace {

// The exporter names a vCard file by the card's name: it writes into a private folder of its own
// and the one file is moved to the card's name.
bool writeVCard(const QVariantMap& card, const QString& target, const QString& saveFolder) {
    const std::string scratch = qv::paths::makeTempDir(saveFolder.toStdString(), ".vcard-");
    if (scratch.empty()) return false;
    bool ok = QVHCExporter::shareQVHCExporter().ExportToVCard(QString::fromStdString(scratch), {card}) ==
              QVHCExporter::kNoError;
    const QStringList made =
        QDir(QString::fromStdString(scratch)).entryList({QStringLiteral("*.vcf")}, QDir::Files);
    ok = ok && made.size() == 1 &&
         !qv::fs::renameNoReplace(scratch + '/' + made.front().toStdString(), target.toStdString());
    qv::fs::removeTree(scratch);
    return ok;
}

} // namespace

std::optional<QStringList> ContactFileHandler::createvCardFiles(const QStringList& contentIDs,
                                                                const QString& saveFolder) {
    if (saveFolder.isEmpty()) return std::nullopt;
    QStringList paths;
    bool failed = false;
    for (const QString& id : contentIDs) {
        const QString path = saveFolder + u'/' + id + QStringLiteral(".vcf");
        const QVariantMap card = DBContentHandle::getContactDic(id);
        if (card.isEmpty() || !writeVCard(card, path, saveFolder)) {
            QVLOG_ERROR("no contact file for %s", qUtf8Printable(id));
            failed = true;
            continue;
        }
        paths << path;
    }
    if (failed) return std::nullopt;
    return paths;
}

std::optional<QStringList> ContactFileHandler::createXMLFiles(const QStringList& contentIDs, bool needCombine,
                                                              const QString& saveFolder) {
    if (saveFolder.isEmpty()) return std::nullopt;
    QVHCExporter& exporter = QVHCExporter::shareQVHCExporter();
    if (needCombine) {
        if (contentIDs.isEmpty()) return std::nullopt;
        QVariantList cards;
        for (const QString& id : contentIDs) {
            const QVariantMap card = DBContentHandle::getContactDic(id);
            if (card.isEmpty()) return std::nullopt;
            cards << card;
        }
        const QString path = saveFolder + u'/' + contentIDs.front() + QStringLiteral(".xml");
        if (exporter.ExportToXML(path, cards) != QVHCExporter::kNoError) return std::nullopt;
        return QStringList{path};
    }
    QStringList paths;
    bool failed = false;
    for (const QString& id : contentIDs) {
        const QString path = saveFolder + u'/' + id + QStringLiteral(".xml");
        const QVariantMap card = DBContentHandle::getContactDic(id);
        if (card.isEmpty() || exporter.ExportToXML(path, {card}) != QVHCExporter::kNoError) {
            QVLOG_ERROR("no contact file for %s", qUtf8Printable(id));
            failed = true;
            continue;
        }
        paths << path;
    }
    if (failed) return std::nullopt;
    return paths;
}

} // namespace qv::reg
