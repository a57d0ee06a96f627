// The one-page pipeline on generated 300-dpi pages: the stages in their order, the output depth of each
// colour mode, the turns and rotation reports, the result files and the failure exits.
#include "Pipeline.h"
#include "ImageLibs.h"
#include "PipelineNeighbours.h"
#include "StubCore.h"
#include "TestSupport.h"

#include <qv/pagegen/PageGen.h>
#include <qv/pagegen/ScanPage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

qv::pagegen::Page Render(int dpi) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 827 / 100;
    layout.heightPx = dpi * 1169 / 100;
    layout.fontPt = 12;
    layout.lineCount = 30;
    std::string error;
    auto rendered = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(rendered.has_value()) << error;
    return rendered.value_or(qv::pagegen::Page{});
}

// A4 text pages rendered once (300 dpi, and 100 dpi for the long loops).
const qv::pagegen::Page& TextPage(bool small) {
    static const qv::pagegen::Page page = Render(300), smallPage = Render(100);
    return small ? smallPage : page;
}

// A 24-bit colour copy of the text page, with a red stamp in the upper right when asked.
QVIMG* ColourPage(bool stamp, bool small = false) {
    const auto& page = TextPage(small);
    const int w = page.width, h = page.height;
    return qvfwtest::MakeImage(w, h, 24, [&](int x, int y, int c) {
        const uint8_t g = page.grey[size_t(y) * w + x];
        if (stamp && x > w * 6 / 10 && x < w * 85 / 100 && y > h / 12 && y < h / 5)
            return uint8_t(c == 0 ? 220 : 30);
        return g;
    });
}

// The text page turned `quarters` quarter turns clockwise, as a 24-bit side.
QVIMG* TurnedPage(int quarters) {
    const auto& page = TextPage(false);
    const int w = page.width, h = page.height;
    const bool across = quarters % 2 != 0;
    return qvfwtest::MakeImage(across ? h : w, across ? w : h, 24, [&](int x, int y, int) {
        // (x, y) of the turned side back to the upright page.
        switch (quarters) {
        case 1:
            return page.grey[size_t(h - 1 - x) * w + y];
        case 2:
            return page.grey[size_t(h - 1 - y) * w + (w - 1 - x)];
        case 3:
            return page.grey[size_t(x) * w + (w - 1 - y)];
        default:
            return page.grey[size_t(y) * w + x];
        }
    });
}

// Ink of a 12 x 16 grid over the inked box of a grey picture (the crop of the page may differ).
template <typename Pixel> std::vector<double> InkGrid(int w, int h, Pixel pixel) {
    constexpr int kCols = 12, kRows = 16;
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel(x, y) < 128)
                left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y),
                bottom = std::max(bottom, y + 1);
    std::vector<double> ink(kCols * kRows, 0.0);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink[size_t((y - top) * kRows / (bottom - top)) * kCols +
                size_t((x - left) * kCols / (right - left))] += 255.0 - pixel(x, y);
    return ink;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= double(a.size()), mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
    return ab / std::sqrt(aa * bb);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PipelineTest : public qvfwtest::Initialised {
protected:
    void SetUp() override {
        qvfwtest::Initialised::SetUp();
        QvStubClear();
        ::unsetenv("QV_STUB_FAIL");
        ::unsetenv("QV_STUB_BLANK");
        folder_ = std::string(std::getenv("HOME")) + "/pipeline";
        std::system(("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "'").c_str());
        params_ = QVSVC_IMAGE_PARAMS_ALL{};
        QVSVC_CFG_COMMON& c = params_.stCfgCommon;
        c.u32DocKind = 0;
        c.u32MetaMode = 2;
        c.u32PageSizeCode = 0x8001;
        c.u32LocaleLang = 1;
        c.nFrontPlacement = -1;
        c.uiForceA3AutoMerge = -1;
        for (uint8_t& f : c.stOCRPack.flags)
            f = 1;
        std::system(("mkdir -p '" + folder_ + "/preview'").c_str());
        c.urlPreviewFolder = qvfw::NewURL(folder_ + "/preview/");
        params_.stCfgDocument.bDuplex = 1;
    }
    void TearDown() override {
        ::unsetenv("QV_STUB_FAIL");
        ::unsetenv("QV_STUB_BLANK");
        qvfw::SetAllocationFailure(0);
        QvSvcReleaseURL(params_.stCfgCommon.urlPreviewFolder);
        qvfwtest::Initialised::TearDown();
    }
    // Runs a sheet of a colour front and a plain back.
    uint32_t run(QvImgInfoEx** face, QvImgInfoEx** back, uint8_t flags = kQvPageFront) {
        QVIMG* f = ColourPage(true, small_);
        QVIMG* b = blankBack_ ? qvfwtest::MakeImage(f->nWidth, f->nHeight, 24,
                                                    [](int, int, int) { return uint8_t(250); })
                              : ColourPage(false, small_);
        const int dpi = small_ ? 100 : 300;
        return QvSvcDoOnePageImageProcess(f, qvfwtest::DescFor(f, dpi), b, qvfwtest::DescFor(b, dpi), face,
                                          back, flags, nullptr, &params_);
    }
    // Fails the 1st, 2nd, … allocation of a sheet's run until one runs through; each failed run
    // leaves no result behind. How many runs failed.
    int failuresUntilASheetPasses() {
        int failures = 0;
        for (int n = 1; n < 60; ++n) {
            qvfw::SetAllocationFailure(n);
            QvImgInfoEx* face = nullptr;
            QvImgInfoEx* back = nullptr;
            const uint32_t err = run(&face, &back);
            qvfw::SetAllocationFailure(0);
            if (err == 0) {
                QvSvcFreeImgInfoEx(face);
                QvSvcFreeImgInfoEx(back);
                break;
            }
            ++failures;
            EXPECT_EQ(face, nullptr) << n;
            EXPECT_EQ(back, nullptr) << n;
        }
        return failures;
    }
    void enableTextLog() {
        qvfw::state().imageLogFolder = folder_ + "/log";
        qvfw::globalParams().nLogMode = kQvLogModeText;
    }
    std::string textLog() { return ReadText(folder_ + "/log/0001/log.txt"); }

    std::string folder_;
    QVSVC_IMAGE_PARAMS_ALL params_{};
    bool small_ = false;
    bool blankBack_ = false; // an empty back in place of the text
};

TEST_F(PipelineTest, StagesRunInOrderAndEachColourModeGivesItsDepth) {
    struct Case {
        uint8_t colourMode;
        int32_t depth;
    };
    for (const Case& c : {Case{1, 24}, Case{2, 1}, Case{3, 8}}) {
        SCOPED_TRACE(int(c.colourMode));
        params_.stCfgDocument.ucColorMode = c.colourMode;
        enableTextLog();
        std::remove((folder_ + "/log/0001/log.txt").c_str());
        QvImgInfoEx* face = nullptr;
        QvImgInfoEx* back = nullptr;
        ASSERT_EQ(run(&face, &back), 0u);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(back, nullptr);
        for (QvImgInfoEx* info : {face, back}) {
            ASSERT_NE(info->pImage, nullptr);
            EXPECT_EQ(info->pImage->nDepth, c.depth);
            EXPECT_EQ((*info->hImage)->depth, c.depth);
            ASSERT_NE(info->pImgProcRes, nullptr);
            EXPECT_EQ(info->pImgProcRes->nColorMode, c.colourMode);
            EXPECT_EQ(info->pImgProcRes->nResolution, (*info->hImage)->hRes);
            EXPECT_EQ(info->pImgProcRes->nWidth, (*info->hImage)->width);
            EXPECT_EQ(info->pImgProcRes->bMerged, 0);
        }
        // A decided resolution of 200 dpi for an automatic A4 page.
        EXPECT_EQ(face->pImgProcRes->nResolution, c.depth == 1 ? 400 : 200);
        const std::string log = textLog();
        size_t at = 0;
        for (const char* stage :
             {"PaperCrop begin", "PaperCrop end", "PaperCrop begin", "QvSvcIsColorMode begin",
              "QvSvcIsColorMode begin", "ExtnXferQvImgCorrectDirection begin",
              "ExtnXferQvImgCorrectDirection begin", "QvSvcIsWhitePage begin",
              "QvSvcDoSingleFaceImageProcess Process Time"}) {
            const size_t next = log.find(stage, at);
            ASSERT_NE(next, std::string::npos) << stage << " after " << at;
            at = next + 1;
        }
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
    }
}

// A sheet's two sides made ready a thread each, as a program that lets each page take two processors
// has them made, come out as they come one after the other: the same images in every colour mode,
// the front's preview made first; and a failure in either exits as clean.
TEST_F(PipelineTest, SidesMadeAtOnceComeOutAsSidesMadeInTurn) {
    struct Out {
        std::vector<uint8_t> bytes[2];
        int32_t size[2][3] = {};
        std::string preview[2];
    };
    auto sheet = [&](const char* atOnce) {
        ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, atOnce, 1);
        QvImgInfoEx* face = nullptr;
        QvImgInfoEx* back = nullptr;
        Out out;
        EXPECT_EQ(run(&face, &back), 0u);
        ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
        if (face == nullptr || back == nullptr) return out;
        for (int i = 0; i < 2; ++i) {
            const QvImgInfoEx* info = i == 0 ? face : back;
            if (info->pImage == nullptr) continue;
            out.bytes[i].assign(info->pImage->pData, info->pImage->pData + info->pImage->nSize);
            out.size[i][0] = info->pImage->nWidth;
            out.size[i][1] = info->pImage->nHeight;
            out.size[i][2] = info->pImage->nDepth;
            if (info->urlPreview != nullptr) out.preview[i] = info->urlPreview;
        }
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
        return out;
    };
    for (const uint8_t colourMode : {1, 2, 3}) {
        SCOPED_TRACE(int(colourMode));
        params_.stCfgDocument.ucColorMode = colourMode;
        const Out inTurn = sheet("1"), atOnce = sheet("2");
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(inTurn.bytes[i].empty());
            EXPECT_EQ(atOnce.bytes[i], inTurn.bytes[i]);
            EXPECT_EQ(std::vector<int32_t>(atOnce.size[i], atOnce.size[i] + 3),
                      std::vector<int32_t>(inTurn.size[i], inTurn.size[i] + 3));
            EXPECT_EQ(atOnce.preview[i].empty(), inTurn.preview[i].empty());
        }
        if (!atOnce.preview[0].empty() && !atOnce.preview[1].empty()) {
            // Previews are named in the order they are made.
            EXPECT_LT(inTurn.preview[0], inTurn.preview[1]);
            EXPECT_LT(atOnce.preview[0], atOnce.preview[1]);
        }
    }
    params_.stCfgDocument.ucColorMode = 2;
    small_ = true;
    ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, "2", 1);
    const int failures = failuresUntilASheetPasses();
    ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
    EXPECT_GT(failures, 5);
}

// The engines of a sheet's reading are made ahead once its sides are judged, for the sides that will
// be read: both sides at once on engines made for two pages, a blank back on none, and nothing is
// made for a sheet that is not read.
TEST_F(PipelineTest, EnginesAreMadeAheadForTheSidesThatWillBeRead) {
    struct Case {
        bool blankBack;
        uint32_t searchable;
        long pages; // -1: none made ahead
    };
    ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, "2", 1);
    for (const Case& c : {Case{false, 2, 2}, Case{true, 2, 1}, Case{false, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.blankBack << " " << c.searchable);
        blankBack_ = c.blankBack;
        params_.stCfgDocument.u32Searchable = c.searchable;
        QvStubClear();
        QvImgInfoEx* face = nullptr;
        QvImgInfoEx* back = nullptr;
        ASSERT_EQ(run(&face, &back), 0u);
        const std::string calls = QvStubCalls();
        EXPECT_EQ(QvStubValue("preparedPages"), c.pages);
        const size_t prepared = calls.find("wrpPrepareLanguage");
        EXPECT_EQ(calls.find("wrpPrepareLanguage", prepared + 1), std::string::npos) << calls;
        if (c.pages > 0 && prepared != std::string::npos) {
            const size_t read = calls.find("wrpGetLayoutAndAllText");
            EXPECT_NE(read, std::string::npos) << calls;
            EXPECT_LT(prepared, read) << calls;
        }
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
    }
    ::unsetenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
}

TEST_F(PipelineTest, AutomaticColourModeJudgesEachSide) {
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    ASSERT_TRUE(face && back);
    EXPECT_EQ(face->pImgProcRes->nColorMode, 1); // the red stamp
    EXPECT_NE(back->pImgProcRes->nColorMode, 1); // black text on white
    EXPECT_EQ(face->pImage->nDepth, 24);
    EXPECT_LE(back->pImage->nDepth, 8);
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);
}

TEST_F(PipelineTest, BlankSidesAndTheSimplexSetting) {
    blankBack_ = true;
    params_.stCfgDocument.bBlankSkip = 1;
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    ASSERT_TRUE(face && back);
    EXPECT_EQ(face->pImgProcRes->bBlank, 0);
    EXPECT_EQ(back->pImgProcRes->bBlank, 1);
    EXPECT_EQ(back->pImage, nullptr); // a blank side is dropped
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);

    // Without the duplex setting the back yields no result.
    params_.stCfgDocument.bDuplex = 0;
    face = back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    EXPECT_NE(face, nullptr);
    EXPECT_EQ(back, nullptr);
    QvSvcFreeImgInfoEx(face);
}

// Each side's decisions are one line of the log: turn, skew, crop box, blank, script, language and
// colour mode.
TEST_F(PipelineTest, EachSideLogsItsDecisionsInOneLine) {
    blankBack_ = true;
    params_.stCfgDocument.bBlankSkip = 1;
    std::vector<std::string> lines;
    qvfw::SetConsoleSink([&](const std::string& line) {
        if (line.find("page decisions, ") != std::string::npos) lines.push_back(line);
    });
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    qvfw::SetConsoleSink(nullptr);
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("front: turn 0, skew "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(", crop box "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("blank no, script "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("colour mode colour"), std::string::npos) << lines[0]; // the red stamp
    EXPECT_NE(lines[1].find("back: "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("blank yes"), std::string::npos) << lines[1];
}

TEST_F(PipelineTest, FixedRotationTurnsTheSidesAndReportsIt) {
    // Setting 5 turns the front by 180 degrees and leaves the back; the reports are 2 and 0.
    params_.stCfgDocument.bMukihosei = 1;
    params_.stCfgDocument.u8MukihoseiMode = 5;
    params_.stCfgDocument.ucColorMode = 3;
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    ASSERT_TRUE(face && back);
    EXPECT_EQ(face->pImgProcRes->nRotation, 2);
    EXPECT_EQ(back->pImgProcRes->nRotation, 0);
    // The stamp sat in the upper right of the front; after the half turn it is in the lower left.
    const QVIMG* img = face->pImage;
    auto at = [&](double fx, double fy) {
        return img->pData[size_t(fy * img->nHeight) * img->nBPL + size_t(fx * img->nWidth)];
    };
    EXPECT_LT(at(0.28, 0.86), 200);
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);
}

TEST_F(PipelineTest, AutomaticDirectionSetsTurnedPagesUpright) {
    // A page fed in each of the four quarter turns comes out upright: the orientation plug-in's reading
    // of the side and the framework's turn by that reading must agree.
    params_.stCfgDocument.bMukihosei = 1;
    params_.stCfgDocument.u8MukihoseiMode = 0;
    params_.stCfgDocument.ucColorMode = 3;
    const auto& upright = TextPage(false);
    const std::vector<double> uprightInk = InkGrid(upright.width, upright.height, [&](int x, int y) {
        return upright.grey[size_t(y) * upright.width + x];
    });
    const std::vector<double> halfTurnInk(uprightInk.rbegin(), uprightInk.rend());
    for (int quarters = 0; quarters < 4; ++quarters) {
        SCOPED_TRACE(testing::Message() << "fed turned " << quarters * 90 << " degrees clockwise");
        QVIMG* f = TurnedPage(quarters);
        QvImgInfoEx* face = nullptr;
        ASSERT_EQ(QvSvcDoOnePageImageProcess(f, qvfwtest::DescFor(f, 300), nullptr, nullptr, &face, nullptr,
                                             kQvPageFront, nullptr, &params_),
                  0u);
        ASSERT_TRUE(face && face->pImage);
        const QVIMG* out = face->pImage;
        ASSERT_EQ(out->nDepth, 8);
        EXPECT_GT(out->nHeight, out->nWidth);
        // The report gives the clockwise quarter turns the side was given.
        EXPECT_EQ(face->pImgProcRes->nRotation, (4 - quarters) % 4);
        // The text sits where it sits on the upright page, not where it sits after a half turn.
        const std::vector<double> ink = InkGrid(
            out->nWidth, out->nHeight, [&](int x, int y) { return out->pData[size_t(y) * out->nBPL + x]; });
        EXPECT_GT(Correlation(ink, uprightInk), 0.8);
        EXPECT_LT(Correlation(ink, halfTurnInk), Correlation(ink, uprightInk));
        // The plug-in reads the output as upright.
        KELVAIMG view{};
        QVIMG2KELVAIMG(out, face->hImage, &view);
        int result[4] = {};
        ASSERT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&view, result), 0);
        EXPECT_EQ(result[0], 1);
        QvSvcFreeImgInfoEx(face);
    }
}

TEST_F(PipelineTest, TitleAndOcrFilesOfADocument) {
    params_.stCfgDocument.bGetMeta = 1;
    params_.stCfgDocument.u32Searchable = 2;
    params_.stCfgDocument.ucColorMode = 1;
    const std::string meta = folder_ + "/face.tsv", ocr = folder_ + "/face.ocr",
                      layout = folder_ + "/face.lay";
    std::snprintf(params_.stCfgCommon.szFaceMetaInfoFile, 260, "%s", meta.c_str());
    std::snprintf(params_.stCfgCommon.szFaceOcrRetFile, 260, "%s", ocr.c_str());
    std::snprintf(params_.stCfgCommon.szFaceLayoutRetFile, 260, "%s", layout.c_str());
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    ASSERT_EQ(run(&face, &back), 0u);
    ASSERT_NE(face, nullptr);
    const std::string text = ReadText(meta);
    const ImageDescriptionEx& d = **face->hImage;
    char header[96];
    std::snprintf(header, sizeof header, "0\t0\t%d\t%d\t%d\t%d\n", face->pImgProcRes->nLang, d.width,
                  d.height, d.hRes);
    EXPECT_EQ(text.substr(0, std::strlen(header)), header);
    // Two candidates; the tab in the first title became a blank; coordinates scaled from 300 to 200 dpi.
    EXPECT_NE(text.find("1\t90\t70\tQuarterly report\t2026\t12\t19\t66\t33\t266\t60\t6\t13\t20\t26\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("2\t89\t0\tDraft\t0\t0\t0\t"), std::string::npos) << text;
    EXPECT_EQ(std::wstring(face->pImgProcRes->pTitle[0]), L"Quarterly report");
    EXPECT_EQ(std::wstring(face->pImgProcRes->pTitle[2]), L"");
    EXPECT_EQ(face->pImgProcRes->nYear, 2026);
    ASSERT_NE(face->urlMetaInfo, nullptr);
    EXPECT_EQ(std::string(face->urlMetaInfo), meta);
    ASSERT_NE(face->urlOcrResult, nullptr);
    EXPECT_EQ(std::string(face->urlOcrResult), ocr);
    EXPECT_TRUE(qvfwtest::FileExists(layout));
    // The recognition ran on a copy reduced to 300 dpi or less.
    EXPECT_LE(QvStubValue("recognitionResolution"), 300);
    // No language asked for, and no script from the orientation engine: the page is read as English.
    // The stub reads no text, so the page is read in Japanese too, which finds no Japanese text: the
    // English reading is kept.
    EXPECT_EQ(face->pImgProcRes->nLang, 1);
    EXPECT_EQ(QvStubValue("firstLanguage"), 8);
    QvSvcFreeImgInfoEx(face);
    QvSvcFreeImgInfoEx(back);
}

TEST_F(PipelineTest, AResultFileThatCannotBeWrittenFailsTheCall) {
    params_.stCfgDocument.u32Searchable = 2;
    const std::string ocr = folder_ + "/face.ocr";
    std::snprintf(params_.stCfgCommon.szFaceOcrRetFile, 260, "%s", ocr.c_str());
    ::setenv("QV_STUB_FAIL", "SaveOCRResultFile", 1);
    QvImgInfoEx* face = reinterpret_cast<QvImgInfoEx*>(1);
    QvImgInfoEx* back = reinterpret_cast<QvImgInfoEx*>(1);
    EXPECT_EQ(int32_t(run(&face, &back)), kQvErrResultFile);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(back, nullptr);

    // A title file in a folder that does not exist.
    ::unsetenv("QV_STUB_FAIL");
    params_.stCfgDocument.bGetMeta = 1;
    std::snprintf(params_.stCfgCommon.szFaceMetaInfoFile, 260, "%s/missing/face.tsv", folder_.c_str());
    EXPECT_EQ(int32_t(run(&face, &back)), kQvErrResultFile);
    EXPECT_EQ(face, nullptr);
}

TEST_F(PipelineTest, InvalidCallsFreeWhatTheyWereGiven) {
    // A back side with a book-page or position-crop flag; a missing front handle. The inputs are freed
    // by the call (the sanitizer build checks that nothing leaks).
    for (uint8_t flags : {uint8_t(kQvPageBook), uint8_t(kQvPagePositionCrop)}) {
        QvImgInfoEx* face = nullptr;
        EXPECT_EQ(run(&face, nullptr, flags), uint32_t(kQvSvcErrParam));
        EXPECT_EQ(face, nullptr);
    }
    QVIMG* f = ColourPage(false);
    QvImgInfoEx* face = nullptr;
    EXPECT_EQ(QvSvcDoOnePageImageProcess(f, nullptr, nullptr, nullptr, &face, nullptr, 1, nullptr, &params_),
              uint32_t(kQvSvcErrParam));
    // The reduced entry follows the same rule, before initialisation too.
    QvSvcImgFrmwkReset(1);
    f = ColourPage(false);
    EXPECT_EQ(QvSvcImageCorrection(f, qvfwtest::DescFor(f, 300), &face, 1, nullptr, &params_),
              uint32_t(kQvSvcErrParam));
    EXPECT_EQ(run(&face, nullptr), uint32_t(kQvSvcErrParam));
    qvfwtest::Initialised::SetUp();
}

TEST_F(PipelineTest, ReducedEntryRunsTheFrontAlone) {
    params_.stCfgDocument.ucColorMode = 2;
    params_.stCfgDocument.bDuplex = 1;
    QVIMG* f = ColourPage(false);
    QvImgInfoEx* face = nullptr;
    qvfwtest::ConsoleCapture console;
    ASSERT_EQ(QvSvcImageCorrection(f, qvfwtest::DescFor(f, 300), &face, 1, nullptr, &params_), 0u)
        << ::testing::PrintToString(console.lines());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->pImage->nDepth, 1);
    QvSvcFreeImgInfoEx(face);
}

TEST_F(PipelineTest, EveryAllocationFailureExitsClean) {
    // Each allocation of the pipeline fails in turn; every exit frees what the call held (the sanitizer
    // build's leak check watches this) and reports the failure.
    params_.stCfgDocument.bGetMeta = 1;
    params_.stCfgDocument.ucColorMode = 2;
    small_ = true;
    const int failures = failuresUntilASheetPasses();
    EXPECT_GT(failures, 5);
}

TEST_F(PipelineTest, TolerantMultiCropKeepsTheFirstUncutPageOnly) {
    // An overhead model; the position crop of these pages fails: the area lies outside the page.
    QvSvcImgFrmwkReset(1);
    QVSVC_IMAGE_GLOBAL_PARAMS global{};
    global.ucHardWareType = 40;
    std::snprintf(global.szCreatorName, sizeof global.szCreatorName, "%s", "Quvindra Zove");
    ASSERT_EQ(QvSvcImgFrmwkInit(&global, 0), 0u);
    small_ = true;
    params_.stCfgDocument.ucColorMode = 3;
    QvDigPos position{};
    position.topLeft = {900000, 900000};
    position.topRight = {900400, 900000};
    position.bottomLeft = {900000, 900500};
    position.bottomRight = {900400, 900500};
    auto page = [&](uint8_t flags) {
        QVIMG* f = ColourPage(false, true);
        QvImgInfoEx* face = nullptr;
        const uint32_t err = QvSvcDoOnePageImageProcess(f, qvfwtest::DescFor(f, 100), nullptr, nullptr, &face,
                                                        nullptr, flags, &position, &params_);
        if (err == 0) {
            EXPECT_EQ(face->pImage->nWidth, TextPage(true).width * 200 / 100); // uncut, at 200 dpi
            EXPECT_EQ(face->pImgProcRes->corners[3].x, TextPage(true).width);  // the whole page
        }
        QvSvcFreeImgInfoEx(face);
        return err;
    };
    const uint8_t crop = kQvPageFront | kQvPagePositionCrop | kQvPageMultiCropTolerant;
    EXPECT_EQ(page(crop | kQvPageMultiCropFirst), 0u);
    EXPECT_EQ(page(crop), uint32_t(kQvSvcErrProcessStep));
    // Without the tolerant flag the first page fails too.
    EXPECT_EQ(page(kQvPageFront | kQvPagePositionCrop | kQvPageMultiCropFirst),
              uint32_t(kQvSvcErrProcessStep));
}

TEST_F(PipelineTest, MetaInformationOfAStoredPage) {
    QVIMG* f = ColourPage(false);
    const std::string meta = folder_ + "/page.tsv", ocr = folder_ + "/page.ocr";
    QcImgProcRes res{};
    ASSERT_EQ(QcAnalyzeMetaInfo(f, qvfwtest::DescFor(f, 300), ocr.c_str(), nullptr, meta.c_str(), 0, 0, 1, 0,
                                1, 0, 0, 0, 1, params_.stCfgCommon.stOCRPack, 0, &res, nullptr, nullptr,
                                false),
              0u);
    EXPECT_EQ(res.nKind, 0);
    EXPECT_EQ(res.nWidth, TextPage(false).width);
    EXPECT_EQ(res.nResolution, 300);
    EXPECT_EQ(std::wstring(res.pTitle[1]), L"Draft");
    EXPECT_EQ(ReadText(meta).rfind("0\t0\t", 0), 0u);
    EXPECT_TRUE(qvfwtest::FileExists(ocr));
    QcFreeImgProcRes(&res);

    // A card: the fields go beside the meta path, the card's recognition result to the path itself.
    f = ColourPage(false);
    QcImgProcRes card{};
    const std::string cardMeta = folder_ + "/card.tsv";
    ASSERT_EQ(QcAnalyzeMetaInfo(f, qvfwtest::DescFor(f, 300), nullptr, nullptr, cardMeta.c_str(), 1, 0, 0, 0,
                                1, 0, 0, 0, 1, params_.stCfgCommon.stOCRPack, 0, &card, nullptr, nullptr,
                                false),
              0u);
    EXPECT_EQ(card.nKind, 1);
    const std::string fields = ReadText(folder_ + "/card.ts_");
    EXPECT_EQ(fields.rfind("0\t1\t", 0), 0u);
    EXPECT_NE(fields.find("\n\t\t\tJane Roe\t"), std::string::npos) << fields; // field 4, tab made a blank
    ASSERT_EQ(card.nCardItemCount, 1);
    EXPECT_EQ(card.pCardItems[0].nType, 4);
    QcFreeImgProcRes(&card);
}

TEST_F(PipelineTest, FieldAreaOfAStoredPage) {
    QVIMG* f = ColourPage(false, true);
    ImageDescriptionExHandle d = qvfwtest::DescFor(f, 100);
    const std::string path = folder_ + "/stored.jpg";
    ASSERT_EQ(qvfw::QvSvcWriteQVIMGToFile(f, d, path.c_str()), 0);
    qvfw::DisposeQVIMG(f);
    qvfw::DisposeHandle(d);
    RECT_QV area{300, 200, 100, 150}; // given the wrong way round
    _OcrPageResults* results = nullptr;
    ASSERT_EQ(QcAnalyzeMetaInfoArea(path.c_str(), 0, 1, 4, &area, 0, 0, 1, &results), 0u);
    ASSERT_NE(results, nullptr);
    const _OcrRect& got = results->arrayBlockResults[0].arrayLineResults[0].rect;
    EXPECT_EQ(got.left, 100);
    EXPECT_EQ(got.top, 150);
    EXPECT_EQ(area.left, 300); // the caller's area is not changed
    qvfw::wrpDelResLayout(results);
    std::free(results);
    RECT_QV outside{0, 0, 5000, 10};
    EXPECT_EQ(QcAnalyzeMetaInfoArea(path.c_str(), 0, 1, 4, &outside, 0, 0, 1, &results),
              uint32_t(kQvSvcErrParam));
    EXPECT_EQ(QcAnalyzeMetaInfoArea(path.c_str(), 0, 3, 4, &area, 0, 0, 1, &results),
              uint32_t(kQvSvcErrParam));
}

// A near-blank page (one line of black text) on paper with darker patches, as lamp falloff and tinted
// stock leave it: its 1-bit page holds the line and no specks where the paper is darker, in either
// black-and-white conversion. The black share and the count of black runs (what the stored G4 size
// follows) stay near those of the line alone.
TEST_F(PipelineTest, ANearBlankPageOnDarkerPaperIsStoredWithoutSpecks) {
    // One Japanese line on tinted paper with grain and a little lamp falloff, skewed on the dark bed.
    const auto layout = qv::pagegen::realScanLayout(qv::pagegen::ScanKind::NearBlank, 24);
    std::string error;
    const auto scan = qv::pagegen::renderScan(layout, &error);
    ASSERT_TRUE(scan.has_value()) << error;
    const auto upright = qv::pagegen::uprightPage(layout, &error);
    ASSERT_TRUE(upright.has_value()) << error;
    // Black share and black runs per row of a 1-bit or a grey picture (dark below 128).
    auto measure = [](int width, int height, auto black) {
        int64_t dark = 0, runs = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (black(x, y)) {
                    ++dark;
                    runs += x == 0 || !black(x - 1, y);
                }
        return std::pair{double(dark) / (double(width) * height), runs};
    };
    const int uw = upright->width;
    const auto [truthShare, truthRuns] =
        measure(uw, upright->height, [&](int x, int y) { return upright->grey[size_t(y) * uw + x] < 128; });
    ASSERT_GT(truthShare, 0.0);
    ASSERT_LT(truthShare, 0.005); // a near-blank page: its ink covers far less than 1 %
    // Two patches of the paper a little darker still (6 levels), each more than 1 % of the page.
    const int w = scan->width, h = scan->height;
    auto pixel = [&](int x, int y) {
        int v = scan->grey[size_t(y) * w + x];
        const bool patch = (x > w / 10 && x < w / 2 && y > h / 2 && y < h * 8 / 10) ||
                           (x > w * 6 / 10 && x < w * 9 / 10 && y > h / 10 && y < h * 3 / 10);
        if (patch && v > 200) v -= 6;
        return uint8_t(v);
    };
    params_.stCfgDocument.ucColorMode = 2;
    params_.stCfgDocument.bDuplex = 0;
    struct Case {
        uint8_t model, textMode;
    };
    // The error diffusion of the scanners the road stands in for, and the text mode's thresholds.
    for (const Case& c : {Case{51, 0}, Case{100, 1}}) {
        SCOPED_TRACE(int(c.textMode));
        QvSvcImgFrmwkReset(1);
        QVSVC_IMAGE_GLOBAL_PARAMS global{};
        global.ucHardWareType = c.model;
        std::snprintf(global.szCreatorName, sizeof global.szCreatorName, "%s", "Quvindra Zove");
        ASSERT_EQ(QvSvcImgFrmwkInit(&global, 0), 0u);
        params_.stCfgDocument.u8MojiKukiri = c.textMode;
        QVIMG* f = qvfwtest::MakeImage(w, h, 24, [&](int x, int y, int) { return pixel(x, y); });
        QVIMG* b = qvfwtest::MakeImage(f->nWidth, f->nHeight, 24, [](int, int, int) { return uint8_t(250); });
        QvImgInfoEx* face = nullptr;
        QvImgInfoEx* back = nullptr;
        ASSERT_EQ(QvSvcDoOnePageImageProcess(f, qvfwtest::DescFor(f, 300), b, qvfwtest::DescFor(b, 300),
                                             &face, &back, kQvPageFront, nullptr, &params_),
                  0u);
        ASSERT_TRUE(face != nullptr && face->pImage != nullptr);
        const QVIMG* m = face->pImage;
        ASSERT_EQ(m->nDepth, 1);
        // A clear bit is black on the stored page.
        const auto [share, runs] = measure(m->nWidth, m->nHeight, [&](int x, int y) {
            return ((m->pData[size_t(y) * m->nBPL + size_t(x / 8)] >> (7 - x % 8)) & 1) == 0;
        });
        // The stored page is 400 dpi: its rows, and so its runs, are 4/3 of the upright page's.
        const double scale = (*face->hImage)->hRes / double(upright->dpi);
        EXPECT_GT(share, truthShare / 2) << "the line is lost";
        EXPECT_LT(share, truthShare * 2)
            << "specks: " << 100 * share << " % black, the line alone " << 100 * truthShare << " %";
        EXPECT_LT(double(runs), 2 * scale * double(truthRuns))
            << "specks: " << runs << " black runs, the line alone " << truthRuns;
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
    }
}

} // namespace
