/*
 * Answers questions about paths, file names and file contents, and hands out names for temporary
 * files. Nothing is kept between calls: each answer comes from the file system or from a file's
 * leading bytes at that moment, so another process can make it stale. Document kinds are told by
 * content, not by extension. Failures come back as false, 0, an empty string or nullopt, without a
 * reason.
 */
#include "qv/archivebrowser/OVChecker.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::archivebrowser {

namespace {

bool isBlankCharacter(char16_t c) {
    switch (c) {
    case u'\t':
    case u' ':
    case u'\u3000':
    case u'\n':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
        return true;
    default:
        return false;
    }
}

} // namespace

// Empty text counts as blank, since the loop finds nothing to refuse.
bool OVChecker::isBlank(const QString& text) {
    for (const QChar c : text)
        if (!isBlankCharacter(c.unicode())) return false;
    return true;
}

// Kind 0 takes anything, 1 anything but a folder, 2 only a folder; other kinds give false. stat
// follows links, so a link whose target is gone counts as absent.
bool OVChecker::isPathExists(const QString& path, int pathKind) {
    if (path.isEmpty() || pathKind < 0 || pathKind > 2) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (pathKind == 1) return !S_ISDIR(st.st_mode);
    if (pathKind == 2) return S_ISDIR(st.st_mode);
    return true;
}

bool OVChecker::isPermitLauncher(LauncherKind kind) {
    return kind == LauncherKind::Organizer || kind == LauncherKind::HomeApplication;
}

bool OVChecker::isValidFileNameLengthFor(const QString& name) {
    if (name.isEmpty()) return false;
    // Counted in decomposed form, where é takes two units: 128 of them make 256 and are refused,
    // 127 make 254 and pass.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    return decomposed.size() < 256;
}

bool OVChecker::checkFilePermission(const QString& path) {
    if (!isPathExists(path, 1)) return false;
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK) != 0) return false;
    // A locked file is one nobody may write.
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

int OVUtility::fileType(const QString& path) {
    if (OVChecker::isBlank(path) || !OVChecker::isPathExists(path, 1)) return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(8);
    if (head.startsWith("%PDF-")) return 1;
    if (head.startsWith("\xFF\xD8\xFF")) return 2;
    // JPEG 2000, as a box file or a bare code stream.
    if (head.startsWith(QByteArray("\x00\x00\x00\x0CjP  ", 8)) || head.startsWith("\xFF\x4F\xFF\x51"))
        return 2;
    return 0;
}

QString OVUtility::uniqueTempFilePathWithFileExtension(const QString& folder, const QString& extension) {
    if (folder.isEmpty()) return QString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    QString candidate = folder + QLatin1Char('/') + id + suffix;
    // Only the name is tested and returned; no file is created to hold it.
    if (!OVChecker::isPathExists(candidate, 0)) return candidate;
    for (int n = 1; n <= 999; ++n) {
        candidate =
            folder + QLatin1Char('/') + id + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')) + suffix;
        if (!OVChecker::isPathExists(candidate, 0)) return candidate;
    }
    return QString();
}

bool OVUtility::removeFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // lstat looks at the link itself, so a dangling link is still removed, and a path already gone
    // counts as success.
    struct stat st {};
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0) return true;
    return ::unlink(native.constData()) == 0;
}

std::optional<JpegResolution> OVUtility::jpegResolution(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(64 * 1024);
    const auto byte = [&](qsizetype i) { return uint8_t(head.at(i)); };
    if (head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    // 72 by 72 stands when no JFIF segment gives a usable density, including units 0, which states
    // only a pixel ratio.
    JpegResolution r{72, 72};
    // Walk the markers before the first frame for a JFIF segment.
    for (qsizetype i = 2; i + 4 <= head.size();) {
        if (byte(i) != 0xFF) break;
        const uint8_t marker = byte(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xDA ||
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            break;
        // The length counts its own two bytes but not the marker: at i = 2 with length 16 the next
        // marker is at 2 + 2 + 16 = 20.
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        if (length < 2 || i + 2 + length > head.size()) break;
        if (marker == 0xE0 && length >= 14 && head.mid(i + 4, 5) == QByteArray("JFIF\0", 5)) {
            const uint8_t units = byte(i + 11);
            const int x = (byte(i + 12) << 8) | byte(i + 13), y = (byte(i + 14) << 8) | byte(i + 15);
            if (units == 1 && x > 0 && y > 0) r = {x, y};
            // Dots per centimetre become dots per inch, rounded: 118 gives 299.72 + 0.5, cut to
            // 300.
            if (units == 2 && x > 0 && y > 0) r = {int32_t(x * 2.54 + 0.5), int32_t(y * 2.54 + 0.5)};
            break;
        }
        i += 2 + length;
    }
    return r;
}

} // namespace qv::archivebrowser
