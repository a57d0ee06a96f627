// The scanners used with the suite, from the scan daemon's device file.

#include "RKXMainController.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"

#include <QFileInfo>
#include <QRegularExpression>

// Takes the first of the data directories, or /usr/share when there is none; later directories are
// not searched.
QString RKXMainController::scannerDeviceFile() {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    const QString base = QString::fromStdString(dirs.empty() ? std::string("/usr/share") : dirs.front());
    return base + QStringLiteral("/Quelt/Quvindra/Zove/DownLoadInfo/QueltQvDev.plist");
}

QStringList RKXMainController::getSerialNoArr() {
    // Once a phrase has been read it is kept, so the daemon's settings are opened again only while
    // it is still empty. Phrase and offset are replaced together and so come from the same read.
    if (_serialKeyPhrase.isEmpty()) {
        // The key and offset the scan daemon scrambles the serials with, from its settings.
        const qv::Defaults daemon(QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QvhResident"));
        _serialKeyPhrase = daemon.stringValue(QStringLiteral("SerialNumberScrambleKey")).toLatin1();
        _serialOffset = int(daemon.integerValue(QStringLiteral("SerialNumberScrambleOffset")));
    }
    const QString path = scannerDeviceFile();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getSerialNoArr: QueltQvDev.plist does not exist."));
        return {};
    }
    RKXPlistCommon plist;
    plist.setFilePath(path);
    if (!plist.readPlistFile(true)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getSerialNoArr: Failed to read QueltQvDev.plist."));
        return {};
    }
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9]+$"));
    QStringList list;
    // A missing History entry, or one that is not a dictionary, gives an empty map: the loop is
    // skipped and the result is an empty list.
    const QVariantMap history = plist.getPlistInfo().toMap().value(QStringLiteral("History")).toMap();
    for (const QVariant& value : history) {
        const QString stored = value.toString();
        if (stored.isEmpty()) continue;
        if (_serialKeyPhrase.isEmpty()) break; // nothing to unscramble with
        const QString clear = descrambledSerial(stored);
        // The unscrambled text is used for the check only, and the list receives the scrambled
        // form as stored. Five letters or digits pass, such as "AB123"; "AB12" is too short and
        // "AB-123" has a character outside the pattern.
        if (clear.size() >= 5 && valid.match(clear).hasMatch()) {
            list << stored;
        } else {
            // The serial is logged only as its length: a serial number is never written in clear.
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::getSerialNoArr:  Serial No(%1 characters) is "
                                    "invalid.")
                         .arg(clear.size()));
        }
    }
    if (list.isEmpty())
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getSerialNoArr: All Serial No is invalid."));
    return list;
}
