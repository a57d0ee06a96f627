/*
 * Makes three small product libraries below one root folder, an organizer tree, cards and
 * receipts, and returns an object holding the paths and JSON of what was made.
 * EarlierLibrary::make does the whole work in one pass through Maker, whose helpers write one file
 * each and remember the first failure. Most steps go on after a failure, and the remembered error
 * is looked at once, at the end, to decide between the object and nullptr. The order matters where
 * an information list is written, because it records the size and date of a document that must
 * already be finished.
 */
#include "qv/testing/EarlierLibrary.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/pagegen/PageGen.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <optional>

namespace qv::testing {

namespace {

// The fields of the archived scan parameters, in the record's order.
constexpr std::array<const char*, 29> kImageParamFields{"_bDoubleFace",      "_uiResoMode",
                                                        "_ulPaperLength",    "_ucColorMode",
                                                        "_ucMonoLevel",      "_bBlankSkip",
                                                        "_bEraseShadow",     "_bMukihosei",
                                                        "_bKatamuki",        "_uiGammaConvType",
                                                        "_iOCRLang",         "_bOCRRun",
                                                        "_u32PageSizeCode",  "_uiMixedPaperSizeSupport",
                                                        "_dPaperSizeLength", "_dPaperSizeWidth",
                                                        "_nUniteProcType",   "_bUniteImage",
                                                        "_ucCompressQTbl",   "_uiBizCardCompressQTbl",
                                                        "_uiCardMode",       "_u32CSPageSizeCode",
                                                        "_uiFileFormat",     "_bRBT",
                                                        "_iRBTParam",        "_u8USMParam",
                                                        "_bDarkMode",        "_u8ContentsCorrect",
                                                        "_u8ScanMode"};

// The helpers create the parent folders of what they write, and return false after recording a
// message. make mostly ignores those results and relies on `error`, so a new helper must report
// its failures through `fail`.
struct Maker {
    QString error;

    bool fail(const QString& what) {
        // The first message is kept, since later failures often follow from the first one.
        if (error.isEmpty()) error = what;
        return false;
    }

    // Draws a page in memory; without a value the error is already recorded. At 72 dpi one pixel
    // is one point, so the default 600 x 840 pixels are also the page size in points that pdf()
    // passes on.
    std::optional<qv::pagegen::Page> page(const QString& text, int n, int w = 600, int h = 840) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 72;
        layout.widthPx = w;
        layout.heightPx = h;
        layout.fontPt = 12;
        layout.marginInch = 0.5;
        layout.lineCount = 4;
        // Adding the page number gives pages with the same text different seeds.
        layout.seed = uint32_t(qHash(text) + uint32_t(n));
        layout.givenLines = {text.toStdString(), "Page " + std::to_string(n)};
        std::string why;
        auto p = qv::pagegen::render(layout, &why);
        if (!p)
            fail(
                QStringLiteral("The page for %1 cannot be drawn: %2").arg(text, QString::fromStdString(why)));
        return p;
    }

    bool jpeg(const QString& path, const QString& text, int n, int w = 600, int h = 840) {
        const auto p = page(text, n, w, h);
        // No message is needed here, as page() has recorded one.
        if (!p) return false;
        if (!QDir().mkpath(QFileInfo(path).path()) ||
            !qv::pagegen::writeJpeg(*p, QFile::encodeName(path).toStdString()))
            return fail(QStringLiteral("The JPEG %1 cannot be written.").arg(path));
        return true;
    }

    bool png(const QString& path, const QString& text, int n) {
        const auto p = page(text, n);
        if (!p) return false;
        // QImage uses the grey buffer without copying it, so `p` must live until the save is done.
        // The line length is given because QImage otherwise expects lines padded to four bytes: a
        // width of 150 would be read as 152 bytes a line.
        QImage image(p->grey.data(), p->width, p->height, p->width, QImage::Format_Grayscale8);
        // The format is named because Qt would otherwise choose it from the file suffix, and
        // make() writes PNG data to a file called 2.jpg.
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG"))
            return fail(QStringLiteral("The PNG %1 cannot be written.").arg(path));
        return true;
    }

    // A PDF of image pages written by the suite's PDF maker, one page per text.
    bool pdf(const QString& path, const QStringList& texts) {
        if (!QDir().mkpath(QFileInfo(path).path()))
            return fail(QStringLiteral("No folder for %1.").arg(path));
        QvPDFContextRef handle = nullptr;
        if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &handle) != 0)
            return fail(QStringLiteral("The PDF %1 cannot be started.").arg(path));
        bool ok = true;
        for (int i = 0; i < texts.size() && ok; ++i) {
            // A temporary JPEG next to the PDF, removed at the end of each round whether or not
            // the page was added. The loop ends with the first page that fails.
            const QString scratch = path + QStringLiteral(".page.jpg");
            ok = jpeg(scratch, texts[i], i + 1);
            QvImageRef image =
                ok ? QvImageCreateWithJPEGFile(QFile::encodeName(scratch).constData()) : nullptr;
            // The rectangle and the resolution repeat the defaults of page(): 600 x 840 pixels at
            // 72 dpi. They must change together, or the image is scaled on its page.
            ok = image &&
                 QvSvcPDFAddImageWithQuartz(handle, image, nullptr, 10, 72, 72, QvRect{0, 0, 600, 840}) == 0;
            if (image) QvImageRelease(image);
            QFile::remove(scratch);
        }
        // Saving comes first in the condition so that the handle is finished even after a failed
        // page.
        if (QvSvcPDFSavePDFWithQuartzStatus(&handle, nullptr) != 0 || !ok)
            return fail(QStringLiteral("The PDF %1 cannot be written.").arg(path));
        return true;
    }

    bool file(const QString& path, const QByteArray& data) {
        QFile f(path);
        // The folder must exist before the open, and the conditions run in that order. A short
        // write counts as a failure too.
        if (!QDir().mkpath(QFileInfo(path).path()) || !f.open(QIODevice::WriteOnly) ||
            f.write(data) != data.size())
            return fail(QStringLiteral("The file %1 cannot be written.").arg(path));
        return true;
    }

    bool plist(const QString& path, const QVariantMap& body) {
        QString why;
        if (!QDir().mkpath(QFileInfo(path).path()) ||
            !qv::plist::writePlist(path, body, qv::plist::Format::Xml, &why))
            return fail(QStringLiteral("The list %1 cannot be written: %2").arg(path, why));
        return true;
    }

    // The organizer's information list of a document, recording its present size and date.
    bool infoPlist(const QString& document, int pages, QDateTime* updated = nullptr) {
        // Call this once the document has its final content: the size and date are read from disk
        // now, and a later write to the document would make the list disagree with it.
        const QFileInfo doc(document);
        const QDateTime when = doc.lastModified().toUTC();
        // The caller gets the very value that goes into the list, in UTC, so the two can be
        // compared.
        if (updated) *updated = when;
        // The list of Docs/Plan A.pdf, for example, goes to Docs/.organizer/Plan A.pdf/info.plist.
        return plist(doc.path() + QStringLiteral("/.organizer/") + doc.fileName() +
                         QStringLiteral("/info.plist"),
                     {{"Common", QVariantMap{{"OriginalUpdateDate", when},
                                             {"OriginalFileSize", double(doc.size())},
                                             {"TotalPage", pages}}}});
    }
};

QString json(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Builds the record from the full field list, so a caller names just the fields it cares about. A
// key that is not in the list is ignored without a message.
QByteArray EarlierLibrary::scannedSettings(const QVariantMap& fields) {
    QVariantMap form;
    for (const char* key : kImageParamFields) {
        const QString k = QString::fromLatin1(key);
        // A given value keeps the type the caller chose. For the rest the prefix decides the type
        // of the zero: _bRBT becomes false, _dPaperSizeWidth 0.0 and _iOCRLang 0. _bDarkMode is
        // the exception, an integer in spite of its prefix; make() passes 2 for it.
        if (fields.contains(k))
            form.insert(k, fields.value(k));
        else if (k.startsWith(QLatin1String("_b")) && k != QLatin1String("_bDarkMode"))
            form.insert(k, false);
        else if (k.startsWith(QLatin1String("_d")))
            form.insert(k, 0.0);
        else
            form.insert(k, 0);
    }
    return qv::plist::archiveRecord(QStringLiteral("ImageParam"), form);
}

// On failure the files made so far stay below the root; just the object is dropped.
std::unique_ptr<EarlierLibrary> EarlierLibrary::make(const QString& rootFolder, QString* error) {
    auto lib = std::make_unique<EarlierLibrary>();
    Maker m;
    // Cleaning removes a trailing slash and doubled separators, so the paths built from the root
    // by appending have one form and can be compared as text.
    lib->root = QDir::cleanPath(rootFolder);
    lib->organizer = lib->root + QStringLiteral("/Organizer");
    const QString docs = lib->organizer + QStringLiteral("/Docs");
    const QString booksFolder = lib->organizer + QStringLiteral("/Docs/Books");
    lib->folders = {docs, booksFolder, lib->organizer + QStringLiteral("/Empty")};
    for (const QString& f : lib->folders)
        if (!QDir().mkpath(f)) m.fail(QStringLiteral("The folder %1 cannot be made.").arg(f));

    // A PDF with its organizer thumbnail and information list.
    lib->pdf = docs + QStringLiteral("/Plan A.pdf");
    // The && chain keeps the order: the information list is written after the PDF exists, and
    // pdfUpdated stays unset if an earlier step failed. The result is dropped, as `m` holds the
    // error.
    m.pdf(lib->pdf, {QStringLiteral("Plan A")}) &&
        m.jpeg(docs + QStringLiteral("/.organizer/Plan A.pdf/1.jpg"), QStringLiteral("Plan A thumbnail"), 1,
               150, 210) &&
        m.infoPlist(lib->pdf, 1, &lib->pdfUpdated);

    // JPEG collections: three pages; and one whose second page holds PNG data.
    lib->collection = docs + QStringLiteral("/Pages.qvjpgs");
    for (int i = 1; i <= 3; ++i)
        m.jpeg(lib->collection + QStringLiteral("/%1.jpg").arg(i), QStringLiteral("Pages"), i);
    lib->pngInJpeg = docs + QStringLiteral("/Mixed.qvjpgs");
    m.jpeg(lib->pngInJpeg + QStringLiteral("/1.jpg"), QStringLiteral("Mixed"), 1);
    // The one PNG among the pages; its name ends in .jpg like its neighbours, so the content alone
    // tells it apart.
    m.png(lib->pngInJpeg + QStringLiteral("/2.jpg"), QStringLiteral("Mixed"), 2);
    m.jpeg(lib->pngInJpeg + QStringLiteral("/3.jpg"), QStringLiteral("Mixed"), 3);

    // Book documents: the page records name, relative to their own folder, the scanned image, the
    // book-model data, the correction result and the preview of each page.
    struct BookSpec {
        const char* name;
        int cropMode;
        int pages;
    };
    // Two pages per book. Modes 3 and 4 differ here in name and number alone and take the same
    // path below; mode 5 gets records of another form.
    for (const BookSpec& b :
         {BookSpec{"Split LR", 3, 2}, BookSpec{"Split RL", 4, 2}, BookSpec{"Cut", 5, 2}}) {
        EarlierBook book;
        book.cropMode = b.cropMode;
        book.pages = b.pages;
        const QString name = QString::fromLatin1(b.name);
        book.document = booksFolder + u'/' + name + QStringLiteral(".pdf");
        QStringList texts;
        for (int p = 1; p <= b.pages; ++p)
            texts << name + QStringLiteral(" page %1").arg(p);
        m.pdf(book.document, texts);
        book.recordFolder = booksFolder + QStringLiteral("/.organizerraw/") + name + QStringLiteral(".pdf");
        // Four fields are set and the others get their zeros from scannedSettings. The same bytes
        // go into the records of both pages.
        const QByteArray settings = scannedSettings(
            {{"_uiFileFormat", 0}, {"_bDarkMode", 2}, {"_bKatamuki", true}, {"_u8ContentsCorrect", 3}});
        for (int p = 1; p <= b.pages; ++p) {
            const QString page = QString::number(p);
            m.jpeg(book.recordFolder + QStringLiteral("/Original/") + page + QStringLiteral(".jpg"), name, p);
            m.jpeg(book.recordFolder + QStringLiteral("/Preview/") + page + QStringLiteral(".jpg"), name, p,
                   150, 210);
            m.file(book.recordFolder + QStringLiteral("/Result/") + page + QStringLiteral(".res"),
                   QByteArray("result of page ") + page.toLatin1());
            // The paths are relative to recordFolder, where the files were written just above. A
            // change to one of those names has to be made here as well.
            QVariantMap entry{
                {"Image Index", p},
                {"Result File Path", QStringLiteral("Result/") + page + QStringLiteral(".res")},
                {"Preview Image Path", QStringLiteral("Preview/") + page + QStringLiteral(".jpg")}};
            // In mode 5 the pages have the scan indexes 1 and 2; in modes 3 and 4 both pages have
            // 0, as they come from one sheet.
            QVariantMap body{{"Crop Mode", b.cropMode},
                             {"Face", true},
                             {"Scanned Index", b.cropMode == 5 ? p : 0},
                             {"Scanned Settings", settings}};
            // The key the entry is stored under depends on the mode. A cut sheet names its result
            // and preview; the book modes add the model data, the original image and the position
            // (1 or 2), and also write the model file.
            if (b.cropMode == 5) {
                body.insert("Cut Image Info", QVariantList{entry});
            } else {
                m.file(book.recordFolder + QStringLiteral("/Model/") + page + QStringLiteral(".dat"),
                       QByteArray("book model ") + page.toLatin1());
                entry.insert("Book Model Info", QStringLiteral("Model/") + page + QStringLiteral(".dat"));
                entry.insert("Original Image Path",
                             QStringLiteral("Original/") + page + QStringLiteral(".jpg"));
                entry.insert("Image Position Type", p);
                body.insert("Book Image Info", QVariantList{entry});
            }
            const QString record =
                book.recordFolder + QStringLiteral("/bookInfo_") + page + QStringLiteral(".plist");
            m.plist(record, body);
            book.records << record;
        }
        // Written after the PDF of this book, whose size and date it records.
        m.infoPlist(book.document, b.pages);
        lib->books.push_back(book);
    }

    // Cards: the product keeps each side as a PDF in its Images folder, attached files below
    // Files/<cardid>.
    lib->cards = lib->root + QStringLiteral("/Cards");
    const QString images = lib->cards + QStringLiteral("/Images");
    struct CardSpec {
        // Points into `lib`, so the loop below fills the members of the returned object directly.
        EarlierCard* card;
        const char* id;
        const char* company;
        const char* name;
        bool back;
        // Matters when `back` is true: the JSON then names a back image, and this says whether the
        // file is made. For card 1003 it is not, so the JSON names a file that is not there and
        // EarlierCard::back stays empty.
        bool backExists;
    };
    for (const CardSpec& c : {CardSpec{&lib->faceOnly, "1001", "Acme", "Taro", false, false},
                              CardSpec{&lib->faceAndBack, "1002", "Bolt", "Hana", true, true},
                              CardSpec{&lib->missingBack, "1003", "Crane", "Jiro", true, false}}) {
        const QString id = QString::fromLatin1(c.id);
        // The register date adds up as 5264 days from 2001-01-01 to 2015-06-01, times 86400, plus
        // 34200 seconds for 09:30, which is 454843800.
        QJsonObject o{{"cardid", id},
                      {"company", QString::fromLatin1(c.company)},
                      {"full_name", QString::fromLatin1(c.name)},
                      {"face_image_file", id + QStringLiteral("_face.pdf")},
                      // Dates are seconds since 2001-01-01 UTC: 2015-06-01 09:30.
                      {"register_date", 454843800.0}};
        c.card->face = images + u'/' + id + QStringLiteral("_face.pdf");
        m.pdf(c.card->face, {QString::fromLatin1(c.company) + QStringLiteral(" face")});
        if (c.back) {
            o.insert("back_image_file", id + QStringLiteral("_back.pdf"));
            if (c.backExists) {
                c.card->back = images + u'/' + id + QStringLiteral("_back.pdf");
                m.pdf(c.card->back, {QString::fromLatin1(c.company) + QStringLiteral(" back")});
            }
        }
        c.card->json = json(o);
    }
    // The folder is named after the card id of faceAndBack, the one card here with an attached
    // file.
    m.file(lib->cards + QStringLiteral("/Files/1002/notes.txt"), "notes of the card\n");

    // Receipts: images in qvrimg/body, named by the product; a name beginning with "T" is a second
    // image the product took of the same receipt.
    lib->receipts = lib->root + QStringLiteral("/Receipts");
    const QString body = lib->receipts + QStringLiteral("/qvrimg/body");
    // Fills one receipt and draws its images. Amount and Tax are JSON strings, the amount with a
    // thousands comma, so a reader has to parse them.
    auto receipt = [&](EarlierReceipt& r, int id, const QString& vendor, const QStringList& files) {
        r.json = json(QJsonObject{{"ReceiptID", id},
                                  {"ReceiptDate", QStringLiteral("2016-04-01 10:22:00")},
                                  {"Vendor_Name", vendor},
                                  {"Amount", QStringLiteral("1,234.50")},
                                  {"Tax", QStringLiteral("0")},
                                  {"OCRPageNumber", 1},
                                  {"Unchecked", 1}});
        // images and imageJson grow together, so the same index in both means the same page.
        // ImageID is ten times the receipt id plus the index: receipt 21 gets 210 to 212, receipt
        // 22 gets 220 and 221. An eleventh image of receipt 21 would also get 220.
        for (int i = 0; i < files.size(); ++i) {
            m.jpeg(body + u'/' + files[i], vendor, i + 1);
            r.images << body + u'/' + files[i];
            r.imageJson << json(QJsonObject{{"ImageID", id * 10 + i},
                                            {"ReceiptID", id},
                                            {"DeleteTarget", 0},
                                            {"PageNumber", i + 1},
                                            {"ImageFile", files[i]}});
        }
    };
    receipt(lib->threeJpegs, 21, QStringLiteral("Shop One"),
            {QStringLiteral("R21-1.jpg"), QStringLiteral("R21-2.jpg"), QStringLiteral("R21-3.jpg")});
    receipt(lib->jpegAndT, 22, QStringLiteral("Shop Two"),
            {QStringLiteral("R22-1.jpg"), QStringLiteral("T22-2.jpg")});

    // The one place where the failures of the steps above take effect. The caller gets the first
    // message, and nullptr even if most files were made.
    if (!m.error.isEmpty()) {
        if (error) *error = m.error;
        return nullptr;
    }
    return lib;
}

} // namespace qv::testing
