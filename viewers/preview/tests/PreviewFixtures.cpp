/*
 * Makes the files the preview tests work on and reads results back with tools independent of the
 * code under test. Qt draws the PDFs and JPEGs, qpdf repairs, encrypts and inspects PDFs, and
 * pdfinfo and pdftotext report page counts and text. The makers tell success by their result,
 * while run() is the one path to the outside programs. Linking this code also registers the
 * application object with the test framework, and the password helpers write a shared key to the
 * defaults.
 */
#include "PreviewFixtures.h"

#include <qv/SuiteIdentifiers.h>
#include <qv/defaults/Defaults.h>
#include <qv/defaults/StoredPassword.h>
#include <qv/testing/TestEnv.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

namespace preview_test {

namespace {

// Pictures, fonts and views need the application object, made once for the program.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so they are static to outlive this call. The
    // static pointer also stops a second application from being made when the tests are repeated
    // in one run.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "preview-test";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv); // lives to the end of the program
        (void)app;
    }
};
// Registered while globals are initialised, before the tests start; the framework takes ownership
// and calls SetUp ahead of the first test.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QString freshFolder(const QString& prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix.toStdString()));
}

bool makePdf(const QString& path, const std::vector<PdfPage>& pages, const QString& creator) {
    {
        QPdfWriter writer(path);
        writer.setCreator(creator);
        // At 72 dots per inch one drawing unit is one point, so page sizes and coordinates share
        // the same numbers.
        writer.setResolution(72);
        bool first = true;
        QPainter painter;
        for (const PdfPage& page : pages) {
            const QPageLayout layout(QPageSize(page.points, QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0));
            // A page layout takes effect when a page begins. The first must be set before begin(),
            // which opens page 1 itself, and each later one before newPage(). Calling newPage()
            // for the first page too would leave a blank page in front.
            if (first) {
                writer.setPageLayout(layout);
                if (!painter.begin(&writer)) return false;
                first = false;
            } else {
                writer.setPageLayout(layout);
                writer.newPage();
            }
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(24);
            painter.setFont(font);
            painter.drawText(QPointF(40, 80), page.words);
            painter.drawRect(QRectF(10, 10, page.points.width() / 3, page.points.height() / 4));
        }
        // Ending the painter completes the document, and the scope closes the writer before the
        // file is looked for.
        painter.end();
    }
    return QFile::exists(path);
}

bool makeTextPdf(const QString& path, int count, const QString& creator) {
    std::vector<PdfPage> pages;
    // Each page carries its own number in its text, so a test can tell which page is left after a
    // deletion: the third reads "page3 word3".
    for (int i = 1; i <= count; ++i)
        pages.push_back({QSizeF(612, 792), QStringLiteral("page%1 word%1").arg(i)});
    return makePdf(path, pages, creator);
}

// Builds a one-page PDF whose info dictionary is exactly the given text. With an empty text there
// is neither object 4 nor an /Info entry, a case QPdfWriter can't provide.
bool makeBarePdf(const QString& path, const QString& info) {
    QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >> endobj\n";
    if (!info.isEmpty()) pdf += "4 0 obj " + info.toUtf8() + " endobj\n";
    pdf +=
        "trailer << /Root 1 0 R /Size 5" + QByteArray(info.isEmpty() ? "" : " /Info 4 0 R") + " >>\n%%EOF\n";
    const QString raw = path + QStringLiteral(".raw");
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return false;
    f.close();
    // qpdf rebuilds the cross-reference table the hand-written file lacks.
    run(QStringLiteral("qpdf"), {raw, path});
    QFile::remove(raw);
    // The exit code is not consulted, since qpdf ends with a warning code after repairing a file;
    // what counts is that the output exists.
    return QFile::exists(path);
}

bool encryptPdf(const QString& source, const QString& out, const QString& userPassword) {
    // Starts as a failure value, and only a clean exit with an output file counts as success. The
    // user password is the one needed to open the result.
    int rc = -1;
    run(QStringLiteral("qpdf"),
        {QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-pw"), QStringLiteral("256"),
         QStringLiteral("--"), source, out},
        &rc);
    return rc == 0 && QFile::exists(out);
}

bool makeJpeg(const QString& path, int w, int h, int dpi, const QString& comment) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The scope ends the painter before the image is encoded.
        QPainter p(&image);
        p.fillRect(QRect(0, 0, w / 2, h / 3), QColor(200, 30, 30));
        p.fillRect(QRect(w / 2, h / 2, w / 2, h / 2), QColor(30, 30, 200));
    }
    // The picture stores dots per metre. Adding 0.5 rounds before the cast cuts the fraction: 72 /
    // 0.0254 = 2834.6 becomes 2835.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (!writer.write(image)) return false;
    }
    if (!comment.isEmpty()) {
        // The comment segment right after the JFIF header, as the suite's writer puts it.
        const int a = 4 + ((uchar(data[4]) << 8) | uchar(data[5]));
        const QByteArray text = comment.toUtf8();
        QByteArray segment("\xFF\xFE", 2);
        // The length includes its own two bytes: 13 bytes of text are written as 00 0F.
        segment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF)).append(text);
        data.insert(a, segment);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Arguments go to the program without a shell, so paths with spaces need no quoting. Waits up to
// two minutes and returns standard output only. A crash is reported as exit code -1.
QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pdfPages(const QString& pdf) {
    const QStringList lines = run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n');
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    // pdfinfo printed no page line, as for a file it could not open.
    return -1;
}

std::vector<int> pdfRotations(const QString& pdf, const QString& password) {
    QStringList pass;
    if (!password.isEmpty()) pass << QStringLiteral("--password=") + password;
    // qpdf is asked twice: first for the page list, then once for each page's object. The list
    // names objects as "3 0 R"; the option takes only the leading 3, while the answer files the
    // object under "obj:3 0 R".
    const QJsonArray pages =
        QJsonDocument::fromJson(run(QStringLiteral("qpdf"), QStringList{QStringLiteral("--json"),
                                                                        QStringLiteral("--json-key=pages")} +
                                                                pass + QStringList{pdf})
                                    .toUtf8())
            .object()
            .value(QStringLiteral("pages"))
            .toArray();
    std::vector<int> out;
    // The page list names each page's object; the object holds its /Rotate.
    for (const QJsonValue& page : pages) {
        const QString object = page.toObject().value(QStringLiteral("object")).toString();
        const QJsonArray qpdf =
            QJsonDocument::fromJson(
                run(QStringLiteral("qpdf"),
                    QStringList{QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"),
                                QStringLiteral("--json-object=") + object.section(u' ', 0, 0)} +
                        pass + QStringList{pdf})
                    .toUtf8())
                .object()
                .value(QStringLiteral("qpdf"))
                .toArray();
        // The first element of the array describes the file and the second holds the objects.
        const QJsonObject value = qpdf.at(1)
                                      .toObject()
                                      .value(QStringLiteral("obj:") + object)
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toObject();
        // A page without /Rotate gives 0, so unturned pages still take their place in the result.
        out.push_back(value.value(QStringLiteral("/Rotate")).toInt());
    }
    return out;
}

QString pageText(const QString& pdf, int page, const QString& password) {
    // First and last page are the same, counted from 1, and the closing dash sends the text to
    // standard output. simplified() then folds line breaks and the form feed into single spaces.
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page)};
    if (!password.isEmpty()) args << QStringLiteral("-upw") << password;
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args).simplified();
}

// Writes the key to the shared defaults, where deciphering looks it up, and returns it so that
// encryption uses the same one.
QString setStoredPasswordKey() {
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    qv::Defaults(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .setValue(QStringLiteral("StoredPasswordKey"), key);
    return key;
}

QString storedForm(const QString& password) {
    // Setting the key is part of the call, so a test that uses this form needs no separate setup.
    // A failed encryption gives an empty string.
    return qv::aes256Encrypt(password, setStoredPasswordKey()).value_or(QString());
}

} // namespace preview_test
