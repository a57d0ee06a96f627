// The crop process's settings from the scanner's properties and the scan's profile, the crop mode
// chosen afterwards, the scan type and the excellent resolution.

#include "CropSettings.h"
#include "ScanSettingsKeys.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Builds a property list by chained calls. Each call fills the next free slot and raises the count
// that is handed on with the list, so the properties keep the order in which a test names them.
struct Props {
    PropertyList list{};
    uint8_t count = 0;
    Props& byte(uint16_t id, uint8_t v) {
        list[count].id = id;
        list[count].value.set<uint8_t>(v);
        ++count;
        return *this;
    }
};

// The document type and the key of the profile group are separate arguments, so a test can store a
// group under a type that does not match docType and see whether it is still found.
QVariantMap settings(int docType, int type, std::initializer_list<std::pair<ProfileKey, int>> values,
                     int continueScan = 0) {
    QVariantMap group;
    for (const auto& [k, v] : values)
        group.insert(fkey(k), v);
    return {{pkey(kPcDocType), docType},
            {pkey(kPcContinueScan), continueScan},
            {getDocTypeKeyString(type), group}};
}

CropScanningSettings crop(const Props& p, int hw, const QVariantMap& s = {}) {
    CropSettingsInputs in;
    in.hardwareType = hw;
    return setScanningSettingsForQVCrop(p.list, p.count, s, in);
}

} // namespace

TEST(CropSettings, CompressionRatesAndScanModeFromTheProperties) {
    // The rates do not follow the quality in order: 0x10 gives 389, the higher 0x33 gives 788, and
    // 0xFF gives 0. They have to be looked up and cannot be scaled from the quality byte.
    const std::pair<uint8_t, int> rates[] = {{0x33, 788}, {0x66, 450}, {0xCC, 286}, {0xFF, 0}, {0x10, 389}};
    for (const auto& [quality, rate] : rates)
        EXPECT_EQ(crop(Props().byte(24, quality), 1).iCompressQTbl, rate) << int(quality);
    // The property is translated, not copied: 3 becomes scan mode 1, and 1 becomes scan mode 2.
    EXPECT_EQ(crop(Props().byte(1, 3), 1).iScanMode, 1);
    EXPECT_EQ(crop(Props().byte(1, 1), 1).iScanMode, 2);
    EXPECT_EQ(crop(Props().byte(11, 1), 1).iColorMode, 2);
    EXPECT_EQ(getCompressRateInfo().size(), 5);
}

// A book on the overhead scanner: its divide type picks the crop mode, its pre-correction the
// confirmation window, and it is not turned upright; a sheet-fed model ignores the corrections.
TEST(CropSettings, BookScansOfTheOverheadScannerAndOfOtherModels) {
    // One set of properties goes to both models, so every difference between the rows comes from
    // the hardware type. The crop mode is 3 on both; the window status, the corrections and the
    // upright flag change.
    Props book;
    book.byte(43, 2).byte(44, 1).byte(46, 1).byte(20, 3).byte(16, 1);
    struct Row {
        int hw, cropMode, confirmWindow, contentsCorrection, upright, bookPreCorrection;
    } rows[] = {{40, 3, 3, 1, 0, 1}, {1, 3, 0, 0, 1, 0}};
    for (const Row& r : rows) {
        const CropScanningSettings c = crop(book, r.hw);
        EXPECT_EQ(c.iCropModeForPlist, r.cropMode) << r.hw;
        EXPECT_EQ(c.iConfirmWindowStatus, r.confirmWindow) << r.hw;
        EXPECT_EQ(c.iDoContentsCorrection, r.contentsCorrection) << r.hw;
        EXPECT_EQ(c.iIsDoMukihosei, r.upright) << r.hw;
        EXPECT_EQ(c.iBookPreCorrection, r.bookPreCorrection) << r.hw;
    }
    // The multi-crop counterpart on model 40: the confirmation status is 2 where the book had 3,
    // and the contents correction is on again.
    Props multi;
    multi.byte(43, 1).byte(42, 1).byte(45, 1).byte(20, 1);
    const CropScanningSettings cut = crop(multi, 40);
    EXPECT_EQ(cut.iCropModeForPlist, 1);
    EXPECT_EQ(cut.iConfirmWindowStatus, 2);
    EXPECT_EQ(cut.iDoContentsCorrection, 1);
}

TEST(CropSettings, TheChosenCropModeResetsTheCorrections) {
    Props p;
    p.byte(43, 2).byte(44, 2).byte(42, 1).byte(20, 1).byte(46, 1);
    CropScanningSettings c = crop(p, 40);
    const CropScanningSettings before = c;
    // Mode 2 is neither of the two that the selection window hands over, 0 for multi-crop and 1
    // for book, so the settings stay as the properties made them.
    setCropModeForQVCrop(&c, 2);
    EXPECT_EQ(c.iCropModeForPlist, before.iCropModeForPlist) << "other modes change nothing";
    EXPECT_EQ(c.iBookPreCorrection, before.iBookPreCorrection);
    // The chosen mode is mapped to another number for the plist, 0 to 1 and 1 to 4, and exactly
    // one of the two pre-corrections is left on.
    setCropModeForQVCrop(&c, 0);
    EXPECT_EQ(c.iCropModeForPlist, 1);
    EXPECT_EQ(c.iMultiPreCorrection, 1);
    EXPECT_EQ(c.iBookPreCorrection, 0);
    EXPECT_EQ(c.iDoContentsCorrection, 1);
    // Choosing again works on settings the first choice has already changed: the book correction,
    // just cleared to 0, comes back as 1 and the multi correction goes.
    setCropModeForQVCrop(&c, 1);
    EXPECT_EQ(c.iCropModeForPlist, 4);
    EXPECT_EQ(c.iBookPreCorrection, 1);
    EXPECT_EQ(c.iMultiPreCorrection, 0);
}

TEST(CropSettings, SearchablePdfAndContinueScanFromTheProfile) {
    // The base case with the flag on. The checks after it each find a reason to switch it off
    // again: an office file format, document type 0, or property 21 set to 2 with this very
    // profile.
    EXPECT_EQ(crop(Props(), 1, settings(2, 2, {{kPfPDFSearchable, 1}})).iIsDoSearchablePDF, 1);
    EXPECT_EQ(
        crop(Props(), 1, settings(1, 1, {{kPfPDFSearchable, 1}, {kPfFileFormat, 7}})).iIsDoSearchablePDF, 0)
        << "an office format";
    EXPECT_EQ(crop(Props(), 1, settings(0, 1, {{kPfPDFSearchable, 1}})).iIsDoSearchablePDF, 0);
    EXPECT_EQ(crop(Props().byte(21, 2), 1, settings(2, 2, {{kPfPDFSearchable, 1}})).iIsDoSearchablePDF, 0);
    // On model 30 the continue flag goes to a field of its own and iContinueScan stays 0; on model
    // 1 the same profile sets iContinueScan.
    const CropScanningSettings mobile = crop(Props(), 30, settings(1, 1, {}, 1));
    EXPECT_EQ(mobile.iContinue4Finch, 1);
    EXPECT_EQ(mobile.iContinueScan, 0);
    EXPECT_EQ(crop(Props(), 1, settings(1, 1, {}, 1)).iContinueScan, 1);
}

TEST(CropSettings, ScanTypeAndExcellentResolution) {
    // The first argument is the hardware type and the second the last scan type. Model 1 keeps its
    // 3, while model 40 turns a 1 into 2, so the stored type cannot be used without asking the
    // model.
    EXPECT_EQ(getLastScanType(16, 0, 1), 1u) << "a Raven without a last scan type";
    EXPECT_EQ(getLastScanType(1, 3, 1), 3u);
    EXPECT_EQ(getLastScanType(30, 0, 1), 2u);
    EXPECT_EQ(getLastScanType(40, 1, 1), 2u);
    EXPECT_EQ(getLastScanType(51, 1, 2), 1u);
    EXPECT_TRUE(isResolutionBeExcellentForScan(settings(2, 2, {{kPfResolutions, 4}})));
    EXPECT_FALSE(isResolutionBeExcellentForScan(settings(1, 1, {{kPfResolutions, 3}})));
    // Document type 0 finds the group although it is stored under type 3. In the next check
    // document type 2 does not, as it looks under its own key, and the resolution 4 goes unseen.
    EXPECT_TRUE(isResolutionBeExcellentForScan(settings(0, 3, {{kPfResolutions, 4}}))) << "any type";
    EXPECT_FALSE(isResolutionBeExcellentForScan(settings(2, 3, {{kPfResolutions, 4}})));
}
