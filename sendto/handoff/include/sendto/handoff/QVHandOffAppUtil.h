#pragma once

// The hand-off helper's file utilities: new names for retitled files, the filter and the
// classification of what is handed off, office documents, and opening a web address.

#include "sendto/handoff/HandOffTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv::sendto::handoff {

// The lower-case extensions of office documents.
const QSet<QString>& officeExtensions();

struct FilesInfo {
    QVDragFilesType type = QVDragFilesType::QVDragNo_File;
    int jpegCount = 0; // files that are no PDF
    int pdfCount = 0;
    bool operator==(const FilesInfo&) const = default;
};

class QVHandOffAppUtil {
public:
    // The title, "_" and the serial ("%03d" up to 999) unless it is 0, and the old name's extension.
    static QString getNewFileNameWithTitle(const QString& oldFileName, const QString& title, int fileSN);
    // The current local time as digits in the user's date order.
    static QString getDateTimeNow();
    // The paths that exist and end in pdf, jpg, zip, docx, xlsx or pptx; each other one is logged.
    static QStringList getExistFiles(const QStringList& filePaths);
    static FilesInfo getFilesInfo(const QStringList& filePaths);
    // The working-folder root of a target, followed by "/".
    static QString tempDazuDirectory(const QString& key);
    static QList<QUrl> officeFileURLs(const QStringList& paths);
    static bool containsOfficeFile(const QStringList& paths);
};

// Whether the first preferred language is Arabic.
bool isArabicOC();
bool isArabic();

// The address a target's text stands for: a text without a scheme gets "https://" in front; only an
// https address with a host is accepted (any other scheme gives an empty URL).
QUrl targetAddress(const QString& text);
// Opens an https address with the desktop's default handler of https addresses, as an argument
// vector; false for anything else or when nothing could be started.
bool OpenURLInBrowser(const QString& address);

// Writes the digits 0-9 of a text as Arabic-Indic digits.
QString arabicDigitToIndianDigit(const QString& text);

} // namespace qv::sendto::handoff
