/*
 * Builds the parameter record that the framework takes for one page, translating the home
 * application's codes and the scan settings into the framework's values. getpImageParamAll clears
 * the record, works out the page's document type, and derives the joining and A3 merge flags from
 * it, the device and the settings. It then writes the result-file paths and fills one block of
 * settings per document kind. The small lookups before it scan constant tables and keep no state;
 * unknown codes fall back to 0 or 99. The page's type has to be settled before the merge rules,
 * which pick their settings by it.
 */
#include "ImageParamAssembly.h"

#include <QFile>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace qvh {
namespace {

// Home application code, framework code.
constexpr std::pair<int32_t, int32_t> kLanguages[] = {
    {1, 8},     {2, 10},    {3, 9},     {4, 11},    {10, 1},    {11, 3},    {12, 2},
    {13, 4},    {14, 5},    {15, 6},    {16, 7},    {17, 530},  {100, 100}, {200, 310},
    {201, 320}, {202, 300}, {300, 590}, {301, 550}, {302, 540}, {304, 520}, {305, 560},
    {306, 570}, {307, 510}, {308, 580}, {309, 600}, {310, 500}};

// Region code 1001 + index: receipt language, receipt country.
constexpr std::pair<int32_t, int32_t> kReceiptRegions[] = {
    {1, 1},  {1, 2},   {2, 2},  {10, 3}, {2, 4},  {3, 5},  {4, 6}, {7, 9},
    {1, 10}, {11, 11}, {5, 12}, {9, 13}, {1, 14}, {1, 15}, {8, 7}, {6, 8}};

struct PaperSize {
    uint32_t code;
    double width, length;
};
// Sizes are in millimetres. A size turned by a quarter has a code of its own: 53 is 55 x 90 and
// 32822 is 90 x 55.
constexpr PaperSize kPaperSizes[] = {{1, 210, 297},      {2, 182, 257}, {3, 216, 279.4}, {4, 216, 355.6},
                                     {5, 148, 210},      {6, 257, 364}, {7, 128, 182},   {13, 105, 148},
                                     {52, 100, 148},     {53, 55, 90},  {32822, 90, 55}, {32823, 297, 420},
                                     {32824, 279.4, 432}};

bool in(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

// The limit counts bytes of the encoded name, not characters, so a path with non-ASCII letters
// reaches it sooner. 259 bytes leave one for the terminating zero, which the memset supplies.
bool copyPath(char (&field)[260], const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.size() > 259) return false;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, native.constData(), size_t(native.size()));
    return true;
}

} // namespace

// Gives 0 for a code outside the table. Each code stands once on either side of the table, so a
// known code survives the trip to the framework and back.
int32_t langFromDazuToFramework(int32_t code) {
    for (const auto& [home, framework] : kLanguages)
        if (home == code) return framework;
    return 0;
}

int32_t langFromFrameworkToDazu(int32_t code) {
    for (const auto& [home, framework] : kLanguages)
        if (framework == code) return home;
    return 99;
}

int32_t langFromFrameworkToDazuForCard(int32_t code) {
    // The table knows higher framework codes too, such as 100 or 500; the range check turns those
    // into 99 here.
    return code >= 1 && code <= 11 ? langFromFrameworkToDazu(code) : 99;
}

void langForReceipt(int32_t regionCode, int32_t* outLang, int32_t* outCountry) {
    // The range must match the 16 table rows, since the code indexes them directly: 1003 reads row
    // 2 and gives language 2, country 2. Either output pointer may be null.
    const bool known = regionCode >= 1001 && regionCode <= 1016;
    if (outLang != nullptr) *outLang = known ? kReceiptRegions[regionCode - 1001].first : 0;
    if (outCountry != nullptr) *outCountry = known ? kReceiptRegions[regionCode - 1001].second : 0;
}

void paperSizeWidth(double* outWidth, double* outLength, uint32_t pageSizeCode, int deviceType) {
    *outWidth = 0;
    *outLength = 0;
    for (const PaperSize& p : kPaperSizes) {
        if (p.code != pageSizeCode) continue;
        // These devices take the size as tabled, with the length cut to whole millimetres: code 3
        // gives 216 x 279. The others take the sheet turned, with nothing cut: code 3 gives 279.4
        // x 216.
        if (deviceType < 40 || (deviceType >= 50 && deviceType <= 52)) {
            *outWidth = p.width;
            *outLength = double(int(p.length)); // whole millimetres
        } else {
            *outWidth = p.length;
            *outLength = p.width;
        }
        return;
    }
}

bool getpImageParamAll(const ScanSettingPlist& s, const QvhImagePageObject& page, const ParamContext& context,
                       QVSVC_IMAGE_PARAMS_ALL* out) {
    *out = QVSVC_IMAGE_PARAMS_ALL{};
    QVSVC_CFG_COMMON& c = out->stCfgCommon;
    const int device = s.u8DeviceType;
    const ImageParam document = s.imageParamForDocType(1);
    const QvhPageInfo face = page.pageInfoFace.value_or(QvhPageInfo());

    // The document type: the scan's mode, or in automatic mode the type already judged for the page.
    const uint32_t mode = s.u32DocumentMode;
    // Modes 1 to 4 become types 0 to 3 and higher modes become 4. Mode 0 gives -1, which stays
    // when the page has no judged type; a judged type is counted from 1 and is lowered likewise.
    int docType = mode <= 4 ? int(mode) - 1 : 4;
    if (mode == 0 && face.nDocType != 0) docType = face.nDocType - 1;
    c.u32DocKind = docType;
    c.u32MetaMode = 2;
    c.u32PageSizeCode = s.u32PageSize;

    const bool sheetFed = in(device, {16, 17, 18, 19, 23, 50, 51, 52});
    bool unite;
    if (sheetFed)
        unite = mode <= 1 && document.u8ScanMode == 1 && page.bUniteImage &&
                !(page.nCSTypeFace == 2 && page.nCSTypeBack == 2) && s.uiA3ProcessMode == 1;
    else
        unite = page.bUniteImage && page.nCSTypeFace == 1 && s.uiA3ProcessMode == 1;
    c.bNotUnite = unite ? 0 : 1;
    c.u32LocaleLang = langFromDazuToFramework(s.uiLocaleInfo);
    c.u32StreakMode = s.uiRemoveStreak == 1 ? 2 : 0;
    c.nFrontPlacement = page.nFrontPlacement;
    c.bBackFlip = page.bBackFlip ? 1 : 0;
    for (size_t i = 0; i < sizeof c.stOCRPack.flags; ++i)
        c.stOCRPack.flags[i] = context.ocrPack.flags[i] ? 1 : 0;
    c.bDarkMode = s.uiDarkMode != 0 ? 1 : 0;
    c.u32ContentsCorrect = s.u8ContentsCorrect;
    c.u32BookMode = s.uiBookMode;
    // A custom size is kept in inches: 8.5 becomes 215.9 mm. It is taken as given, without the
    // turning paperSizeWidth does for some devices.
    if (s.u32PageSize == 32770) {
        c.dPaperSizeLength = s.dCustomPaperSizeHeight * 25.4;
        c.dPaperSizeWidth = s.dCustomPaperSizeWidth * 25.4;
    } else {
        paperSizeWidth(&c.dPaperSizeWidth, &c.dPaperSizeLength, s.u32PageSize, device);
    }
    c.ulPaperLength = uint32_t(face.npaperLength);
    // Uniting joins a carrier sheet's two sides: the first half of a one-sided scanner's carrier
    // sheet, made into a page while it waits for its other half, has no back to join and is cut as a
    // page of its own.
    const bool twoSides = page.pageInfoBack && !page.pageInfoBack->rawImagePath.isEmpty();
    c.bUniteImage = page.bUniteImage && twoSides ? 1 : 0;

    // Automatic A3 merge.
    const bool mergeOn = s.uiA3AutoMerge == 1;
    // Settings count document types from 1 and docType from 0, hence the added 1: docType 2 reads
    // the settings of type 3, the receipt.
    auto typedScan = [&](int type) { return s.imageParamForDocType(type + 1).u8ScanMode == 1; };
    const bool kindWithScanMode = docType >= 1 && docType <= 3 && typedScan(docType);
    bool merge = false;
    if (in(device, {16, 17, 18, 19, 23, 50, 52})) {
        merge =
            mode <= 1 && document.u8ScanMode == 1 && mergeOn && !(device == 50 && page.nReadingMethod == 0);
        // A page of type 1 to 3 can merge by its own type's scan mode, even where the rule above
        // refused it for its mode. On device 17, mode 3 gives docType 2, so merging follows the
        // receipt settings.
        if (in(device, {17, 19, 50}) && mergeOn && kindWithScanMode)
            merge = !(device == 50 && page.nReadingMethod == 0);
    } else if (device == 51) {
        // Here the page's separation flag can ask for the merge without the automatic merge
        // setting. The later conditions only switch merging on, never off again.
        merge = mode <= 1 && document.u8ScanMode == 1 && page.bSeparationModeUnit;
        if (page.bSeparationModeUnit && kindWithScanMode) merge = true;
        if (context.startKind == QLatin1String("1") && mergeOn && s.uiForceA3AutoMerge >= 0 &&
            ((docType == 0 && document.u8ScanMode == 1) || kindWithScanMode))
            merge = true;
    } else {
        merge = mode <= 1 && mergeOn;
        if (device == 32 && mergeOn && s.uiForceA3AutoMerge >= 0 && docType >= 1 && docType <= 3)
            merge = true;
    }
    c.bA3AutoMerge = merge ? 1 : 0;
    // Only the reference is stored, so the caller must keep the folder alive for as long as the
    // record is used.
    c.urlPreviewFolder = context.previewFolder;

    const QString base = context.workingFolder + u'/';
    const QString index = context.indexText + QStringLiteral(".tsv");
    // Index text "3_1" gives "FaceOcrRetFile3_1.tsv" in the working folder. The first path that
    // does not fit ends the call with the record half filled, so it must not be used after false.
    if (!copyPath(c.szFaceOcrRetFile, base + QStringLiteral("FaceOcrRetFile") + index) ||
        !copyPath(c.szBackOcrRetFile, base + QStringLiteral("BackOcrRetFile") + index) ||
        !copyPath(c.szFaceLayoutRetFile, base + QStringLiteral("FaceLayoutRetFile") + index) ||
        !copyPath(c.szBackLayoutRetFile, base + QStringLiteral("BackLayoutRetFile") + index) ||
        !copyPath(c.szFaceMetaInfoFile, base + QStringLiteral("FaceMetaInfoFile") + index) ||
        !copyPath(c.szBackMetaInfoFile, base + QStringLiteral("BackMetaInfoFile") + index))
        return false;

    c.nSeparationMode = page.nSeparationMode == 2 ? 1 : 0;
    c.uiA3PageSizeComposit = s.uiA3PageSizeComposit;
    c.uiA3PageSizeCrop = s.uiA3PageSizeCrop;
    c.bMultiFeedForAutoMerge = in(device, {17, 18, 19, 51, 52}) ? page.bMultiFeedForAutoMerge : -1;
    c.nReadingMethod = device == 50 ? page.nReadingMethod : 0;
    c.nCSTypeFace = page.nCSTypeFace;
    c.nCSTypeBack = page.nCSTypeBack;
    c.uiDeviceSmoothON = device == 50 && s.uiDeviceSmoothON != 0 ? 1 : 0;
    c.bHybridOCR = 0;
    c.uiPaperTiltCorrectionPaper = s.uiPaperTiltCorrectionPaper != 0 ? 1 : 0;
    int force = s.uiForceA3AutoMerge;
    // Values 2 and 3 change places. The else matters: with two separate tests, 2 would become 3
    // and then 2 again.
    if (force == 2)
        force = 3;
    else if (force == 3)
        force = 2;
    // Device 50 also has 0 and 1 exchanged; negative values pass unchanged.
    if (device == 50 && (force == 0 || force == 1)) force = 1 - force;
    c.uiForceA3AutoMerge = force;

    // Titles and meta information are not read on the overhead scanner in these two cases.
    const bool metaBlocked = device == 40 && (s.uiPaperType == 0 || s.nConfirmMode == 1);
    // Fills one kind's block from the settings of `type`, counted from 1: 1 document, 2 card, 3
    // receipt, 4 photo.
    auto block = [&](int type, QVSVC_CFG_KIND* k) {
        const ImageParam& p = s.imageParamForDocType(type);
        k->uiResoMode = p.uiResoMode;
        k->ucColorMode = p.ucColorMode;
        k->bDuplex = p.u8ScanMode == 1 ? 1 : 0;
        k->ucCompressQTbl = p.ucCompressQTbl;
        k->bMukihosei = p.uimukiHosei == -1 ? 0 : 1;
        k->u8MukihoseiMode = uint8_t(p.uimukiHosei);
        // A manual rotation on the page overrides the setting for every kind. As in the setting,
        // -1 means no correction, and the mode byte then holds 255.
        if (page.nManualRotation != 0) {
            k->bMukihosei = page.nManualRotation == -1 ? 0 : 1;
            k->u8MukihoseiMode = uint8_t(page.nManualRotation & 0xFF);
        }
        k->bBlankSkip = p.uiBlankSkip != 0 ? 1 : 0;
        k->u8FileFormat = uint8_t(p.uiFileFormat - 1);
        k->bBleedThrough = p.uiBleedThrough != 0 ? 1 : 0;
        k->bEscan = p.bEscan ? 1 : 0;
        const bool photo = type == 4;
        // OCR language 9999 turns meta information off for that kind even when the settings force
        // it.
        const bool forced = !metaBlocked && s.bForceGetMetaInfo && p.iOCRLang != 9999;
        k->bGetMeta = !photo && forced ? 1 : 0;
        if (type == 3 && forced && (p.uiGetTitle == 3 || p.uiGetTitle == 4)) k->bGetMeta = 0;
        // Must follow the test above: on device 51 with u8AEDevice 1 it restores the meta
        // information that title setting 3 or 4 has just switched off.
        if (type == 3 && forced && s.u8AEDevice == 1 && device == 51) k->bGetMeta = 1;
        // The overhead scanner's block does not apply to photos, which stay searchable when their
        // settings ask for it.
        k->u32Searchable = p.bSearchable && (photo || !metaBlocked) ? 2 : 0;
        // A receipt's language setting is a region code, so one value yields both the language and
        // the country; 1005 gives language 2 and country 4. The other kinds leave the country at
        // 0.
        if (type == 3) {
            int32_t lang = 0, country = 0;
            langForReceipt(p.uiSearchableOCRLang, &lang, &country);
            k->u32SearchableOCRLang = lang;
            k->iOCRLang = lang;
            k->u32Country = country;
        } else {
            k->u32SearchableOCRLang = langFromDazuToFramework(p.uiSearchableOCRLang);
            k->iOCRLang = langFromDazuToFramework(p.iOCRLang);
        }
        k->ucMonoLevel = p.ucMonoLevel;
        k->u8MojiKukiri = p.u8MojiKukiri;
        k->bKatamuki = p.uiKatamukiHosei != 0 ? 1 : 0;
        k->u32FileSplit = p.u32FileSplit;
        // Only the photo block gets these corrections; in the others they keep the zeros of the
        // cleared record.
        if (photo) {
            k->bRedEyeCorrection = p.bRedEyeCorrection ? 1 : 0;
            k->bFadingCorrection = p.bFadingCorrection ? 1 : 0;
            k->bAutomationCorrection = p.bAutomationCorrection ? 1 : 0;
        }
    };
    block(1, &out->stCfgDocument);
    block(4, &out->stCfgPhoto);
    block(3, &out->stCfgReceipt);
    block(2, &out->stCfgCard);
    // The automatic block has no settings of its own and takes the document's.
    block(1, &out->stCfgAuto);
    return true;
}

} // namespace qvh
