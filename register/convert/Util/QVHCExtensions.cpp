/*
 * Free helpers for the converter that read names, folders, file metadata and the region table, and
 * change nothing on disk. Each stands alone, except that the JPEG collection listing filters and
 * sorts what the general folder listing returns. What cannot be found or read comes back as an
 * empty list, false or nullopt; only the info.plist comparison logs its reason.
 */
#include "Util/QVHCExtensions.h"

#include "FileAttributes.h"

#include "QVDBManager/RegionTable.h"
#include "qv/plist/QtPlist.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace qv::reg {

// Walks whole graphemes, so a base character and its combining marks stay or go together; one code
// point found in the set drops the whole cluster. With "." as the set, "..a.b" becomes "a.b". Text
// made up only of such characters gives an empty string.
QString leftTrimmingCharacters(const QString& text, const QString& set) {
    // Compared as UCS-4, so that a character outside the basic plane counts as one value and not
    // as two surrogates.
    const QList<uint> trimmed = set.toUcs4();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        bool inSet = false;
        for (const uint c : QStringView(text).mid(start, end - start).toUcs4())
            if (trimmed.contains(c)) inSet = true;
        if (!inSet) return text.mid(start);
    }
    return QString();
}

QStringList getContentFilesOfDir(const QString& folder, QVHCfileExtension ext) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name.startsWith(u'.')) continue;
        const QString path = folder + u'/' + name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is left out even when it points to a
        // regular file, as are folders.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only the part after the last full stop counts, and the comparisons are case-sensitive:
        // "a.PDF" is not listed as pdf.
        const QString suffix = QFileInfo(name).suffix();
        bool kind = true;
        switch (ext) {
        case QVHCfileExtension::Unknow:
            break;
        case QVHCfileExtension::pdf:
            kind = suffix == u"pdf";
            break;
        case QVHCfileExtension::jpg:
            kind = suffix == u"jpg" || suffix == u"jpeg";
            break;
        case QVHCfileExtension::dat:
            kind = suffix == u"dat";
            break;
        case QVHCfileExtension::plist:
            kind = suffix == u"plist";
            break;
        }
        if (kind) out << path;
    }
    return out;
}

QStringList contentsOfJPGCollection(const QString& folder) {
    struct Page {
        QString path;
        QDateTime created;
    };
    std::vector<Page> pages;
    for (const QString& path : getContentFilesOfDir(folder, QVHCfileExtension::jpg)) {
        if (getFileType(path) != ImportFileType::jpg) continue;
        QImageReader reader(path);
        // The reader looks at the content, so a PNG that was merely named .jpg is dropped here.
        if (reader.format() != "jpeg") continue;
        const QFileInfo info(path);
        QDateTime created = info.birthTime();
        // Not every file system records a birth time; the time of the last metadata change then
        // stands in for it.
        if (!created.isValid()) created = info.metadataChangeTime();
        // One page without a usable date empties the whole result, because it would have no place
        // in the order by date.
        if (!created.isValid()) return {};
        pages.push_back({path, created});
    }
    // Pages with equal times fall back to the file name, compared character by character, so
    // "10.jpg" comes before "2.jpg".
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        if (a.created != b.created) return a.created < b.created;
        return QFileInfo(a.path).fileName() < QFileInfo(b.path).fileName();
    });
    QStringList out;
    for (const Page& p : pages)
        out << p.path;
    return out;
}

// For /a/b.pdf the record is /a/.organizer/b.pdf/info.plist. True needs both the size and the
// modification time to agree with it; a missing or incomplete record counts as a mismatch.
bool isSameDateAtFileAndInfoPlist(const QString& documentPath) {
    const QFileInfo doc(documentPath);
    const QString info =
        doc.path() + QStringLiteral("/.organizer/") + doc.fileName() + QStringLiteral("/info.plist");
    const QByteArray infoText = info.toUtf8(), docText = documentPath.toUtf8();
    if (!QFileInfo::exists(info)) {
        QVLOG_NOTICE("info.plist not exist. %s", infoText.constData());
        return false;
    }
    if (!QFileInfo(info).isReadable()) {
        QVLOG_NOTICE("info.plist could not read. %s", infoText.constData());
        return false;
    }
    // A value that is not a map turns into an empty one, so a plist of another shape ends at the
    // type check below.
    const QVariantMap common = qv::plist::readPlist(info).toMap().value(QStringLiteral("Common")).toMap();
    const QVariant date = common.value(QStringLiteral("OriginalUpdateDate"));
    const QVariant size = common.value(QStringLiteral("OriginalFileSize"));
    if (date.typeId() != QMetaType::QDateTime || !qv::plist::variantIsPlainNumber(size)) {
        QVLOG_NOTICE("Could not fetch date and size of info.plist. %s", infoText.constData());
        return false;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(documentPath).constData(), &st) != 0) {
        QVLOG_NOTICE("Could not get file attributes. %s", docText.constData());
        return false;
    }
    if (quint64(st.st_size) != quint64(qv::plist::variantAsReal(size).value_or(-1))) {
        QVLOG_NOTICE("File sizes are mismatch. %s", docText.constData());
        return false;
    }
    const double modified = double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
    const double recorded = date.toDateTime().toMSecsSinceEpoch() / 1000.0;
    // Less than a second of difference is accepted, which allows for a recorded date without
    // fractions: 100.7 against 100 matches, 101.0 against 100 does not.
    if (std::fabs(modified - recorded) >= 1.0) {
        QVLOG_NOTICE("File updates are mismatch. %s", docText.constData());
        return false;
    }
    return true;
}

std::optional<QString> findRegionId(const std::optional<QString>& regionName) {
    if (!regionName || regionName->isEmpty()) return std::nullopt;
    // The name may be in any of the table's languages. They are tried in the table's order and the
    // first exact match wins.
    for (const QString& localization : db::RegionTable::localizations())
        if (const auto id = db::RegionTable::firstRegionID(
                [&](const QVariant&, const QVariant& value) {
                    return value.typeId() == QMetaType::QString && value.toString() == *regionName;
                },
                localization))
            return id;
    return std::nullopt;
}

std::optional<QStringList> keywordsOf(const QString& path) {
    char buffer[4096];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", buffer, sizeof buffer);
    // Covers a missing attribute, an empty one, and one longer than the buffer, for which getxattr
    // fails instead of cutting the value short.
    if (n <= 0) return std::nullopt;
    QStringList out;
    // The attribute has no terminating zero, hence the explicit length. "a, ,b" yields "a" and
    // "b".
    for (const QString& k : QString::fromUtf8(buffer, n).split(u',', Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty()) out << k.trimmed();
    // Callers therefore never receive a present but empty list.
    if (out.isEmpty()) return std::nullopt;
    return out;
}

} // namespace qv::reg
