#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(Records, FreeImgProcResReleasesWhatIsSetAndIsRepeatable) {
    EXPECT_EQ(QcFreeImgProcRes(nullptr), -1);

    QcImgProcRes res{};
    res.pTitle[0] = static_cast<wchar_t*>(std::calloc(256, sizeof(wchar_t)));
    res.pTitle[3] = static_cast<wchar_t*>(std::calloc(256, sizeof(wchar_t)));
    res.nCardItemCount = 2;
    res.pCardItems = static_cast<QvFieldItem*>(std::calloc(2, sizeof(QvFieldItem)));
    res.pCardItems[0].pText = static_cast<wchar_t*>(std::calloc(4, sizeof(wchar_t)));
    res.nReceiptItemCount = 1;
    res.pReceiptItems = static_cast<QvFieldItem*>(std::calloc(1, sizeof(QvFieldItem)));
    res.pReceiptItems[0].pText = static_cast<wchar_t*>(std::calloc(4, sizeof(wchar_t)));
    res.detection.pBuffersA[1] = std::malloc(16);
    res.detection.pBuffersB[3] = std::malloc(16);
    res.nKind = 2;

    EXPECT_EQ(QcFreeImgProcRes(&res), 0);
    for (wchar_t* title : res.pTitle)
        EXPECT_EQ(title, nullptr);
    EXPECT_EQ(res.pCardItems, nullptr);
    EXPECT_EQ(res.nCardItemCount, 0);
    EXPECT_EQ(res.pReceiptItems, nullptr);
    EXPECT_EQ(res.nReceiptItemCount, 0);
    EXPECT_EQ(res.detection.pBuffersA[1], nullptr);
    EXPECT_EQ(res.detection.pBuffersB[3], nullptr);
    EXPECT_EQ(res.nKind, 2); // the record's other fields stay; its owner frees it
    // A second release finds nothing to free (ASan reports a double free otherwise).
    EXPECT_EQ(QcFreeImgProcRes(&res), 0);
}

TEST(Records, ImageParamConversionKeepsTheDestinationsTwoOwnFields) {
    ImageParamIC src{};
    std::memset(&src, 0x5A, sizeof src);
    src.dPaperSizeLength = 297.0;
    src.u8MukihoseiMode = 3;
    src.unnamed2[0] = 7;
    ImageParam dst{};
    dst.bContentsCorrect = 1;
    dst.u8DocUniteMode = 2;
    ImageParamIC2ImageParam(&src, &dst);
    EXPECT_EQ(dst.bContentsCorrect, 1);
    EXPECT_EQ(dst.u8DocUniteMode, 2);
    EXPECT_EQ(dst.dPaperSizeLength, 297.0);
    EXPECT_EQ(dst.u8MukihoseiMode, 3);
    EXPECT_EQ(dst.unnamed2[0], 7);
    EXPECT_EQ(dst.ucCompressQTbl, src.ucCompressQTbl);
    EXPECT_EQ(dst.unnamed4[1], src.unnamed4[1]);
}

TEST(Records, SheetImageFormsRoundTripAndLeaveTheLongFormsOwnFields) {
    SheetImg a{};
    a.lead[0] = 11;
    a.middle[1] = 22;
    a.nFaceStatus = 3;
    a.ulPaperLength = 4000;
    a.bDuplex = 1;
    SheetImgIC ic{};
    SheetImg2SheetImgIC(&a, &ic);
    EXPECT_EQ(ic.nFaceStatus, 3);
    EXPECT_EQ(ic.ulPaperLength, 4000u);
    SheetImg b{};
    b.lead[0] = 99;
    b.middle[1] = 98;
    SheetImgIC2SheetImg(&ic, &b);
    EXPECT_EQ(b.lead[0], 99u);
    EXPECT_EQ(b.middle[1], 98u);
    EXPECT_EQ(b.bDuplex, 1);
    QvSvcDisposeQVIMG(nullptr);
}

} // namespace
