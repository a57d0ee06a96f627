// The worker's recognition run for stored contents and for the overhead scanner's OCR-only pages: each
// queued page image (a JPEG file, or one page of a PDF file) is loaded, analysed by the image
// framework (OCR, titles, dates), and returned to the server with its result files.

#include "ImageParamAssembly.h"
#include "OnePagePipeline.h"
#include "QvhImgProcClient.h"
#include "RecognitionReuse.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/OCRResultFile.h"
#include "qvh/ServerUtils.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <turbojpeg.h>

namespace qvh {
namespace {

constexpr uint32_t kMaxPagePixels = 92409264;

bool isPdfPath(const QString& path) {
    const QString ext = path.section(u'.', -1);
    return ext == QLatin1String("PDF") || ext == QLatin1String("pdf");
}

QString resultName(const QString& folder, const char* stem, const QvhOCRPageObject& page) {
    return folder + QString::asprintf("/%s%.4d_%.4d.tsv", stem, page.nContentsIndex, page.nFileIndex);
}

// A path as the framework takes it: empty when it would not fit the 260-byte buffer.
QByteArray pathArgument(const QString& path, bool* tooLong) {
    const QByteArray native = QFile::encodeName(path);
    if (native.size() > kMaxPathLength) {
        *tooLong = true;
        return {};
    }
    return native;
}

// A new description for an image of the given resolution.
ImageDescriptionExHandle newDescription(const QVIMG& image, int hRes, int vRes) {
    auto desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    if (desc == nullptr) return nullptr;
    ImageDescriptionEx& d = **desc;
    d.width = image.nWidth;
    d.height = image.nHeight;
    d.hRes = hRes;
    d.vRes = vRes;
    d.dataSize = image.nSize;
    d.depth = int16_t(image.nDepth);
    return desc;
}

// A framework image with the rows of a bitmap record.
int bitmapToImage(const KELVAIMG& record, QVIMG** out) {
    // A 32-bit page goes to the 24-bit form the analysis takes in one pass (a page is tens of
    // megabytes a copy), with the bytes QvhImgProcClient::to24BitRGB gives a 32-bit copy of it.
    if (record.nDepth == 32) return QvhImgProcClient::bitmapToRGBImage(record, out);
    QVRect rect{0, 0, record.nHeight, record.nWidth};
    if (CreateNewQVIMGPtr(out, &rect, uint8_t(record.nDepth)) != 0 || *out == nullptr) return kErrPageGivenUp;
    const size_t bytes = size_t(std::min((*out)->nBPL, record.nLineBytes));
    for (int32_t y = 0; y < std::min((*out)->nHeight, record.nHeight); ++y)
        std::memcpy((*out)->pData + size_t(y) * size_t((*out)->nBPL),
                    record.pData + size_t(y) * size_t(record.nLineBytes), bytes);
    return 0;
}

// The horizontal density of a JPEG file's JFIF header in dots per inch; 0 when it has none.
int jpegDensity(const QByteArray& data) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 2; i + 4 <= n && p[i] == 0xFF;) {
        const uint8_t marker = p[i + 1];
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (marker == 0xDA || length < 2 || i + 2 + length > n) break;
        if (marker == 0xE0 && length >= 16 && std::memcmp(p + i + 4, "JFIF", 5) == 0) {
            const uint8_t units = p[i + 11];
            const int x = (p[i + 12] << 8) | p[i + 13];
            return units == 1 ? x : units == 2 ? int(x * 2.54 + 0.5) : 0;
        }
        i += 2 + length;
    }
    return 0;
}

// The key under which the scan kept its reading of a page asked as `page` asks it.
QByteArray scannedRecognitionKey(const QvhOCRPageObject& page, int direction, const QC_OCRPACK_INFO& packs) {
    const RecognitionRequest request{page.OCRMode, page.OCRLang, page.searchableOCRLang, direction};
    return recognitionKey(request, packs, pageImageDigest(page.imagePath, page.nFileIndex, page.pdfPassword));
}

// The recognition the scan kept of a stored document or card page, with its OCR result file written
// to `ocrPath`, when the page asks nothing the scan did not read (no meta information) and the
// engine, the languages, the turn correction and the page image are those of the scan; none
// otherwise, and none when the kept file does not load (that entry is dropped).
std::optional<KeptRecognition> reuseScannedRecognition(const QvhOCRPageObject& page, int direction,
                                                       const QC_OCRPACK_INFO& packs, const QString& ocrPath) {
    if ((page.OCRMode != 0 && page.OCRMode != 1) || page.bGetMeta) return std::nullopt;
    const QByteArray key = scannedRecognitionKey(page, direction, packs);
    std::optional<KeptRecognition> kept = keptRecognition(key);
    if (!kept) return std::nullopt;
    QSaveFile file(ocrPath);
    _OcrPageResults results{};
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(kept->ocrResult) == kept->ocrResult.size() && file.commit();
    if (written && loadOCRResultFile(ocrPath, &results) == 0) {
        freeOCRResult(&results);
        return kept;
    }
    NSLog("QvhImgProc: a kept recognition does not load: the page is read again");
    QFile::remove(ocrPath);
    dropRecognition(key);
    return std::nullopt;
}

// The language the scan judged on a stored document or card page whose meta information it did not
// make, when the page's text is asked in the automatic language as the scan read it: that page is
// analysed again for its meta information with its text in the language the scan judged on the same
// image, so that its text and the content's language are those of the scan's reading. 0 otherwise.
int32_t scannedLanguage(const QvhOCRPageObject& page, int direction, const QC_OCRPACK_INFO& packs) {
    if ((page.OCRMode != 0 && page.OCRMode != 1) || !page.bGetMeta ||
        page.searchableOCRLang != kAutomaticLanguage)
        return 0;
    const std::optional<KeptRecognition> kept =
        keptRecognition(scannedRecognitionKey(page, direction, packs));
    return kept && kept->language > 0 ? kept->language : 0;
}

} // namespace

int32_t langFromFrameworkToDazuForReceipt(int32_t code) {
    const QString country = QLocale::territoryToCode(QLocale::system().territory());
    switch (code) {
    case 1:
        if (country == QLatin1String("US")) return 1014;
        if (country == QLatin1String("GB")) return 1013;
        if (country == QLatin1String("AU")) return 1001;
        if (country == QLatin1String("SG")) return 1009;
        if (country == QLatin1String("CA")) return 1002;
        return 1014;
    case 2:
        return country == QLatin1String("CA") ? 1003 : 1005;
    case 3:
        return 1006;
    case 4:
        return 1007;
    case 5:
        return 1011;
    case 6:
        return 1016;
    case 7:
        return 1008;
    case 8:
        return 1015;
    case 9:
        return 1012;
    case 10:
        return 1004;
    case 11:
        return 1010;
    default:
        return 1014;
    }
}

bool ConnectedCONDOREZR() {
    const QString path = QFile::decodeName(qv::paths::preferencesDir().c_str()) + u'/' +
                         QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QvhResident.plist");
    if (!QFileInfo(path).isReadable()) return false;
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return false;
    const QVariant flag = v.toMap().value(QStringLiteral("isCondorEZRAdd"));
    return qv::plist::variantIsNumber(flag) && qv::plist::variantAsInteger(flag).value_or(0) == 1;
}

int InvoiceOCRCheck(const QString& startKind, int32_t ocrSource, int32_t docTypeStatus, int32_t docType) {
    if ((startKind == QLatin1String(kModeDB) || startKind == QLatin1String(kModeDB2)) && docType == 2 &&
        (ocrSource == 1 || ocrSource == 4))
        return docTypeStatus == 1 ? 1 : docTypeStatus == 0 ? 0 : 2;
    return docType == 2 && ConnectedCONDOREZR() ? 2 : 0;
}

QVariantMap QvhImgProcClient::getSettingPlist() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path = QFile::decodeName(dir.c_str()) +
                             QStringLiteral("/Quelt/Quvindra/Manager/Config/OCRClientProcessSetting.plist");
        if (!QFileInfo::exists(path)) continue;
        const QVariant v = qv::plist::readPlist(path);
        return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
    }
    return {};
}

void QvhImgProcClient::drawSmallImages(int count) {
    // Small images drawn one by one make the image system hand back what it cached for large ones.
    for (int i = 0; i < count; ++i) {
        const uint8_t pixel = 0;
        QvImageRef image = QvImageCreateWithSamples(1, 1, 1, 1, &pixel);
        if (image == nullptr) {
            NSLog("OCRProcessClient_drawSmallImages:Failed to create imgTemp");
            continue;
        }
        QvImageRelease(image);
    }
}

int QvhImgProcClient::readJPGToColorImg(const QString& path, KELVAIMG* out) {
    *out = KELVAIMG{};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return kErrMissingInput;
    const QByteArray data = f.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    tjhandle tj = tjInitDecompress();
    if (tj == nullptr) return kErrPageGivenUp;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    int rc = tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(data.size()), &width, &height,
                                 &subsampling, &colourspace);
    if (rc == 0 && (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) >= kMaxPagePixels))
        rc = -1;
    if (rc == 0) {
        // Four bytes a pixel, the unused one first, then red, green and blue.
        out->nLineBytes = width * 4;
        out->pData = static_cast<uint8_t*>(std::malloc(size_t(out->nLineBytes) * size_t(height)));
        rc = out->pData != nullptr ? tjDecompress2(tj, bytes, static_cast<unsigned long>(data.size()),
                                                   out->pData, width, out->nLineBytes, height, TJPF_XRGB, 0)
                                   : -1;
    }
    tjDestroy(tj);
    if (rc != 0) {
        std::free(out->pData);
        *out = KELVAIMG{};
        return kErrPageGivenUp;
    }
    const int dpi = jpegDensity(data);
    out->nDepth = 32;
    out->nWidth = width;
    out->nHeight = height;
    out->nImageSize = out->nLineBytes * height;
    out->nXReso = out->nYReso = dpi > 0 ? dpi : 72;
    out->nEndX = width - 1;
    out->nEndY = height - 1;
    return 0;
}

void QvhImgProcClient::runQvhOCRForDBProcess() {
    QcImgProcRes result{};
    const QVariantMap settings = getSettingPlist();
    qint64 checkSize = qv::plist::variantAsInteger(settings.value("OCRImageCheckSize")).value_or(0);
    if (checkSize < 1) checkSize = 0;
    qint64 smallImages = qv::plist::variantAsInteger(settings.value("OCRImageCount")).value_or(32);
    smallImages = std::clamp<qint64>(smallImages, 0, 32);

    WriteNSLog("OCRProcessClient runOCRProcess");
    scanSettings_->u8DeviceType = 100;
    OnePagePipeline& pipeline = boundPipeline();
    // The framework, with the engine and its dictionaries, is started for the first page that is
    // read: a run whose pages the scan has read already never loads it. A framework that does not
    // start fails that page and ends the run.
    bool started = false;
    // Carried from one page to the next when a page does not set them.
    int32_t langA = 0, langB = 0, country = 0, locale = 0, searchable = 0, direction = 0;
    QString tempFolder;
    GetTempFolder(&tempFolder);

    while (endFlag_ != kEndCancel) {
        bool finished = false;
        std::optional<Page> next = waitForPage(&finished);
        if (finished) break;
        if (!next) continue;
        auto page = std::get<std::shared_ptr<QvhOCRPageObject>>(*next);
        const uint64_t start = getCurrentTimes();
        const bool db = startFrom_ == QLatin1String(kModeDB) || startFrom_ == QLatin1String(kModeDB2);
        const QString folder = db ? page->workingPath : workingFolder_;
        if (g_bLogOutEx == 2 || g_bLogOutEx == 3)
            NSLog("OCRPageObj.imagePath = %s", qPrintable(page->imagePath));
        if (!QFileInfo::exists(page->imagePath)) page->nProcErr = kErrMissingInput;
        ocrPack_ = getQC_OCRPACK_INFO();

        MetaAnalysisRequest r;
        const QString ocrPath = resultName(folder, "OcrRet", *page);
        const QString layoutPath = resultName(folder, "OcrRetLayout", *page);
        const QString metaPath = resultName(folder, page->OCRMode == 0 ? "Title" : "Meta", *page);
        if (page->nProcErr == 0) {
            if (page->OCRMode == 0 || page->OCRMode == 1) {
                langA = langFromDazuToFramework(page->OCRLang);
                langB = langFromDazuToFramework(page->searchableOCRLang);
                searchable = page->bSearchable ? 1 : 0;
                locale = langFromDazuToFramework(page->localeInfo);
            } else if (page->OCRMode == 2) {
                langForReceipt(page->OCRLang, &langA, &country);
                langForReceipt(page->searchableOCRLang, &langB, &country);
                searchable = page->bSearchable ? 1 : 0;
                locale = langFromDazuToFramework(page->localeInfo);
            }
            if (startFrom_ == QLatin1String(kModeDazuNoRaw) || page->ocrType == 1)
                direction = -1;
            else if (page->ocrType == 0)
                direction = 0;
            bool tooLong = false;
            r.metaPath = pathArgument(metaPath, &tooLong);
            r.ocrPath = pathArgument(ocrPath, &tooLong);
            if (startFrom_ == QLatin1String(kModeOsprey)) r.layoutPath = pathArgument(layoutPath, &tooLong);
            // A path the framework cannot take whole is an error, never cut.
            if (tooLong) page->nProcErr = kErrPageGivenUp;
        }
        r.ocrMode = page->OCRMode;
        r.direction = direction;
        r.searchable = searchable;
        r.langA = langA;
        r.meta = page->bGetMeta ? 1 : 0;
        r.langB = langB;
        r.country = country;
        r.locale = locale;
        r.ocrPack = ocrPack_;
        r.resolution = page->Resolution;
        r.layoutInput = QFile::encodeName(page->layoutResFilePath);
        r.allTextInput = QFile::encodeName(page->allTextResFilePath);

        const int invoice = InvoiceOCRCheck(startFrom_, page->OCRSource, page->DocTypeStatus, page->OCRMode);
        result.nReceiptType = invoice == 2 ? 0 : invoice == 1 ? 2 : 1;

        // A page the scan has read already is not read again.
        const std::optional<KeptRecognition> reused =
            page->nProcErr == 0 ? reuseScannedRecognition(*page, direction, ocrPack_, ocrPath) : std::nullopt;
        // The language the scan judged, found through the page image's digest, is looked up while
        // the page is drawn, which does not need it.
        std::future<int32_t> judging = std::async([&, ask = page->nProcErr == 0 && !reused] {
            return ask ? scannedLanguage(*page, direction, ocrPack_) : 0;
        });

        QVIMG* image = nullptr;
        ImageDescriptionExHandle desc = nullptr;
        // The page of a PDF file that is read: stored contents name it in the file index; a confirmed
        // overhead page's side names there which side it is (1 face, 2 back), and its file holds that
        // side alone.
        const int filePage = startFrom_ == QLatin1String(kModeOsprey) ? 0 : page->nFileIndex;
        if (page->nProcErr == 0 && !reused && isPdfPath(page->imagePath)) {
            const QByteArray password = page->pdfPassword.toUtf8();
            QvPDFDocumentRef doc =
                QvPDFDocumentCreateWithPath(QFile::encodeName(page->imagePath).constData(),
                                            password.isEmpty() ? nullptr : password.constData());
            // A file that does not open, also one its password does not unlock, fails the page.
            if (doc == nullptr || filePage < 0 || filePage >= QvPDFDocumentGetNumberOfPages(doc)) {
                page->nProcErr = kErrPageGivenUp;
            } else {
                int depth = 0, hRes = 0, vRes = 0, width = 0, height = 0;
                QvPDFPageRef pdfPage = QvPDFDocumentGetPage(doc, filePage + 1);
                const int sized = pdfPage != nullptr ? QvSvcPDFGetPageSizeInfo(pdfPage, 0, &depth, &hRes,
                                                                               &vRes, &width, &height)
                                                     : kErrPageGivenUp;
                ImageDescriptionHandle_QueltPDFLib pdfDesc = nullptr;
                const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
                // The page in the 24-bit form the analysis takes, drawn straight into it.
                if (sized != 0) {
                    page->nProcErr = kErrPageGivenUp;
                } else if (pixels < kMaxPagePixels) {
                    page->nProcErr = pdfPageToRGBImage(doc, filePage, vRes, hRes, &image, &pdfDesc);
                } else if (hRes < 301 || vRes < 301 ||
                           uint64_t(width) * 300 / uint64_t(hRes) *
                                   (uint64_t(height) * 300 / uint64_t(hRes)) >
                               kMaxPagePixels - 1) {
                    page->nProcErr = kErrPageGivenUp;
                } else {
                    page->nProcErr = pdfPageToRGBImage(doc, filePage, vRes, hRes, &image, &pdfDesc);
                    if (page->nProcErr != 0 || pdfDesc == nullptr) page->nProcErr = kErrPageGivenUp;
                }
                if (page->nProcErr == 0 && (image == nullptr || pdfDesc == nullptr))
                    page->nProcErr = kErrPageGivenUp;
                if (page->nProcErr == 0) {
                    // The size of the page's 32-bit bitmap.
                    const qint64 bytes = qint64((*pdfDesc)->dataSize);
                    if (checkOSVerion() && bytes >= checkSize * 1024 * 1024)
                        drawSmallImages(int(smallImages));
                    const int ph = (*pdfDesc)->hRes > 0 ? (*pdfDesc)->hRes : hRes;
                    const int pv = (*pdfDesc)->vRes > 0 ? (*pdfDesc)->vRes : vRes;
                    desc = newDescription(*image, ph, pv);
                    if (desc == nullptr) page->nProcErr = kErrPageGivenUp;
                }
                if (pdfDesc != nullptr) QvSvcPDFDisposeImageDescription(pdfDesc);
            }
            if (doc != nullptr) QvPDFDocumentRelease(doc);
        } else if (page->nProcErr == 0 && !reused) {
            KELVAIMG bitmap{};
            page->nProcErr = readJPGToColorImg(page->imagePath, &bitmap);
            if (page->nProcErr == 0) {
                page->nProcErr = bitmapToImage(bitmap, &image);
                if (page->nProcErr == 0) {
                    desc = newDescription(*image, bitmap.nXReso, bitmap.nYReso);
                    if (desc == nullptr) page->nProcErr = kErrPageGivenUp;
                }
            }
            std::free(bitmap.pData);
        }
        if (page->nProcErr == 0 && image != nullptr && image->nDepth == 32) to24BitRGB(image, desc);
        const int32_t scanJudged = judging.get();
        if (scanJudged != 0) r.langB = scanJudged;

        bool consumed = false;
        if (page->nProcErr == 0 && !reused && !started) {
            started = pipeline.init(*scanSettings_) == 0;
            if (!started) page->nProcErr = kErrPageGivenUp;
        }
        if (page->nProcErr == 0 && !reused) {
            page->nProcErr = int32_t(pipeline.analyzeMetaInfo(image, desc, r, &result));
            consumed = true;
        }
        if (!consumed) {
            if (image != nullptr) QvSvcDisposeQVIMG(image);
            if (desc != nullptr) QvSvcDisposeHandle(desc);
        }

        if (page->nProcErr == 0) {
            const int32_t judged = reused ? reused->language : scanJudged != 0 ? scanJudged : result.nLang;
            // A page whose text the scan read in the language it judged takes that language.
            const bool textJudged =
                page->searchableOCRLang == kAutomaticLanguage && (reused || scanJudged != 0);
            if ((page->OCRMode == 0 || page->OCRMode == 1) && (page->OCRLang == 99 || textJudged))
                page->nLang = page->OCRMode == 0 ? langFromFrameworkToDazu(judged)
                                                 : langFromFrameworkToDazuForCard(judged);
            else if (page->OCRMode == 2 && page->OCRLang == 1000)
                page->nLang = langFromFrameworkToDazuForReceipt(result.nLang);
            else
                page->nLang = page->OCRLang;
            if (page->OCRMode == 2) page->DocTypeStatus = result.nReceiptType == 2 ? 1 : 0;
            page->metaInfoPath = page->bGetMeta && QFileInfo::exists(metaPath) ? metaPath : QString("");
            if (QFileInfo::exists(ocrPath)) page->titleInfoPath = ocrPath;
            if (QFileInfo::exists(layoutPath)) page->layoutInfoPath = layoutPath;
            QString* titles[4] = {&page->titleRes1, &page->titleRes2, &page->titleRes3, &page->titleRes4};
            for (int i = 0; i < 4; ++i)
                if (reused)
                    *titles[i] = reused->titles[size_t(i)];
                else if (result.pTitle[i] != nullptr)
                    *titles[i] = QString::fromWCharArray(result.pTitle[i]);
            if (g_bLogOutEx == 3 && !page->metaInfoPath.isEmpty()) copyMetaFileToDesktop(page->metaInfoPath);
            page->dateYearRes = reused ? reused->year : result.nYear;
            page->dateMonthRes = reused ? reused->month : result.nMonth;
            page->dateDayRes = reused ? reused->day : result.nDay;
        }
        QcFreeImgProcRes(&result);
        result = QcImgProcRes{};
        if (page->nProcErr != 0) page->nProcErr = kErrPageGivenUp;
        page->nProcessTime = int32_t((getCurrentTimes() - start) / 1000);
        WriteNSLog("QvhImgProc ImgProcessTime = %d", page->nProcessTime);

        if (!tempFolder.isEmpty() && page->workingPath == tempFolder) {
            // The server's warm-up page: nothing is returned and nothing is left behind.
            for (const QString& f : {metaPath, ocrPath, layoutPath})
                QFile::remove(f);
            page->nProcErr = 0;
        } else {
            sendToLauncher(page->encodeData(), page->nFileIndex);
        }
        if (page->nProcErr != 0) {
            clearQueue();
            requireEnd(kEndCancel);
            break;
        }
        popFirst();
    }
    if (started) pipeline.reset();
    endRun();
}

namespace {

// The length of a 24-bit row of `width` pixels, rounded up to four bytes.
int32_t rgbRowBytes(int32_t width) {
    return (width * 3 + 3) / 4 * 4;
}

// The bytes that round each 24-bit row of `image` (a 32-bit framework image whose rows are being
// made 24-bit in place) up to four, as to24BitRGB leaves them: the bytes of the 32-bit copy at their
// place, which no earlier row has written over; `copiedByte(row, column)` gives the copy's bytes.
// The image is then 24-bit.
template <typename CopiedByte> void finishRGBRows(QVIMG* image, CopiedByte copiedByte) {
    const int32_t rowBytes = rgbRowBytes(image->nWidth);
    const size_t copyBPL = size_t(image->nBPL);
    for (int32_t y = 0; y < image->nHeight; ++y)
        for (int32_t k = image->nWidth * 3; k < rowBytes; ++k) {
            const size_t at = size_t(y) * size_t(rowBytes) + size_t(k);
            image->pData[at] = copiedByte(at / copyBPL, at % copyBPL);
        }
    image->nDepth = 24;
    image->nBPL = rowBytes;
    image->nSize = rowBytes * image->nHeight;
}

} // namespace

int QvhImgProcClient::bitmapToRGBImage(const KELVAIMG& record, QVIMG** out) {
    QVRect rect{0, 0, record.nHeight, record.nWidth};
    if (record.nDepth != 32 || record.pData == nullptr || record.nLineBytes < record.nWidth * 4 ||
        CreateNewQVIMGPtr(out, &rect, 32) != 0 || *out == nullptr)
        return kErrPageGivenUp;
    QVIMG* image = *out;
    const int32_t copyRows = std::min(image->nHeight, record.nHeight);
    const size_t copyBytes = size_t(std::min(image->nBPL, record.nLineBytes));
    const int32_t rowBytes = rgbRowBytes(image->nWidth);
    for (int32_t y = 0; y < image->nHeight; ++y) {
        uint8_t* to = image->pData + size_t(y) * size_t(rowBytes);
        if (y < copyRows) {
            const uint8_t* from = record.pData + size_t(y) * size_t(record.nLineBytes);
            for (int32_t x = 0; x < image->nWidth; ++x) {
                to[x * 3] = from[x * 4 + 1];
                to[x * 3 + 1] = from[x * 4 + 2];
                to[x * 3 + 2] = from[x * 4 + 3];
            }
        } else {
            std::memset(to, 0, size_t(image->nWidth) * 3);
        }
    }
    finishRGBRows(image, [&](size_t row, size_t column) -> uint8_t {
        return row < size_t(copyRows) && column < copyBytes
                   ? record.pData[row * size_t(record.nLineBytes) + column]
                   : 0;
    });
    return 0;
}

int QvhImgProcClient::pdfPageToRGBImage(QvPDFDocumentRef doc, int pageIndex, int vRes, int hRes, QVIMG** out,
                                        ImageDescriptionHandle_QueltPDFLib* desc) {
    *out = nullptr;
    // The page is drawn into the 24-bit rows of a 32-bit image, whose layout the rounding bytes
    // are taken from.
    auto rows = [](int width, int height, size_t* rowBytes, void* context) -> unsigned char* {
        auto** image = static_cast<QVIMG**>(context);
        QVRect rect{0, 0, height, width};
        if (CreateNewQVIMGPtr(image, &rect, 32) != 0 || *image == nullptr) {
            *image = nullptr;
            return nullptr;
        }
        *rowBytes = size_t(rgbRowBytes(width));
        return (*image)->pData;
    };
    int drawnWidth = 0, drawnHeight = 0;
    const int rc =
        QvSvcPDFDrawColorPageRGB(doc, pageIndex, vRes, hRes, rows, out, &drawnWidth, &drawnHeight, desc);
    if (rc != 0) {
        if (*out != nullptr) QvSvcDisposeQVIMG(*out);
        *out = nullptr;
        return rc;
    }
    QVIMG* image = *out;
    // The bitmap's rows: the pixels (the unused byte, then red, green and blue) and zeros to 16
    // bytes, the length of the image's 32-bit rows. The unused byte is 0 where the page is drawn and
    // 0xFF in the white fill beyond.
    const size_t width = size_t(image->nWidth), rowBytes = size_t(rgbRowBytes(image->nWidth));
    finishRGBRows(image, [&](size_t row, size_t column) -> uint8_t {
        const size_t x = column / 4, component = column % 4;
        if (x >= width) return 0;
        if (component == 0) return row < size_t(drawnHeight) && x < size_t(drawnWidth) ? 0 : 0xFF;
        return image->pData[row * rowBytes + x * 3 + component - 1];
    });
    return 0;
}

void QvhImgProcClient::to24BitRGB(QVIMG* image, ImageDescriptionExHandle desc) {
    // Each pixel keeps bytes 1, 2 and 3 of its four; rows are rounded up to four bytes.
    const int32_t rowBytes = rgbRowBytes(image->nWidth);
    for (int32_t y = 0; y < image->nHeight; ++y) {
        const uint8_t* in = image->pData + size_t(y) * size_t(image->nBPL);
        uint8_t* out = image->pData + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < image->nWidth; ++x) {
            const uint8_t px[3] = {in[x * 4 + 1], in[x * 4 + 2], in[x * 4 + 3]};
            std::memcpy(out + x * 3, px, 3);
        }
    }
    image->nDepth = 24;
    image->nBPL = rowBytes;
    image->nSize = rowBytes * image->nHeight;
    (*desc)->depth = 24;
    (*desc)->dataSize = image->nSize;
}

void QvhImgProcClient::copyMetaFileToDesktop(const QString& metaPath) {
    const QString folder =
        QFile::decodeName(qv::paths::homeDir().c_str()) + QStringLiteral("/Desktop/tsv/tsv_メタ抽出");
    if (!QDir().mkpath(folder)) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int k = 0; k <= 9999; ++k) {
        const QString target = folder + u'/' + stamp + QString::asprintf("%.4d.tsv", k);
        if (QFileInfo::exists(target)) continue;
        QFile::copy(metaPath, target);
        return;
    }
}

} // namespace qvh
