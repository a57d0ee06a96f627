/*
 * Turns one message of the cloud service into a desktop notice and handles the click on it. A
 * table indexed by type and key decides the text, the values filled into it, whether a click opens
 * the document and whether the main application is told to update. The user's switches can
 * suppress a notice, and a few keys lead to messages or a file beyond the notice. What a click
 * needs travels inside the notice as its user info, and didActivate reads it back to message the
 * running main application or to start it.
 */
#include "ShowUserNotification.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/usernotify/UserNotifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>
#include <vector>

namespace qv::cloud::watch {

namespace {

constexpr char kFile[] = "ShowUserNotification";
const QString kTitle = QStringLiteral("Quvindra Cloud");
// These two keys are written into the notice and read back at the click, so both sides must use
// the same constants.
const QString kOpenCloudMode = QStringLiteral("ISOpenCloudMode");
const QString kDocumentID = QStringLiteral("DocumentID");
constexpr char kHomeBundleId[] = "jp.co.quelt.QuvindraDazu";

// Names the values that go into the text, in placeholder order: the service name first, then the
// pages, sheets or detail.
enum class Args { none, servicePages, serviceSheets, serviceDetail, service };
// With no, nothing is sent to the main application; yes and notUpdated both send the update
// message, with the status true or false.
enum class Update { no, yes, notUpdated };

struct Row {
    const char* type;
    const char* msgKey;  // nullptr: any other key of the type
    const char* textKey; // nullptr: the message's key is the text
    Args args;
    bool open;
    Update update;
};

// The notices by type and key; a type's last row takes every other key.
const std::vector<Row>& table() {
    // The row without a key must stay the last one of its type, because rowOf stops there and
    // would never reach a row of that type placed after it. A new key therefore goes above it.
    static const std::vector<Row> rows{
        {"success", "Notice_SUCCESS_Blank", "IDS_NOTICE_SUCCESS_BLANK", Args::none, false, Update::no},
        {"success", "Notice_SUCCESS_Document", "IDS_NOTICE_SUCCESS_DOCUMENT", Args::servicePages, true,
         Update::yes},
        {"success", "Notice_SUCCESS_Card", "IDS_NOTICE_SUCCESS_CARD", Args::servicePages, true, Update::yes},
        {"success", "Notice_SUCCESS_Receipt", "IDS_NOTICE_SUCCESS_RECEIPT", Args::servicePages, true,
         Update::yes},
        {"success", "Notice_SUCCESS_Photo", "IDS_NOTICE_SUCCESS_PHOTO", Args::servicePages, true,
         Update::yes},
        {"success", "Notice_SUCCESS_Unclassified", "IDS_NOTICE_SUCCESS_UNCLASSIFIED", Args::servicePages,
         true, Update::yes},
        {"success", "Notice_SUCCESS_Card_Sheets", "IDS_NOTICE_SUCCESS_CARD_SHEETS", Args::serviceSheets, true,
         Update::yes},
        {"success", "Notice_SUCCESS_Receipt_Sheets", "IDS_NOTICE_SUCCESS_RECEIPT_SHEETS", Args::serviceSheets,
         true, Update::yes},
        {"success", "Notice_SUCCESS_ReleaseWait", "IDS_NOTICE_SUCCESS_RELEASEWAIT", Args::none, false,
         Update::no},
        {"success", nullptr, nullptr, Args::servicePages, false, Update::no},
        {"error", "Notice_ERR_Hard", "IDS_NOTICE_ERR_HARD", Args::none, false, Update::no},
        {"error", "Notice_ERR_Jam", "IDS_NOTICE_ERR_JAM", Args::none, false, Update::no},
        {"error", "Notice_ERR_MultiFeed", "IDS_NOTICE_ERR_MULTIFEED", Args::none, false, Update::no},
        {"error", "Notice_ERR_Optical", "IDS_NOTICE_ERR_OPTICAL", Args::none, false, Update::no},
        {"error", "Notice_ERR_Save", "IDS_NOTICE_ERR_SAVE3", Args::serviceDetail, true, Update::notUpdated},
        {"error", "Notice_ERR_Save2", "IDS_NOTICE_ERR_SAVE2", Args::none, false, Update::notUpdated},
        {"error", "Notice_ERR_Undefine", "IDS_NOTICE_ERR_UNDEFINE", Args::none, false, Update::no},
        {"error", "Notice_ERR_RobinCover", "IDS_NOTICE_ERR_ROBINCOVER", Args::none, false, Update::no},
        {"error", "Notice_ERR_RavenCover", "IDS_NOTICE_ERR_RAVENCOVER", Args::none, false, Update::no},
        {"error", "Notice_ERR_MigrateNewApp", "IDS_NOTICE_ERR_MIGRATENEWAPP", Args::none, false, Update::no},
        {"error", "Notice_ERR_ReturnPaperProtection", "IDS_NOTICE_ERR_RETURNPAPERPROTECTION", Args::none,
         false, Update::no},
        {"error", "Notice_ERR_DualPath", "IDS_NOTICE_ERR_DUALPATH", Args::none, false, Update::no},
        {"error", "Notice_ERR_LongPaper", "IDS_NOTICE_ERR_LONGPAPER", Args::none, false, Update::no},
        {"error", "Notice_ERR_SensorIsDirty", "IDS_NOTICE_ERR_SENSORISDIRTY", Args::none, false, Update::no},
        {"error", nullptr, nullptr, Args::none, false, Update::no},
        {"info", "Notice_INFO_Firm", "IDS_NOTICE_INFO_FIRM", Args::none, false, Update::no},
        {"info", "Notice_INFO_Info", "IDS_NOTICE_INFO_INFO", Args::none, false, Update::no},
        {"info", "Notice_INFO_StopPlan", "IDS_NOTICE_INFO_STOPPLAN", Args::none, false, Update::no},
        {"info", "Notice_INFO_TokenExpired", "IDS_NOTICE_INFO_TOKENEXPIRED", Args::service, false,
         Update::yes},
        {"info", "Notice_INFO_CountZero", "IDS_NOTICE_INFO_COUNTZERO", Args::none, false, Update::no},
        {"info", nullptr, nullptr, Args::none, false, Update::no},
        {"accept", "Notice_ACCEPT_PutBatch", "IDS_NOTICE_ACCEPT_PUTBATCH", Args::none, false, Update::no},
        {"accept", "Notice_ACCEPT_Stop", "IDS_NOTICE_ACCEPT_STOP", Args::none, false, Update::no},
        {"accept", nullptr, nullptr, Args::none, false, Update::no},
        {"hold", "Notice_HOLD_ReleaseHold", "IDS_NOTICE_HOLD_RELEASEHOLD", Args::none, true, Update::yes},
        {"hold", nullptr, nullptr, Args::none, false, Update::no},
    };
    return rows;
}

// Stands for a type that the table does not know: the key itself becomes the text, a click opens
// no document and no update is sent. It lives as long as the program, so rowOf can return a
// reference to it.
const Row kAnyOther{nullptr, nullptr, nullptr, Args::none, false, Update::no};

// Compares type and key without regard to case. For type error, the key notice_err_jam finds the
// Jam row, while an unknown key runs down to the error row without a key.
const Row& rowOf(const NotificationInfo& info) {
    const Row* fallback = nullptr;
    for (const Row& row : table()) {
        if (info.type.compare(QLatin1String(row.type), Qt::CaseInsensitive) != 0) continue;
        if (!row.msgKey) {
            fallback = &row;
            break;
        }
        if (info.msgKey.compare(QLatin1String(row.msgKey), Qt::CaseInsensitive) == 0) return row;
    }
    return fallback ? *fallback : kAnyOther;
}

// The gate of a type: the store's switch of that kind of notice; none for the others.
QString gateOf(const QString& type) {
    if (type.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NotifyScanDataSave");
    if (type.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NotifyScanError");
    if (type.compare(QLatin1String("accept"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NotifyScanDataFinish");
    if (type.compare(QLatin1String("hold"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NotifyScanDataRegister");
    // An empty name means that there is no switch, so info notices and unknown types are not held
    // back.
    return {};
}

// The service's own text with its first two "%@" replaced by the two texts; nothing else in it is
// read as a format.
QString fillServerText(QString text, const QStringList& values) {
    // The search goes on behind the inserted value, so a "%@" inside a value is left alone. With
    // "%@: %@ pages" and the values "A%@" and "3", the first step gives "A%@: %@ pages" and moves
    // to position 3, and the second gives "A%@: 3 pages".
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%@"), from);
        // A text with fewer placeholders than values simply leaves the rest out.
        if (at < 0) break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// The translated text with its numbered placeholders filled in order.
QString fillText(const QString& text, const QStringList& values) {
    QString out = text;
    for (int i = 0; i < values.size(); ++i)
        out.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
    return out;
}

// A document id as the service gives them: letters, digits, '-' and '_'.
bool isDocumentId(const QString& id) {
    // The length must be 1 to 128, so an empty id does not match either.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return form.match(id).hasMatch();
}

// Writes a whole number in the digits of the current locale. An empty text stays empty, and a text
// that is no number, such as "12 pages", also comes out empty.
QString localDigits(const QString& number) {
    if (number.isEmpty()) return number;
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    if (!ok) return {};
    QLocale locale;
    // Without this option, 1234 would get a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace

ShowUserNotification::ShowUserNotification() {
    auto* center = qv::usernotify::UserNotificationCenter::defaultCenter();
    // The centre is shared, so the click arrives through its signal; Qt drops the connection when
    // this object is destroyed.
    connect(center, &qv::usernotify::UserNotificationCenter::activated, this,
            &ShowUserNotification::didActivate);
}

bool ShowUserNotification::isArabic() {
    // The first entry is the preferred language, and two letters are enough to match regional
    // forms such as ar-EG. An empty list counts as not Arabic.
    const QStringList languages = QLocale().uiLanguages();
    return !languages.isEmpty() &&
           languages.first().left(2).compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0;
}

bool ShowUserNotification::getInfoFromPlist(const QString& key) {
    qv::logInfo(kFile, "getInfoFromPlist(plistPath:key:)", __LINE__, std::string("getInfoFromPlist start"));
    const std::optional<QVariant> value = QVDazuQCloudUtil::getQCloudInfoPlist(key);
    // Only a real boolean is accepted. A missing entry or one of another type is logged and reads
    // as false, which keeps notices of that kind from being shown.
    if (value && value->typeId() == QMetaType::Bool) {
        qv::logInfo(kFile, "getInfoFromPlist(plistPath:key:)", __LINE__, std::string("getInfoFromPlist end"));
        return value->toBool();
    }
    qv::logError(kFile, "getInfoFromPlist(plistPath:key:)", __LINE__,
                 "Get data(" + key.toStdString() + ") from plist file(" +
                     QVDazuQCloudUtil::qCloudInfoPlist_exist().path.value_or(QString()).toStdString() +
                     ") failed.");
    return false;
}

// Takes the message by value so that the sender's name can be added without touching the caller's
// map; insert also replaces a name already there. The callback holds its own copy of the action,
// so it does not depend on the message still existing.
void ShowUserNotification::send(const QString& destination, QVariantMap message) {
    message.insert(QLatin1String(qv::xpc::SRC_NAME), QLatin1String(qv::xpc::QVXPC_PROCESS_QCLOUD));
    const QString action = message.value(QStringLiteral("ACTION")).toString();
    QVXPCService::sharedXPCService()->sendInfo(destination, message, [action](const QVXPCError& error) {
        if (error.code != 0) std::printf("%s could not be sent: %d\n", qUtf8Printable(action), error.code);
    });
}

// Takes a copy because the counts may be rewritten below. The order matters: the switch is checked
// before anything is sent or shown, and the keys that are merely passed on leave before a text is
// built.
void ShowUserNotification::sendUserNotification(NotificationInfo info) {
    constexpr char kFunction[] = "sendUserNotification(notificationInfo:)";
    qv::logInfo(kFile, kFunction, __LINE__, std::string("sendUserNotification start"));
    const Row& row = rowOf(info);
    const bool success = info.type.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0;
    // Rewrites the counts before they are collected as values, so the notice shows them in the
    // locale's own digits.
    if (success && isArabic()) {
        info.pages = localDigits(info.pages);
        info.sheets = localDigits(info.sheets);
    }
    // A closed switch ends the whole call, so the update message to the main application is not
    // sent either.
    if (const QString gate = gateOf(info.type); !gate.isEmpty() && !getInfoFromPlist(gate)) return;
    const bool info_ = info.type.compare(QLatin1String("info"), Qt::CaseInsensitive) == 0;
    // These two keys show no notice here. They are passed to another process of the suite under a
    // fresh session id, and that ends the call.
    if (info_ && (info.msgKey.compare(QLatin1String("Notice_INFO_AiPageLow"), Qt::CaseInsensitive) == 0 ||
                  info.msgKey.compare(QLatin1String("Notice_INFO_AiPageZero"), Qt::CaseInsensitive) == 0)) {
        send(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE),
             {{QStringLiteral("ACTION"), QStringLiteral("ACTION_NOTICE_AIPAGE")},
              {QStringLiteral("INFO"), info.msgKey},
              {QStringLiteral("SESSIONID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}});
        return;
    }
    QStringList values;
    // The order of each list must match the placeholders of the texts: the first value fills "%1"
    // in a translation or the first "%@" in the service's own text.
    switch (row.args) {
    case Args::none:
        break;
    case Args::servicePages:
        values = {info.serviceName, info.pages};
        break;
    case Args::serviceSheets:
        values = {info.serviceName, info.sheets};
        break;
    case Args::serviceDetail:
        values = {info.serviceName, info.detail};
        break;
    case Args::service:
        values = {info.serviceName};
        break;
    }
    QString text;
    if (row.textKey) {
        const QString translated = qv::strings::localizedString(row.textKey);
        // If there is no translation, the text key itself is shown, so the notice is never blank
        // for that reason.
        text = fillText(translated.isEmpty() ? QLatin1String(row.textKey) : translated, values);
    } else {
        // For an unknown success key, the key is the sentence to show, with "%@" for the service
        // and the pages. The other types show their key as it came, without filling anything in.
        text = success ? fillServerText(info.msgKey, values) : info.msgKey;
    }
    // Runs after the switch check, so an error that the user has turned off is not logged here.
    if (info.type.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
        qv::logError(kFile, kFunction, __LINE__,
                     "(" + info.msgKey.toStdString() + ") detail:(" + info.detail.toStdString() + ").");
    qv::usernotify::UserNotification notice;
    notice.title = kTitle;
    notice.informativeText = text;
    // The stored types matter: didActivate expects a boolean and a string under these keys and
    // otherwise opens no document.
    notice.userInfo = {{kOpenCloudMode, row.open}, {kDocumentID, info.document}};
    qv::usernotify::UserNotificationCenter::defaultCenter()->deliver(notice);
    // Goes out along with the notice and does not wait for a click. A failed save thus sends the
    // status false, and a saved document true.
    if (row.update != Update::no)
        send(QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU),
             {{QStringLiteral("ACTION"), QStringLiteral("ACTION_QCLOUD_UPDATE")},
              {QStringLiteral("UPDATE_STATUS"), row.update == Update::yes}});
    if (info_ && info.msgKey.compare(QLatin1String("Notice_INFO_CountZero"), Qt::CaseInsensitive) == 0) {
        const QString folder =
            QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Notice");
        // The folder may not exist yet, and mkpath creates its parents too. The file is written
        // before the message goes out, so that the receiver can already find it.
        QDir().mkpath(folder);
        qv::plist::writePlist(folder + QStringLiteral("/DataExtractExcess.plist"),
                              QVariantMap{{QStringLiteral("Qcloud PdfPages Error"), 1}},
                              qv::plist::Format::Xml);
        send(QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU),
             {{QStringLiteral("ACTION"), QStringLiteral("ACTION_DAZU_QCLOUD_PDFPAGES_ERROR")}});
    }
    qv::logInfo(kFile, kFunction, __LINE__, std::string("sendUserNotification end"));
}

// Brings the main application to the document of the clicked notice, or just starts it when the
// notice names none. A running application gets a message, and one that is not running gets the
// document id as an argument.
void ShowUserNotification::didActivate(quint64 id, const QVariantMap& userInfo) {
    constexpr char kFunction[] = "userNotificationCenter(_:didActivate:)";
    qv::logInfo(kFile, kFunction, __LINE__, std::string("Launch Quvindra Zove start"));
    // Comes first so that the notice disappears even when the launch below fails.
    qv::usernotify::UserNotificationCenter::defaultCenter()->remove(id);
    const QVariant open = userInfo.value(kOpenCloudMode);
    const QVariant document = userInfo.value(kDocumentID);
    // Both entries must have the types that were stored. A notice with the flag true but no
    // document string is treated like a plain one.
    bool cloudMode =
        open.typeId() == QMetaType::Bool && document.typeId() == QMetaType::QString && open.toBool();
    const QString documentId = document.toString();
    if (cloudMode && !isDocumentId(documentId)) {
        // The id comes from the service: only an id of the service's form goes on.
        qv::logError(kFile, kFunction, __LINE__, std::string("The notice's document is no document id."));
        // The click still starts the application if it is not running, only without the document.
        cloudMode = false;
    }
    auto& registry = qv::launch::Registry::shared();
    registry.loadFromEnvironment();
    // The registry, loaded again for each click, takes precedence. Without an entry there, an
    // executable beside this program is used, and if that is missing too the click ends with a
    // logged error.
    std::optional<qv::launch::Program> home = registry.program(QLatin1String(kHomeBundleId));
    if (!home) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/QuvindraDazuMain");
        if (QFileInfo(beside).isExecutable())
            home = qv::launch::Program{
                QLatin1String(kHomeBundleId), beside, {}, QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)};
    }
    if (!home) {
        qv::logError(kFile, kFunction, __LINE__,
                     std::string("Get data(QuvindraDazuMainPath) from info.plist failed."));
        return;
    }
    // A process id other than 0 means that the application is registered as running, so a second
    // copy is not started. Without a document to open, nothing more is done.
    if (QVXPCService::registeredProcessID(QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)) != 0) {
        qv::logInfo(kFile, kFunction, __LINE__, std::string("Quvindra Zove is running."));
        if (cloudMode)
            send(QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU),
                 {{QStringLiteral("ACTION"), QStringLiteral("ACTION_QCLOUD_OPENCLOUDMODE")},
                  {QStringLiteral("document_id"), documentId}});
        return;
    }
    QString error;
    // The id is a list element of its own, not part of one command string. An empty list starts
    // the application in its usual way.
    const QStringList arguments =
        cloudMode ? QStringList{QStringLiteral("-showOptions"), QStringLiteral("1024"), documentId}
                  : QStringList{};
    // A result above 0 counts as started; otherwise the error text filled in by the call goes to
    // the log.
    if (qv::launch::launch(*home, arguments, &error) > 0)
        qv::logInfo(kFile, kFunction, __LINE__, std::string("Launch Quvindra Zove success."));
    else
        qv::logError(kFile, kFunction, __LINE__, "Launch Quvindra Zove failed. " + error.toStdString());
    qv::logInfo(kFile, kFunction, __LINE__, std::string("Launch Quvindra Zove end"));
}

} // namespace qv::cloud::watch
