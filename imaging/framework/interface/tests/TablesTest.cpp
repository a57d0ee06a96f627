#include "Bindings.h"

#include "ImageLibs.h"

#include <qv/Paths.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using qvfwtest::BothBindings;

class Tables : public BothBindings {
protected:
    void TearDown() override {
        qvfw::FreeLUTRBTTbl();
        BothBindings::TearDown();
    }
};

TEST_P(Tables, ShowThroughKneesAndCurves) {
    EXPECT_EQ(qvfw::ShowThroughKnee(30, -5, false), 160);
    EXPECT_EQ(qvfw::ShowThroughKnee(30, 5, false), 240);
    EXPECT_EQ(qvfw::ShowThroughKnee(99, 0, true), 230);
    EXPECT_EQ(qvfw::ShowThroughKnee(12, 5, true), 245);
    EXPECT_EQ(qvfw::ShowThroughKnee(12, 9, true), 230); // out of range: level 0

    ASSERT_EQ(qvfw::MakeLUTRBTTbl_Dazu(nullptr, nullptr), 0);
    const uint8_t* colour = qvfw::ShowThroughTable(0);
    const uint8_t* mono = qvfw::ShowThroughTable(2);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(colour[3 * 127], 127);
    EXPECT_EQ(colour[3 * 199], 252); // knee 200
    EXPECT_EQ(colour[3 * 200 + 2], 255);
    EXPECT_EQ(mono[3 * 128], 128); // knee 230
    EXPECT_EQ(mono[3 * 230 + 1], 255);

    // The level of the page picks the knee the next time the tables are built.
    qvfw::FreeLUTRBTTbl();
    qvfw::imageParams().nBleedThroughLevel = -5;
    ASSERT_EQ(qvfw::MakeLUTRBTTbl(), 0);
    qvfw::imageParams().nBleedThroughLevel = 0;
    EXPECT_EQ(qvfw::ShowThroughTable(0)[3 * 128], 130); // knee 160
    EXPECT_EQ(qvfw::ShowThroughTable(0)[3 * 160], 255);
}

TEST_P(Tables, RemovalOnAPageAndThePhotoCurve) {
    QVIMG* page = qvfwtest::MakeImage(4, 2, 24, [](int x, int, int) { return uint8_t(x == 0 ? 199 : 100); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
    QVSVC_CFG_COMMON common{};
    EXPECT_EQ(qvfw::RemovalBleedThrough_Dazu(page, desc, nullptr, 0, 32, 0), -50);
    ASSERT_EQ(qvfw::RemovalBleedThrough_Dazu(page, desc, &common, 0, 32, 0), 0);
    EXPECT_EQ(page->pData[0], 252);
    EXPECT_EQ(page->pData[2], 252);
    EXPECT_EQ(page->pData[3], 100);

    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    page->pData[0] = 19, page->pData[1] = 20, page->pData[2] = 125, page->pData[3] = 229,
    page->pData[4] = 230;
    qvfw::DoHSGConvForCSPhoto(&view, 230, 20);
    EXPECT_EQ(page->pData[0], 0);
    EXPECT_EQ(page->pData[1], 0);
    EXPECT_EQ(page->pData[2], 127);
    EXPECT_EQ(page->pData[3], 253);
    EXPECT_EQ(page->pData[4], 255);
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}

// Colour-table resources in a share folder of the test's own.
class ColourTableFiles : public Tables {
protected:
    void SetUp() override {
        Tables::SetUp();
        share_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "share");
        data_ = share_ + "/QvSvcImgFrmwk/data";
        ASSERT_TRUE(qv::paths::ensureDir(data_));
        const char* previous = std::getenv("QV_SHARE_DIR");
        if (previous != nullptr) previous_ = previous;
        ::setenv("QV_SHARE_DIR", share_.c_str(), 1);
    }
    void TearDown() override {
        if (previous_.empty())
            ::unsetenv("QV_SHARE_DIR");
        else
            ::setenv("QV_SHARE_DIR", previous_.c_str(), 1);
        Tables::TearDown();
    }
    void Write(const std::string& name, int lines) {
        std::ofstream out(data_ + "/" + name + ".csv");
        for (int i = 0; i < lines; ++i)
            out << i / 289 << "," << i / 17 % 17 << "," << i % 17 << "," << i % 256 << ",7,9\n";
    }
    std::string share_, data_, previous_;
};

TEST_P(ColourTableFiles, WholeTablesOnlyAndTheModelsResource) {
    std::vector<uint32_t> work(4913, 0);
    Write("CscLutTbl_Raven", 4900);
    EXPECT_FALSE(qvfw::GetLutDataCsv(work.data(), 99, 0));
    EXPECT_EQ(work[4899], (4899u % 256) | 7u << 8 | 9u << 16); // the lines read are filled
    Write("CscLutTbl_Kestrel", 4913);
    Write("CscLutTbl_Falcon", 4913);
    EXPECT_TRUE(qvfw::GetLutDataCsv(work.data(), 18, 1));
    ::unlink((data_ + "/CscLutTbl_Kestrel.csv").c_str());
    EXPECT_TRUE(qvfw::GetLutDataCsv(work.data(), 18, 0)); // Falcon
    EXPECT_FALSE(qvfw::GetLutDataCsv(work.data(), 18, 1));
}

TEST_P(Tables, GammaFilesOfHalfLength) {
    const std::string path = qv::paths::workDir() + "/half.gmm";
    std::vector<uint8_t> bytes(512);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    ASSERT_TRUE(qvfwtest::WriteFile(path, bytes));
    uint8_t* table = nullptr;
    char* url = qvfw::NewURL(path);
    ASSERT_EQ(qvfw::ReadGammaLUT(&url, &table), 0);
    EXPECT_EQ(url, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[300], uint8_t(300));
    EXPECT_EQ(table[600], 0); // the missing third curve reads as zeros
    qvfw::ReleaseGammaLUT(table);
    url = qvfw::NewURL(path);
    table = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(qvfw::ReadGammaLUTForDoc(&url, &table), -52);
    EXPECT_EQ(table, nullptr);
}

TEST_P(Tables, ScanHeaderLengthEndsAfterTheStartOfScan) {
    // SOI, a comment segment that pads to offset 600, then an SOS segment of length 12 with two fill
    // bytes before its marker.
    std::vector<uint8_t> s = {0xFF, 0xD8, 0xFF, 0xFE};
    const int commentLength = 600 - 4 - 2; // up to the fill bytes
    s.push_back(uint8_t(commentLength >> 8));
    s.push_back(uint8_t(commentLength));
    s.resize(598, 0x20);
    s.push_back(0xFF); // two fill bytes, then the marker at 600
    s.push_back(0xFF);
    s.push_back(0xFF);
    s.push_back(0xDA);
    s.push_back(0);
    s.push_back(12);
    s.resize(s.size() + 10 + 40, 0x11);
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    uint32_t length = uint32_t(s.size());
    ASSERT_EQ(qvfw::QTJPEG_ReadJPEGHeader(s.data(), &length, desc, false), 0);
    EXPECT_EQ(length, 614u); // 600 + 2 marker bytes + 12
    qvfw::DisposeHandle(desc);
}

TEST_P(Tables, TemporaryFolderAndHandleCopies) {
    char* path = nullptr;
    ASSERT_EQ(qvfw::GetTempFolder(&path, "Work", 1), 0);
    const std::string folder = path;
    std::free(path);
    EXPECT_EQ(folder, qv::paths::workDir() + "/QuvindraOrganizer/Work");
    EXPECT_TRUE(qvfwtest::FileExists(folder));
    EXPECT_EQ(qvfw::GetTempFolder(&path, "../x", 0), -50);

    struct stat st {};
    const std::string file = folder + (bound() ? "/bound.bin" : "/unbound.bin");
    EXPECT_EQ(qvfw::CreateFileWithUrl(file.c_str(), &st), 0);
    EXPECT_EQ(qvfw::CreateFileWithUrl(file.c_str(), &st), -48); // never replaced
    EXPECT_EQ(qvfw::CreateFileWithUrl((folder + "/absent/a.bin").c_str(), &st), -43);

    char** handle = qvfw::NewHandle(3);
    std::memcpy(*handle, "abc", 3);
    char** copy = nullptr;
    ASSERT_EQ(qvfw::GetHandleCopy(handle, &copy), 0);
    EXPECT_EQ(std::string(*copy, 3), "abc");
    qvfw::DisposeHandle(copy);
    qvfw::DisposeHandle(handle);
    EXPECT_EQ(qvfw::GetHandleCopy(nullptr, &copy), -4960);
}

TEST_P(Tables, RotationHelpersNeedThePrimitiveLibrary) {
    std::vector<uint8_t> src(16 * 8, 0), dst(16 * 8, 77);
    ABITMAP s{src.data(), int64_t(src.size()), 8, 0, 16, 8, 16};
    ABITMAP d{dst.data(), int64_t(dst.size()), 8, 0, 16, 8, 16};
    const int32_t result = qvfw::iplRotateImageEx(&d, &s, false, 180);
    EXPECT_EQ(result, bound() ? 0 : -1003);
    EXPECT_EQ(dst[5 * 16 + 8], bound() ? 0 : 77);
    s.depth = 32;
    EXPECT_EQ(qvfw::iplRotateImageEx(&d, &s, false, 90), -1003);

    QVIMG* page = qvfwtest::MakeImage(8, 8, 8, [](int, int, int) { return uint8_t(5); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
    QVIMG* out = nullptr;
    const int32_t code = QvSvcRotateImageWithIPP(page, desc, &out, 2, 90);
    EXPECT_EQ(code, bound() ? 0 : -4960);
    QvSvcDisposeQVIMG(out);
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}

TEST_P(Tables, PagesWrittenAsJpegFiles) {
    QVIMG* page = qvfwtest::MakeImage(32, 24, 24, [](int x, int y, int c) { return uint8_t(x * 8 + y + c); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 200);
    const std::string path = qv::paths::workDir() + (bound() ? "/page-bound.jpg" : "/page-unbound.jpg");
    char* url = qvfw::NewURL(path);
    EXPECT_EQ(qvfw::WriteQVIMGToJPEG(page, desc, 389, 0, &url), bound() ? 0 : -50);
    EXPECT_EQ(qvfwtest::FileExists(path), bound());
    std::free(url);
    EXPECT_EQ(qvfw::WriteQVIMGToJPEG(page, desc, 389, 0, nullptr), -50);

    const std::string test = qv::paths::workDir() + (bound() ? "/test-bound.jpg" : "/test-unbound.jpg");
    const int32_t result = qvfw::DoJPG_Test(page, desc, test.c_str());
    EXPECT_EQ(result == 0, bound());
    EXPECT_EQ(qvfwtest::FileExists(test), bound());
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}

QVFW_BOTH_BINDINGS(Tables);
QVFW_BOTH_BINDINGS(ColourTableFiles);

} // namespace
