/*
 * Names, classifies and filters the files of a hand-off, and opens web addresses in the browser.
 * The path filters go by the lower-cased extension and by whether the file exists, and they keep
 * the order of the input. The rest are independent helpers for time stamps, Arabic digits and
 * address checks, with no state shared between calls.
 */
#include "sendto/handoff/QVHandOffAppUtil.h"

#include "sendto/handoff/HandOffFiles.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/workspace/Workspace.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace qv::sendto::handoff {

const QSet<QString>& officeExtensions() {
    static const QSet<QString> set{QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx")};
    return set;
}

namespace {

QString extensionOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

bool isOffice(const QString& path) {
    return officeExtensions().contains(extensionOf(path));
}

} // namespace

QString QVHandOffAppUtil::getNewFileNameWithTitle(const QString& oldFileName, const QString& title,
                                                  int fileSN) {
    QString name = title;
    // Serial 0 adds nothing, 7 adds _007 and 1000 adds _1000, so serials up to 999 sort in page
    // order by name.
    if (fileSN != 0)
        name += u'_' + (fileSN <= 999 ? QString::asprintf("%03d", fileSN) : QString::number(fileSN));
    // Only the last suffix of the old name is carried over, and a name without one stays without a
    // dot.
    const QString ext = QFileInfo(oldFileName).suffix();
    if (!ext.isEmpty()) name += u'.' + ext;
    return name;
}

QString QVHandOffAppUtil::getDateTimeNow() {
    // The user's date order: month-day-year in the United States, year first where the locale
    // writes the year first, else day-month-year.
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype y = shortFormat.indexOf(u'y'), m = shortFormat.indexOf(u'M'),
                    d = shortFormat.indexOf(u'd');
    QString format = QStringLiteral("yyyyMMddHHmmss");
    // The positions of the first y, M and d give the order: M/d/yy has them at 4, 0 and 2, which
    // selects month-day-year. A pattern with the year first keeps the default above.
    if (y > m && y > d) format = m < d ? QStringLiteral("MMddyyyyHHmmss") : QStringLiteral("ddMMyyyyHHmmss");
    // The fixed English locale writes the digits 0 to 9 even where the user's locale has its own.
    return QLocale(QStringLiteral("en_US_POSIX")).toString(QDateTime::currentDateTime(), format);
}

QStringList QVHandOffAppUtil::getExistFiles(const QStringList& filePaths) {
    static const QSet<QString> accepted{QStringLiteral("pdf"),  QStringLiteral("jpg"),
                                        QStringLiteral("zip"),  QStringLiteral("docx"),
                                        QStringLiteral("xlsx"), QStringLiteral("pptx")};
    QStringList out;
    for (const QString& path : filePaths) {
        // A path that is missing or has another extension is logged and left out; the rest still
        // go through.
        if (!isFileExist(path) || !accepted.contains(extensionOf(path))) {
            QVLOG_ERROR("%s file error.", qUtf8Printable(path));
            continue;
        }
        out << path;
    }
    return out;
}

FilesInfo QVHandOffAppUtil::getFilesInfo(const QStringList& filePaths) {
    if (filePaths.isEmpty()) return {};
    if (filePaths.size() == 1) {
        const QString ext = extensionOf(filePaths.front());
        // JPG is the starting value, so a single file whose extension matches none of the tests
        // below keeps it.
        QVDragFilesType type = QVDragFilesType::QVDragOne_JPG;
        if (ext == QLatin1String("pdf")) type = QVDragFilesType::QVDragOne_PDF;
        if (ext == QLatin1String("docx")) type = QVDragFilesType::QVDragOne_WORD;
        if (ext == QLatin1String("xlsx")) type = QVDragFilesType::QVDragOne_EXCEL;
        if (ext == QLatin1String("pptx")) type = QVDragFilesType::QVDragOne_PPT;
        return {type, 0, 0};
    }
    FilesInfo info{QVDragFilesType::QVDragMix_File, 0, 0};
    // Two pdf files and one jpg give pdfCount 2 and jpegCount 1; whatever is not a pdf goes to
    // jpegCount.
    for (const QString& path : filePaths)
        ++(extensionOf(path) == QLatin1String("pdf") ? info.pdfCount : info.jpegCount);
    return info;
}

QString QVHandOffAppUtil::tempDazuDirectory(const QString& key) {
    return getTempFolderPath(key) + u'/';
}

QList<QUrl> QVHandOffAppUtil::officeFileURLs(const QStringList& paths) {
    QList<QUrl> out;
    for (const QString& path : paths)
        if (isOffice(path) && isFileExist(path)) out << QUrl::fromLocalFile(path);
    return out;
}

bool QVHandOffAppUtil::containsOfficeFile(const QStringList& paths) {
    for (const QString& path : paths)
        if (isOffice(path) && isFileExist(path)) return true;
    return false;
}

bool isArabicOC() {
    return appkit::isArabicOC();
}

bool isArabic() {
    return appkit::isArabicOC();
}

QUrl targetAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QString full = trimmed;
    if (!trimmed.contains(QLatin1String("://"))) full = QStringLiteral("https://") + trimmed;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return {};
    return url;
}

bool OpenURLInBrowser(const QString& address) {
    const QUrl url = targetAddress(address);
    if (url.isEmpty()) return false;
    const auto handler = workspace::defaultApplicationForType("x-scheme-handler/https");
    if (!handler) {
        QVLOG_ERROR("no application opens https addresses");
        return false;
    }
    std::string error;
    // The desktop file stands in when the handler has no desktop id.
    if (!workspace::openUriWithApplication(handler->desktopId.empty() ? handler->desktopFile
                                                                      : handler->desktopId,
                                           url.toString(QUrl::FullyEncoded).toStdString(), &error)) {
        QVLOG_ERROR("opening the address failed: %s", error.c_str());
        return false;
    }
    return true;
}

QString arabicDigitToIndianDigit(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = QChar(0x0660 + (c.unicode() - u'0'));
    return out;
}

} // namespace qv::sendto::handoff
