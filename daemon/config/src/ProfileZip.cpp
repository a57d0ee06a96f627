#include "ProfileZip.h"

#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

#include <memory>

namespace qv::config::QVCommonFunc {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

} // namespace

uint32_t convertProfileDataToZipData(const QVariantList& documents, const QStringList& names,
                                     QByteArray* zip) {
    if (!zip) return kCommonFuncFailure;
    zip_error_t error;
    zip_error_init(&error);
    Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) return kCommonFuncFailure;
    zip_source_keep(buffer.get());
    zip_t* raw = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!raw) return kCommonFuncFailure;
    Archive archive(raw);
    QList<QByteArray> payloads; // alive until the archive is closed
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (documents.at(i).typeId() != QMetaType::QVariantMap) {
            QVLOG_WARN("Error converting dictionary to JSON: %s", "not a dictionary");
            return kCommonFuncFailure;
        }
        if (i >= names.size()) continue;
        payloads.append(QJsonDocument(QJsonObject::fromVariantMap(documents.at(i).toMap()))
                            .toJson(QJsonDocument::Compact));
        zip_source_t* entry = zip_source_buffer(archive.get(), payloads.last().constData(),
                                                zip_uint64_t(payloads.last().size()), 0);
        if (!entry) return kCommonFuncFailure;
        if (zip_file_add(archive.get(), names.at(i).toUtf8().constData(), entry,
                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(entry);
            return kCommonFuncFailure;
        }
    }
    if (zip_close(archive.get()) < 0) return kCommonFuncFailure;
    archive.release();
    // The archive now lives in the buffer source.
    if (zip_source_open(buffer.get()) < 0) return kCommonFuncFailure;
    zip_source_seek(buffer.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer.get());
    zip_source_seek(buffer.get(), 0, SEEK_SET);
    QByteArray bytes(size < 0 ? 0 : qsizetype(size), '\0');
    const zip_int64_t read = size > 0 ? zip_source_read(buffer.get(), bytes.data(), zip_uint64_t(size)) : 0;
    zip_source_close(buffer.get());
    if (read != size) return kCommonFuncFailure;
    *zip = bytes;
    return kCommonFuncSuccess;
}

uint32_t convertZipDataToProfileData(QVariantMap* out, const QByteArray& zip) {
    if (!out) return kCommonFuncFailure;
    out->clear();
    // No bytes are no archive (the library would open them as an empty one).
    if (zip.isEmpty()) return kCommonFuncFailure;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return kCommonFuncFailure;
    }
    zip_t* raw = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!raw) {
        zip_source_free(source);
        QVLOG_WARN("the profile archive is damaged.");
        return kCommonFuncFailure;
    }
    Archive archive(raw);
    QVariantMap result;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (name != QLatin1String(kProfileEntry) && name != QLatin1String(kInfoEntry)) continue;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(kMaxProfileEntrySize)) {
            QVLOG_WARN("the profile archive holds an entry that is too large.");
            return kCommonFuncFailure;
        }
        zip_file_t* file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!file) return kCommonFuncFailure;
        QByteArray bytes(qsizetype(st.size), '\0');
        // Read one byte more than announced: an entry longer than its header says is refused.
        QByteArray extra(1, '\0');
        const zip_int64_t got = st.size ? zip_fread(file, bytes.data(), st.size) : 0;
        const zip_int64_t more = zip_fread(file, extra.data(), 1);
        const bool closed = zip_fclose(file) == 0; // checks the CRC
        if (got != zip_int64_t(st.size) || more != 0 || !closed) {
            QVLOG_WARN("the profile archive is damaged.");
            return kCommonFuncFailure;
        }
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
        if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
            QVLOG_WARN("Get profile from JSON data failure, Error: %s", qPrintable(parse.errorString()));
            return kCommonFuncFailure;
        }
        result.insert(name, doc.object().toVariantMap());
    }
    *out = result;
    return kCommonFuncSuccess;
}

} // namespace qv::config::QVCommonFunc
