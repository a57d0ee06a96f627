/*
 * Collects helpers that the rest of the program calls: finding the brand string in JPEG and PDF
 * files, splitting personal names, starting or messaging the manager program, reading system and
 * Wi-Fi facts from external tools, writing usage records, and comparing texts with numbers in
 * them. Most stand alone. The tool readers share runTool() and the replaceable paths in tools(),
 * and the usage functions share the key names and the code mapping in statisticsDocType(). Missing
 * data is reported through the return value as none, false, -1 or "Unknown".
 */
#include "dazu/common/QVHCommon.h"

#include "dazu/common/BundleIds.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QTReadWriteJPEG.h"
#include "dazu/common/QVInfoGatherForDazuChange.h"
#include "dazu/common/Routes/ContentFileChecks.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appevents/AppEvents.h"
#include "qv/fs/KeptAnswers.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"

#include <QCollator>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QStringDecoder>

#include <poppler-document.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

constexpr char kBrand[] = "Quvindra";

// Splits a name at spaces and stores the parts under the three given keys. Text of language type 1
// is read as first, middle, family: "Anna Maria Lopez" loses "Anna " in front and " Lopez" at the
// end, which leaves "Maria". Other text is read as family name first, and all that follows the
// first space becomes the first name.
std::optional<QVariantMap> separate(const QString& s, const char* first, const char* family,
                                    const char* middle) {
    // Only a null string gives none. An empty one passes through as a single empty part and yields
    // an empty first name.
    if (s.isNull()) return std::nullopt;
    QVariantMap result;
    QString w = s;
    // One ideographic space becomes one plain space, so lengths stay equal and the sizes of the
    // parts can be used to cut the unreplaced text in rest.
    if (s.contains(QChar(0x3000))) w.replace(QChar(0x3000), QChar(u' '));
    QStringList parts;
    QString rest;
    if (w.trimmed().isEmpty()) {
        parts = w.split(u' ');
        rest = s;
    } else {
        // The split keeps empty parts, so two words with a double space between them count as
        // three and get an empty middle name.
        parts = w.trimmed().split(u' ');
        rest = s.trimmed();
    }
    const QString firstPart = parts.first();
    const QString lastPart = parts.last();
    if (QVHCommon::languageTypeOfaString(s) == 1) {
        if (parts.size() > 2) {
            result.insert(QLatin1String(first), firstPart);
            result.insert(QLatin1String(family), lastPart);
            rest.remove(0, firstPart.size() + 1);
            // The extra 1 is the space before the last part; the minimum keeps the cut within what
            // is left.
            rest.chop(std::min<qsizetype>(rest.size(), lastPart.size() + 1));
            result.insert(QLatin1String(middle), rest.trimmed());
        } else if (parts.size() == 2) {
            result.insert(QLatin1String(first), firstPart);
            result.insert(QLatin1String(family), lastPart);
        } else {
            result.insert(QLatin1String(first), firstPart);
        }
    } else {
        result.insert(QLatin1String(family), firstPart);
        if (parts.size() > 1) {
            rest.remove(0, firstPart.size() + 1);
            result.insert(QLatin1String(first), rest.trimmed());
        }
    }
    return result;
}

bool containsBrand(const std::string& text) {
    return text.find(kBrand) != std::string::npos;
}

// poppler gives the info strings as UTF-16 (big-endian, with a byte-order mark when not Latin-1).
std::string infoText(const poppler::document& doc, const char* key) {
    const poppler::ustring value = doc.info_key(key);
    const poppler::byte_array utf8 = value.to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace

// Goes by the name of the process's real group, not by the user name. A group without an entry
// counts as not a guest.
bool isGuestUser() {
    const group* g = ::getgrgid(::getgid());
    return g && g->gr_name && QByteArray(g->gr_name) == "_guest";
}

// Looks for the brand, case-sensitively, in the comment of the JPEG header. A file that cannot be
// read, a header that fails to parse or a missing comment all give false.
bool QVHCommon::isJpgCreatedByQuvindra(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    // The length must fit the 32-bit field of the buffer, and an empty file has to leave here
    // because length - 1 below would wrap around.
    if (data.isEmpty() || data.size() > std::numeric_limits<uint32_t>::max()) return false;
    const QTJPEGBuffer buffer{reinterpret_cast<const uint8_t*>(data.constData()),
                              static_cast<uint32_t>(data.size())};
    uint32_t limit = buffer.length - 1;
    JPEGHeaderInfo record{};
    JPEGHeaderInfo* handle = &record;
    char* comment = nullptr;
    const int16_t result = QTJPEG_ReadJPEGHeader(buffer, &limit, &handle, &comment);
    // Takes over the comment right after the call, so every return below frees it.
    const std::unique_ptr<char, decltype(&std::free)> owned(comment, &std::free);
    if (result != 0 || !comment) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work during the conversion to QString, so hasError() means something only
    // after this line.
    const QString text = decoder.decode(QByteArrayView(comment));
    if (decoder.hasError()) return false;
    return text.contains(QLatin1String(kBrand), Qt::CaseSensitive);
}

namespace {

// An empty document of our own, held for the life of the process, so that the reader's global tables
// stay made.
const poppler::document* pdfReaderKeeper() {
    static const std::string bytes = [] {
        const std::string header = "%PDF-1.4\n";
        const std::string catalog = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        const std::string pages = "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        // The table needs the exact byte offset of each object. The header is 9 bytes and the
        // catalog 49, so the catalog starts at 9, the pages at 58 and the table itself at 110. A
        // change to the texts above moves these sums along.
        const size_t xref = header.size() + catalog.size() + pages.size();
        char table[160];
        std::snprintf(table, sizeof table,
                      "xref\n0 3\n0000000000 65535 f \n%010zu 00000 n \n%010zu 00000 n \ntrailer\n"
                      "<< /Size 3 /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n",
                      header.size(), header.size() + catalog.size(), xref);
        return header + catalog + pages + table;
    }();
    // poppler reads the raw data in place, so the bytes must outlive the document. They are a
    // static made earlier, and so are destroyed later.
    static const std::unique_ptr<poppler::document> keeper(
        poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
    return keeper.get();
}

} // namespace

// Makes sure the keeper exists before the file is opened. The caller owns the result, which is
// null when poppler cannot load the file.
std::unique_ptr<poppler::document> openPdfDocument(const std::string& path) {
    pdfReaderKeeper();
    return std::unique_ptr<poppler::document>(poppler::document::load_from_file(path));
}

// Checks the Creator and Producer entries for the brand. The handler is asked for a password only
// when the document is locked; no handler, no password or an empty one gives false. Answers for
// locked documents are not kept, so the handler is asked again each time.
bool QVHCommon::isPdfCreatedByQuvindra(const QString& path,
                                       const std::function<std::optional<QString>()>& handler) {
    // The answers of documents without a password, kept while their file is unchanged.
    static qv::fs::KeptAnswers<bool> kept;
    const std::string file = path.toStdString();
    struct stat before {};
    // Taken before the document is opened, so a file changed during the read is not recorded under
    // its newer state. If stat fails, the kept answers are neither used nor added to.
    const bool known = ::stat(file.c_str(), &before) == 0;
    if (known)
        if (const auto answer = kept.find(file, before)) return *answer;
    std::unique_ptr<poppler::document> doc = openPdfDocument(file);
    if (!doc) return false;
    if (!doc->is_locked()) {
        const bool ours =
            containsBrand(infoText(*doc, "Creator")) || containsBrand(infoText(*doc, "Producer"));
        if (known) kept.keep(file, before, ours);
        return ours;
    }
    if (!handler) return false;
    const std::optional<QString> password = handler();
    if (!password || password->isEmpty()) return false;
    const std::string secret = password->toStdString();
    // unlock() answers whether the document is still locked.
    if (doc->unlock(secret, secret)) return false;
    return containsBrand(infoText(*doc, "Creator")) || containsBrand(infoText(*doc, "Producer"));
}

std::optional<QVariantMap> QVHCommon::separateName(const QString& name) {
    return separate(name, "firstName", "familyName", "middleName");
}

std::optional<QVariantMap> QVHCommon::separateNameKana(const QString& name) {
    return separate(name, "first_Name_Kana", "family_Name_Kana", "middle_Name_Kana");
}

// Returns 0 as soon as one UTF-16 unit lies above U+3000, which covers kana and kanji, otherwise
// 1. The ideographic space is U+3000 itself and does not count, and an empty text gives 1.
int QVHCommon::languageTypeOfaString(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x3000) return 0;
    return 1;
}

bool QVHCommon::isDarkMode() {
    // A process without a GUI application has no palette to ask and counts as light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // A dark appearance draws light text on a dark window.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// Answers 0 when the manager is running and took the request or came up after a launch, 1 when it
// runs but the request failed, and 2 when it is not registered or did not start or stay up.
int QVHCommon::openManagerSetting() {
    const auto manager = qv::launch::Registry::shared().program(QString::fromLatin1(QVMANAGER_BUNDLEID));
    if (!manager) return 2; // no such product on this platform
    if (const pid_t pid = qv::launch::runningPid(*manager))
        return sendEventToOpenManagerSetting(pid) != 0 ? 1 : 0;
    QString error;
    const pid_t pid = qv::launch::launch(*manager, {QStringLiteral("-open"), QString()}, &error);
    if (pid <= 0) {
        QVLOG_ERROR("the driver product could not be started: %s", qPrintable(error));
        return 2;
    }
    // With the default pause of 500 ms, 120 rounds give the launched process about 60 seconds to
    // appear as the running manager.
    for (int attempt = 0; attempt < 120; ++attempt) {
        if (qv::launch::runningPid(*manager) == pid) return 0;
        qv::launch::pauseServingEvents(managerLaunchPollMs());
        // Signal 0 delivers nothing and only tests whether the process still exists, so an early
        // exit ends the wait at once.
        if (::kill(pid, 0) != 0) return 2;
    }
    // One more look, because the last round ended with a pause.
    return qv::launch::runningPid(*manager) == pid ? 0 : 2;
}

// Returns 0 only when the send status is 0 and the reply reports no error. A reply without a byte
// array under "dirk", or one that does not unarchive, gives -1.
int QVHCommon::sendEventToOpenManagerSetting(pid_t pid) {
    using namespace qv::appevents;
    const SendResult sent = sendEvent(pid, fourCharCode("diec"), fourCharCode("opma"), {}, 60000);
    // A failed send is only logged here; the reply is still examined, and the status is returned
    // at the end if the reply holds a valid record.
    if (sent.status != kNoError) QVLOG_INFO(">>>>>@@@@@ AppEvent消息发送osStatus is %d", sent.status);
    const QVariant data = sent.reply.value(QStringLiteral("dirk"));
    if (data.typeId() != QMetaType::QByteArray) {
        QVLOG_ERROR(">>>>>@@@@@ AppEvent消息发送 reply收到的desData为空");
        return -1;
    }
    const auto record = qv::plist::unarchiveRecord(data.toByteArray(), {QStringLiteral("QVManagerReply")});
    if (!record) {
        QVLOG_ERROR(">>>>>@@@@@ AppEvent消息发送 reply收到的decoder为空");
        return -1;
    }
    // A record without ToDazuStatus reads as 0 and so passes as success.
    return record->value(QStringLiteral("ToDazuStatus")).toLongLong() != 0 ? -1 : sent.status;
}

namespace {
// The tool's standard output as UTF-8 text; none without the tool.
std::optional<QString> runTool(const QString& tool, const QStringList& arguments) {
    if (tool.isEmpty() || !QFile::exists(tool)) return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    if (!process.waitForStarted(10000)) return std::nullopt;
    QByteArray output;
    // The 10 seconds limit each silence, not the whole run: a tool that keeps printing is read on.
    // The call also returns false when the process ends, which closes the loop.
    while (process.state() != QProcess::NotRunning && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
    // Picks up what arrived with the end of the process, after the last successful wait.
    output += process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning) {
        // Still running here means it went silent; it is asked to end and gets 5 seconds before it
        // is killed.
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }
    return QString::fromUtf8(output);
}
} // namespace

std::optional<QString> QVHCommon::getOsInfoByCommand(const QString& tool, const QStringList& arguments) {
    const auto output = runTool(tool, arguments);
    if (!output) return std::nullopt;
    QString text = *output;
    // Only line breaks are stripped from the two ends; spaces and inner breaks stay.
    while (text.startsWith(u'\n') || text.startsWith(u'\r'))
        text.remove(0, 1);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

QString QVHCommon::getSystemProductVersion() {
    // The distribution's release stands for the product version.
    QFile file(tools().osRelease);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Unknown");
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("VERSION_ID=")) continue;
        // "VERSION_ID=" is 11 characters long. VERSION_ID="24.04" leaves the quoted value, and the
        // next step takes the quotes off to give 24.04.
        QString value = QString::fromUtf8(line.mid(11)).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("Unknown");
}

QString QVHCommon::getSystemVersion() {
    // The kernel release stands for the build version.
    const QString product = getSystemProductVersion();
    const auto build = getOsInfoByCommand(tools().uname, {QStringLiteral("-r")});
    if (product == QLatin1String("Unknown") || !build || build->isEmpty()) return QStringLiteral("Unknown");
    // Gives, for example, 24.04(6.8.0). Passing both values in one arg() call keeps a percent sign
    // in the first from being taken as a placeholder.
    return QStringLiteral("%1(%2)").arg(product, *build);
}

pid_t QVHCommon::runningAppPid(int index) {
    static const char* const kPrograms[] = {QVHRESIDENT_BUNDLEID, QVHOMEWIZARD_BUNDLEID,
                                            QVHCONVERTER_BUNDLEID, QUELTQVWIFITOOL_BUNDLEID,
                                            QUELTQVFIRMWAREUPDATE_BUNDLEID};
    // The cast turns a negative index into a huge one, so a single test covers both ends: -1
    // becomes 4294967295, which is above 4.
    if (static_cast<unsigned>(index) > 4) return -1;
    const auto program = qv::launch::Registry::shared().program(QString::fromLatin1(kPrograms[index]));
    const pid_t pid = program ? qv::launch::runningPid(*program) : 0;
    // A program that is not registered and one that is not running look the same to the caller:
    // -1.
    return pid > 0 ? pid : -1;
}

std::optional<QString> QVHCommon::getSsidByCommand() {
    const auto output = runTool(tools().airport, {QStringLiteral("-I")});
    if (!output) return std::nullopt;
    // The leading space keeps a "BSSID: " entry from matching. The pattern is 7 characters long,
    // hence the step to the value below.
    const qsizetype at = output->indexOf(QLatin1String(" SSID: "));
    if (at < 0) return std::nullopt;
    const qsizetype from = at + 7;
    const qsizetype end = output->indexOf(u'\n', from);
    if (end < 0) return std::nullopt;
    QString ssid = output->mid(from, end - from);
    while (!ssid.isEmpty() && (ssid.front() == u' ' || ssid.front() == u'\t'))
        ssid.remove(0, 1);
    while (!ssid.isEmpty() && (ssid.back() == u' ' || ssid.back() == u'\t'))
        ssid.chop(1);
    return ssid;
}

std::optional<QString> QVHCommon::getCurrentWifiDevice() {
    const auto output = runTool(tools().networksetup, {QStringLiteral("-listallhardwareports")});
    if (!output) return std::nullopt;
    // Set by a line that names Wi-Fi; the first later line with a colon then supplies the device.
    // "Hardware Port: Wi-Fi" followed by "Device: en0" gives en0.
    bool flag = false;
    for (const QString& line : output->split(u'\n')) {
        if (line.contains(QLatin1String("Wi-Fi"))) {
            flag = true;
        } else if (flag) {
            const QStringList parts = line.split(u':');
            if (parts.size() > 1) return parts.at(1).trimmed();
        }
    }
    return std::nullopt;
}

std::optional<QString> QVHCommon::getCurrentSSID(const QString& device) {
    if (device.isEmpty()) return std::nullopt;
    const auto output = runTool(tools().networksetup, {QStringLiteral("-getairportnetwork"), device});
    if (!output) return std::nullopt;
    const QStringList parts = output->split(QLatin1String(": "));
    // Output without ": " carries no network name, so the answer is none rather than the tool's
    // message.
    if (parts.size() < 2) return std::nullopt;
    QString ssid = parts.at(1);
    while (ssid.startsWith(u'\n') || ssid.startsWith(u'\r'))
        ssid.remove(0, 1);
    while (ssid.endsWith(u'\n') || ssid.endsWith(u'\r'))
        ssid.chop(1);
    return ssid;
}

// Returned by reference, so a caller can point the paths at other tools for the whole process.
QVHCommon::Tools& QVHCommon::tools() {
    static Tools t;
    return t;
}

int& QVHCommon::managerLaunchPollMs() {
    static int ms = 500;
    return ms;
}

// ---- usage-statistics records ----

namespace {

namespace UsageKey {
constexpr char ContentID[] = "ContentID";
constexpr char Action[] = "Action";
constexpr char Date[] = "Date";
constexpr char HasRaw[] = "HasRaw";
constexpr char SrcDocType[] = "SrcDocType";
constexpr char DstDocType[] = "DstDocType";
constexpr char OCRLan[] = "OCRLan";
constexpr char SearchablePDF[] = "SearchablePDF";
constexpr char ImageID[] = "ImageID";
constexpr char MetaType[] = "MetaType";
constexpr char ChangeType[] = "ChangeType";
constexpr char Version[] = "Version";
constexpr char Operation[] = "Operation";
constexpr char OcrMode[] = "OcrMode";
constexpr char TextInfoInPDF[] = "TextInfoInPDF";
constexpr char DocumentType[] = "DocumentType";
constexpr char AfterChangeDocumentType[] = "AfterChangeDocumentType";
} // namespace UsageKey
constexpr char kEventChangeContentEnd[] = "Func_ChangeContent_End";

QString key(const char* name) {
    return QLatin1String(name);
}

QString contentIdOf(const QVariantMap& file) {
    const QVariant id = file.value(QStringLiteral("contentId"));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

// The file type is an integer other than PDF (1).
bool isNotPdf(const QVariantMap& file) {
    const QVariant type = file.value(QStringLiteral("fileType"));
    // A missing or non-integer type answers false, so such a file is treated like a PDF by the
    // callers.
    return qv::plist::variantIsInteger(type) && type.toLongLong() != 1;
}

// The value must itself be a number; a numeric string does not match.
bool numberEquals(const QVariant& value, double expected) {
    return qv::plist::variantIsNumber(value) && qv::plist::variantAsReal(value).value_or(0) == expected;
}

// A document of type 4 takes its language from the receipt set, others from the PDF set. A raw
// value that is unknown in the chosen set, or is not an integer, becomes 0.
qint64 ocrLanguageNumber(const QVariantMap& file, const QVariant& language) {
    if (!qv::plist::variantIsInteger(language)) return 0;
    const qint64 raw = language.toLongLong();
    const QVariant docType = file.value(QStringLiteral("docType"));
    if (qv::plist::variantIsInteger(docType) && docType.toLongLong() == 4) {
        const auto receipt = qv::profiles::fromRaw<qv::profiles::QVOCRLagsForReceipt>(raw);
        return receipt ? qv::profiles::numValue(*receipt) : 0;
    }
    const auto pdf = qv::profiles::fromRaw<qv::profiles::QVPDFLagValues>(raw);
    return pdf ? qv::profiles::numValue(*pdf) : 0;
}

void writeRow(const QVariantMap& row) {
    // Without a gatherer the row is dropped silently.
    if (const auto gatherer = QVInfoGatherForDazuChange::shareInstance()) gatherer->writeGatherInfo(row);
}

int statisticsTarget(qint64 dstDocType) {
    return dstDocType >= 1 && dstDocType <= 4 ? statisticsDocType(QVariant(dstDocType)) : 0;
}

} // namespace

// Translates stored document types into the codes of the records: 1 stays 1, 3 becomes 2, 2
// becomes 4, and 4 takes the code passed in receipt. Anything else, a non-integer included, is 0.
int statisticsDocType(const QVariant& storeDocType, int receipt) {
    if (!qv::plist::variantIsInteger(storeDocType)) return 0;
    switch (storeDocType.toLongLong()) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 4:
        return receipt;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// Writes one row per file, and none at all without an Action. The target type is copied from
// dictInfo as it stands, so the caller must already have translated it.
void changeContentLog(const QVariantList& files, const QVariantMap& dictInfo) {
    if (!dictInfo.contains(key(UsageKey::Action))) return;
    for (const QVariant& item : files) {
        const QVariantMap file = item.toMap();
        QVariantMap row;
        row.insert(key(UsageKey::Date), QDateTime::currentDateTime());
        row.insert(key(UsageKey::Action), dictInfo.value(key(UsageKey::Action)));
        row.insert(key(UsageKey::ContentID), contentIdOf(file));
        row.insert(key(UsageKey::HasRaw), isHasRawData(file));
        row.insert(key(UsageKey::SrcDocType), statisticsDocType(file.value(QStringLiteral("docType"))));
        row.insert(key(UsageKey::DstDocType), dictInfo.value(key(UsageKey::DstDocType), 0));
        row.insert(key(UsageKey::OCRLan), ocrLanguageNumber(file, dictInfo.value(key(UsageKey::OCRLan))));
        QVariant searchable = dictInfo.value(key(UsageKey::SearchablePDF));
        if (!qv::plist::variantIsNumber(searchable)) searchable = 0;
        // The value 1 holds only for PDFs and is set to 0 for a file known to be of another type;
        // other numbers pass unchanged.
        if (numberEquals(searchable, 1) && isNotPdf(file)) searchable = 0;
        row.insert(key(UsageKey::SearchablePDF), searchable);
        row.insert(key(UsageKey::ChangeType), 0);
        row.insert(key(UsageKey::Version), QStringLiteral("01"));
        writeRow(row);
    }
}

// Writes a row for each old file first and then sends the matching events through the main queue.
void changeContentLogForDocTypeChange(const QVariantList& oldFiles, const QVariantList& newFiles,
                                      qint64 dstDocType, const QVariantMap& oldFilesRawInfo,
                                      const QVariantMap& scanSettingInfo) {
    Q_UNUSED(scanSettingInfo);
    // Collects the ids of the old files that the new entries name as their origin.
    QStringList changed;
    for (const QVariant& entry : newFiles) {
        const QVariant old = entry.toMap().value(QStringLiteral("OldContent"));
        if (old.typeId() != QMetaType::QVariantMap) continue;
        const QVariant id = old.toMap().value(QStringLiteral("contentId"));
        if (id.typeId() == QMetaType::QString) changed << id.toString();
    }
    for (const QVariant& item : oldFiles) {
        const QVariantMap file = item.toMap();
        const QString id = contentIdOf(file);
        const QVariant raw = oldFilesRawInfo.value(id);
        QVariantMap row;
        row.insert(key(UsageKey::Date), QDateTime::currentDateTime());
        row.insert(key(UsageKey::Action), 1);
        row.insert(key(UsageKey::ContentID), id);
        row.insert(key(UsageKey::HasRaw), qv::plist::variantIsNumber(raw) ? raw : QVariant(0));
        row.insert(key(UsageKey::SrcDocType), statisticsDocType(file.value(QStringLiteral("docType"))));
        // With A and B as old files, only A changed and a target of 3, A records 2 and B records
        // 0. When no origin was reported, every file gets the target.
        row.insert(key(UsageKey::DstDocType),
                   !changed.isEmpty() && !changed.contains(id) ? 0 : statisticsTarget(dstDocType));
        row.insert(key(UsageKey::OCRLan), 0);
        row.insert(key(UsageKey::SearchablePDF), 0);
        row.insert(key(UsageKey::ChangeType), 0);
        row.insert(key(UsageKey::Version), QStringLiteral("01"));
        writeRow(row);
    }
    const QVariantMap info{{key(UsageKey::Operation), 1}};
    // The lambda holds copies, since it may run after this function has returned. If the queue
    // does not accept it, the events are sent directly so that they are not lost.
    const bool queued = qv::mainQueueAsync(
        [oldFiles, info, dstDocType] { sendChangeContentDataLog(oldFiles, info, dstDocType); });
    if (!queued) sendChangeContentDataLog(oldFiles, info, dstDocType);
}

void changeImageLog(const QVariantList& files, const QVariantMap& dictInfo) {
    // All three keys are checked before the loop, so a missing one means no rows rather than
    // partial ones.
    for (const char* required : {UsageKey::Action, UsageKey::ImageID, UsageKey::MetaType})
        if (!dictInfo.contains(key(required))) return;
    for (const QVariant& item : files) {
        const QVariantMap file = item.toMap();
        const QVariant status = file.value(QStringLiteral("reserveInteger0")); // the document-type status
        const bool invoice =
            getIsCondorEXRAdd() && qv::plist::variantIsInteger(status) && status.toLongLong() == 1;
        QVariantMap row;
        row.insert(key(UsageKey::Date), QDateTime::currentDateTime());
        row.insert(key(UsageKey::Action), dictInfo.value(key(UsageKey::Action)));
        row.insert(key(UsageKey::ImageID), dictInfo.value(key(UsageKey::ImageID)));
        row.insert(key(UsageKey::MetaType), dictInfo.value(key(UsageKey::MetaType)));
        row.insert(key(UsageKey::ContentID), contentIdOf(file));
        row.insert(key(UsageKey::HasRaw), isHasRawData(file));
        row.insert(key(UsageKey::SrcDocType),
                   statisticsDocType(file.value(QStringLiteral("docType")), invoice ? 5 : 3));
        row.insert(key(UsageKey::ChangeType), 1);
        row.insert(key(UsageKey::Version), QStringLiteral("02"));
        writeRow(row);
    }
}

// Sends one event per file. OCR values come from dictInfo only for operation 2; any other
// operation reports the fixed pair 99 and 0.
void sendChangeContentDataLog(const QVariantList& files, const QVariantMap& dictInfo, qint64 dstDocType,
                              const QVariantMap& scanSettingInfo) {
    Q_UNUSED(scanSettingInfo);
    const auto gatherer = QVInfoGatherForDazuChange::shareInstance();
    const QVariant operation = dictInfo.value(key(UsageKey::Operation));
    for (const QVariant& item : files) {
        const QVariantMap file = item.toMap();
        QVariantMap event;
        const QVariant id = file.value(QStringLiteral("contentId"));
        // The id goes out only as its keyed hash; without a string id or a gatherer the text
        // "null" takes its place.
        event.insert(key(UsageKey::ContentID),
                     id.typeId() == QMetaType::QString && gatherer
                         ? QVInfoGatherForDazuChange::hmacSha256Encrypt(id.toString())
                         : QStringLiteral("null"));
        if (numberEquals(operation, 2)) {
            const QVariant mode = dictInfo.value(key(UsageKey::OcrMode));
            // A mode that is not a number leaves the field out. A non-zero mode becomes 0 for a
            // file known not to be a PDF, and the text flag below works alike.
            if (qv::plist::variantIsNumber(mode))
                event.insert(key(UsageKey::OcrMode),
                             !numberEquals(mode, 0) && isNotPdf(file) ? QVariant(0) : mode);
            const QVariant text = dictInfo.value(key(UsageKey::TextInfoInPDF));
            if (qv::plist::variantIsNumber(text))
                event.insert(key(UsageKey::TextInfoInPDF),
                             numberEquals(text, 1) && isNotPdf(file) ? QVariant(0) : text);
        } else {
            event.insert(key(UsageKey::OcrMode), 99);
            event.insert(key(UsageKey::TextInfoInPDF), 0);
        }
        if (dictInfo.contains(key(UsageKey::Operation))) event.insert(key(UsageKey::Operation), operation);
        event.insert(key(UsageKey::DocumentType), statisticsDocType(file.value(QStringLiteral("docType"))));
        event.insert(key(UsageKey::AfterChangeDocumentType), statisticsTarget(dstDocType));
        QVProfileCommon::sendProfileDatalog(QLatin1String(kEventChangeContentEnd), event);
    }
}

// Makes a key in which plain text order follows number order: case is folded and each run of
// digits is padded with zeros to 20 places. "Scan 7" gets 19 zeros and "Scan 10" gets 18, so 7
// sorts before 10. Runs longer than 20 digits are not cut.
QString QVHCommon::standardSortText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    const QString folded = text.toCaseFolded();
    for (qsizetype i = 0; i < folded.size();) {
        if (!folded[i].isDigit()) {
            out += folded[i++];
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && folded[end].isDigit())
            ++end;
        QStringView digits = QStringView(folded).mid(i, end - i);
        // Drops leading zeros but keeps the last digit, so "007" and "7" give the same key and "0"
        // stays a number.
        while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
            digits = digits.mid(1);
        out += QString(std::max<qsizetype>(0, 20 - digits.size()), QLatin1Char('0'));
        out += digits;
        i = end;
    }
    return out;
}

int QVHCommon::localizedStandardCompare(const QString& a, const QString& b) {
    // Each thread has its own collator, set up on first use, so no locking is needed. Texts that
    // differ only in case or leading zeros compare as 0, so callers that need a fixed order must
    // break such ties themselves.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(standardSortText(a), standardSortText(b));
}

} // namespace qv::dazu
