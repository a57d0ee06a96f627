/*
 * Turns scan settings into the imaging framework's configuration, then crops sheet images along
 * stored corners and writes them as PDF or JPEG. construct must succeed first: it fills the
 * settings members and m_pImageParams, which the later steps read, and starts the framework. A
 * sheet record then goes through DoImageCropProcessSingle, which decodes the source, has the
 * framework correct it and passes the result to saveImageToFile; the paths of the new files end up
 * in the record. getSinglePointsFromSpecArea is a separate route that searches a marked area for
 * corners and writes no image.
 */
#include "QVImageCropProcess.h"

#include "QVMCCropPlist.h"
#include "QVMCUtilities.h"

#include "QvSvcImgFrmwk/QvSvcPipeline.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/plist/QtPlist.h"
#include "qvh/ScanSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>

namespace qv::multicrop {

int32_t g_iLangId = 1;
int32_t g_iOCRopenMode = 1;
// Read once, when construct builds the global parameters; a later change does not reach a
// framework already started.
bool g_bHasSSE2 = false;

namespace {

// Status of getFileName when the plain name and the 100000 numbered ones are taken.
constexpr int32_t kNoFreeName = -4960;

// Taking the array by reference keeps its size known to sizeof. A path longer than 259 bytes is
// cut, and the result ends in a zero byte either way.
void copyPath(char (&out)[260], const QString& path) {
    std::snprintf(out, sizeof out, "%s", path.toUtf8().constData());
}

// Two-digit padding keeps the fields in fixed places, so stamps sort by time. The resolution is
// one second, which is why getFileName adds a number when a name is taken.
QString stamp(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%d%.2d%.2d%.2d%.2d%.2d", d.year(), d.month(), d.day(), h.hour(), h.minute(),
                             h.second());
}

// The result points into s and lasts no longer than s. It is null for modes above 4 and for a mode
// whose block is absent.
const qvh::ImageParam* blockForDocumentMode(const qvh::ScanSettingPlist& s, uint32_t mode) {
    const std::optional<qvh::ImageParam>* block = nullptr;
    switch (mode) {
    case 0:
    case 1:
        block = &s.imageStructDocument;
        break;
    case 2:
        block = &s.imageStructCard;
        break;
    case 3:
        block = &s.imageStructReceipt;
        break;
    case 4:
        block = &s.imageStructPhoto;
        break;
    default:
        return nullptr;
    }
    return *block ? &**block : nullptr;
}

// These device types get their own rules for bNotUnite and bA3AutoMerge in CreateImageParams.
bool isOspreyFamily(int32_t device) {
    return device == 16 || device == 17 || device == 23;
}

} // namespace

// ---- the sheet-image record ----

int32_t createSheetImage(const QString& source, const QString& crop, const QString& preview,
                         const QString& card, int32_t deviceType, uint8_t cropMode, double ulx, double uly,
                         double urx, double ury, double llx, double lly, double lrx, double lry,
                         SheetImage* record) {
    // Refused before the first write, so a rejected call leaves the record as it was.
    if (source.isEmpty() || !record) return kCropErrParam;
    record->sourceImage = source;
    record->cropImage = crop;
    record->previewImage = preview;
    record->cardModeImage = card;
    record->deviceType = deviceType;
    record->cropMode = cropMode;
    record->corners = std::make_unique<QvDigPos>();
    QvDigPos& p = *record->corners;
    p.bValid = 1;
    // Fractions are dropped towards zero: 12.9 becomes 12 and -0.9 becomes 0.
    p.topLeft = {int64_t(std::trunc(ulx)), int64_t(std::trunc(uly))};
    p.topRight = {int64_t(std::trunc(urx)), int64_t(std::trunc(ury))};
    // The parameters name the lower left corner before the lower right one, while the record is
    // filled around the sheet; keep the pairs matched by name.
    p.bottomRight = {int64_t(std::trunc(lrx)), int64_t(std::trunc(lry))};
    p.bottomLeft = {int64_t(std::trunc(llx)), int64_t(std::trunc(lly))};
    return 0;
}

// ---- PDF output ----

FreeSpaceFunction& volumeFreeBytes() {
    // Handed out by reference, so a caller can put another function in its place. This one counts
    // the blocks open to ordinary users and gives -1 when the folder cannot be queried.
    static FreeSpaceFunction f = [](const QString& folder) -> int64_t {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return -1;
        return int64_t(st.f_bavail) * int64_t(st.f_frsize);
    };
    return f;
}

// Builds a one-page PDF from the record's image. For kinds 0 and 1 the pixels are disposed once
// compressed and record->image becomes null, so the caller must take the pointer back from the
// record; a kind 2 image stays with the caller.
int32_t PDF_Create(PdfImage* record, int32_t compression, const QString& path, const char* creator) {
    if (!record || !record->desc || !*record->desc) return kCropErrParam;
    const ImageDescriptionEx desc = **record->desc;
    // A missing resolution counts as 72, which makes one pixel one point on the page.
    const int32_t hRes = desc.hRes > 0 ? desc.hRes : 72, vRes = desc.vRes > 0 ? desc.vRes : 72;
    QvImageRef image = nullptr;
    QvHandle data = nullptr;
    int64_t dataSize = 0;
    int width = 0, height = 0;
    // Frees whatever exists at the moment of the call, so each return after the compression has to
    // run it. The image goes first because it was made from the bytes in data.
    auto release = [&] {
        if (image) QvImageRelease(image);
        if (data) QvSvcDisposeHandle(data);
    };
    if (record->kind == 0 || record->kind == 1) {
        if (!record->image) return kCropErrParam;
        // The size is read now because the image is gone after the compression.
        width = record->image->nWidth, height = record->image->nHeight;
        if (const int32_t err = QvSvcCompressJPEG(record->image, record->desc, compression, 0, &data))
            return err;
        QvSvcDisposeQVIMG(record->image);
        record->image = nullptr;
        dataSize = int64_t(QvSvcGetHandleSize(data));
        // PNG data is not made by this editor: only the JPEG form reaches the page.
        image = record->kind == 0 ? QvImageCreateWithJPEGData(*data, size_t(dataSize)) : nullptr;
    } else if (record->kind == 2) {
        if (!record->image) return -50;
        width = record->image->nWidth, height = record->image->nHeight;
        // One-bit samples go to the page uncompressed, so the space check below uses their raw
        // size.
        dataSize = record->image->nSize;
        image = QvImageCreateWithSamples(width, height, 1, record->image->nBPL, record->image->pData);
    }
    if (!image) {
        release();
        return kCropErrParam;
    }
    // Whole points: 2480 pixels at 300 give 178560 / 300 = 595, not 595.2. The 64-bit product
    // cannot overflow for an int width.
    const double pageWidth = double(int64_t(width) * 72 / hRes),
                 pageHeight = double(int64_t(height) * 72 / vRes);
    // An empty path is no error, but kinds 0 and 1 have given up their pixels by now.
    if (path.isEmpty()) {
        release();
        return 0;
    }
    // The parent folder is asked because the file need not exist yet. An unset function and a
    // failed query both end as a parameter error.
    const int64_t free = volumeFreeBytes() ? volumeFreeBytes()(QFileInfo(path).absolutePath()) : -1;
    if (free < 0) {
        release();
        return kCropErrParam;
    }
    // The image data must fit with 5120 bytes to spare: 100000 bytes of data pass with 105120 free
    // and fail with 105119.
    if (free - 5120 < dataSize) {
        release();
        return kCropErrDiskFull;
    }
    QvPDFContextRef pdf = nullptr;
    // Each step runs only if the ones before it succeeded, so err holds the first failure.
    int32_t err = QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf);
    if (!err)
        err = QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, hRes, vRes,
                                         QvRect{0, 0, pageWidth, pageHeight});
    if (!err && creator) err = QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", creator);
    // An open context is saved even after an error, and a failed save is reported only when
    // nothing failed earlier.
    if (pdf) {
        char* kept = nullptr;
        const int32_t saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept);
        // The save can hand back the path of a further file; that file is deleted and the string
        // given back to the library.
        if (kept) {
            QFile::remove(QFile::decodeName(kept));
            QvSvcPDFFreeData(kept);
        }
        if (!err) err = saved;
        // A PDF that failed on the way is not left behind under the requested name.
        if (err) QFile::remove(path);
    }
    release();
    return err;
}

// ---- tables ----

void paperSizeForCode(uint32_t code, int32_t deviceType, double* width, double* height) {
    // Sizes are in millimetres, given as width and height for device types from 40 up. Lower types
    // get them swapped: code 1 is 297 x 210 for type 40 and 210 x 297 for type 16. An unknown code
    // gives 0 x 0.
    struct Size {
        uint32_t code;
        double w, h;
    } static const sizes[] = {{1, 297, 210},      {2, 257, 182}, {3, 279.4, 216}, {4, 355.6, 216},
                              {5, 210, 148},      {6, 364, 257}, {7, 182, 128},   {13, 148, 105},
                              {52, 148, 100},     {53, 90, 55},  {32822, 55, 90}, {32823, 420, 297},
                              {32824, 432, 279.4}};
    double w = 0, h = 0;
    for (const Size& s : sizes)
        if (s.code == code) w = s.w, h = s.h;
    if (deviceType < 40) std::swap(w, h);
    if (width) *width = w;
    if (height) *height = h;
}

// Codes without a pair, such as 303, give 0. Receipt codes have their own table in langForReceipt.
int32_t langFromDazuToFramework(int32_t code) {
    struct Pair {
        int32_t from, to;
    } static const pairs[] = {{1, 8},     {2, 10},    {3, 9},     {4, 11},    {10, 1},    {11, 3},
                              {12, 2},    {13, 4},    {14, 5},    {15, 6},    {16, 7},    {17, 530},
                              {100, 100}, {200, 310}, {201, 320}, {202, 300}, {300, 590}, {301, 550},
                              {302, 540}, {304, 520}, {305, 560}, {306, 570}, {307, 510}, {308, 580},
                              {309, 600}, {310, 500}};
    for (const Pair& p : pairs)
        if (p.from == code) return p.to;
    return 0;
}

// Both arrays are indexed by code - 1001: code 1004 takes index 3, language 10 and country 3.
// Codes outside 1001 to 1016 give 0 for both, so a new code needs an entry in each array and a
// wider range check.
void langForReceipt(int32_t code, int32_t* lang, int32_t* country) {
    static const int32_t langs[16] = {1, 1, 2, 10, 2, 3, 4, 7, 1, 11, 5, 9, 1, 1, 8, 6};
    static const int32_t countries[16] = {1, 2, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 7, 8};
    const bool known = code >= 1001 && code <= 1016;
    if (lang) *lang = known ? langs[code - 1001] : 0;
    if (country) *country = known ? countries[code - 1001] : 0;
}

// ---- the process ----

QVImageCropProcess::QVImageCropProcess() = default;

// The framework is reset only if this object started it. The folder string is released regardless,
// since CreateImageParams may have set it before a later step failed.
QVImageCropProcess::~QVImageCropProcess() {
    if (m_bInitialised) QvSvcImgFrmwkReset(1);
    QvSvcReleaseURL(m_pImageParams.stCfgCommon.urlPreviewFolder);
}

// Without a block for the document mode, the format, m_bMukihosei and m_bOCRRun keep their former
// values, and the resolution is chosen for mode 0.
void QVImageCropProcess::takeSettings(const qvh::ScanSettingPlist& s, int32_t deviceType) {
    m_ucDeviceType = deviceType;
    int32_t resolutionMode = 0;
    if (const qvh::ImageParam* block = blockForDocumentMode(s, s.u32DocumentMode)) {
        m_iFormat = block->uiFileFormat;
        m_bMukihosei = block->uimukiHosei != 0;
        resolutionMode = block->uiResoMode;
        // Taken from the document block whichever mode is chosen, and false when that block is
        // absent.
        m_bOCRRun = s.imageStructDocument ? s.imageStructDocument->bSearchable : false;
    }
    m_bDarkMode = s.uiDarkMode != 0;
    nLCInfo = s.uiLocaleInfo;
    m_hRes = m_vRes = getMinRes(resolutionMode, deviceType);
}

// The order matters: CreateImageParams builds its paths from _workingFolder and picks sizes by
// m_ucDeviceType, so both are set before it runs.
int32_t QVImageCropProcess::construct(QVMCCropPlist& plist) {
    const QVariantMap& dict = plist.getDicPlist();
    if (!dict.isEmpty())
        _workingFolder = QFileInfo(dict.value(QStringLiteral("Scanned Settings")).toString()).path();
    const std::shared_ptr<qvh::ScanSettingPlist> settings = plist.getScamSettingPlist();
    if (!settings) return kCropErrParam;
    // A device type that is missing or not a number becomes 0.
    takeSettings(*settings,
                 int32_t(plist::variantAsInteger(dict.value(QStringLiteral("Device Type"))).value_or(0)));
    if (const int32_t err = CreateImageParams(&m_pImageParams, *settings)) return err;
    QVSVC_IMAGE_GLOBAL_PARAMS global{};
    if (const int32_t err = CreateSvcImgGlobalParams(&global, *settings)) return err;
    // The reset and the start take no handle of this object: the framework is shared by the whole
    // program, so constructing or destroying a second object also resets it for the first.
    QvSvcImgFrmwkReset(1);
    const int32_t err = int32_t(QvSvcImgFrmwkInit(&global, 0));
    m_bInitialised = err == 0;
    return err;
}

int32_t QVImageCropProcess::CreateImageParams(QVSVC_IMAGE_PARAMS_ALL* params,
                                              const qvh::ScanSettingPlist& s) {
    if (!params) return kCropErrParam;
    QVSVC_CFG_COMMON& c = params->stCfgCommon;
    // Modes 0 to 4 become -1 to 3, and higher ones become 4. compressionForKind later picks its
    // block by this value.
    c.u32DocKind = s.u32DocumentMode < 5 ? int32_t(s.u32DocumentMode) - 1 : 4;
    c.u32PageSizeCode = s.u32PageSize;
    // True only for a document or mode 0 job whose scan mode is 1, the value that fill below turns
    // into bDuplex.
    const bool documentScanMode1 = (s.u32DocumentMode == 0 || s.u32DocumentMode == 1) &&
                                   s.imageStructDocument && s.imageStructDocument->u8ScanMode == 1;
    // The setting counts from 1: 1 gives 0 and 2 gives 1. The special device types follow it only
    // in scan mode 1 of a document and otherwise get 1.
    c.bNotUnite = isOspreyFamily(m_ucDeviceType) ? (documentScanMode1 ? int32_t(s.uiA3ProcessMode) - 1 : 1)
                                                 : int32_t(s.uiA3ProcessMode) - 1;
    c.u32LocaleLang = langFromDazuToFramework(s.uiLocaleInfo);
    // Settings other than 0 and 1 leave u32StreakMode as it was.
    if (s.uiRemoveStreak == 0) c.u32StreakMode = 0;
    if (s.uiRemoveStreak == 1) c.u32StreakMode = 2;
    // Code 32770 takes the custom size, turned from inches into the millimetres of the table: 8.5
    // becomes 215.9. The custom height goes into the length.
    if (s.u32PageSize == 32770) {
        c.dPaperSizeLength = s.dCustomPaperSizeHeight * 25.4;
        c.dPaperSizeWidth = s.dCustomPaperSizeWidth * 25.4;
    } else {
        paperSizeForCode(s.u32PageSize, m_ucDeviceType, &c.dPaperSizeWidth, &c.dPaperSizeLength);
    }
    c.n32USMMode = 0;
    c.bDarkMode = s.uiDarkMode != 0;
    c.u32ContentsCorrect = s.u8ContentsCorrect;
    c.u32BookMode = s.uiBookMode;
    // Here a value other than 0 or 1 keeps the former flag, whereas the special device types below
    // get 0 for it.
    if (!isOspreyFamily(m_ucDeviceType)) {
        if (s.uiA3AutoMerge == 1) c.bA3AutoMerge = 1;
        if (s.uiA3AutoMerge == 0) c.bA3AutoMerge = 0;
    } else {
        c.bA3AutoMerge = documentScanMode1 && s.uiA3AutoMerge == 1 ? 1 : 0;
    }
    c.uiA3PageSizeComposit = s.uiA3PageSizeComposit;
    c.uiA3PageSizeCrop = s.uiA3PageSizeCrop;
    c.u32ColorBorderMode = 1;
    const QString folder = _workingFolder;
    // The process id gives each running program its own preview folder.
    const QString preview =
        folder + QStringLiteral("/PreviewImage/%1").arg(QCoreApplication::applicationPid());
    if (!folder.isEmpty()) QDir().mkpath(preview);
    // The parameters own this string. The former one is released first, so that a repeated call
    // does not leak it.
    QvSvcReleaseURL(c.urlPreviewFolder);
    c.urlPreviewFolder = strdup(preview.toUtf8().constData());
    copyPath(c.szFaceOcrRetFile, folder + QStringLiteral("/FaceOcrRetFile.tsv"));
    copyPath(c.szFaceMetaInfoFile, folder + QStringLiteral("/FaceMetaInfoFile.tsv"));
    copyPath(c.szBackOcrRetFile, folder + QStringLiteral("/BackOcrRetFile.tsv"));
    copyPath(c.szBackMetaInfoFile, folder + QStringLiteral("/BackMetaInfoFile.tsv"));

    // Copies one settings block into the framework's form. An absent block leaves the target as it
    // was.
    auto fill = [&s](QVSVC_CFG_KIND& k, const std::optional<qvh::ImageParam>& from, bool photo,
                     bool receipt) {
        if (!from) return;
        const qvh::ImageParam& p = *from;
        k.uiResoMode = p.uiResoMode;
        k.ucColorMode = p.ucColorMode;
        k.bDuplex = p.u8ScanMode == 1;
        k.ucCompressQTbl = p.ucCompressQTbl;
        // -1 switches it off and leaves the mode alone; other values, 0 included, switch it on and
        // become the mode.
        if (p.uimukiHosei == -1) {
            k.bMukihosei = 0;
        } else {
            k.bMukihosei = 1;
            k.u8MukihoseiMode = uint8_t(p.uimukiHosei);
        }
        k.bBlankSkip = p.uiBlankSkip != 0;
        // The settings count formats from 1 and the framework from 0, so PDF, which is 1 in
        // getFileName, becomes 0.
        k.u8FileFormat = uint8_t(p.uiFileFormat - 1);
        k.bBleedThrough = p.uiBleedThrough != 0;
        k.bEscan = p.bEscan;
        // The || binds before the ?:, so photos and jobs without an application get 0, and the
        // rest get 1 for title settings 1 and 2.
        k.bGetMeta = photo || s.application.isEmpty() ? 0 : (p.uiGetTitle == 1 || p.uiGetTitle == 2);
        k.u32Searchable = p.bSearchable ? 2 : 0;
        k.u32SearchableOCRLang = langFromDazuToFramework(p.uiSearchableOCRLang);
        k.iOCRLang = langFromDazuToFramework(p.iOCRLang);
        // Must follow the two assignments above, as it replaces both. Receipt codes from 1001 to
        // 1016 are absent from the general language table, which would give 0.
        if (receipt) {
            int32_t lang = 0, country = 0;
            langForReceipt(p.uiSearchableOCRLang, &lang, &country);
            k.u32SearchableOCRLang = k.iOCRLang = lang;
            k.u32Country = country;
        }
        k.u8MojiKukiri = p.u8MojiKukiri;
        k.reserved = 0;
        k.bKatamuki = p.uiKatamukiHosei != 0;
        k.ucMonoLevel = p.ucMonoLevel;
        k.u32FileSplit = int32_t(p.u32FileSplit);
    };
    // The document block serves both the document and the auto kind.
    fill(params->stCfgDocument, s.imageStructDocument, false, false);
    fill(params->stCfgAuto, s.imageStructDocument, false, false);
    fill(params->stCfgPhoto, s.imageStructPhoto, true, false);
    fill(params->stCfgCard, s.imageStructCard, false, false);
    fill(params->stCfgReceipt, s.imageStructReceipt, false, true);
    return 0;
}

int32_t QVImageCropProcess::CreateSvcImgGlobalParams(QVSVC_IMAGE_GLOBAL_PARAMS* g,
                                                     const qvh::ScanSettingPlist& s) {
    if (!g) return kCropErrParam;
    *g = QVSVC_IMAGE_GLOBAL_PARAMS{};
    g->ucHardWareType = s.u8DeviceType;
    // The gamma tables are left to the framework, which loads the ones still missing at start.
    g->bQTThreadSafe = 1;
    g->LANG_ID = s.langID;
    g->bHasAltiVec = 0;
    g->bHasSSE2 = g_bHasSSE2 ? 1 : 0;
    g->nBestDepthFunction = uint8_t(s.bestDepthFunction);
    g->nLongPaperCrop = s.longPaperCrop == 1;
    // Bit 1 switches logging on and a second bit follows the image mode: 3 for logImageMode 1, 5
    // for other values, and 0 with logging off.
    g->nLogMode = s.ulogMode == 1 ? (1u | (s.logImageMode == 1 ? 2u : 4u)) : 0u;
    std::snprintf(g->szCreatorName, sizeof g->szCreatorName, "%s",
                  GetCommentWithHardWareType(s.u8DeviceType));
    return 0;
}

// Meaningful only after CreateImageParams has set the kind and filled its block.
int32_t QVImageCropProcess::compressionForKind() const {
    return int32_t(QvSvcKindConfig(m_pImageParams, m_pImageParams.stCfgCommon.u32DocKind).ucCompressQTbl);
}

// An empty result has two meanings: status 0 when no temporary folder was given, kNoFreeName when
// the names ran out. Callers have to look at the status too.
QString QVImageCropProcess::getFileName(const QString& folder, bool isTempFolder, int32_t* status) const {
    if (status) *status = 0;
    if (!isTempFolder || folder.isEmpty()) return {};
    const QString base = folder + u'/' + stamp(now());
    const QString ext = m_iFormat == 1 ? QStringLiteral("pdf") : QStringLiteral("jpg");
    QString candidate = base + u'.' + ext;
    // For a stamp S the names tried are S.jpg, S000.jpg, S001.jpg and so on. The link test is
    // needed because exists() follows links and is false for one whose target is gone.
    for (int n = 0; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        if (n > 99999) {
            if (status) *status = kNoFreeName;
            return {};
        }
        candidate = base + QString::asprintf("%.3d.", n) + ext;
    }
    return candidate;
}

// Writes the image under a fresh name in the results folder. A return of 0 means no error rather
// than a file: with no working folder or image nothing is written, and sheet->cropImage changes
// only after a successful write.
int32_t QVImageCropProcess::saveImageToFile(QVIMG** image, ImageDescriptionExHandle desc, int32_t compression,
                                            SheetImage* sheet) {
    if (_workingFolder.isEmpty() || !image || !*image) return 0;
    const QString results = _workingFolder + QStringLiteral("/TemporaryItems/ResultFiles");
    if (!QDir().mkpath(results)) return 0;
    int32_t status = 0;
    const QString path = getFileName(results, true, &status);
    if (path.isEmpty()) return status;
    const char* comment = GetCommentWithHardWareType(sheet->deviceType);
    int32_t err = 0;
    if (m_iFormat == 1) {
        // One-bit images go in uncompressed as kind 2, other depths as JPEG, kind 0.
        PdfImage record{uint16_t((*image)->nDepth == 1 ? 2 : 0), *image, desc};
        err = PDF_Create(&record, compression, path, comment);
        *image = record.image; // null once the compression step disposed it
    } else {
        QvHandle jpeg = nullptr;
        err = QvSvcCompressJPEG(*image, desc, compression, 0, &jpeg);
        if (!err) {
            QvURLRef url = strdup(QFile::encodeName(path).constData());
            err = QvSvcSaveJPEGImgFile(&jpeg, uint32_t(QvSvcGetHandleSize(jpeg)), 0, &url, comment);
            QvSvcReleaseURL(url);
        }
        // The save gets the handle by address, so it is tested again here; this also covers a
        // failed save.
        if (jpeg) QvSvcDisposeHandle(jpeg);
    }
    if (!err) sheet->cropImage = path;
    return err;
}

// Decodes a scan file for the two entry points below. The resolution in the description is
// overwritten with the one takeSettings chose, so construct has to come first.
int32_t QVImageCropProcess::CreateQVImage(const QString& path, QVIMG** image,
                                          ImageDescriptionExHandle* desc) const {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    if (const int32_t err = ReadScanTempFile(path, &data, &size)) return err;
    if (!data) return kCropErrParam;
    if (const int32_t err = QvSvcReadJPEG(data.get(), uint32_t(size), desc, image, compressionForKind()))
        return err;
    (**desc)->hRes = m_hRes;
    (**desc)->vRes = m_vRes;
    return 0;
}

// Searches the marked area of one picture for its corners. It works on a decoded copy, so the file
// itself is unchanged.
int32_t QVImageCropProcess::getSinglePointsFromSpecArea(const QString& imagePath, const KELVADIGPOS& marked,
                                                        KELVADIGPOS* found) {
    if (imagePath.isEmpty() || !found) return kCropErrParam;
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* image = nullptr;
    if (const int32_t err = CreateQVImage(imagePath, &image, &desc)) return err;
    int32_t err = 0;
    // Gamma is corrected before the search, except in dark mode, where the pixels go in as
    // scanned.
    if (!m_bDarkMode) err = QvSvcCreateGammaCorrectImage(image, desc, m_ucDeviceType, nullptr, nullptr);
    if (!err)
        err = int32_t(QvSvcDigGetPosAreaDir(image, desc, m_bDarkMode, &marked, found, m_bOCRRun, nLCInfo,
                                            m_bMukihosei));
    // Reached after success and failure alike, so the image and its description are freed on both
    // paths.
    QvSvcDisposeQVIMG(image);
    QvSvcDisposeHandle(desc);
    return err;
}

// Crops one sheet by the corners in its record, which createSheetImage sets up. The preview path,
// resolution and raw path are copied out of the framework's result before that result is freed.
int32_t QVImageCropProcess::DoImageCropProcessSingle(SheetImage* sheet) {
    if (!sheet || sheet->sourceImage.isEmpty() || !sheet->corners) return kCropErrParam;
    const int32_t compression = compressionForKind();
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* image = nullptr;
    if (const int32_t err = CreateQVImage(sheet->sourceImage, &image, &desc)) return err;

    const QString previewFolder = _workingFolder + QStringLiteral("/PreviewCropImage");
    QDir().mkpath(previewFolder);
    const QDateTime t = now();
    const QString cropped = previewFolder + QStringLiteral("/cropImage_") + stamp(t) + QStringLiteral(".jpg");
    // Leaves an empty file at the output path before the correction is told of it; the temporary
    // QFile closes at the end of the statement.
    QFile(cropped).open(QIODevice::WriteOnly);
    copyPath(m_pImageParams.stCfgCommon.szOutputPath, cropped);

    QvImgInfoEx* result = nullptr;
    // Crop modes 0 and 1 ask for correction kind 9, higher ones for kind 1.
    const uint8_t kind = sheet->cropMode < 2 ? 9 : 1;
    const int32_t err =
        int32_t(QvSvcImageCorrection(image, desc, &result, kind, sheet->corners.get(), &m_pImageParams));
    // A call without an error code but also without a result counts as a parameter error.
    if (err || !result) {
        QvSvcFreeImgInfoEx(result);
        return err ? err : kCropErrParam;
    }
    if (result->urlPreview) sheet->previewImage = QFile::decodeName(result->urlPreview);
    // The image pointer goes in by address: when the PDF path disposes the pixels it becomes null
    // in the result too, so freeing the result does not free them twice.
    const int32_t saved =
        result->pImage ? saveImageToFile(&result->pImage, result->hImage, compression, sheet) : kCropErrParam;
    if (!saved) {
        // The resolution reported by the processing wins if it is positive; otherwise the one in
        // the image description is used. On a failed save both members keep their former values.
        _nResolution = result->pImgProcRes && result->pImgProcRes->nResolution > 0
                           ? result->pImgProcRes->nResolution
                           : (**result->hImage).hRes;
        _rawImagePath = result->urlOutputFile ? QFile::decodeName(result->urlOutputFile) : QString();
    }
    QvSvcFreeImgInfoEx(result);
    return saved;
}

} // namespace qv::multicrop
