// The sidebar's drag and clipboard formats: property-list bodies under private formats, and file
// lists as URL lists of local files.
#include "dazu/sidebar/SidebarPasteboard.h"

#include "dazu/common/CLCommon.h"

#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <sys/stat.h>

namespace qv::dazu::SidebarPasteboard {

namespace {

namespace T = SidebarPboardType;

QString key(const char* k) {
    return QLatin1String(k);
}

// The property list under a format; none when absent, too large or unreadable.
std::optional<QVariant> body(const QMimeData* data, const char* format) {
    if (!data || !data->hasFormat(key(format))) return std::nullopt;
    const QByteArray bytes = data->data(key(format));
    if (bytes.isEmpty() || bytes.size() > kMaxBodyBytes) return std::nullopt;
    QString error;
    const QVariant value = plist::fromPlistData(bytes, &error);
    if (!error.isEmpty() || !value.isValid()) return std::nullopt;
    return value;
}

void setBody(QMimeData* data, const char* format, const QVariant& value) {
    bool ok = false;
    const QByteArray bytes = plist::toPlistData(value, plist::Format::Binary, &ok);
    if (ok) data->setData(key(format), bytes);
}

// A list of store object ids, at most kMaxObjectIds.
std::optional<QStringList> objectIdList(const std::optional<QVariant>& value) {
    if (!value || value->typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = value->toList();
    if (list.size() > kMaxObjectIds) return std::nullopt;
    QStringList ids;
    ids.reserve(list.size());
    for (const QVariant& v : list) {
        if (v.typeId() != QMetaType::QString || !isValidStoreObjectId(v.toString())) return std::nullopt;
        ids << v.toString();
    }
    return ids;
}

QVariantList variants(const QStringList& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QString& s : list)
        out << s;
    return out;
}

} // namespace

QMimeData* writeSidebarItems(const QStringList& objectIDs) {
    auto* data = new QMimeData;
    setBody(data, T::kQVSidebarItemsPBoardType, variants(objectIDs));
    return data;
}

std::optional<QStringList> sidebarItemIds(const QMimeData* data) {
    return objectIdList(body(data, T::kQVSidebarItemsPBoardType));
}

bool hasContentIds(const QMimeData* data) {
    return data && data->hasFormat(key(T::QVHObjectIdsPboardType));
}

std::optional<QStringList> contentIds(const QMimeData* data) {
    return objectIdList(body(data, T::QVHObjectIdsPboardType));
}

std::optional<QString> contentFolder(const QMimeData* data) {
    const auto value = body(data, T::QVHContentFolderPboardType);
    if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
    return value->toString();
}

void writeContentIds(QMimeData* data, const QStringList& objectIDs, const std::optional<QString>& folder) {
    setBody(data, T::QVHObjectIdsPboardType, variants(objectIDs));
    if (folder) setBody(data, T::QVHContentFolderPboardType, *folder);
}

bool hasFileList(const QMimeData* data) {
    return data && data->hasFormat(key(T::NSFilenamesPboardType));
}

FileList fileList(const QMimeData* data) {
    FileList out;
    if (!data) return out;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !url.host().isEmpty()) {
            out.error = FileListError::notLocal;
            return out;
        }
        // The name's bytes as the URL encodes them must be UTF-8: a decoded name with a
        // replacement character would name another file.
        const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        [[maybe_unused]] const QString decoded = utf8(raw);
        if (utf8.hasError()) {
            out.error = FileListError::notUtf8;
            return out;
        }
        out.paths << url.toLocalFile();
    }
    return out;
}

bool isFilesAllowedToDazu(const QStringList& arrFilePaths) {
    for (const QString& path : arrFilePaths) {
        struct stat st {};
        // A name that is not there passes: its import reports it.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode)) return false;
    }
    return true;
}

} // namespace qv::dazu::SidebarPasteboard
