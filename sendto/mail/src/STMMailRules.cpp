/*
 * Stateless rules for the mail send: they check a file list against its limits, judge typed names,
 * build serial names and measure and format sizes. A name check yields a code, 0 for a usable
 * name, which nameCodeMessageKey and nameCodeNumber turn into a message key and the number to put
 * in it. The limit check counts in MiB, while the total shown to the user counts in units of
 * 1,000,000 bytes.
 */
#include "sendto/mail/STMMailRules.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qv::sendto::mail {

uint64_t getFilesSize(const QStringList& paths) {
    uint64_t bytes = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) continue; // logged by the caller's list check; counts 0
        bytes += uint64_t(info.size());
    }
    // The remainder is dropped once, from the sum: two files of 600 KiB give 1, one alone gives 0.
    return bytes >> 20;
}

LimitCheck checkFileLimits(const QStringList& paths) {
    if (paths.size() > kMaxFileCount) return LimitCheck::TooMany;
    // Reaching the size limit already counts as too large, whereas exactly kMaxFileCount files
    // still pass.
    if (getFilesSize(paths) >= uint64_t(kMaxTotalMiB)) return LimitCheck::TooLarge;
    return LimitCheck::Within;
}

// Room for the underscore and the digits of the highest number. With 120 files, log10 floors to 2,
// so at least 4 places are kept for "_120"; a larger given reserve wins. Zero or less means no
// serial suffix and is returned as it is.
int serialReserve(int givenReserve, int fileCount) {
    if (givenReserve <= 0) return givenReserve;
    const int digits = fileCount > 0 ? int(std::floor(std::log10(double(fileCount)))) + 2 : 2;
    return std::max(givenReserve, digits);
}

uint32_t checkFileNameIsAvailable(const QString& name, int givenReserve, int fileCount,
                                  bool notRegisterToHome) {
    const int reserve = serialReserve(givenReserve, fileCount);
    // Outside the home the decomposed form is measured, where an é takes two places, and the
    // reserve plays no part.
    if (notRegisterToHome) {
        if (name.normalized(QString::NormalizationForm_D).size() > kMaxNameOutside)
            return kNameTooLongOutside;
    } else if (name.size() + std::max(reserve, 0) > kMaxNameLength) {
        return kNameTooLong;
    }
    if (name.isEmpty()) return kNameEmpty;
    if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return kNameSystemSymbol;
    return 0;
}

QString nameCodeMessageKey(uint32_t code, bool serialNaming) {
    switch (code) {
    case kNameTooLong:
    case kNameTooLongOutside:
        return serialNaming ? QStringLiteral("STM_MSG_FILE_NAME_LENGTH")
                            : QStringLiteral("STM_MSG_FILE_NAME_LENGTH_MAX");
    case kNameEmpty:
        return QStringLiteral("STM_MSG_FILE_NAME_INVALID");
    case kNameSystemSymbol:
        return QStringLiteral("STM_MSG_SYSTEM_SYMBOL_CANT_BE_USED");
    default:
        return {};
    }
}

int nameCodeNumber(uint32_t code) {
    return code == kNameTooLong ? kMaxNameLength : code == kNameTooLongOutside ? kMaxNameOutside : 0;
}

// digitIndex counts from 0, so index 2 pads to three digits: "scan" and 7 give scan_007. A longer
// number is not cut: 1000 gives scan_1000.
QString serialName(const QString& baseName, int number, int digitIndex) {
    return baseName + QLatin1Char('_') +
           QStringLiteral("%1").arg(number, digitIndex + 1, 10, QLatin1Char('0'));
}

// Whole thousands of bytes, so 1999 bytes give 1. A missing file gives -1, which totalFileSizeMB
// counts as 0.
int32_t getFileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return -1;
    return int32_t(info.size() / 1000);
}

float totalFileSizeMB(const QStringList& paths) {
    int64_t thousands = 0;
    for (const QString& path : paths)
        thousands += std::max<int32_t>(getFileSize(path), 0);
    return float(thousands) / 1000.0f;
}

QString formatTotalSize(float megabytes) {
    return QLocale().toString(double(megabytes), 'f', 2);
}

// Returns the earlier index of the first equal pair: a, b, b gives 1.
int firstDuplicateName(const QStringList& displayNames) {
    for (int i = 0; i < displayNames.size(); ++i)
        for (int j = i + 1; j < displayNames.size(); ++j)
            if (displayNames[i] == displayNames[j]) return i;
    return -1;
}

QString baseNameOf(const QString& displayName) {
    const qsizetype dot = displayName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no suffix: ".x" stays whole, "a.b.pdf" becomes "a.b".
    return dot > 0 ? displayName.left(dot) : displayName;
}

} // namespace qv::sendto::mail
