// The archive a pass leaves: the pass's diagnostic files and its summary log, packed from the
// temporary folder into one gzip-compressed tar archive named after the scanner and the time.

#include "qv/devicetrace/DeviceTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <exception>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

const QStringList& memberEndings() {
    static const QStringList endings = [] {
        QStringList e{"_LinuxLog_data.tgz",
                      "_LinuxLog_data(panic).tgz",
                      "_LinuxLog_data(trace).tgz",
                      "_Shading_Mode0.bin",
                      "_Shading_Mode1.bin",
                      "_Shading_Mode2.bin",
                      "_Shading_Mode3.bin",
                      "_eMMC.bin",
                      "_eMMCBkup.bin",
                      "_Inquiry.bin",
                      "_GetHWStatus.bin",
                      "_EEPROM.bin",
                      "_EEPROMEX.bin",
                      "_EEPROMBkup.bin",
                      "_FirmVL.bin",
                      "_LIFETIME.bin",
                      "_FlashInfo(SOC).bin",
                      "_FlashInfo(IMP).bin",
                      "_FlashInfo(PUC).bin",
                      "_FlashInfo(IMP_Pre).bin",
                      "_FlashInfo(Main).bin",
                      "_ScfDump000.bin",
                      "_AcfDump000.bin",
                      "_ScfLog000.bin",
                      "_AcfLog000.bin"};
        for (int i = 0; i <= 12; ++i)
            e << QStringLiteral("_MemDump%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        e << QStringLiteral("_PRNU.bin") << QStringLiteral("_Profile.bin");
        return e;
    }();
    return endings;
}

// The archive path with the extension "tgz".
QString withTgz(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix() == QLatin1String("tgz")) return path;
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot <= 0) return path + QStringLiteral(".tgz");
    return path.left(path.size() - (file.size() - dot)) + QStringLiteral(".tgz");
}

} // namespace

bool isArchiveMember(const QString& entry, const QString& deviceName, const QString& logName) {
    if (entry == logName) return true;
    for (const QString& ending : memberEndings())
        if (entry == deviceName + ending) return true;
    for (const char* kind : {"_ScfReadingDump", "_AcfBootDump", "_ScfBootLog", "_AcfBootLog"})
        if (entry.contains(deviceName + QLatin1String(kind))) return true;
    return false;
}

QString archiveName(const QString& deviceName, const QString& logName, const Options& options,
                    const QDateTime& now) {
    QString base = deviceName;
    if (base.isEmpty())
        base = logName.contains(QLatin1String("Robin")) ? QStringLiteral("NoDevice(Robin)")
                                                        : QStringLiteral("NoDevice(Osprey)");
    if (logName.contains(QLatin1String("_Wifi"))) base += QStringLiteral("_Wifi");
    base += u'_' + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = base + QStringLiteral(".tgz");
    if (!options.archivePath.isEmpty()) {
        if (options.archivePath.startsWith(u'/')) {
            if (QFileInfo(QFileInfo(options.archivePath).path()).isDir()) name = withTgz(options.archivePath);
        } else {
            name = withTgz(options.archivePath);
        }
    }
    if (!options.outputPath.isEmpty() && QFileInfo(options.outputPath).isDir())
        name = options.outputPath + name;
    return name;
}

int CreateCompressionData(const QString& folder, const QString& logName, const Options& options,
                          const QString& deviceName) {
    try {
        QString log = logName;
        // Named by the command line, the summary log takes the archive's base name.
        if (!options.archivePath.isEmpty()) {
            const QString named =
                QFileInfo(withTgz(options.archivePath)).completeBaseName() + QStringLiteral(".log");
            if (named != logName && QFile::rename(folder + u'/' + logName, folder + u'/' + named))
                log = named;
        }
        QStringList members;
        for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            if (isArchiveMember(entry, deviceName, log)) members << entry;
        // The archive lists its members in the order of the member list (the directory's own order
        // is the file system's), the numbered kinds by name, the summary log last.
        auto rank = [&](const QString& entry) {
            const qsizetype ending = memberEndings().indexOf(entry.mid(deviceName.size()));
            if (entry.startsWith(deviceName) && ending >= 0) return ending;
            return entry == log ? memberEndings().size() + 1 : memberEndings().size();
        };
        std::stable_sort(members.begin(), members.end(),
                         [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
        const QString name = archiveName(deviceName, logName, options, QDateTime::currentDateTime());
        syslog(LOG_NOTICE, "Device = %s",
               qPrintable(deviceName.isEmpty() ? logName.section(u'_', 0, 0) : deviceName));
        QProcess tar;
        // "--" keeps a member whose name begins with a dash a file name.
        tar.start(QStringLiteral("tar"), QStringList{"zcvf", name, "-C", folder, "--"} + members);
        if (tar.waitForStarted()) tar.waitForFinished(60000);
        // A packer still running after the bound is stopped before its members go.
        if (tar.state() != QProcess::NotRunning) {
            tar.kill();
            tar.waitForFinished(-1);
        }
        for (const QString& member : members)
            QFile::remove(folder + u'/' + member);
        return 0;
    } catch (const std::exception& e) {
        syslog(LOG_ERR, "CreateCompressionData exception: %s", e.what());
        return kErrException;
    }
}

} // namespace qv::devicetrace
