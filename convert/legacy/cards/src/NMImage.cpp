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

#include <cstdio>
#include <optional>
#include <vector>

namespace qv::convert::cards {

namespace {

// What the card functions read of a PDF.
struct PdfFacts {
    bool opened = false;
    bool encrypted = false;
    bool hasInfo = false;
    std::optional<QString> creator, producer;
    // Per page: the number of images of its resources, or -1 without resources or XObjects.
    std::vector<int> imageCounts;
};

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
        if (!x.isStream()) continue;
        QPDFObjectHandle d = x.getDict();
        if (d.getKey("/Type").isNameAndEquals("/XObject") && d.getKey("/Subtype").isNameAndEquals("/Image")) {
            ++count;
            if (d.hasKey("/Mask")) ++count;
        }
    }
    return count;
}

PdfFacts readPdf(const QString& path) {
    PdfFacts facts;
    try {
        QPDF pdf;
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
    for (int i = pages - 1; i >= 0; --i)
        if (i != index) remove.push_back(i);
    if (remove.empty()) return QFile::copy(source, dest);
    return QvSvcPDFProcessFilePages(QFile::encodeName(source).constData(), remove.data(), int(remove.size()),
                                    nullptr, nullptr, 0, QFile::encodeName(dest).constData()) != 0;
}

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

int checkPdfFile2(const QString& path, QVariantMap* info) {
    if (path.isEmpty()) return NMPdfNoPath;
    if (!QFileInfo::exists(path)) return NMPdfMissing;
    const PdfFacts pdf = readPdf(path);
    if (!pdf.opened || pdf.encrypted || !pdf.hasInfo) return NMPdfOther;
    if (pdf.creator) {
        if (*pdf.creator == QLatin1String("Nomiro")) return NMPdfCardProduct;
        if (!pdf.creator->contains(QLatin1String("Quvindra")) &&
            !pdf.creator->contains(QLatin1String("Nomiro")))
            return NMPdfOther;
    } else if (!pdf.producer || !pdf.producer->contains(QLatin1String("Quvindra"))) {
        return NMPdfOther;
    }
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

int GetPDFPageCount(const QString& path) {
    const PdfFacts pdf = readPdf(path);
    return pdf.opened ? int(pdf.imageCounts.size()) : 0;
}

int importCardImageFile(QVariantMap* card, const QString& cardID, const QString& source,
                        const QString& folder, int inputType) {
    if (!card || NMChecker::isBlank(cardID) || NMChecker::isBlank(folder) ||
        !NMChecker::isPathExists(source, 1) || !NMChecker::isPathExists(folder, 2))
        return -1001;
    if (NMcheckDiskSize(folder, QFileInfo(source).size() + g_lDiskSize())) return -1002;
    const QString images = QDir(folder).filePath(QStringLiteral("Images"));
    if (!NMChecker::makeDirectoryIfNotExists(images)) return -4004;
    const bool replace = inputType == 2 || inputType == 3 || inputType == 5;
    const QString faceName = cardID + QStringLiteral("_N1.pdf"),
                  backName = cardID + QStringLiteral("_N2.pdf");
    const QString face = QDir(images).filePath(faceName), back = QDir(images).filePath(backName);

    const PdfFacts pdf = readPdf(source);
    if (!pdf.opened || pdf.encrypted) return -4005;
    const int pages = int(pdf.imageCounts.size());
    QStringList written;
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
    if (pages > 1) {
        card->insert(QStringLiteral("back_Image_File"), backName);
        card->insert(QStringLiteral("back_Image_page"), 1);
    }
    return 0;
}

int RotatePDFPage(const QString& path, int index, int degrees) {
    if (path.isEmpty() || (degrees != 90 && degrees != 180 && degrees != 270)) return -50;
    const PdfFacts pdf = readPdf(path);
    if (!pdf.opened) return -38;
    const int pages = int(pdf.imageCounts.size());
    if (pages == 0) return 0;
    if (index >= pages || index < -1) return -1;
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
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(work);
        return -20;
    }
    return 0;
}

} // namespace qv::convert::cards
