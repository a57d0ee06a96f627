/*
 * Provides the editor's shared helpers, among them system queries, alerts and a JPEG check, and
 * runs the flow that decides about saving and quitting. requestTermination asks
 * applicationShouldTerminate, which agrees at once if there is nothing to save and otherwise lets
 * needSaveContent put up a question. The answer saves through entrueSaveContent or drops the
 * collection, and then requests termination again. The page list's collection pointer is the state
 * these steps share: once it is reset, the next request passes without a question. Sheets deliver
 * their answers through callbacks, so a refused request may still end the program later.
 */
#include "JpegEditor.h"

#include "QVHExchangeData/QVHExchangeDataError.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QProcess>

#include <cstdio>
#include <sys/stat.h>

namespace qv::jpegeditor {

// ---- Commom ----

bool Commom::isDarkMode() {
    return qv::appkit::isDarkModeOC();
}

bool Commom::isArabicLanguag() {
    return qv::appkit::isArabicOC();
}

// Runs a program and returns its standard output as text. There is no result if the program does
// not exist, does not start or prints nothing; its exit code plays no part.
std::optional<QString> Commom::getOsInfoByCommand(const QString& path, const QStringList& arguments) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    // With the null device as input, a program that reads its input gets an end of file at once
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) return std::nullopt;
    process.closeWriteChannel();
    // The value -1 means no time limit: the calling thread blocks until the program ends.
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning) process.kill();
    if (out.isEmpty()) return std::nullopt;
    QString text = QString::fromUtf8(out);
    // Only line breaks at the two ends are removed. Output of "14.2" with a final newline becomes
    // "14.2", while inner line breaks and spaces stay.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    while (text.startsWith(u'\n') || text.startsWith(u'\r'))
        text.remove(0, 1);
    return text;
}

// Where sw_vers does not exist, the helper gives no value and the result is "Unknown".
QString Commom::getSystemProductVersion() {
    return getOsInfoByCommand(QStringLiteral("/usr/bin/sw_vers"), {QStringLiteral("-productVersion")})
        .value_or(QStringLiteral("Unknown"));
}

// Joins the two values, so product 14.2 and build 23C64 give "14.2(23C64)". If either one is
// missing, the whole result is "Unknown".
QString Commom::getSystemVersion() {
    const auto product =
        getOsInfoByCommand(QStringLiteral("/usr/bin/sw_vers"), {QStringLiteral("-productVersion")});
    const auto build =
        getOsInfoByCommand(QStringLiteral("/usr/bin/sw_vers"), {QStringLiteral("-buildVersion")});
    if (!product || !build) return QStringLiteral("Unknown");
    return QStringLiteral("%1(%2)").arg(*product, *build);
}

// ---- messages ----

QString messageButtonTitle(MessageBtn button) {
    switch (button) {
    case MessageBtn::cancel:
        return qv::strings::localizedString("IDS_MESSAGE_BUTTON_CANCEL_TITLE");
    case MessageBtn::ok:
        return qv::strings::localizedString("IDS_MESSAGE_BUTTON_OK_TITLE");
    case MessageBtn::retry:
        return qv::strings::localizedString("IDS_MESSAGE_BUTTON_RETRY_TITLE");
    case MessageBtn::yes:
        return qv::strings::localizedString("IDS_MESSAGE_BUTTON_YES_TITLE");
    case MessageBtn::no:
        return qv::strings::localizedString("IDS_MESSAGE_BUTTON_NO_TITLE");
    }
    return {};
}

// Builds an alert from string keys, or gives nothing if both texts come out empty. The buttons
// keep the order first, second, third, and their positions are the numbers that the answer
// callbacks in this code test.
std::optional<qv::appkit::Alert> alertMessage(const QString& messageKey, const QString& informativeKey,
                                              std::optional<MessageBtn> defaultButton, MessageBtn firstButton,
                                              std::optional<MessageBtn> secondButton,
                                              std::optional<MessageBtn> thirdButton) {
    const QString message = messageKey.isEmpty() ? QString() : qv::strings::localizedString(messageKey);
    const QString informative =
        informativeKey.isEmpty() ? QString() : qv::strings::localizedString(informativeKey);
    if (message.isEmpty() && informative.isEmpty()) return std::nullopt;
    qv::appkit::Alert alert;
    alert.key = informativeKey;
    alert.title = message;
    alert.message = message;
    alert.informative = informative;
    alert.style = 0;
    QList<MessageBtn> order{firstButton};
    if (secondButton) order << *secondButton;
    if (thirdButton) order << *thirdButton;
    for (MessageBtn b : order)
        alert.buttons << messageButtonTitle(b);
    // The default button is looked up by its title, and one that is not among the buttons falls
    // back to position 0. Escape is looked up by kind and becomes -1 without a cancel button. For
    // yes, cancel, no with yes as default, the default is 0 and escape is 1.
    const QString wanted = messageButtonTitle(defaultButton.value_or(firstButton));
    alert.defaultButton = std::max(0, int(alert.buttons.indexOf(wanted)));
    alert.escapeButton = order.indexOf(MessageBtn::cancel);
    return alert;
}

// Prints one line to standard error with the bare file name, line, function and items, such as [a,
// b]. An item whose type has no text form appears as an empty entry.
void logNotice(const char* file, const char* function, int line, const QVariantList& items) {
    QStringList parts;
    for (const QVariant& v : items)
        parts << v.toString();
    std::fprintf(stderr, "[NOTICE] %s[%d] (%s): [%s]\n",
                 qPrintable(QFileInfo(QString::fromUtf8(file)).fileName()), line, function,
                 qPrintable(parts.join(QStringLiteral(", "))));
}

// Searches the application's top-level widgets, and the last match wins. The result is null while
// no such window exists, so callers have to check it.
MainWindowController* getMainWindow() {
    MainWindowController* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<MainWindowController*>(w)) found = main;
    return found;
}

// "14.2.1" gives (14, 2) and "14" gives (14, 0). "Unknown" gives (0, 0), because text that is not
// a number converts to 0.
std::pair<int, int> getOSProductVersion() {
    const QStringList parts = Commom::getSystemProductVersion().split(u'.');
    auto number = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    return {number(0), number(1)};
}

bool isJpegType(const QString& filePath) {
    struct stat st {};
    // Only a regular file itself: a link is never followed.
    if (filePath.isEmpty() || ::lstat(QFile::encodeName(filePath).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    QImageReader reader(filePath);
    // The format comes from the file's bytes and not from its extension, so a PNG renamed to .jpg
    // is refused. An unreadable file has an empty format and is refused as well.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    return format == "jpeg" || format == "jpg" || format == "jp2";
}

// ---- pages that came with the content ----

bool isContentFileNotFound(const QVHPageEntryRef& page) {
    // A null page, one for which representedNew holds and one without a current representation are
    // not checked and do not count as missing.
    if (!page || page->representedNew() || !page->currentRepresented()) return false;
    QVHExchangeDataError error(QVHExchangeDataError::Kind::unknown, {}, {}, {}, 0);
    if (page->currentRepresented()->checkFileStatusAndReturnError(&error)) return false;
    QVH_NOTICE(QString::fromUtf8(error.what()));
    const auto alert =
        alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_ERROR_CONTENTFILE_NOTFOUND"),
                     std::nullopt, MessageBtn::ok);
    // OK calls terminateApplication directly. Going through requestTermination would check the
    // pages again and find the same missing file. True is returned even if no sheet could be
    // shown.
    if (MainWindowController* window = getMainWindow(); alert && window)
        qv::appkit::AlertPresenter::current().showSheet(window, *alert, [](int) { terminateApplication(); });
    return true;
}

// ---- the save-and-quit flow ----

namespace {

SidebarViewController* pageList() {
    MainWindowController* window = getMainWindow();
    return window ? window->sidebarController() : nullptr;
}

// Marks that nothing is left to save, so applicationShouldTerminate agrees on the next request.
void clearCollection() {
    if (SidebarViewController* list = pageList()) list->collection.reset();
}

} // namespace

// Has three results. No value means that a page's file is missing, false that there is nothing to
// ask, and true that the question is up or its alert could not be built.
// applicationShouldTerminate quits at once only on false.
std::optional<bool> needSaveContent(const std::shared_ptr<QVHJpegCollection>& collection, const QUrl& to) {
    MainWindowController* window = getMainWindow();
    if (!window || !collection) return false;
    // The loop stops at the first missing page, so at most one such alert appears.
    for (const QVHPageEntryRef& page : collection->pageEntries())
        if (isContentFileNotFound(page)) return std::nullopt;
    if (!collection->hasChangedPages()) return false;
    const auto alert = alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MESSAGE_SAVE_OR_NOT"),
                                    MessageBtn::yes, MessageBtn::yes, MessageBtn::cancel, MessageBtn::no);
    if (!alert) return true;
    // The answer is the button's position in the order yes 0, cancel 1, no 2. The callback holds
    // its own reference to the collection, which keeps it alive until the answer arrives.
    qv::appkit::AlertPresenter::current().showSheet(window, *alert, [collection, to](int answer) {
        switch (answer) {
        case 0: // Yes
            entrueSaveContent(collection, to);
            // A failed save leaves the collection set and its error sheet decides what follows.
            if (SidebarViewController* list = pageList(); !list || !list->collection) requestTermination();
            break;
        case 2: // No
            clearCollection();
            requestTermination();
            break;
        default: // Cancel: the editor stays open
            break;
        }
    });
    return true;
}

void entrueSaveContent(const std::shared_ptr<QVHJpegCollection>& collection, const QUrl& to) {
    MainWindowController* window = getMainWindow();
    SidebarViewController* list = window ? window->sidebarController() : nullptr;
    if (!list || !collection) return;
    if (!list->sendInfo) {
        std::printf("fail to get sendInfo\n");
        std::fflush(stdout);
        return;
    }
    // The file goes into the temporary results folder under the content's title. The parameter is
    // only handed on to needSaveContent for a retry.
    const QUrl destination = qvh::appendingPathComponent(list->sendInfo->tempResultsFolder(),
                                                         collection->content()->title(), false);
    try {
        collection->contentFileUrlBySave(destination, QVHSaveOptions{QVHSaveOptions::contentInfo});
        // Reached only if the save did not throw. The reset tells the caller that the save
        // succeeded and lets the following termination request pass.
        list->collection.reset();
    } catch (const QVHExchangeDataError& error) {
        if (error.kind() == QVHExchangeDataError::Kind::diskNoFreeCapacity) {
            std::printf("%s\n", qPrintable(error.payload().toStringList().join(QStringLiteral(", "))));
            std::fflush(stdout);
            const auto alert =
                alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MESSAGE_DISKFULL"),
                             std::nullopt, MessageBtn::retry, MessageBtn::cancel);
            if (!alert) return;
            qv::appkit::AlertPresenter::current().showSheet(window, *alert, [collection, to](int answer) {
                // Retry starts again at needSaveContent, so the files are checked and the save
                // question is asked once more. Any other answer gives up the changes and ends the
                // program.
                if (answer == 0) {
                    needSaveContent(collection, to);
                } else {
                    clearCollection();
                    terminateApplication();
                }
            });
            return;
        }
        QVH_NOTICE(QString::fromUtf8(error.what()));
        const auto alert =
            alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MSG_UNKNOWN_ERROR"),
                         std::nullopt, MessageBtn::ok);
        if (!alert) return;
        qv::appkit::AlertPresenter::current().showSheet(window, *alert, [](int) {
            clearCollection();
            terminateApplication();
        });
    } catch (const std::exception& error) {
        // Not the exchange framework's: nothing is shown and the collection stays.
        QVH_NOTICE(QString::fromUtf8(error.what()));
    }
}

// ---- termination ----

bool applicationShouldTerminate() {
    MainWindowController* window = getMainWindow();
    SidebarViewController* list = window ? window->sidebarController() : nullptr;
    // Without a window, a collection or sendInfo no save can be offered, so the program may end.
    if (!list || !list->collection || !list->sendInfo) return true;
    const std::optional<bool> asked = needSaveContent(list->collection, list->sendInfo->tempResultsFolder());
    // A missing page's alert is up: its OK ends the program, so the report is read first.
    return asked && !*asked;
}

// Returns a reference, so assigning to it replaces how the program ends; until then it leaves the
// Qt event loop with code 0.
std::function<void()>& applicationTerminator() {
    static std::function<void()> terminator = [] { QApplication::exit(0); };
    return terminator;
}

// Ends the program without asking, for use once the decision is made. The frame is saved first,
// while the window can still be read.
void terminateApplication() {
    if (MainWindowController* window = getMainWindow()) window->saveWindowFrame();
    applicationTerminator()();
}

// The entry for quit and close: it may be refused, and the sheet's answer then calls it again or
// leaves the editor open.
void requestTermination() {
    if (applicationShouldTerminate()) terminateApplication();
}

} // namespace qv::jpegeditor
