/*
 * Classifies, splits and turns the PDF files of cards, and works out the resolution and rotation
 * of their pages. Reading goes through qpdf: readPdf gathers the facts of a file in one pass, and
 * the checks, the page count, the import and the rotation all decide from them. Writing goes
 * through the QvSvcPDF functions, into new files. For the resolution, parsePageContents turns a
 * page's operators into short texts and pageXObjectSizes gives the pixel sizes;
 * AcquirePageDpiByXObject then combines the two, so the texts and names written by one must fit
 * what the other parses.
 */
#include "convert/legacy/cards/NMImage.h"

#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/cards/NMMessage.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qv::convert::cards {

namespace {

// What the card functions read of a PDF.
struct PdfFacts {
    // True only if the whole read succeeded; an exception part way sets it back to false, and the
    // other fields may then be half filled.
    bool opened = false;
    bool encrypted = false;
    bool hasInfo = false;
    // Empty optionals mean the entry is absent or not a string, which differs from an entry
    // holding an empty text.
    std::optional<QString> creator, producer;
    // Per page: the number of images of its resources, or -1 without resources or XObjects.
    std::vector<int> imageCounts;
};

// A missing key reads as a null object in qpdf, so absent and wrongly typed entries both give
// nothing.
std::optional<QString> infoText(QPDFObjectHandle info, const char* key) {
    QPDFObjectHandle v = info.getKey(key);
    if (!v.isString()) return std::nullopt;
    return QString::fromStdString(v.getUTF8Value());
}

// The images among a page's XObjects; an image with a mask counts twice.
int imageCountOf(QPDFObjectHandle page) {
    if (!page.isDictionary()) return -1;
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.isDictionary()) return -1;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return -1;
    int count = 0;
    for (const std::string& key : xobjects.getKeys()) {
        QPDFObjectHandle x = xobjects.getKey(key);
        // Entries that are not streams cannot be images and are passed over without making the
        // page invalid.
        if (!x.isStream()) continue;
        QPDFObjectHandle d = x.getDict();
        if (d.getKey("/Type").isNameAndEquals("/XObject") && d.getKey("/Subtype").isNameAndEquals("/Image")) {
            ++count;
            // Only /Mask adds to the count; a soft mask under /SMask does not.
            if (d.hasKey("/Mask")) ++count;
        }
    }
    return count;
}

// Turns every qpdf exception into opened = false, so callers need no handling of their own. A file
// that needs a password to open fails this way, while one that is encrypted but opens with the
// empty password comes back with encrypted set.
PdfFacts readPdf(const QString& path) {
    PdfFacts facts;
    try {
        QPDF pdf;
        // Set before processFile, since damaged files already raise warnings while being read.
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        facts.opened = true;
        facts.encrypted = pdf.isEncrypted();
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            facts.hasInfo = true;
            facts.creator = infoText(info, "/Creator");
            facts.producer = infoText(info, "/Producer");
        }
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            facts.imageCounts.push_back(imageCountOf(page.getObjectHandle()));
    } catch (const std::exception& e) {
        NMNSLog("pdf api exception. detail=%s", e.what());
        facts.opened = false;
    }
    return facts;
}

// Writes the single page `index` (from 0) of `source` to `dest` with the source's information.
bool writeOnePage(const QString& source, int pages, int index, const QString& dest) {
    // The maker takes each index in the pages left by the ones before: the last pages go first.
    std::vector<int> remove;
    // For three pages and index 1 the list is 2, 0: removing page 2 first leaves page 0 at its
    // place.
    for (int i = pages - 1; i >= 0; --i)
        if (i != index) remove.push_back(i);
    // With nothing to remove the file is copied as it is. QFile::copy refuses to overwrite, so an
    // existing `dest` makes this fail.
    if (remove.empty()) return QFile::copy(source, dest);
    return QvSvcPDFProcessFilePages(QFile::encodeName(source).constData(), remove.data(), int(remove.size()),
                                    nullptr, nullptr, 0, QFile::encodeName(dest).constData()) != 0;
}

// Success is 0 here, the opposite of QvSvcPDFProcessFilePages, where 0 means failure.
bool setCreator(const QString& path) {
    const char* keys[] = {"Creator"};
    const char* values[] = {kNMCreator};
    return QvSvcPDFSetPDFAttributeWithKit(QFile::encodeName(path).constData(), keys, values, 1) == 0;
}

// Whether the creator of a file written from a source with `creator` must be set.
bool creatorNeeded(const std::optional<QString>& creator, bool replace) {
    return replace || !creator || creator->isEmpty();
}

} // namespace

// Sorts a file by its information first and its pages second. The creator decides if there is one,
// and the producer is asked only when there is none. An encrypted file or one without an
// information dictionary is NMPdfOther whatever its pages hold. `info` may be null and gets
// PAGE_COUNT only for NMPdfImage.
int checkPdfFile2(const QString& path, QVariantMap* info) {
    if (path.isEmpty()) return NMPdfNoPath;
    if (!QFileInfo::exists(path)) return NMPdfMissing;
    const PdfFacts pdf = readPdf(path);
    if (!pdf.opened || pdf.encrypted || !pdf.hasInfo) return NMPdfOther;
    if (pdf.creator) {
        // The exact text is tested before the looser match: "Nomiro" alone ends here, while a
        // longer creator containing it goes on to the image test.
        if (*pdf.creator == QLatin1String("Nomiro")) return NMPdfCardProduct;
        if (!pdf.creator->contains(QLatin1String("Quvindra")) &&
            !pdf.creator->contains(QLatin1String("Nomiro")))
            return NMPdfOther;
    } else if (!pdf.producer || !pdf.producer->contains(QLatin1String("Quvindra"))) {
        return NMPdfOther;
    }
    // The first page without an image settles the result. Counts of 1, 0 give NMPdfCardProduct and
    // 1, -1 give NMPdfOther; only a file with images on each page gets past the loop.
    for (const int count : pdf.imageCounts) {
        if (count < 0) return NMPdfOther;
        if (count < 1) return NMPdfCardProduct;
    }
    if (info) info->insert(QStringLiteral("PAGE_COUNT"), int(pdf.imageCounts.size()));
    return NMPdfImage;
}

int CheckPDF(const QString& path) {
    return checkPdfFile2(path, nullptr);
}

bool isImagePdf(const QString& path, int pages) {
    if (path.isEmpty()) return false;
    QVariantMap info;
    return checkPdfFile2(path, &info) == NMPdfImage &&
           info.value(QStringLiteral("PAGE_COUNT")).toInt() == pages;
}

// 0 stands both for a file that cannot be read and for one without pages.
int GetPDFPageCount(const QString& path) {
    const PdfFacts pdf = readPdf(path);
    return pdf.opened ? int(pdf.imageCounts.size()) : 0;
}

// Writes the first page of `source` as the card's face and the second, if there is one, as its
// back; further pages are not used. The card is changed only after all files are written, so on an
// error code its values are as before. The source itself stays, and removing it is up to the
// caller.
int importCardImageFile(QVariantMap* card, const QString& cardID, const QString& source,
                        const QString& folder, int inputType) {
    if (!card || NMChecker::isBlank(cardID) || NMChecker::isBlank(folder) ||
        !NMChecker::isPathExists(source, 1) || !NMChecker::isPathExists(folder, 2))
        return -1001;
    // The check answers true when space is short. It asks for the size of the source plus the
    // reserve from g_lDiskSize.
    if (NMcheckDiskSize(folder, QFileInfo(source).size() + g_lDiskSize())) return -1002;
    const QString images = QDir(folder).filePath(QStringLiteral("Images"));
    if (!NMChecker::makeDirectoryIfNotExists(images)) return -4004;
    // For these input types the creator of the face is replaced even if the source names one; the
    // back gets it only when the source has none.
    const bool replace = inputType == 2 || inputType == 3 || inputType == 5;
    const QString faceName = cardID + QStringLiteral("_N1.pdf"),
                  backName = cardID + QStringLiteral("_N2.pdf");
    const QString face = QDir(images).filePath(faceName), back = QDir(images).filePath(backName);

    const PdfFacts pdf = readPdf(source);
    if (!pdf.opened || pdf.encrypted) return -4005;
    const int pages = int(pdf.imageCounts.size());
    QStringList written;
    // Removes just the files this call has put in `written`, so a file that was there before is
    // not lost.
    auto failWith = [&](int code) {
        for (const QString& f : written)
            QFile::remove(f);
        return code;
    };
    // Never over a file that is there already.
    if (QFileInfo::exists(face) || (pages > 1 && QFileInfo::exists(back))) return -4006;
    if (!writeOnePage(source, pages, 0, face)) return failWith(-4006);
    written << face;
    if (creatorNeeded(pdf.creator, replace) && !setCreator(face)) return failWith(-4006);
    if (pages > 1) {
        if (!writeOnePage(source, pages, 1, back)) return failWith(-4006);
        written << back;
        if (creatorNeeded(pdf.creator, false) && !setCreator(back)) return failWith(-4006);
    }
    card->insert(QStringLiteral("face_Image_File"), faceName);
    card->insert(QStringLiteral("face_Image_Page"), 1);
    card->insert(QStringLiteral("other_Image_Page"), 1);
    // With a single page the back columns keep whatever the card had.
    if (pages > 1) {
        card->insert(QStringLiteral("back_Image_File"), backName);
        card->insert(QStringLiteral("back_Image_page"), 1);
    }
    return 0;
}

// Turns one page, or all pages for index -1, by 90, 180 or 270 degrees. A file without pages
// counts as done, and that is decided before the index is checked.
int RotatePDFPage(const QString& path, int index, int degrees) {
    if (path.isEmpty() || (degrees != 90 && degrees != 180 && degrees != 270)) return -50;
    const PdfFacts pdf = readPdf(path);
    if (!pdf.opened) return -38;
    const int pages = int(pdf.imageCounts.size());
    if (pages == 0) return 0;
    if (index >= pages || index < -1) return -1;
    // The two lists run in parallel: the angle at a position belongs to the page index at the same
    // position.
    std::vector<int> indexes, angles;
    for (int i = 0; i < pages; ++i)
        if (index == -1 || i == index) {
            indexes.push_back(i);
            angles.push_back(degrees);
        }
    // Written beside the file and moved over it, so that a failed write leaves it as it was.
    const QString work = path + QStringLiteral(".turn-") + NMgetUUID();
    if (!QvSvcPDFProcessFilePages(QFile::encodeName(path).constData(), nullptr, 0, indexes.data(),
                                  angles.data(), int(indexes.size()), QFile::encodeName(work).constData())) {
        QFile::remove(work);
        return -20;
    }
    // std::rename replaces an existing file, which QFile::rename would refuse. The work file lies
    // in the same folder, so the move does not cross file systems.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(work);
        return -20;
    }
    return 0;
}

namespace {

// Records the operators of a content stream as the card code's texts.
class OperatorRecorder : public QPDFObjectHandle::ParserCallbacks {
public:
    OperatorRecorder(int mode, QStringList* list) : m_mode(mode), m_list(list) {}
    // In a content stream the operands come before their operator, so they are collected until one
    // arrives and then judged together.
    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        std::vector<QPDFObjectHandle> operands;
        // Empties the member for every operator, also for those not recorded; otherwise their
        // operands would be counted with the next one.
        operands.swap(m_operands);
        // Demands exactly `count` numbers. An operator with other operands is left out of the list
        // without an error.
        auto numbers = [&](size_t count, QList<double>* out) {
            if (operands.size() != count) return false;
            for (auto o : operands) {
                if (!o.isNumber()) return false;
                out->append(o.getNumericValue());
            }
            return true;
        };
        QList<double> n;
        if (op == "q" || op == "Q") {
            m_list->append(QString::fromStdString(op));
        } else if (op == "cm") {
            // Gives seven parts separated by single spaces, the form parseOP_cm expects: a shift
            // by 10 and 20 becomes "1.000000 0.000000 0.000000 1.000000 10.000000 20.000000 cm".
            if (numbers(6, &n))
                m_list->append(QString::asprintf("%f %f %f %f %f %f cm", n[0], n[1], n[2], n[3], n[4], n[5]));
        } else if (op == "Do") {
            // The leading slash is dropped, as in the keys of pageXObjectSizes, so that names from
            // both can be compared.
            if (operands.size() == 1 && operands[0].isName())
                m_list->append(QString::fromStdString(operands[0].getName().substr(1)) +
                               QStringLiteral(" Do"));
        } else if (m_mode != 1 && (op == "rg" || op == "RG")) {
            if (numbers(3, &n))
                m_list->append(QString::asprintf("%f %f %f ", n[0], n[1], n[2]) + QString::fromStdString(op));
        } else if (m_mode != 1 && (op == "sc" || op == "SC" || op == "g" || op == "G")) {
            // Only the form with one number is kept; sc with three components is dropped.
            if (numbers(1, &n)) m_list->append(QString::asprintf("%f ", n[0]) + QString::fromStdString(op));
        }
    }
    void handleEOF() override {}

private:
    // With 1 the colour operators are left out and only q, Q, cm and Do are recorded.
    int m_mode;
    // Belongs to the caller and must outlive the parsing.
    QStringList* m_list;
    std::vector<QPDFObjectHandle> m_operands;
};

} // namespace

// Adds to `list` without clearing it. If reading fails part way, false is returned and the texts
// recorded until then remain.
bool parsePageContents(const QString& path, int pageIndex, int mode, QStringList* list) {
    if (path.isEmpty() || !list || pageIndex < 0) return false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (size_t(pageIndex) >= pages.size()) return false;
        OperatorRecorder recorder(mode, list);
        pages[size_t(pageIndex)].parseContents(&recorder);
        return true;
    } catch (const std::exception& e) {
        NMNSLog("pdf api exception. detail=%s", e.what());
        return false;
    }
}

// Maps each XObject name of the page to its size in pixels. Entries without whole-number /Width
// and /Height, such as form XObjects, are missing from the map; after an exception the map holds
// what was read so far.
QMap<QString, QSize> pageXObjectSizes(const QString& path, int pageIndex) {
    QMap<QString, QSize> sizes;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pageIndex < 0 || size_t(pageIndex) >= pages.size()) return sizes;
        QPDFObjectHandle resources = pages[size_t(pageIndex)].getObjectHandle().getKey("/Resources");
        QPDFObjectHandle xobjects =
            resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        if (!xobjects.isDictionary()) return sizes;
        for (const std::string& key : xobjects.getKeys()) {
            QPDFObjectHandle x = xobjects.getKey(key);
            if (!x.isStream()) continue;
            QPDFObjectHandle w = x.getDict().getKey("/Width"), h = x.getDict().getKey("/Height");
            if (w.isInteger() && h.isInteger())
                sizes.insert(QString::fromStdString(key.substr(1)),
                             QSize(int(w.getIntValue()), int(h.getIntValue())));
        }
    } catch (const std::exception& e) {
        NMNSLog("pdf api exception. detail=%s", e.what());
    }
    return sizes;
}

// Accepts only six numbers and "cm" with single spaces between them; `matrix` is written only when
// all six could be read.
bool parseOP_cm(const QString& text, QTransform* matrix) {
    const QStringList parts = text.split(' ');
    if (!matrix || !text.endsWith(QLatin1String("cm")) || parts.size() != 7) return false;
    float v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = parts[i].toFloat(&ok);
        if (!ok) return false;
    }
    *matrix = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

bool parseOP_Do(const QString& text, QString* name) {
    const QStringList parts = text.split(' ');
    if (!name || !text.endsWith(QLatin1String("Do")) || parts.size() != 2) return false;
    *name = parts[0];
    return true;
}

// Follows the transformation through the operator texts and, at each drawn image, divides its
// pixels by its size on the page in inches. The results are the highest values over all images and
// stay 0 if none is drawn. Returns 1 for a missing argument and 2 for a drawn name not in
// `xobjects`.
int AcquirePageDpiByXObject(const QMap<QString, QSize>* xobjects, const QStringList* list, int* dpiX,
                            int* dpiY) {
    if (!xobjects || !list || !dpiX || !dpiY) return 1;
    *dpiX = 0;
    *dpiY = 0;
    QTransform ctm;
    QList<QTransform> saved;
    for (const QString& entry : *list) {
        QTransform m;
        QString name;
        if (entry == QLatin1String("q")) {
            saved.append(ctm);
        } else if (entry == QLatin1String("Q")) {
            // A Q without a matching q is ignored, since taking from an empty list is not allowed.
            if (!saved.isEmpty()) ctm = saved.takeLast();
        } else if (parseOP_cm(entry, &m)) {
            // Qt multiplies row vectors, so the new matrix stands on the left to take effect
            // before the ones already in force, as PDF requires.
            ctm = m * ctm;
        } else if (parseOP_Do(entry, &name)) {
            const auto it = xobjects->find(name);
            if (it == xobjects->end()) return 2;
            // An image fills the unit square, so this matrix holds its width, height and rotation
            // on the page.
            const double a = ctm.m11(), b = ctm.m12(), c = ctm.m21(), d = ctm.m22();
            double theta = 0;
            // Tested apart to avoid dividing by zero. std::atan covers only -90 to 90 degrees, so
            // the branches for a negative `a` shift the angle by half a turn.
            if (a == 0)
                theta = b >= 0 ? M_PI / 2 : -M_PI / 2;
            else if ((a > 0 && b >= 0) || (a >= 0 && b <= 0))
                theta = std::atan(b / a);
            else if (a < 0 && b >= 0)
                theta = std::atan(b / a) + M_PI;
            else
                theta = std::atan(b / a) - M_PI;
            double width = 0, height = 0;
            // Near a quarter turn the cosine is close to 0 and the size is taken from b and c;
            // otherwise from a and d. With a 0, b 842, c -595, d 0 the angle is 90 degrees, giving
            // width 842 and height 595.
            if ((theta >= M_PI / 4 && theta <= 3 * M_PI / 4) ||
                (theta >= -3 * M_PI / 4 && theta <= -M_PI / 4)) {
                width = b / std::sin(theta);
                height = -c / std::sin(theta);
            } else {
                width = a / std::cos(theta);
                height = d / std::cos(theta);
            }
            // An image without extent would cause a division by zero, so it does not count.
            if (width == 0 || height == 0) continue;
            *dpiX = std::max(*dpiX, int(it->width() * 72.0 / width + 0.5));
            *dpiY = std::max(*dpiY, int(it->height() * 72.0 / height + 0.5));
        }
    }
    return 0;
}

// Reads the first matrix after a "q" straight from the stream's bytes and derives the rotation
// from which of its values are 0. `degrees` is 0 whenever the data is too short, no "q" is found
// or the pattern fits no case.
void GetRotateDegreeFromStreamData(const QByteArray& data, int* degrees) {
    if (!degrees) return;
    *degrees = 0;
    if (data.size() < 20) return;
    const qsizetype perceptual = data.indexOf("/Perceptual");
    // Searched from the /Perceptual name if the data has one, otherwise from byte 10 on.
    const qsizetype q = data.indexOf('q', perceptual >= 0 ? perceptual : 10);
    if (q < 0) return;
    // The first number two characters after the "q", each next one after the next space.
    const std::string text = data.toStdString();
    double m[6] = {0, 0, 0, 0, 0, 0};
    size_t pos = size_t(q) + 2;
    for (int i = 0; i < 6 && pos < text.size(); ++i) {
        if (i > 0) {
            const size_t space = text.find(' ', pos);
            // Values not reached stay 0 and are judged as such below.
            if (space == std::string::npos) break;
            pos = space + 1;
        }
        m[i] = std::strtod(text.c_str() + pos, nullptr);
        // Past the number just read, so that the next space is the one after it.
        while (pos < text.size() && text[pos] != ' ')
            ++pos;
    }
    // The signs are not looked at; the shift tells the turns apart. "q 0 -595 842 0 0 595 cm" has
    // a and d 0, e 0 and f 595, which gives 90; with e set and f 0 it would be 270. An upright
    // matrix counts as 180 only when both e and f are set.
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    if (a != 0 && b == 0 && c == 0 && d != 0)
        *degrees = e == 0 && f == 0 ? 0 : (e != 0 && f != 0 ? 180 : 0);
    else if (a == 0 && b != 0 && c != 0 && d == 0)
        *degrees = e == 0 && f != 0 ? 90 : (e != 0 && f == 0 ? 270 : 0);
}

} // namespace qv::convert::cards
