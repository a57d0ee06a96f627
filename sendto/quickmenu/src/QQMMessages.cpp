/*
 * Turns message codes and string keys into alert panels and reports which button was pressed. A
 * code is looked up in a fixed table, its keys become texts from the string table, the places in
 * them are filled, and the panel runs modally; the sheet variant returns at once and answers
 * through a callback. Responses are button positions counted from 1000. Shared flags tell whether
 * the user may act, and setEnable backs them with a cover, which needs g_mainWindow to be set
 * first.
 */
#include "QQMMessages.h"

#include "QQMAppController.h"
#include "QQMCenter.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QWidget>

#include <array>

namespace qv::quickmenu {

// Drops to 0 when showErrMsg starts or setEnable(false) is called, and returns to 1 at the end of
// either. It is a flag, not a count.
unsigned char g_mouseAction = 1;
unsigned char g_isMsgShowed = 0;
QWidget* g_mainWindow = nullptr;
QWidget* g_viewCover = nullptr;

namespace {

// Read once, at the first lookup, and kept for the life of the process: a table changed on disk
// shows only after a restart.
const QVariantMap& stringTable() {
    static const QVariantMap table =
        loadStringTable(QString::fromStdString(qv::paths::resourceDir("ActionPicker")));
    return table;
}

struct Row {
    QStringList texts; // one text, or several joined by new lines
    QStringList buttons;
    bool escape = false;
    QStringList arguments = {}; // keys of the format's arguments
};

const QStringList kOk{QStringLiteral("OK_BUTTON")};
const QStringList kYesNo{QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")};
const QStringList kYesNoCancel{QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON"),
                               QStringLiteral("CANCEL_BUTTON")};

// The array has room for one row more than is listed. That last row is blank, with code 0 and no
// texts, and the test for texts keeps it from matching. The returned pointer stays valid because
// the table is static.
const Row* rowOf(unsigned code) {
    static const std::array<std::pair<unsigned, Row>, 23> rows{{
        {1, {{"APPUNSUPPORTDPI"}, kYesNoCancel}},
        {2, {{"NOMIRODPIEXCELENT"}, kYesNo, true}},
        {3, {{"NOMIROHASLARGEIMG"}, kOk}},
        {4, {{"NOMIRONOIMG"}, kOk}},
        {5, {{"NOMIROUNSUPPORTDPI"}, kYesNoCancel}},
        {6, {{"DISKFULL"}, kOk}},
        {7, {{"DISK_VOLUME_TOO_LITTLE", "ENSURE_VOLUME"}, kOk}},
        {8, {{"DISK_VOLUME_TOO_LITTLE", "ENSURE_VOLUME"}, kOk}},
        {9, {{"DISK_VOLUME_TOO_LITTLE", "ENSURE_VOLUME", "DELETEFILES"}, kYesNo, true}},
        {10, {{"LAUNCH_APP_FAIL"}, kOk}},
        {11, {{"OPENPDFONLY"}, kOk, false, {"@PDF", "@PDF"}}},
        {12, {{"OPENPDFONLY"}, kOk, false, {"@JPEG", "@JPEG"}}},
        {17, {{"APP_LAUNCHING"}, kOk}},
        {24, {{"BOOK_NOT_CARD"}, kOk}},
        {25, {{"APP_NOT_SUPPORT_ESCAN"}, kOk}},
        {26, {{"CLOUDSYNCFOLDERNOTFIND"}, kOk}},
        {27, {{"QM_DELETE_FILE_FAIL"}, kOk}},
        {28, {{"QM_REOPEN_FAIL"}, kOk}},
        {29,
         {{"SUPPORTDOCTYPE"}, kOk, false, {"IDS_DOCTYPE_DOCUMENT_SIMPLE", "IDS_DOCTYPE_DOCUMENT_SIMPLE"}}},
        {30,
         {{"SUPPORTDOCTYPE"},
          kOk,
          false,
          {"IDS_DOCTYPE_BUSINESSCARD_SIMPLE", "IDS_DOCTYPE_BUSINESSCARD_SIMPLE"}}},
        {31, {{"SUPPORTDOCTYPE"}, kOk, false, {"IDS_DOCTYPE_RECEIPT_SIMPLE", "IDS_DOCTYPE_RECEIPT_SIMPLE"}}},
        {32, {{"SUPPORTDOCTYPE"}, kOk, false, {"IDS_DOCTYPE_PHOTO_SIMPLE", "IDS_DOCTYPE_PHOTO_SIMPLE"}}},
    }};
    for (const auto& [c, row] : rows)
        if (c == code && !row.texts.isEmpty()) return &row;
    return nullptr;
}

// The labels keep the order of the keys, so a position in the keys is also the position of the
// button in the alert.
qv::appkit::Alert makeAlert(const QString& titleKey, const QStringList& buttonKeys, const QString& key,
                            const QString& text, int style) {
    qv::appkit::Alert alert;
    alert.key = key;
    alert.title = qmLocalString(titleKey);
    alert.message = alert.title;
    alert.informative = text;
    for (const QString& b : buttonKeys)
        alert.buttons << qmLocalString(b);
    alert.style = style;
    return alert;
}

// Escape goes to No only when `escape` is set and no button reads Cancel; otherwise escapeButton
// stays -1. The comparison uses the translated labels, ignoring case. With the Yes and No keys, No
// is at index 1, so escapeButton becomes 1 and that answer is returned as 1001.
int runPanel(bool escape, const QString& titleKey, const QStringList& buttonKeys, const QString& key,
             const QString& text) {
    qv::appkit::Alert alert = makeAlert(titleKey, buttonKeys, key, text, 0);
    alert.escapeButton = -1;
    if (escape) {
        const QString cancel = qmLocalString(QStringLiteral("CANCEL_BUTTON"));
        const QString no = qmLocalString(QStringLiteral("NO_BUTTON"));
        bool hasCancel = false;
        for (const QString& b : alert.buttons)
            hasCancel = hasCancel || b.compare(cancel, Qt::CaseInsensitive) == 0;
        if (!hasCancel)
            for (int i = 0; i < alert.buttons.size(); ++i)
                if (alert.buttons.at(i).compare(no, Qt::CaseInsensitive) == 0) alert.escapeButton = i;
    }
    g_nStatus = 0;
    // The close question: Return answers with its third button (keep the files), not with delete.
    if (key == QLatin1String("QM_DELETE_FILE") && alert.buttons.size() >= 3) alert.defaultButton = 2;
    return kFirstButton + qv::appkit::AlertPresenter::current().runModal(alert);
}

} // namespace

QQMCenter& QQMCenter::shared() {
    static QQMCenter center;
    return center;
}

// The installed file counts only when its root is a dictionary. If the built-in table cannot be
// opened either, the result is empty and each lookup then yields an empty text.
QVariantMap loadStringTable(const QString& folder) {
    const QString path = folder + QStringLiteral("/Localizable.plist");
    QString error;
    const QVariant installed = QFileInfo::exists(path) ? qv::plist::readPlist(path, &error) : QVariant();
    if (installed.typeId() == QMetaType::QVariantMap) return installed.toMap();
    QVLOG_ERROR("The string table %s is %s: the built-in English texts are used.", qPrintable(path),
                QFileInfo::exists(path) ? "damaged" : "missing");
    QFile builtIn(QStringLiteral(":/quickmenu/Localizable.plist"));
    if (!builtIn.open(QIODevice::ReadOnly)) return {};
    return qv::plist::fromPlistData(builtIn.readAll()).toMap();
}

QString qmLocalString(const QString& key) {
    const QVariant text = stringTable().value(key);
    // A value that is not a string is treated like a missing key.
    if (text.typeId() == QMetaType::QString) return text.toString();
    // A key is never shown: its label stays empty, and the key is logged once.
    static QMutex lock;
    // The lock covers only this set; the table does not change after its first read and is
    // searched without it.
    static QSet<QString> reported;
    QMutexLocker guard(&lock);
    if (!reported.contains(key)) {
        reported.insert(key);
        QVLOG_WARN("no text for the key %s.", qPrintable(key));
    }
    return {};
}

// Copies the stretches between the places and puts the next argument into each: "%@ / %@" with 3
// and 8 gives "3 / 8". A place without an argument becomes empty and extra arguments are dropped.
// Inserted text is not searched again, so an argument that contains "%@" is kept as it is.
QString formatMessage(const QString& format, const QStringList& arguments) {
    QString out;
    qsizetype next = 0, from = 0;
    for (;;) {
        const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
        if (at < 0) break;
        out += format.mid(from, at - from);
        out += next < arguments.size() ? arguments.at(next++) : QString();
        from = at + 2;
    }
    return out + format.mid(from);
}

int QVShowAlertPanel(bool escape, const QString& titleKey, const QStringList& buttonKeys,
                     const QString& formatKey, const QStringList& arguments) {
    return runPanel(escape, titleKey, buttonKeys, formatKey,
                    formatMessage(qmLocalString(formatKey), arguments));
}

// Returns without waiting for the answer, so the lambda holds its own copy of `done`. An empty
// `done` is allowed: the response is then dropped.
void QVShowCriticalAlertPanelAsync(QWidget* window, const QString& titleKey, const QStringList& buttonKeys,
                                   const QString& formatKey, const QStringList& arguments,
                                   std::function<void(int)> done) {
    const qv::appkit::Alert alert =
        makeAlert(titleKey, buttonKeys, formatKey, formatMessage(qmLocalString(formatKey), arguments), 2);
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [done](int button) {
        if (done) done(kFirstButton + button);
    });
}

// Blocks until the panel is answered. The mouse flag goes off and the status change is announced
// before the code is looked up, so code 0 and unknown codes announce it too; both then restore the
// flag and show nothing.
int showErrMsg(unsigned code) {
    g_mouseAction = 0;
    emit QQMCenter::shared().statusChange();
    const Row* row = code == 0 ? nullptr : rowOf(code);
    if (!row) {
        g_mouseAction = 1;
        return code == 0 ? 0 : -1;
    }
    // Code 9, for example, has three texts: they become three lines, and the alert's key is
    // DISK_VOLUME_TOO_LITTLE+ENSURE_VOLUME+DELETEFILES.
    QStringList texts, arguments;
    for (const QString& t : row->texts)
        texts << qmLocalString(t);
    // An argument that starts with @ is literal, without the sign: "@PDF" becomes "PDF". Others
    // are keys of the string table.
    for (const QString& a : row->arguments)
        arguments << (a.startsWith(u'@') ? a.mid(1) : qmLocalString(a));
    // Several texts are one message, a line each.
    const int response = runPanel(row->escape, QStringLiteral("QUVINDRA_MANAGER"), row->buttons,
                                  row->texts.join(u'+'), formatMessage(texts.join(u'\n'), arguments));
    g_mouseAction = 1;
    g_isMsgShowed = 1;
    return response;
}

// Calls do not nest: a second disable keeps the cover already there, and one enable removes it.
// Without a main window only the flag changes.
void setEnable(bool enable) {
    g_mouseAction = enable ? 1 : 0;
    if (!g_mainWindow) return;
    if (!enable && !g_viewCover) {
        // The cover swallows the mouse until it is taken away.
        auto* cover = new QWidget(g_mainWindow);
        cover->setObjectName(QStringLiteral("QQMConverView"));
        // Without this, mouse events the cover ignores would pass on to its parent, the main
        // window.
        cover->setAttribute(Qt::WA_NoMousePropagation);
        cover->setGeometry(0, 0, g_mainWindow->width(), g_mainWindow->height());
        // A child added to a window that is already visible stays hidden until it is shown;
        // raising it puts it above its siblings.
        cover->show();
        cover->raise();
        g_viewCover = cover;
    } else if (enable && g_viewCover) {
        delete g_viewCover;
        g_viewCover = nullptr;
    }
}

} // namespace qv::quickmenu
