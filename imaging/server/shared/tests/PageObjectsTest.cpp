// The page objects' two wire forms: the daemon form of one sheet and the archived form between the
// server and its workers.

#include "qvh/PageObjects.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/OCRSettings.h"

#include "qv/plist/Archive.h"

#include <gtest/gtest.h>

using namespace qvh;

namespace {

// One sheet as the daemon describes it, with both sides present and multi-feed reported. Tests
// change single keys of a fresh copy.
QVariantMap sheet() {
    return {{"FILEINDEX", 3},
            {"PAGEINDEX", 5},
            {"UNITEIMAGE", true},
            {"RESOLUTION", 300},
            {"SEPARATIONMODE", 1},
            {"PAGETYPE", 4},
            {"MFEED", 1},
            {"DEVERROR", 7},
            {"IMAGEPATHFACE", "/w/face.jpg"},
            {"IMAGEPATHBACK", "/w/back.jpg"},
            {"A3INFO", QVariantMap{{"A3UNITEORDER", 2}}},
            {"PAPERLENGTH", 2970},
            {"IMAGEPARAMS", QVariantMap{{"AUTO SIZE FLAG", true}, {"AUTO SIZE LENGTH", 100}}}};
}

} // namespace

// The multi-feed report ends up in two fields that can differ: separation mode 2 clears
// bMultiFeed, while the value for auto merging keeps what the daemon sent.
TEST(PageObjects, DaemonFormReadsEveryKeyAndTheMultiFeedRule) {
    auto page = QvhImagePageObject::initWithDataFromDazu(archiveDictionary(sheet()));
    ASSERT_TRUE(page->bInitDataFlg);
    EXPECT_EQ(page->nFileIndex, 3);
    EXPECT_EQ(page->nImageIndex, 5);
    EXPECT_TRUE(page->bUniteImage);
    EXPECT_EQ(page->resolution, 300);
    EXPECT_EQ(page->npageType, 4);
    EXPECT_TRUE(page->bMultiFeed);
    EXPECT_EQ(page->bMultiFeedForAutoMerge, 1);
    EXPECT_EQ(page->nDevError, 7);
    ASSERT_TRUE(page->pageInfoFace && page->pageInfoBack);
    EXPECT_EQ(page->pageInfoFace->rawImagePath, "/w/face.jpg");
    // The A3 order goes to the face only; the back keeps 0, although it does receive the paper
    // length and the image parameters.
    EXPECT_EQ(page->pageInfoFace->nA3UniteOrder, 2);
    EXPECT_EQ(page->pageInfoBack->nA3UniteOrder, 0);
    EXPECT_EQ(page->pageInfoBack->npaperLength, 2970);
    EXPECT_EQ(page->pageInfoBack->dictImageParams.value("AUTO SIZE LENGTH").toInt(), 100);
    EXPECT_EQ(page->nSaveMFeed, -1);

    QVariantMap m = sheet();
    m["SEPARATIONMODE"] = 2; // separation mode 2 never counts as multi-fed
    // An empty path means a one-sided sheet, for which no back object is made.
    m["IMAGEPATHBACK"] = "";
    page = QvhImagePageObject::initWithDataFromDazu(archiveDictionary(m));
    EXPECT_FALSE(page->bMultiFeed);
    EXPECT_EQ(page->bMultiFeedForAutoMerge, 1);
    EXPECT_FALSE(page->pageInfoBack);
}

// Goes from server to worker and back. Paths, page information and corner data must survive, while
// the server's own state, such as the retry count, must not: it returns as its default, so the
// server cannot rely on a returned page for it.
TEST(PageObjects, ImagePageSurvivesTheRoundTripThroughAWorker) {
    auto page = QvhImagePageObject::initWithDataFromDazu(archiveDictionary(sheet()));
    page->endFlag = 1;
    page->nOCRState = 3;
    page->nRetryCounts = 1;
    page->nCountForTogetherPage = 2;
    page->titleFilePath = "/w/title.tsv";
    // Only the positions 0 and 63 are given values, enough to show a block that is shifted or cut
    // short.
    page->pKelvaDigPos = KelvaDigPos{};
    (*page->pKelvaDigPos)[0] = 9, (*page->pKelvaDigPos)[63] = 8;
    page->pageInfoFace->bBlankPage = true;
    page->pageInfoFace->titleRes2 = QString::fromUtf8("請求書");

    // The type number lets a receiver choose the right decoder before decoding: 0 is an image
    // page, 1 an OCR page and -1 neither.
    const QByteArray data = page->encodeData();
    EXPECT_EQ(archivedObjectType(data), 0);
    auto inWorker = QvhImagePageObject::initWithData(data, Side::Worker);
    ASSERT_TRUE(inWorker->bInitDataFlg);
    EXPECT_EQ(inWorker->endFlag, 0);
    auto back = QvhImagePageObject::initWithData(inWorker->encodeData(), Side::Server);
    EXPECT_EQ(back->endFlag, 0); // the worker neither reads nor writes it
    EXPECT_EQ(back->nCropCount, ~uint64_t(0));
    EXPECT_EQ(back->nCropIndex, -1);
    EXPECT_EQ(back->nFrontPlacement, -1);
    // This was 3 before the trip, and the two counters below were 1 and 2; all three come back as
    // 0.
    EXPECT_EQ(back->nOCRState, 0);
    EXPECT_EQ(back->nRetryCounts, 0);
    EXPECT_EQ(back->nCountForTogetherPage, 0);
    EXPECT_EQ(back->titleFilePath, "/w/title.tsv");
    EXPECT_EQ(back->nSaveMFeed, -1);
    ASSERT_TRUE(back->pKelvaDigPos);
    EXPECT_EQ((*back->pKelvaDigPos)[0], 9);
    EXPECT_EQ((*back->pKelvaDigPos)[63], 8);
    EXPECT_TRUE(back->pageInfoFace->bBlankPage);
    EXPECT_EQ(back->pageInfoFace->titleRes2, QString::fromUtf8("請求書"));
    EXPECT_EQ(back->pageInfoBack->rawImagePath, "/w/back.jpg");
    // The first title was never set, and an empty one leaves its key out of the dictionary.
    EXPECT_FALSE(back->pageInfoFace->dictPageInfo().contains("Title Res1"));
}

// The metadata request in the settings applies to the page with index 0 alone, so the page with
// index 2 has it switched off although both were built from the same settings.
TEST(PageObjects, OCRPageRoundTripAndMetaOnlyOnTheFirstPage) {
    QvhImgOCRSettings settings;
    settings.bGetMeta = true;
    settings.OCRMode = 2;
    settings.workingPath = "/w";
    settings.DocTypeStatus = 1;
    auto first = QvhOCRPageObject::initWithImagePath("/w/a.jpg", 0, 0, settings);
    auto second = QvhOCRPageObject::initWithImagePath("/w/a.pdf", 2, 2, settings);
    EXPECT_TRUE(first->bGetMeta);
    EXPECT_FALSE(second->bGetMeta);

    // A negative index checks that the sign survives the archive.
    second->nContentsIndex = -2;
    second->bLastObj = true;
    second->dateYearRes = 2024;
    const QByteArray data = second->encodeData();
    EXPECT_EQ(archivedObjectType(data), 1);
    auto back = QvhOCRPageObject::initWithData(data);
    ASSERT_TRUE(back->bInitDataFlg);
    EXPECT_EQ(back->nContentsIndex, -2);
    EXPECT_EQ(back->nFileIndex, 2);
    EXPECT_EQ(back->OCRMode, 2);
    EXPECT_TRUE(back->bLastObj);
    EXPECT_EQ(back->dateYearRes, 2024);
    EXPECT_EQ(back->DocTypeStatus, 1);
    EXPECT_EQ(back->workingPath, "/w");
}

// Decoding failure is reported by bInitDataFlg on an object that is still returned, so callers
// must test the flag, not the pointer.
TEST(PageObjects, UndecodableOrForeignDataIsMarkedAndDropped) {
    // A well-formed archive with a record name that belongs to neither page type, so it has to be
    // turned down by its name.
    const QByteArray foreign = qv::plist::archiveRecord("Shell", QVariantMap{{"cmd", "rm"}});
    for (const QByteArray& data : {QByteArray("garbage"), QByteArray(), foreign}) {
        EXPECT_FALSE(QvhImagePageObject::initWithData(data, Side::Server)->bInitDataFlg);
        EXPECT_FALSE(QvhOCRPageObject::initWithData(data)->bInitDataFlg);
        EXPECT_FALSE(QvhImagePageObject::initWithDataFromDazu(data)->bInitDataFlg);
        EXPECT_EQ(archivedObjectType(data), -1);
    }
    // An OCR page is not read as an image page.
    const QByteArray ocr = QvhOCRPageObject().encodeData();
    // The bytes are a valid archive of the other page type, so being decodable is not enough to
    // set the flag.
    EXPECT_FALSE(QvhImagePageObject::initWithData(ocr, Side::Server)->bInitDataFlg);
}
