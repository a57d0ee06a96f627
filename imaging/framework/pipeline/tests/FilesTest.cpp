// Title, card and receipt files, and the multi-document entries.
#include "MultiDoc.h"
#include "Pipeline.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// HOME must be set. The -p lets every test call this again once the folder exists.
std::string Folder() {
    const std::string folder = std::string(std::getenv("HOME")) + "/files";
    std::system(("mkdir -p '" + folder + "'").c_str());
    return folder;
}

TEST(ResultFiles, TitleFileStopsAtTheFirstEmptySlot) {
    // Gives the title and the date score the same value; which of them reaches the file depends on
    // the candidate list the item is put in.
    auto item = [](_OcrRect rect, int score, const wchar_t* text) {
        _ItemLineResults l{};
        l.line.rect = rect;
        l.titleScore = l.dateScore = score;
        l.pstrTitle = const_cast<wchar_t*>(text);
        return l;
    };
    _ItemLineResults t1 = item({10, 20, 30, 40}, 80, L"Angebot \u00fcber 3 \u00c4pfel");
    _ItemLineResults t2 = item({0, 0, 0, 0}, 50, nullptr);
    _ItemLineResults t4 = item({0, 0, 0, 0}, 10, L"never");
    _ItemLineResults d2 = item({1, 2, 3, 4}, 60, nullptr);
    d2.year = 2025, d2.month = 1, d2.day = 31;
    qvfw::KELVATITLERES title{};
    title.titleCandidates[0] = &t1;
    title.titleCandidates[1] = &t2;
    // Slot 2 stays empty in both lists, so this item behind the gap must not be written.
    title.titleCandidates[3] = &t4;
    // Title and date candidates with the same index share a row: the second row takes score 50
    // from t2, and score 60, the date and the rectangle from d2.
    title.dateCandidates[1] = &d2;
    const std::string path = Folder() + "/title.tsv";
    ASSERT_EQ(qvfw::SaveDocumentTitleInfo(2480, 3508, 300, 3, 150, &title, path.c_str()), 0);
    // The rectangles are scaled by 300 / 150 = 2, so 10, 20, 30, 40 becomes 20, 40, 60, 80. The
    // first row has no date candidate and gets zeros for it. The literal is split after \xbc
    // because the b of "ber" would otherwise be read as another hex digit.
    EXPECT_EQ(ReadText(path), "0\t0\t3\t2480\t3508\t300\n"
                              "1\t80\t0\tAngebot \xc3\xbc"
                              "ber 3 \xc3\x84pfel\t0\t0\t0\t20\t40\t60\t80\t0\t0\t0\t0\n"
                              "2\t50\t60\t\t2025\t1\t31\t0\t0\t0\t0\t2\t4\t6\t8\n");
    // Written again, the file is replaced, not appended to.
    ASSERT_EQ(qvfw::SaveDocumentTitleInfo(2480, 3508, 300, 3, 300, nullptr, path.c_str()), 0);
    EXPECT_EQ(ReadText(path), "0\t0\t3\t2480\t3508\t300\n");
    // A folder that does not exist is a failure, and no temporary file stays behind.
    EXPECT_EQ(qvfw::SaveDocumentTitleInfo(1, 1, 300, 1, 300, &title, (Folder() + "/none/t.tsv").c_str()),
              kQvErrResultFile);
}

TEST(ResultFiles, CardAndReceiptFieldsByType) {
    wchar_t first[] = L"Jane Roe", second[] = L"J. Roe", phone[] = L"+1 555 0100", empty[] = L"";
    // The second number selects the column. For column 4 the empty text is passed over and the
    // first filled one wins, so "J. Roe" is dropped; an item with number 0 appears nowhere.
    QvFieldItem items[] = {{16, 4, empty}, {16, 4, first}, {16, 4, second}, {16, 7, phone}, {16, 0, first}};
    QcImgProcRes res{};
    res.nCardItemCount = 5;
    res.pCardItems = items;
    const std::string meta = Folder() + "/card.tsv";
    const std::string path = qvfw::CardFilePath(meta.c_str());
    // The card file's name is the title file's with its last character replaced by an underscore.
    EXPECT_EQ(path, Folder() + "/card.ts_");
    ASSERT_EQ(qvfw::SaveCardMetaInfo(1011, 638, 300, 1, &res, path.c_str()), 0);
    const std::string text = ReadText(path);
    // Columns count from 1: three tabs lead to column 4, three more to column 7. The loop adds a
    // tab for each of columns 8 to 23, and no line end follows.
    std::string expected = "0\t1\t1\t1011\t638\t300\n\t\t\tJane Roe\t\t\t+1 555 0100";
    for (int f = 8; f <= 23; ++f)
        expected += "\t";
    EXPECT_EQ(text, expected);

    // A receipt without items: the header line alone.
    QcImgProcRes none{};
    ASSERT_EQ(qvfw::SaveReceiptMetaInfo(945, 4724, 300, 8, &none, path.c_str()), 0);
    EXPECT_EQ(ReadText(path), "0\t1\t8\t945\t4724\t300\n");
    EXPECT_EQ(qvfw::ConvertReceiptTypeRAVODAtoIF(30), 0);
    EXPECT_EQ(qvfw::ConvertCardTypeRAVODAtoIF(52), 17);
    EXPECT_EQ(qvfw::ConvertCardTypeRAVODAtoIF(64), 23);
    EXPECT_EQ(qvfw::ConvertCardTypeRAVODAtoIF(40), 0);
}

// A search that finds `g_docs` documents, each 50 pixels apart.
int g_docs = 0;
// Return code of the fake searches. The entries report -2 as memory full; -3 and -4 become a
// general failure, except in the area search, which falls back to the given area on -3.
int32_t g_searchResult = 0;
// Reports the full g_docs even when it exceeds the 40 positions it fills, and fills them whatever
// result it returns, so tests can see what an entry does with the answer of a failed search.
int32_t FakeSearch(KELVAIMG*, KELVAGDPINFO*, int32_t, KELVAIMG*, KELVAMULTIDOCPOS* out) {
    out->iDocNum = g_docs;
    for (int i = 0; i < g_docs && i < 40; ++i)
        out->stDocPos[i] = KELVADOCPOS{0, {i * 50, 0}, {i * 50, 40}, {i * 50 + 40, 40}, {i * 50 + 40, 0}};
    return g_searchResult;
}
// Overwrites the size in the description it is given, as a real cut would have to. An entry that
// passed on the caller's own description would be caught by the width check in the test of 21
// documents.
OSErr FakeCut(QVIMG*, ImageDescriptionExHandle desc, int32_t, QVIMG** cut, int32_t* streak, KELVADOCPOS) {
    *cut = qvfwtest::MakeImage(40, 40, 24, [](int x, int, int) { return uint8_t(x * 5); });
    (*desc)->width = 40;
    (*desc)->height = 40;
    if (streak != nullptr) *streak = 1;
    return 0;
}
int32_t FakeOverhead(KELVAIMG*, KELVAMULTIPOS* out) {
    out->iDocNum = g_docs;
    for (int i = 0; i < g_docs && i < 20; ++i)
        out->stDigPos[i] = KELVADIGPOS{{i * 50, 0}, {i * 50 + 40, 0}, {i * 50, 40}, {i * 50 + 40, 40}};
    return g_searchResult;
}
// This hook has no streak parameter, so the value FakeCut reports is dropped.
OSErr FakeDigCut(QVIMG* page, ImageDescriptionExHandle desc, int32_t, QVIMG** cut, KELVADIGPOS) {
    int32_t streak = 0;
    return FakeCut(page, desc, 0, cut, &streak, KELVADOCPOS{});
}

// Moves only the upper left corner, by 5 each way, and writes it even when it returns a failure.
// That lets a test tell the search's answer from the area itself.
int32_t FakeArea(KELVAIMG*, KELVADIGPOS* area, KELVADIGPOS* out) {
    *out = KELVADIGPOS{{area->ptUL.x + 5, area->ptUL.y + 5}, area->ptUR, area->ptDL, area->ptDR};
    return g_searchResult;
}

class MultiDocTest : public qvfwtest::Initialised {
protected:
    void SetUp() override {
        qvfwtest::Initialised::SetUp();
        saved_ = qvfw::multiDocHooks();
        // The former hooks must be saved before this assignment, as TearDown restores them from
        // saved_.
        qvfw::multiDocHooks() = qvfw::MultiDocHooks{&FakeSearch, &FakeOverhead, &FakeCut, &FakeDigCut,
                                                    &FakeArea,   nullptr,       nullptr};
        g_searchResult = 0;
        page_ = qvfwtest::MakeImage(1200, 60, 24, [](int, int, int) { return uint8_t(200); });
        desc_ = qvfwtest::DescFor(page_, 300);
    }
    void TearDown() override {
        qvfw::multiDocHooks() = saved_;
        qvfw::DisposeQVIMG(page_);
        qvfw::DisposeHandle(desc_);
        qvfwtest::Initialised::TearDown();
    }
    qvfw::MultiDocHooks saved_{};
    QVIMG* page_ = nullptr;
    ImageDescriptionExHandle desc_ = nullptr;
};

TEST_F(MultiDocTest, TwentyOneDocumentsAreTooMany) {
    g_docs = 21;
    QvDocPosList list{};
    EXPECT_EQ(QvSvcGetDocPosMulti(page_, desc_, 0, &list, 0), uint32_t(kQvSvcErrTooManyDocs));
    // The list holds 20 positions: the surplus document is dropped and reported through the return
    // code, while the first 20 are still delivered.
    EXPECT_EQ(list.nDocNum, 20);
    EXPECT_EQ(list.stDocPos[19].ptUL.x, 19 * 50);

    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back(Folder() + "/doc" + std::to_string(i) + ".jpg");
    std::vector<const char*> paths;
    for (const auto& n : names)
        paths.push_back(n.c_str());
    int32_t written = -1, streak = 0;
    QVSVC_IMAGE_PARAMS_ALL params{};
    // The same rule applies to files: 20 are written although the call returns an error, so a
    // caller has to look at the count as well.
    EXPECT_EQ(QvSvcGetDocPosMultiToJPG_Robin(page_, desc_, 0, paths.data(), &written, &streak, params),
              uint32_t(kQvSvcErrTooManyDocs));
    EXPECT_EQ(written, 20);
    EXPECT_EQ(streak, 1);
    int status = -1;
    const std::string info = qvfwtest::RunTool({"file", "-b", names[19]}, &status);
    // The content is checked only when the file tool ran successfully, so a machine without it
    // does not fail the test.
    if (status == 0) {
        EXPECT_NE(info.find("JPEG"), std::string::npos) << info;
    }
    EXPECT_EQ((*desc_)->width, 1200); // the caller's description is not changed

    // One document: nothing is written.
    g_docs = 1;
    EXPECT_EQ(QvSvcGetDocPosMultiToJPG_Robin(page_, desc_, 0, paths.data(), &written, &streak, params), 0u);
    EXPECT_EQ(written, 0);
    // A name in capitals is refused before anything is written.
    g_docs = 3;
    const std::string upper = Folder() + "/DOC.JPG";
    const char* bad[20] = {upper.c_str()};
    EXPECT_EQ(int32_t(QvSvcGetDocPosMultiToJPG_Robin(page_, desc_, 0, bad, &written, &streak, params)),
              -1001);
    EXPECT_FALSE(qvfwtest::FileExists(upper));
}

TEST_F(MultiDocTest, OverheadCutOutsWithTheirPositions) {
    // More documents than file names, so it is the first null name that ends the writing, not the
    // number found.
    g_docs = 8;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(Folder() + "/osprey" + std::to_string(i) + ".jpg");
    const char* paths[20] = {names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str()};
    KELVADIGPOS positions[20] = {};
    int32_t written = -1;
    QVSVC_IMAGE_PARAMS_ALL params{};
    // The fifth file name is null: four files and success.
    EXPECT_EQ(QvSvcMultiGetPosToJPG_Osprey(page_, desc_, paths, positions, &written, params), 0u);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(positions[3].ptUL.x, 150);
    EXPECT_TRUE(qvfwtest::FileExists(names[3]));
    g_searchResult = -2;
    EXPECT_EQ(QvSvcMultiGetPosToJPG_Osprey(page_, desc_, paths, positions, &written, params),
              uint32_t(kQvSvcErrMemFull));
    // The count is reset from the 4 of the previous call, so a failed search does not leave an old
    // number behind.
    EXPECT_EQ(written, 0);
}

TEST_F(MultiDocTest, DocumentInsideAnArea) {
    // Corners in the order upper left, upper right, lower left, lower right.
    const KELVADIGPOS area{{10, 10}, {110, 10}, {10, 50}, {110, 50}};
    KELVADIGPOS out{};
    EXPECT_EQ(QvSvcDigGetPosAreaDir(page_, desc_, 0, &area, &out, 0, 1, 0), 0u);
    EXPECT_EQ(out.ptUL.x, 15);
    g_searchResult = -3; // a failed search gives the area itself
    EXPECT_EQ(QvSvcDigGetPosAreaDir(page_, desc_, 1, &area, &out, 0, 1, 0), 0u);
    // FakeArea wrote 15 here as well; 10 shows that the entry replaced its answer with the area.
    EXPECT_EQ(out.ptUL.x, 10);
    g_searchResult = -2;
    EXPECT_EQ(QvSvcDigGetPosAreaDir(page_, desc_, 0, &area, &out, 0, 1, 0), uint32_t(kQvSvcErrMemFull));
    EXPECT_EQ(QvSvcDigGetPosAreaDir(page_, desc_, 0, nullptr, &out, 0, 1, 0), uint32_t(kQvSvcErrParam));
    // Direction 2 gives the corners in reverse order, 1 and 3 a quarter turn each way.
    const KELVADIGPOS r2 = qvfw::RelabelForDirection(area, 2);
    EXPECT_EQ(r2.ptUL.x, 110);
    EXPECT_EQ(r2.ptUL.y, 50);
    EXPECT_EQ(r2.ptDR.x, 10);
    const KELVADIGPOS r1 = qvfw::RelabelForDirection(area, 1);
    EXPECT_EQ(r1.ptUL.x, 110);
    EXPECT_EQ(r1.ptUL.y, 10);
    EXPECT_EQ(qvfw::RelabelForDirection(area, 7).ptUL.x, 10);
}

TEST_F(MultiDocTest, SearchFailuresAreReportedAsFailures) {
    QvDocPosList list{};
    g_docs = 2;
    g_searchResult = -2;
    EXPECT_EQ(QvSvcGetDocPosMulti(page_, desc_, 0, &list, 0), uint32_t(kQvSvcErrMemFull));
    g_searchResult = -3;
    EXPECT_EQ(QvSvcGetDocPosMulti(page_, desc_, 0, &list, 0), uint32_t(kQvSvcErrFailed));
    EXPECT_EQ(list.nDocNum, 2); // what the answer held is still copied
    EXPECT_EQ(QvSvcGetDocPosMulti(nullptr, desc_, 0, &list, 0), uint32_t(kQvSvcErrParam));

    KELVAMULTIPOS found{};
    g_searchResult = -4;
    EXPECT_EQ(QvSvcMultiGetPos(page_, desc_, 0, &found), uint32_t(kQvSvcErrFailed));
    g_searchResult = -2;
    EXPECT_EQ(QvSvcMultiGetPos(page_, desc_, 1, &found), uint32_t(kQvSvcErrMemFull));
    g_searchResult = 0;
    EXPECT_EQ(QvSvcMultiGetPos(page_, desc_, 0, &found), 0u);
    EXPECT_EQ(QvSvcMultiGetPos(page_, desc_, 0, nullptr), uint32_t(kQvSvcErrParam));
}

TEST_F(MultiDocTest, DocumentsOfAFailedCropAreSkippedOnDeviceErrors) {
    // Crop condition 2 with one of the three device errors leaves the document out.
    struct Local {
        // A static member function, because the hook is a plain function pointer and cannot hold a
        // capturing lambda.
        static int32_t Search(KELVAIMG* p, KELVAGDPINFO* i, int32_t m, KELVAIMG* u, KELVAMULTIDOCPOS* out) {
            FakeSearch(p, i, m, u, out);
            // Marks only the first document, after FakeSearch has filled in the positions.
            out->iCondition[0] = 2;
            return 0;
        }
    };
    qvfw::multiDocHooks().getDocPosMulti = &Local::Search;
    g_docs = 3;
    QvDocPosList list{};
    EXPECT_EQ(QvSvcGetDocPosMulti(page_, desc_, 0xd0040060u, &list, 0), 0u);
    EXPECT_EQ(list.nDocNum, 2);
    // The remaining documents move up: slot 0 now holds the second one found, at 1 * 50.
    EXPECT_EQ(list.stDocPos[0].ptUL.x, 50);
    // The same search without a device error keeps all three, so condition 2 alone does not drop a
    // document.
    EXPECT_EQ(QvSvcGetDocPosMulti(page_, desc_, 0, &list, 0), 0u);
    EXPECT_EQ(list.nDocNum, 3);
}

} // namespace
