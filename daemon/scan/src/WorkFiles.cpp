#include "WorkFiles.h"

#include "CropInfoPlist.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::resident::scan {

QString makeWorkFolder(const QString& base) {
    if (base.isEmpty() || !QDir().mkpath(base)) return {};
    for (int i = 0; i < 100000; ++i) {
        const QString name =
            i < 1000 ? QString::asprintf("ScanProc%.3d", i) : QString::asprintf("ScanProc%.4d", i);
        const QString path = base + u'/' + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            ::chmod(QFile::encodeName(path).constData(), 0700); // whatever the umask
            return path;
        }
        if (errno != EEXIST) {
            QVLOG_ERROR("failed to create the work folder %s: %s", qUtf8Printable(path),
                        std::strerror(errno));
            return {};
        }
    }
    return {};
}

void validateSearchablePDFNameArray(QStringList* paths) {
    if (!paths) return;
    QStringList out;
    int i = 0;
    while (i < paths->size()) {
        const QString first = paths->at(i);
        out << first;
        int k = 1;
        for (++i; i < paths->size() && paths->at(i).compare(first, Qt::CaseInsensitive) == 0; ++i, ++k)
            out << first.left(first.size() - 4) + QString::asprintf("%.3d.pdf", k - 1);
    }
    *paths = out;
}

bool replaceFile(const QString& replacement, const QString& target) {
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) == 0) return true;
    if (errno != EXDEV) {
        QVLOG_ERROR("move file %s failed: %s", qUtf8Printable(replacement), std::strerror(errno));
        return false;
    }
    // Another file system: copy beside the target under a hidden name, then rename over it.
    const QFileInfo t(target);
    const QString staged = t.absolutePath() + QStringLiteral("/.Quvindra_") + t.fileName();
    QFile::remove(staged);
    if (!QFile::copy(replacement, staged)) {
        QVLOG_ERROR("move temp save file failed!");
        QFile::remove(staged);
        return false;
    }
    if (::rename(QFile::encodeName(staged).constData(), to.constData()) != 0) {
        QVLOG_ERROR("rename temp save file failed: %s", std::strerror(errno));
        QFile::remove(staged);
        return false;
    }
    QFile::remove(replacement);
    return true;
}

int putProcessedFilesInPlace(const QStringList& finalFiles, const QString& processedFolder) {
    int replaced = 0;
    for (const QString& target : finalFiles) {
        const QString processed = processedFolder + u'/' + QFileInfo(target).fileName();
        if (!QFile::exists(processed)) continue;
        if (replaceFile(processed, target)) ++replaced;
    }
    return replaced;
}

QStringList trimKeywords(const QStringList& keywords) {
    constexpr int kLimit = 255;
    QStringList out;
    int total = 0;
    for (const QString& k : keywords) {
        const QString t = k.trimmed();
        if (t.isEmpty()) continue;
        if (total + t.size() > kLimit) {
            out << t.left(kLimit - total);
            break;
        }
        out << t;
        total += int(t.size());
        if (total == kLimit) break;
    }
    return out;
}

QStringList sortCropInfoPaths(QStringList paths) {
    static const QRegularExpression number(QStringLiteral("CropInfo_(\\d+)\\.plist$"));
    auto key = [](const QString& p) -> qint64 {
        const QRegularExpressionMatch m = number.match(QFileInfo(p).fileName());
        return m.hasMatch() ? m.captured(1).toLongLong() : std::numeric_limits<qint64>::max();
    };
    std::stable_sort(paths.begin(), paths.end(),
                     [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return paths;
}

namespace {

// The canonical path when it lies inside one of the roots; empty otherwise.
QString insideRoots(const QString& path, const QStringList& roots) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return {};
    for (const QString& root : roots) {
        const QString r = QFileInfo(root).canonicalFilePath();
        if (!r.isEmpty() && canonical.startsWith(r + u'/')) return canonical;
    }
    return {};
}

} // namespace

bool cleanCropInfoFiles(const QString& plistPath, const QStringList& roots) {
    if (plistPath.isEmpty() || !QFile::exists(plistPath)) return false;
    const std::optional<CropInfoPlist> plist = CropInfoPlist::read(plistPath);
    if (!plist) return false;
    struct Group {
        const QVariantList& pages;
        std::vector<const char*> fields;
    };
    const Group groups[] = {
        {plist->bookImageInfo,
         {"Original Image Path", "Crop Image Path", "Preview Image Path", "Book Model Info",
          "Result File Path"}},
        {plist->cutImageInfo,
         {"Original Image Path", "Crop Image Path", "Preview Image Path", "Result File Path"}},
        {plist->cropImageInfo, {"Original Image Path", "Crop Image Path", "Preview Image Path"}},
    };
    for (const Group& g : groups)
        for (const QVariant& page : g.pages)
            for (const char* field : g.fields) {
                const QString path = page.toMap().value(QLatin1String(field)).toString();
                if (path.isEmpty() || !QFileInfo::exists(path)) continue;
                const QString safe = insideRoots(path, roots);
                if (safe.isEmpty()) {
                    QVLOG_WARN("crop information names a file outside the work folders; left: %s",
                               qUtf8Printable(path));
                    continue;
                }
                if (!QFile::remove(safe)) return false;
            }
    return QFile::remove(plistPath);
}

namespace {
constexpr size_t kBlock = BookModelData::kMaxPoints * sizeof(double);
constexpr size_t kCountsOffset = 48 + 8 * kBlock;
} // namespace

QByteArray encodeBookModel(const BookModelData& m) {
    for (int c = 0; c < 4; ++c)
        if (m.curveX[c].size() > size_t(BookModelData::kMaxPoints) ||
            m.curveX[c].size() != m.curveY[c].size())
            return {};
    QByteArray out(int(BookModelData::kFileLength), '\0');
    char* d = out.data();
    std::memcpy(d, m.controlX.data(), 24);
    std::memcpy(d + 24, m.controlY.data(), 24);
    for (int c = 0; c < 4; ++c) {
        if (!m.curveX[c].empty()) {
            std::memcpy(d + 48 + c * kBlock, m.curveX[c].data(), m.curveX[c].size() * sizeof(double));
            std::memcpy(d + 48 + (4 + c) * kBlock, m.curveY[c].data(), m.curveY[c].size() * sizeof(double));
        }
        const int32_t count = int32_t(m.curveX[c].size());
        std::memcpy(d + kCountsOffset + 4 * c, &count, 4);
    }
    std::memcpy(d + kCountsOffset + 16, m.curveFlag.data(), 4);
    return out;
}

std::optional<BookModelData> decodeBookModel(const QByteArray& data) {
    if (size_t(data.size()) != BookModelData::kFileLength) return std::nullopt;
    const char* d = data.constData();
    BookModelData m;
    std::memcpy(m.controlX.data(), d, 24);
    std::memcpy(m.controlY.data(), d + 24, 24);
    for (int c = 0; c < 4; ++c) {
        int32_t count = 0;
        std::memcpy(&count, d + kCountsOffset + 4 * c, 4);
        if (count < 0 || count > BookModelData::kMaxPoints) return std::nullopt;
        if (count == 0) continue;
        m.curveX[c].resize(size_t(count));
        m.curveY[c].resize(size_t(count));
        std::memcpy(m.curveX[c].data(), d + 48 + c * kBlock, size_t(count) * sizeof(double));
        std::memcpy(m.curveY[c].data(), d + 48 + (4 + c) * kBlock, size_t(count) * sizeof(double));
    }
    std::memcpy(m.curveFlag.data(), d + kCountsOffset + 16, 4);
    return m;
}

} // namespace qv::resident::scan
