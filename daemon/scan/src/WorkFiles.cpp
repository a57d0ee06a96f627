/*
 * Carries a scan's output from a fresh work folder to its final place: it makes the folder,
 * settles output names, swaps processed files in, writes PDF keywords through a helper process,
 * and clears the files that crop information names. New content reaches a target by a rename
 * within one file system, so stagedPathFor puts any copy from elsewhere beside the target first.
 * Paths read out of a plist are reduced to canonical form and matched against the work folders
 * before use. The book model functions are separate from this flow and convert between the curve
 * vectors and one fixed-length block.
 */
#include "WorkFiles.h"

#include "CropInfoPlist.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "ResidentUtils.h"
#include "qv/Paths.h"
#include "qv/TestSwitches.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::resident::scan {

// The number only grows, so the result is the lowest free one: 7 gives ScanProc007 and 1000 gives
// ScanProc1000. An empty string also comes back once all 100000 names are taken.
QString makeWorkFolder(const QString& base) {
    if (base.isEmpty() || !QDir().mkpath(base)) return {};
    for (int i = 0; i < 100000; ++i) {
        const QString name =
            i < 1000 ? QString::asprintf("ScanProc%.3d", i) : QString::asprintf("ScanProc%.4d", i);
        const QString path = base + u'/' + name;
        // mkdir both tests and claims the name in one call, so two processes running at once
        // cannot get the same folder, as they could with an exists check followed by a create.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            ::chmod(QFile::encodeName(path).constData(), 0700); // whatever the umask
            return path;
        }
        // Only a taken name is worth another try; a missing permission or a full disk would fail
        // the same way for every further number.
        if (errno != EEXIST) {
            QVLOG_ERROR("failed to create the work folder %s: %s", qUtf8Printable(path),
                        std::strerror(errno));
            return {};
        }
    }
    return {};
}

// Only neighbours are compared, so equal paths must stand next to each other in the list to be
// renamed. The cut of four characters relies on each path ending in a three-letter extension with
// its dot.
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

QString stagedPathFor(const QString& target) {
    const QFileInfo t(target);
    return t.absolutePath() + QStringLiteral("/.Quvindra_") + t.fileName();
}

bool replaceFile(const QString& replacement, const QString& target) {
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) == 0) return true;
    // EXDEV means that the two paths lie on different file systems, the one case where a copy can
    // succeed after a rename could not.
    if (errno != EXDEV) {
        QVLOG_ERROR("move file %s failed: %s", qUtf8Printable(replacement), std::strerror(errno));
        return false;
    }
    // Another file system: copy beside the target under a hidden name, then rename over it.
    const QString staged = stagedPathFor(target);
    // QFile::copy refuses to overwrite, so a staged file left by an interrupted run would make
    // each later copy fail.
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
    // The target is complete by now, so a source that cannot be removed does not turn the result
    // into a failure.
    QFile::remove(replacement);
    return true;
}

// A final file without a processed counterpart stays as it is, and a failed replacement does not
// stop the rest. The result can therefore be smaller than the list.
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
        // With 250 characters already taken, a keyword of 10 is cut to its first 5 and ends the
        // list. Only the keywords' own characters count, not any separators.
        if (total + t.size() > kLimit) {
            out << t.left(kLimit - total);
            break;
        }
        out << t;
        total += int(t.size());
        // At exactly 255 the loop must end here, or the next keyword would be cut to nothing and
        // added as an empty entry.
        if (total == kLimit) break;
    }
    return out;
}

// cleanPath resolves dots and doubled slashes in the text only; symbolic links are not followed. A
// path for which no volume root is found counts as the system disk.
bool checkFileIsInSystemDisk(const QString& path) {
    return !qv::volumes::volumeRootOf(QFile::encodeName(QDir::cleanPath(path)).toStdString());
}

QString createMarkerPDFProgram() {
    if (const std::string own = qv::testswitches::testSwitchOr(qv::testswitches::kCreateMarkerPdfPath);
        !own.empty())
        return QString::fromLocal8Bit(own.c_str());
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QVCreateMarkerPDF");
}

int32_t writeToURLByProcess(const QString& output, const QString& source, const QString& attributeList,
                            const QString& program, std::chrono::milliseconds bound) {
    QProcess helper;
    helper.setProgram(program);
    // The helper takes its arguments as source, list, output, while this function's own parameters
    // begin with the output.
    helper.setArguments({source, attributeList, output});
    // With the null device as input, a helper that reads gets end of file instead of waiting.
    // Standard error stays piped, since its text is logged on failure.
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.start();
    if (!helper.waitForStarted(30000)) {
        QVLOG_ERROR("cannot start %s: %s", qUtf8Printable(program), qUtf8Printable(helper.errorString()));
        return kKeywordsHelperFailed;
    }
    // The bound covers only the run itself; the start has its own 30 seconds and the wait after a
    // kill another 5.
    if (!helper.waitForFinished(int(bound.count()))) {
        QVLOG_ERROR("%s did not finish within %lld s; stopped.", qUtf8Printable(program),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(bound).count()));
        helper.kill();
        helper.waitForFinished(5000);
        return kKeywordsHelperFailed;
    }
    const QByteArray message = helper.readAllStandardError().trimmed();
    // An exit code means nothing after a crash, so a crash is mapped to -1 and cannot pass as 0.
    const int code = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    if (code != 0) {
        QVLOG_ERROR("Write file failed. Error Code = %d", code);
        if (!message.isEmpty()) QVLOG_ERROR("%s", message.constData());
        return kKeywordsHelperFailed;
    }
    return 0;
}

// addKeyWordsToPDF calls this before the helper runs, so a creator already in the PDF is written
// back unchanged. A failed read, a null value and an empty text all lead to the default.
QString creatorTextForPDF(const QString& pdfPath, const QString& modelTag) {
    const char* value = nullptr;
    if (QvSvcPDFGetPDFAttributeWithQuartzByURL(QFile::encodeName(pdfPath).constData(), "Creator", &value) ==
            0 &&
        value) {
        const QString own = QString::fromUtf8(value); // the library keeps the text (per thread)
        if (!own.isEmpty()) return own;
    }
    return QStringLiteral("Quvindra Manager") + modelTag;
}

namespace {

// A move to another folder: a rename, or on another file system a copy and the source removed.
bool moveFile(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    if (errno != EXDEV) return false;
    if (!QFile::copy(from, to)) {
        // Removes what a broken copy may have left. This also deletes a file that was there
        // before, so the caller must not pass a target worth keeping.
        QFile::remove(to);
        return false;
    }
    QFile::remove(from);
    return true;
}

// rename(2) replaces an existing target in one step, whereas QFile::rename would refuse it.
bool renameOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

int32_t addKeyWordsToPDF(const QStringList& keywords, const QString& filePath, int32_t isDoSearchablePDF,
                         const QString& modelTag, const PDFKeywordSteps& steps) {
    const QVariantMap attributes{{QStringLiteral("Creator"), creatorTextForPDF(filePath, modelTag)},
                                 {QStringLiteral("Keywords"), trimKeywords(keywords)}};
    QString tempFolder;
    if (GetTempFolder(&tempFolder, QStringLiteral("MarkerOCRFiles")) != 0) {
        QVLOG_ERROR("get marker ocr temp folder failed!");
        return 0;
    }
    const QFileInfo pdf(filePath);
    // completeBaseName drops only the last extension, so a.b.pdf gives a.b.plist.
    const QString attributeList = tempFolder + u'/' + pdf.completeBaseName() + QStringLiteral(".plist");
    if (!qv::plist::writePlist(attributeList, attributes, qv::plist::Format::Xml)) {
        QVLOG_ERROR("Write temp file of the process failed!");
        return kKeywordsListFailed;
    }
    // The helper's copy for another volume is written in the work folder first.
    QString resultFolder = steps.resultFolder;
    if (resultFolder.isEmpty()) {
        const std::string work = qv::paths::workDir();
        if (!work.empty()) resultFolder = QString::fromStdString(work) + QStringLiteral("/MarkerOCRFiles");
    }
    if (resultFolder.isEmpty() || !qv::paths::ensureDir(QFile::encodeName(resultFolder).toStdString())) {
        QVLOG_ERROR("get marker ocr temp folder failed!");
        return kKeywordsNoSpace;
    }
    // A PDF of 10 MB needs 30 MB free in the result folder. The check comes before the choice of
    // route, so it also applies to a PDF rewritten in place.
    const qint64 free = steps.freeSpace ? steps.freeSpace(resultFolder) : GetFreeDiskSize(resultFolder);
    if (free < 3 * pdf.size()) {
        QVLOG_ERROR("not enough disk space to write the keywords of %s.", qUtf8Printable(filePath));
        return kKeywordsNoSpace;
    }
    auto write = [&](const QString& output) {
        return steps.writeByProcess ? steps.writeByProcess(output, filePath, attributeList)
                                    : writeToURLByProcess(output, filePath, attributeList);
    };
    const bool systemDisk =
        steps.isInSystemDisk ? steps.isInSystemDisk(filePath) : checkFileIsInSystemDisk(filePath);
    // In place, source and output are the same path and the helper's result is returned as it is;
    // none of the staging below runs.
    if (isDoSearchablePDF == 1 || systemDisk) return write(filePath);

    const QString result = resultFolder + u'/' + pdf.fileName();
    // A leftover from an earlier run could otherwise be taken for this run's output.
    QFile::remove(result);
    if (const int32_t rc = write(result); rc != 0) {
        QFile::remove(result);
        return rc;
    }
    const QString hidden = stagedPathFor(filePath);
    QFile::remove(hidden);
    const auto move = steps.move ? steps.move : moveFile;
    if (!move(result, hidden)) {
        QVLOG_ERROR("move temp save file failed!");
        QFile::remove(result);
        QFile::remove(hidden);
        return kKeywordsNoSpace;
    }
    // The original is replaced by one rename over it, never deleted first: a failure keeps it.
    const auto rename = steps.rename ? steps.rename : renameOver;
    if (!rename(hidden, filePath)) {
        QVLOG_ERROR("rename temp save file failed!");
        // The hidden file is still there after a failed rename, so the same call can be repeated;
        // only a second failure gives it up.
        if (!rename(hidden, filePath)) {
            QVLOG_ERROR("rename temp save file failed again!");
            QFile::remove(hidden);
            return kKeywordsNoSpace;
        }
    }
    return 0;
}

QStringList pdfFilesOfContent(const QString& contentFile, const QString& workFolder) {
    // Both sides are compared in canonical form, so a symbolic link or ".." cannot make an outside
    // file look like an inside one. A work folder that does not exist gives an empty list.
    const QString root = QFileInfo(workFolder).canonicalFilePath();
    if (root.isEmpty()) return {};
    QStringList out;
    const QVariantMap content = qv::plist::readPlist(contentFile).toMap();
    for (const QVariant& item : content.value(QStringLiteral("ScanDataArray")).toList()) {
        const QString path = item.toMap().value(QStringLiteral("ImgPath")).toString();
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) continue;
        const QFileInfo file(path);
        const QString canonical = file.canonicalFilePath();
        // The added slash keeps a sibling with the same beginning out: ScanProc1000 does not match
        // ScanProc100.
        if (!file.isFile() || !canonical.startsWith(root + u'/')) {
            QVLOG_ERROR("the content %s names %s, which is not a file of the scan's work folder.",
                        qUtf8Printable(contentFile), qUtf8Printable(path));
            continue;
        }
        out << canonical;
    }
    return out;
}

// Numbers are compared as values, so CropInfo_2 comes before CropInfo_10. Names without a number
// share the largest key, and the stable sort keeps them in their given order.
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
        // A root that does not exist has an empty canonical path; without this test the prefix
        // would be a bare slash and match every absolute path.
        if (!r.isEmpty() && canonical.startsWith(r + u'/')) return canonical;
    }
    return {};
}

} // namespace

// The plist goes last, so after a failed deletion it still names what remains. A repeated call
// skips the files already gone, as it does a file named twice.
bool cleanCropInfoFiles(const QString& plistPath, const QStringList& roots) {
    if (plistPath.isEmpty() || !QFile::exists(plistPath)) return false;
    const std::optional<CropInfoPlist> plist = CropInfoPlist::read(plistPath);
    if (!plist) return false;
    struct Group {
        // Refers to a list inside the plist object, which must outlive the groups.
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
                // Removes the canonical path that was checked, so for a symbolic link the file it
                // points to goes, not the link.
                if (!QFile::remove(safe)) return false;
            }
    return QFile::remove(plistPath);
}

namespace {
// One curve's x or y values at full size: 6000 doubles of 8 bytes, 48000 bytes.
constexpr size_t kBlock = BookModelData::kMaxPoints * sizeof(double);
// The blocks follow 48 bytes of control points, four for x and then four for y, so the counts
// start at 384048. Four counts of 4 bytes and 4 flag bytes bring the end to 384068, which is
// kFileLength.
constexpr size_t kCountsOffset = 48 + 8 * kBlock;
} // namespace

QByteArray encodeBookModel(const BookModelData& m) {
    for (int c = 0; c < 4; ++c)
        if (m.curveX[c].size() > size_t(BookModelData::kMaxPoints) ||
            m.curveX[c].size() != m.curveY[c].size())
            return {};
    // Zero filled, so the unused tail of a short curve's block has a fixed content.
    QByteArray out(int(BookModelData::kFileLength), '\0');
    char* d = out.data();
    std::memcpy(d, m.controlX.data(), 24);
    std::memcpy(d + 24, m.controlY.data(), 24);
    for (int c = 0; c < 4; ++c) {
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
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
    // Every offset below is fixed, so this one length check keeps all reads inside the data.
    if (size_t(data.size()) != BookModelData::kFileLength) return std::nullopt;
    const char* d = data.constData();
    BookModelData m;
    std::memcpy(m.controlX.data(), d, 24);
    std::memcpy(m.controlY.data(), d + 24, 24);
    for (int c = 0; c < 4; ++c) {
        int32_t count = 0;
        std::memcpy(&count, d + kCountsOffset + 4 * c, 4);
        // Must come before the resize and the copies: a larger count would read past the curve's
        // block, and a negative one would become a huge size.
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
