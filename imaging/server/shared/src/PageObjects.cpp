#include "qvh/PageObjects.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/OCRSettings.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <cstring>

namespace qvh {
namespace {

// Typed reads of an archive's values: an absent key or one of another kind reads as 0, false or none.
int32_t readInt(const QVariantMap& m, const char* key) {
    return int32_t(qv::plist::variantAsInteger(m.value(QLatin1String(key))).value_or(0));
}
bool readBool(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsBool(m.value(QLatin1String(key))).value_or(false);
}
QString readString(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
std::optional<QByteArray> readData(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}
std::optional<QVariantMap> readDict(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
// An object field without an object is left out.
void putString(QVariantMap& m, const char* key, const QString& value) {
    if (!value.isNull()) m.insert(QLatin1String(key), value);
}

const QStringList& pageTypes() {
    static const QStringList types{QLatin1String(kImagePageObjectType), QLatin1String(kOCRPageObjectType)};
    return types;
}

} // namespace

// ---- QvhPageInfo ----

QvhPageInfo QvhPageInfo::fromDictionary(const QVariantMap& d) {
    QvhPageInfo p;
    p.rawImagePath = readString(d, "Raw Image Path");
    if (auto v = readData(d, "Crop Position Info")) p.CropInfo = *v, p.hasCropInfo = true;
    p.npaperLength = readInt(d, "Paper Length");
    if (auto v = readDict(d, "Image Params")) p.dictImageParams = *v, p.hasImageParams = true;
    p.OCRResult = readString(d, "OCR Result");
    p.LayoutResult = readString(d, "Layout Result");
    p.nDocType = readInt(d, "Document Type");
    p.nReceiptType = readInt(d, "Receipt Type");
    p.nFileFormat = readInt(d, "File Format");
    p.bBlankPage = readBool(d, "Blank Page");
    p.nColorMode = readInt(d, "Color Mode");
    p.nOCRLang = readInt(d, "OCR Language");
    p.nRotateDir = readInt(d, "Rotate Direction");
    p.cropImagePath = readString(d, "Crop Image Path");
    p.previewImagePath = readString(d, "Preview Image Path");
    p.nA3UniteOrder = readInt(d, "A3UniteOrder");
    p.nRemoveStreakError = readInt(d, "Remove Streak Reeor");
    p.titleRes1 = readString(d, "Title Res1");
    p.titleRes2 = readString(d, "Title Res2");
    p.titleRes3 = readString(d, "Title Res3");
    p.titleRes4 = readString(d, "Title Res4");
    p.dateYearRes = readInt(d, "Date Year Res");
    p.dateMonthRes = readInt(d, "Date Month Res");
    p.dateDayRes = readInt(d, "Date Day Res");
    if (auto v = readData(d, "Title Card Res")) p.titleCardRes = *v, p.hasTitleCardRes = true;
    if (auto v = readData(d, "Title Receipt Res")) p.titleReceiptRes = *v, p.hasTitleReceiptRes = true;
    p.outResolution = readInt(d, "Out Resolution");
    p.originalRawPath = readString(d, "Original Raw Path");
    p.bookModelInfo = readString(d, "Book Model Info");
    return p;
}

QVariantMap QvhPageInfo::dictPageInfo() const {
    QVariantMap d;
    putString(d, "Raw Image Path", rawImagePath);
    if (hasCropInfo) d.insert("Crop Position Info", CropInfo);
    d.insert("Paper Length", qint64(npaperLength));
    if (hasImageParams) d.insert("Image Params", dictImageParams);
    putString(d, "OCR Result", OCRResult);
    putString(d, "Layout Result", LayoutResult);
    d.insert("Document Type", qint64(nDocType));
    d.insert("Receipt Type", qint64(nReceiptType));
    d.insert("File Format", qint64(nFileFormat));
    d.insert("Blank Page", qint64(bBlankPage ? 1 : 0));
    d.insert("Color Mode", qint64(nColorMode));
    d.insert("OCR Language", qint64(nOCRLang));
    d.insert("Rotate Direction", qint64(nRotateDir));
    putString(d, "Crop Image Path", cropImagePath);
    putString(d, "Preview Image Path", previewImagePath);
    d.insert("A3UniteOrder", qint64(nA3UniteOrder));
    d.insert("Remove Streak Reeor", qint64(nRemoveStreakError));
    putString(d, "Title Res1", titleRes1);
    putString(d, "Title Res2", titleRes2);
    putString(d, "Title Res3", titleRes3);
    putString(d, "Title Res4", titleRes4);
    d.insert("Date Year Res", qint64(dateYearRes));
    d.insert("Date Month Res", qint64(dateMonthRes));
    d.insert("Date Day Res", qint64(dateDayRes));
    if (hasTitleCardRes) d.insert("Title Card Res", titleCardRes);
    if (hasTitleReceiptRes) d.insert("Title Receipt Res", titleReceiptRes);
    d.insert("Out Resolution", qint64(outResolution));
    putString(d, "Original Raw Path", originalRawPath);
    putString(d, "Book Model Info", bookModelInfo);
    return d;
}

// ---- QvhImagePageObject ----

QvhImagePageObject::QvhImagePageObject(Side s) : side(s), nSaveMFeed(s == Side::Server ? -1 : 0) {}

std::shared_ptr<QvhImagePageObject> QvhImagePageObject::initWithDataFromDazu(const QByteArray& data) {
    auto page = std::make_shared<QvhImagePageObject>(Side::Server);
    const std::optional<QVariantMap> m = unarchiveDictionary(data);
    if (!m) {
        page->bInitDataFlg = false;
        return page;
    }
    page->nFileIndex = readInt(*m, "FILEINDEX");
    page->nImageIndex = readInt(*m, "PAGEINDEX");
    page->bUniteImage = readBool(*m, "UNITEIMAGE");
    page->bIsA6CS = readBool(*m, "ISA6CS");
    page->nCSTypeFace = readInt(*m, "CSTYPEFACE");
    page->nCSTypeBack = readInt(*m, "CSTYPEBACK");
    page->nReadingMethod = readInt(*m, "READINGMETHOD");
    page->resolution = readInt(*m, "RESOLUTION");
    page->nSeparationMode = readInt(*m, "SEPARATIONMODE");
    page->bSeparationModeUnit = readBool(*m, "SEPARATIONMODEUNITE");
    page->npageType = readInt(*m, "PAGETYPE");
    const int32_t mfeed = readInt(*m, "MFEED");
    page->bMultiFeedForAutoMerge = mfeed;
    page->bMultiFeed = page->nSeparationMode != 2 && mfeed == 1;
    page->nDevError = readInt(*m, "DEVERROR");

    const std::optional<QVariantMap> params = readDict(*m, "IMAGEPARAMS");
    QvhPageInfo face;
    face.rawImagePath = readString(*m, "IMAGEPATHFACE");
    if (auto a3 = readDict(*m, "A3INFO")) face.nA3UniteOrder = readInt(*a3, "A3UNITEORDER");
    face.npaperLength = readInt(*m, "PAPERLENGTH");
    if (params) face.dictImageParams = *params, face.hasImageParams = true;
    page->pageInfoFace = face;

    const QString back = readString(*m, "IMAGEPATHBACK");
    if (!back.isEmpty()) {
        QvhPageInfo b;
        b.rawImagePath = back;
        b.npaperLength = face.npaperLength;
        if (params) b.dictImageParams = *params, b.hasImageParams = true;
        page->pageInfoBack = b;
    }
    return page;
}

QByteArray QvhImagePageObject::encodeData() const {
    QVariantMap m;
    m.insert("Object Type", qint64(0));
    m.insert("File Index", qint64(nFileIndex));
    m.insert("Image Index", qint64(nImageIndex));
    m.insert("Max Process Number", qint64(nMAXProcessNum));
    m.insert("Process Time", qint64(nProcessTime));
    m.insert("Page Type", qint64(npageType));
    m.insert("Crop Count", qint64(nCropCount));
    m.insert("Crop Index", qint64(nCropIndex));
    m.insert("Unite Image", bUniteImage);
    m.insert("Is A6 CS", bIsA6CS);
    m.insert("CS Type Face", qint64(nCSTypeFace));
    m.insert("CS Type Back", qint64(nCSTypeBack));
    m.insert("Reading Method", qint64(nReadingMethod));
    if (pageInfoFace) m.insert("Face Info", pageInfoFace->dictPageInfo());
    if (pageInfoBack) m.insert("Back Info", pageInfoBack->dictPageInfo());
    m.insert("Resolution", qint64(resolution));
    m.insert("Process Error", qint64(nProcErr));
    m.insert("MFeed", bMultiFeed);
    m.insert("MFeedForAutoMerge", qint64(bMultiFeedForAutoMerge));
    m.insert("Proc Mode", qint64(nProcMode));
    putString(m, "Title File Path", titleFilePath);
    m.insert("Save MFeed", qint64(nSaveMFeed));
    m.insert("Separation Mode", qint64(nSeparationMode));
    m.insert("Separation Mode Unite", bSeparationModeUnit);
    m.insert("Deveice Error", qint64(nDevError));
    m.insert("Wait State", qint64(nWaitState));
    m.insert("FrontPlaceMent", qint64(nFrontPlacement));
    m.insert("BackFlip", bBackFlip);
    m.insert("bLastObj", bLastObj);
    if (pKelvaDigPos)
        m.insert("KelvaDigPos",
                 QByteArray(reinterpret_cast<const char*>(pKelvaDigPos->data()), int(pKelvaDigPos->size())));
    putString(m, "Crop Info Path", strCropInfoPath);
    m.insert("bMultiCropOver", bMultiCropOver);
    if (side == Side::Server) m.insert("endFlag", qint64(endFlag));
    m.insert("nManualRotation", qint64(nManualRotation));
    return qv::plist::archiveRecord(QLatin1String(kImagePageObjectType), m);
}

std::shared_ptr<QvhImagePageObject> QvhImagePageObject::initWithData(const QByteArray& data, Side side) {
    auto page = std::make_shared<QvhImagePageObject>(side);
    const std::optional<QVariantMap> om =
        qv::plist::unarchiveRecord(data, QStringList{QLatin1String(kImagePageObjectType)});
    if (!om) {
        page->bInitDataFlg = false;
        return page;
    }
    const QVariantMap& m = *om;
    page->nFileIndex = readInt(m, "File Index");
    page->nImageIndex = readInt(m, "Image Index");
    page->nMAXProcessNum = readInt(m, "Max Process Number");
    page->nProcessTime = readInt(m, "Process Time");
    page->npageType = readInt(m, "Page Type");
    // Read as 32 bits and widened with the sign: -1 comes back as all bits set.
    page->nCropCount = uint64_t(int64_t(readInt(m, "Crop Count")));
    page->nCropIndex = readInt(m, "Crop Index");
    page->bUniteImage = readBool(m, "Unite Image");
    page->bIsA6CS = readBool(m, "Is A6 CS");
    page->nCSTypeFace = readInt(m, "CS Type Face");
    page->nCSTypeBack = readInt(m, "CS Type Back");
    page->nReadingMethod = readInt(m, "Reading Method");
    if (auto d = readDict(m, "Face Info")) page->pageInfoFace = QvhPageInfo::fromDictionary(*d);
    if (auto d = readDict(m, "Back Info")) page->pageInfoBack = QvhPageInfo::fromDictionary(*d);
    page->resolution = readInt(m, "Resolution");
    page->nProcErr = readInt(m, "Process Error");
    page->bMultiFeed = readBool(m, "MFeed");
    page->bMultiFeedForAutoMerge = readInt(m, "MFeedForAutoMerge");
    page->nProcMode = readInt(m, "Proc Mode");
    page->titleFilePath = readString(m, "Title File Path");
    page->nSaveMFeed = readInt(m, "Save MFeed");
    page->nSeparationMode = readInt(m, "Separation Mode");
    page->bSeparationModeUnit = readBool(m, "Separation Mode Unite");
    page->nDevError = readInt(m, "Deveice Error");
    page->nWaitState = readInt(m, "Wait State");
    page->nFrontPlacement = readInt(m, "FrontPlaceMent");
    page->bBackFlip = readBool(m, "BackFlip");
    page->bLastObj = readBool(m, "bLastObj");
    if (auto d = readData(m, "KelvaDigPos")) {
        if (!page->pKelvaDigPos) page->pKelvaDigPos = KelvaDigPos{};
        std::memcpy(page->pKelvaDigPos->data(), d->constData(), std::min<size_t>(d->size(), 64));
    }
    page->strCropInfoPath = readString(m, "Crop Info Path");
    page->bMultiCropOver = readBool(m, "bMultiCropOver");
    if (side == Side::Server) page->endFlag = readInt(m, "endFlag");
    page->nManualRotation = readInt(m, "nManualRotation");
    return page;
}

std::shared_ptr<QvhImagePageObject> QvhImagePageObject::copyByArchive() const {
    return initWithData(encodeData(), side);
}

// ---- QvhOCRPageObject ----

QByteArray QvhOCRPageObject::encodeData() const {
    QVariantMap m;
    m.insert("Object Type", qint64(1));
    m.insert("Contents Index", qint64(nContentsIndex));
    m.insert("File Index", qint64(nFileIndex));
    m.insert("Image Index", qint64(nImageIndex));
    m.insert("Max Process Number", qint64(nMAXProcessNum));
    putString(m, "Image Path", imagePath);
    putString(m, "Layout Res File Path", layoutResFilePath);
    putString(m, "AllText Res File Path", allTextResFilePath);
    m.insert("OCR Mode", qint64(OCRMode));
    m.insert("Searchable OCR Lang", qint64(searchableOCRLang));
    m.insert("OCR Lang", qint64(OCRLang));
    m.insert("Locale Info", qint64(localeInfo));
    m.insert("Resolution", qint64(Resolution));
    m.insert("bGetMeta", qint64(bGetMeta ? 1 : 0));
    m.insert("bSearchable", qint64(bSearchable ? 1 : 0));
    putString(m, "Working Path", workingPath);
    m.insert("Process Time", qint64(nProcessTime));
    m.insert("Process Error", qint64(nProcErr));
    m.insert("Lang", qint64(nLang));
    putString(m, "Title Info Path", titleInfoPath);
    putString(m, "Layout Info Path", layoutInfoPath);
    putString(m, "Meta Info Path", metaInfoPath);
    m.insert("OcrType", qint64(ocrType));
    m.insert("Searchable OCR", qint64(searchableOCR));
    m.insert("bLastObj", bLastObj);
    putString(m, "PDF Password", pdfPassword);
    putString(m, "Title Res1", titleRes1);
    putString(m, "Title Res2", titleRes2);
    putString(m, "Title Res3", titleRes3);
    putString(m, "Title Res4", titleRes4);
    m.insert("Date Year Res", qint64(dateYearRes));
    m.insert("Date Month Res", qint64(dateMonthRes));
    m.insert("Date Day Res", qint64(dateDayRes));
    m.insert("SeparationMode", qint64(nSeparationMode));
    m.insert("SeparationModeUnite", bSeparationModeUnit);
    m.insert("OCRSource", qint64(OCRSource));
    m.insert("DocTypeStatus", qint64(DocTypeStatus));
    return qv::plist::archiveRecord(QLatin1String(kOCRPageObjectType), m);
}

std::shared_ptr<QvhOCRPageObject> QvhOCRPageObject::initWithData(const QByteArray& data) {
    auto page = std::make_shared<QvhOCRPageObject>();
    const std::optional<QVariantMap> om =
        qv::plist::unarchiveRecord(data, QStringList{QLatin1String(kOCRPageObjectType)});
    if (!om) {
        page->bInitDataFlg = false;
        return page;
    }
    const QVariantMap& m = *om;
    page->nContentsIndex = readInt(m, "Contents Index");
    page->nFileIndex = readInt(m, "File Index");
    page->nImageIndex = readInt(m, "Image Index");
    page->nMAXProcessNum = readInt(m, "Max Process Number");
    page->imagePath = readString(m, "Image Path");
    page->layoutResFilePath = readString(m, "Layout Res File Path");
    page->allTextResFilePath = readString(m, "AllText Res File Path");
    page->OCRMode = readInt(m, "OCR Mode");
    page->searchableOCRLang = readInt(m, "Searchable OCR Lang");
    page->OCRLang = readInt(m, "OCR Lang");
    page->localeInfo = readInt(m, "Locale Info");
    page->Resolution = readInt(m, "Resolution");
    page->bGetMeta = readInt(m, "bGetMeta") != 0;
    page->bSearchable = readInt(m, "bSearchable") != 0;
    page->workingPath = readString(m, "Working Path");
    page->nProcessTime = readInt(m, "Process Time");
    page->nProcErr = readInt(m, "Process Error");
    page->nLang = readInt(m, "Lang");
    page->titleInfoPath = readString(m, "Title Info Path");
    page->layoutInfoPath = readString(m, "Layout Info Path");
    page->metaInfoPath = readString(m, "Meta Info Path");
    page->ocrType = readInt(m, "OcrType");
    page->searchableOCR = readInt(m, "Searchable OCR");
    page->bLastObj = readBool(m, "bLastObj");
    page->pdfPassword = readString(m, "PDF Password");
    page->titleRes1 = readString(m, "Title Res1");
    page->titleRes2 = readString(m, "Title Res2");
    page->titleRes3 = readString(m, "Title Res3");
    page->titleRes4 = readString(m, "Title Res4");
    page->dateYearRes = readInt(m, "Date Year Res");
    page->dateMonthRes = readInt(m, "Date Month Res");
    page->dateDayRes = readInt(m, "Date Day Res");
    page->nSeparationMode = readInt(m, "SeparationMode");
    page->bSeparationModeUnit = readBool(m, "SeparationModeUnite");
    page->OCRSource = readInt(m, "OCRSource");
    page->DocTypeStatus = readInt(m, "DocTypeStatus");
    return page;
}

std::shared_ptr<QvhOCRPageObject> QvhOCRPageObject::initWithImagePath(const QString& path, int32_t fileIndex,
                                                                      int32_t imageIndex,
                                                                      const QvhImgOCRSettings& s) {
    auto page = std::make_shared<QvhOCRPageObject>();
    page->imagePath = path;
    page->nFileIndex = fileIndex;
    page->nImageIndex = imageIndex;
    page->OCRMode = s.OCRMode;
    page->searchableOCRLang = s.searchableOCRLang;
    page->OCRLang = s.OCRLang;
    page->localeInfo = s.localeInfo;
    page->Resolution = s.Resolution;
    page->ocrType = s.ocrType;
    page->searchableOCR = s.searchableOCR;
    page->workingPath = s.workingPath;
    page->pdfPassword = s.pdfPassword;
    page->OCRSource = s.OCRSource;
    page->DocTypeStatus = s.DocTypeStatus;
    // Meta information is taken from the first page of a content only.
    page->bGetMeta = fileIndex == 0 && s.bGetMeta;
    return page;
}

int archivedObjectType(const QByteArray& data) {
    const std::optional<QVariantMap> m = qv::plist::unarchiveRecord(data, pageTypes());
    if (!m) return -1;
    return int(qv::plist::variantAsInteger(m->value("Object Type")).value_or(-1));
}

QByteArray archiveDictionary(const QVariantMap& dict) {
    return qv::plist::archiveRecord(QLatin1String(kDictionaryArchiveType), dict);
}

std::optional<QVariantMap> unarchiveDictionary(const QByteArray& data) {
    return qv::plist::unarchiveRecord(data, QStringList{QLatin1String(kDictionaryArchiveType)});
}

} // namespace qvh
