#pragma once

// Files for the preview's tests: PDFs with words on their pages and a creator of choice, a PDF
// written by hand without an information dictionary, password-protected copies made with qpdf, and
// JPEGs at a chosen resolution with a comment; plus the outside tools that check what was written.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace preview_test {

struct PdfPage {
    QSizeF points;
    QString words;
};

QString freshFolder(const QString& prefix = QStringLiteral("t"));
// A PDF of text pages with `creator` in its information.
bool makePdf(const QString& path, const std::vector<PdfPage>& pages, const QString& creator);
// The same pages as `count` pages of 612 × 792 named "page N".
bool makeTextPdf(const QString& path, int count, const QString& creator);
// A one-page PDF written by hand: with `info` the information dictionary's text ("" for none).
bool makeBarePdf(const QString& path, const QString& info);
// A copy protected with a user password (AES-256), by qpdf.
bool encryptPdf(const QString& source, const QString& out, const QString& userPassword);
// A JPEG of w × h pixels at `dpi` with `comment` as its comment segment ("" for none).
bool makeJpeg(const QString& path, int w, int h, int dpi, const QString& comment);

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
QByteArray fileBytes(const QString& path);
int pdfPages(const QString& pdf);
// Each page's /Rotate, from qpdf --json.
std::vector<int> pdfRotations(const QString& pdf, const QString& password = {});
// The words of one page (from 1), from pdftotext.
QString pageText(const QString& pdf, int page, const QString& password = {});

// The suite's password key in the shared settings, and a password stored in its enciphered form.
QString setStoredPasswordKey();
QString storedForm(const QString& password);

} // namespace preview_test
