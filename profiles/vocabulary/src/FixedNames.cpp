/*
 * Holds small rules on fixed names, versions, firmware codes, serial numbers and server addresses,
 * plus a timed wait on a flag in the menu bar store. Most functions are pure tests or string
 * builders; the firmware tests share one normaliser, so a malformed code ends as unsupported. The
 * address lookup goes from cheap to slow: syntax check, literal address, system resolver, then an
 * external NetBIOS tool, and it blocks its caller meanwhile. The wait runs on the event loop
 * instead: start() sets a deadline, poll() re-arms itself, and finished() reports whether the time
 * ran out.
 */
#include "qv/profiles/FixedNames.h"

#include "QVLog/QVLog.h"
#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/defaults/StoredPassword.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QVersionNumber>

#include <unistd.h>

namespace qv::profiles {

namespace {
QString suite(const char* tail) {
    return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(tail);
}
} // namespace

// Expands the current user's home only: "~" and "~/a" are rewritten, while "~bob/a" comes back
// unchanged. mid(1) drops the tilde but keeps the slash, so the home directory and the rest join
// correctly.
QString expandTilde(const QString& path) {
    if (path == QLatin1String("~")) return QString::fromStdString(qv::paths::homeDir());
    if (path.startsWith(QLatin1String("~/")))
        return QString::fromStdString(qv::paths::homeDir()) + path.mid(1);
    return path;
}

QString officeBackupFolder() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) +
           QStringLiteral("/Managed/Content/OfficeBackUP");
}

// An empty result means the folder could not be created, so test for it before joining a file name
// to it. mkpath also creates missing parent folders.
QString ensureOfficeBackupFolder() {
    const QString folder = officeBackupFolder();
    if (QFileInfo::exists(folder)) return folder;
    if (!QDir().mkpath(folder)) {
        QVLOG_ERROR("cannot create the Office backup folder %s", qPrintable(folder));
        return {};
    }
    return folder;
}

QString menuBarSuiteName() {
    return suite(".QVMenuBar.plist");
}
QString applicationBundleQM() {
    return suite(".ActionPickerClassic");
}
QString applicationBundleNewQM() {
    return suite(".ActionPicker");
}
QString onlineUpdateVersionPlistName() {
    return suite(".Quvindra.OnlineUpdate.version.plist");
}

bool showMenuBar(const qv::Defaults& menuBarStore) {
    if (!menuBarStore.contains(QLatin1String(STATE_KEY_SHOWMENUBAR))) return true;
    return menuBarStore.boolValue(QLatin1String(STATE_KEY_SHOWMENUBAR), true);
}

// Just the integer 1 suppresses a message; a missing key reads as 0, so the message is shown.
bool messageSuppressed(const qv::Defaults& store, const char* key) {
    return store.integerValue(QLatin1String(key), 0) == 1;
}

// A version that does not parse completely counts as older than any feature. For "2.1b" the parse
// stops at offset 3 while the size is 4, so the result is true, as it is for an empty string.
// Segments compare as numbers, so 1.10 is later than 1.9.
bool versionPredates(const QString& profileVersion, const char* featureVersion) {
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(profileVersion, &suffix);
    if (version.isNull() || suffix != profileVersion.size()) return true;
    return QVersionNumber::compare(version, QVersionNumber::fromString(QLatin1String(featureVersion))) < 0;
}

// Brings a code to four characters of digits and capitals, so " 0a30 " becomes "0A30". The callers
// compare codes as plain strings, which works because case and length are fixed here and digits
// sort before letters.
std::optional<QString> normalizedFirmware(const QString& firmware) {
    const QString code = firmware.trimmed().toUpper();
    static const QRegularExpression kCode(QStringLiteral("^[0-9A-Z]{4}$"));
    if (!kCode.match(code).hasMatch()) return std::nullopt;
    return code;
}

bool condorSupportsNetworkFolder(const QString& firmware, bool receiptEdition) {
    const auto code = normalizedFirmware(firmware);
    if (!code) return false;
    return *code >= QLatin1String(receiptEdition ? NEW_FIRM_CONDOREZR_NETWORKFOLDER_VERSION
                                                 : NEW_FIRM_CONDOR_NETWORKFOLDER_VERSION);
}

// Supported from the minimum version on, except inside a half-open range: the start version is
// excluded from support, the end version has it again.
bool harrierSupportsNetworkFolder(const QString& firmware) {
    const auto code = normalizedFirmware(firmware);
    if (!code || *code < QLatin1String(NEW_FIRM_HARRIER_NETWORKFOLDER_VERSION)) return false;
    const bool inNoWeChatRange = *code >= QLatin1String(NEW_FIRM_HARRIER_NPNOSUPPORTWECHAT_VERSION_START) &&
                                 *code < QLatin1String(NEW_FIRM_HARRIER_NPNOSUPPORTWECHAT_VERSION_END);
    return !inNoWeChatRange;
}

// Compares the first three characters as strings, with both bounds included. Anything shorter is
// refused first, since a short prefix could still sort between the bounds.
bool isAukletSerial(const QString& serialNo) {
    if (serialNo.size() < 3) return false;
    const QString head = serialNo.left(3);
    return head >= QLatin1String(DEVICE_AUKLET_SERIALNO_LOW) &&
           head <= QLatin1String(DEVICE_AUKLET_SERIALNO_HIGH);
}

// The first preferred language alone decides: "ja-JP" in front selects the Japanese page, but "en"
// followed by "ja" does not.
QString homepageLink(const QStringList& preferredLanguages) {
    const bool japanese =
        !preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(QLatin1String("ja"));
    return QString::fromLatin1(japanese ? LINK_HOMEPAGE_JP : LINK_HOMEPAGE_OTHER);
}

QString AES256_CRYPTO_KEY() {
    const QString key = qv::storedPasswordKey();
    return key.isEmpty() ? QString::fromLatin1(kDefaultAES256CryptoKey) : key;
}

bool isIPv4Address(const QString& text) {
    static const QRegularExpression kQuad(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto m = kQuad.match(text);
    if (!m.hasMatch()) return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255) return false;
    return true;
}

bool isValidServerName(const QString& server) {
    if (isIPv4Address(server)) return true;
    // Host-name grammar: dot-separated labels of letters, digits and inner hyphens, 253 characters at most.
    static const QRegularExpression kLabel(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (server.isEmpty() || server.size() > 253) return false;
    // Empty labels fail the pattern, so "a..b" and a trailing dot are both refused. A label cannot
    // start with a hyphen, which also keeps the name from reading as an option when it becomes an
    // argument of nmblookup.
    for (const QString& label : server.split('.'))
        if (!kLabel.match(label).hasMatch()) return false;
    return true;
}

QStringList netbiosLookupCommand(const QString& server) {
    return {QStringLiteral("nmblookup"), server};
}

// Returns a dotted IPv4 address, or an empty string when no step finds one. It can block for the
// resolver and then up to ten seconds for the lookup tool, so keep it off a thread that must stay
// responsive.
QString resolveServerAddress(const QString& server) {
    if (!isValidServerName(server)) return {};
    if (isIPv4Address(server)) return server;
    const QHostInfo info = QHostInfo::fromName(server);
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    // The NetBIOS name service knows the servers of small networks that no resolver does.
    const QStringList command = netbiosLookupCommand(server);
    if (QStandardPaths::findExecutable(command.first()).isEmpty()) return {};
    QProcess lookup;
    lookup.start(command.first(), command.mid(1));
    // False covers a failed start as well as a timeout. After kill() the second wait lets the
    // process end before the QProcess object is destroyed.
    if (!lookup.waitForFinished(10'000)) {
        lookup.kill();
        lookup.waitForFinished();
        return {};
    }
    static const QRegularExpression kAnswer(QStringLiteral("^(\\d+\\.\\d+\\.\\d+\\.\\d+)\\s"));
    for (const QString& line : QString::fromLocal8Bit(lookup.readAllStandardOutput()).split('\n')) {
        // The pattern wants white space after the address; the added space lets a line that holds
        // nothing else match too. Lines that do not begin with an address are passed over.
        const auto m = kAnswer.match(line.trimmed() + ' ');
        if (m.hasMatch() && isIPv4Address(m.captured(1))) return m.captured(1);
    }
    return {};
}

// The store is held as a plain pointer and must outlive the wait. A null clock selects the shared
// one.
CloudStateWait::CloudStateWait(qv::Defaults* menuBarStore, std::shared_ptr<qv::Clock> clock, QObject* parent)
    : QObject(parent), m_store(menuBarStore), m_clock(clock ? std::move(clock) : qv::Clock::shared()) {}

bool CloudStateWait::isRunning() const {
    return m_running;
}

// Calling this during a wait changes nothing and does not extend the deadline. The first poll runs
// at once, so finished(false) can be emitted before start() returns; connect to the signal first.
void CloudStateWait::start() {
    if (m_running) return;
    m_running = true;
    m_deadline = m_clock->nowMillis() + quint64(kCloudStateWaitMillis);
    poll();
}

void CloudStateWait::poll() {
    if (!m_running) return;
    const QString key = QLatin1String(STATE_KEY_QCLOUDCHANGE);
    if (m_store->integerValue(key, 0) != 1) {
        // Cleared before the signal goes out, so a slot may call start() again for a new wait.
        m_running = false;
        emit finished(false);
        return;
    }
    if (m_clock->nowMillis() < m_deadline) {
        // Passing this as context drops the pending call if the object is destroyed in between.
        QTimer::singleShot(5, this, &CloudStateWait::poll);
        return;
    }
    // Still set at the deadline: clear it only when this process set it; another program's flag is
    // left to that program.
    const qint64 owner = m_store->integerValue(QLatin1String(STATE_KEY_QCLOUDCHANGE_OWNER), 0);
    if (owner == qint64(::getpid())) {
        m_store->setValue(key, qint64(0));
        m_store->remove(QLatin1String(STATE_KEY_QCLOUDCHANGE_OWNER));
    }
    QVLOG_ERROR("the cloud state stayed in change for %lld ms; going on",
                static_cast<long long>(kCloudStateWaitMillis));
    m_running = false;
    emit finished(true);
}

} // namespace qv::profiles
