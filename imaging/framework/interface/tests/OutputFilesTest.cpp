/*
 * Tests the writing of scan temp files and PDF files, from choosing a free name to reading the
 * finished pages back. A PDF is built by PDF_Start, one PDF_AddImage call per page and PDF_End,
 * and is then inspected with qpdf, pdfinfo and pdfimages or through the PDF maker. URLs are C
 * strings the caller frees, and PDF_Start may replace the one it is given when that name is taken.
 * Free disk space can be simulated through a process-wide hook, which the fixture removes after
 * each test. The card test builds its input files with the same calls, then joins them.
 */
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Name(const char* url) {
    return qv::paths::lastPathComponent(url);
}

// Tool output with every run of spaces made one.
std::string Squeezed(std::string text) {
    // A space is dropped only when the last kept character is also a space, so pdfinfo's padded
    // "Pages:      2" becomes "Pages: 2", which the tests can search for.
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

TEST(TempFiles, FreeCountersAndFolders) {
    const std::string data = "jpeg bytes";
    char* first = nullptr;
    char* second = nullptr;
    ASSERT_EQ(
        qvfw::WriteScanTempFile(data.data(), int32_t(data.size()), &first, "IMFRFiles", 0, ".imfrtemp", 0),
        0);
    ASSERT_EQ(
        qvfw::WriteScanTempFile(data.data(), int32_t(data.size()), &second, "IMFRFiles", 0, ".imfrtemp", 0),
        0);
    const std::string a = Name(first), b = Name(second);
    EXPECT_EQ(a.rfind(".imfrtemp", 0), 0u);
    // The name is the prefix, 14 characters for the time, a three-digit counter and a
    // four-character extension: 9 + 14 + 3 + 4 = 30.
    EXPECT_EQ(a.size(), std::string(".imfrtemp").size() + 14 + 3 + 4);
    EXPECT_EQ(a.substr(a.size() - 7), "000.jpg");
    // Within one second the second file takes the next counter.
    if (a.substr(0, a.size() - 7) == b.substr(0, b.size() - 7)) {
        EXPECT_EQ(b.substr(b.size() - 7), "001.jpg");
    }
    EXPECT_EQ(std::string(first), qv::paths::workDir() + "/IMFRFiles/" + a);
    struct stat st {};
    ASSERT_EQ(::stat(first, &st), 0);
    EXPECT_EQ(st.st_size, off_t(data.size()));
    // Takes the address of the pointer because it removes the file, releases the string and sets
    // the caller's pointer to null.
    qvfw::DeleteFile(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(qvfwtest::FileExists(qv::paths::workDir() + "/IMFRFiles/" + a));
    std::free(second);

    char* organizer = nullptr;
    // The two arguments of 1 move the file under QuvindraOrganizer and change the extension from
    // .jpg to .pdf. Only the first three bytes of the data are passed.
    ASSERT_EQ(qvfw::WriteScanTempFile(data.data(), 3, &organizer, "IMFRFiles", 1, "scan", 1), 0);
    EXPECT_EQ(std::string(organizer).rfind(qv::paths::workDir() + "/QuvindraOrganizer/IMFRFiles/scan", 0),
              0u);
    EXPECT_EQ(Name(organizer).substr(Name(organizer).size() - 4), ".pdf");
    std::free(organizer);

    char* none = nullptr;
    // An absent target folder gives -50 and is not created on the way.
    EXPECT_EQ(qvfw::WriteScanTempFileToFloder_Dazu(data.data(), 3, &none, "/absent/folder", ".imfrtemp", 0),
              -50);
    EXPECT_EQ(qvfw::WriteScanTempFile(nullptr, 3, &none, nullptr, 0, "x", 0), -50);
}

class PdfOutput : public qvfwtest::Initialised {
protected:
    void SetUp() override {
        qvfwtest::Initialised::SetUp();
        dir_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "pdfout");
    }
    void TearDown() override {
        // Runs even when an ASSERT has ended the test early. Without it a hook that captured a
        // local variable by reference would outlive that variable and reach later tests.
        qvfw::SetFreeSpaceHook({});
        qvfwtest::Initialised::TearDown();
    }
    std::string dir_;
};

TEST_F(PdfOutput, JpegAndMonoPagesMakeAValidFile) {
    char* url = qvfw::NewURL(dir_ + "/out.pdf");
    QvPDFContext* pdf = nullptr;
    ASSERT_EQ(qvfw::PDF_Start(&url, &pdf), 0);
    uint64_t needed = 0;
    char* volume = qvfw::NewURL(dir_);

    QVIMG* colour =
        qvfwtest::MakeImage(200, 100, 24, [](int x, int y, int c) { return uint8_t(x + y + c * 50); });
    ImageDescriptionExHandle colourDesc = qvfwtest::DescFor(colour, 200);
    qvfw::PDFPageImage page{0, &colour, colourDesc};
    // The page size follows from pixels and resolution: 200 x 100 pixels at 200 dpi are 1 x 0.5
    // inch, or 72 x 36 points, as pdfinfo must report below.
    ASSERT_EQ(qvfw::PDF_AddImage(pdf, &page, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 0);
    EXPECT_EQ(colour, nullptr); // the page image is consumed
    EXPECT_EQ(needed, uint64_t((*colourDesc)->dataSize));
    ASSERT_NE(volume, nullptr); // still there for the next page

    // For a 1-bit image x counts bytes, not pixels, so x < 2 sets the first sixteen columns.
    QVIMG* mono = qvfwtest::MakeImage(144, 72, 1, [](int x, int, int) { return uint8_t(x < 2 ? 0xFF : 0); });
    ImageDescriptionExHandle monoDesc = qvfwtest::DescFor(mono, 72);
    qvfw::PDFPageImage monoPage{2, &mono, monoDesc};
    ASSERT_EQ(qvfw::PDF_AddImage(pdf, &monoPage, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 0);
    // The file is complete only after this call, so the external tools must not run before it.
    qvfw::PDF_End(&pdf);
    EXPECT_EQ(pdf, nullptr);

    int status = 0;
    qvfwtest::RunTool({"qpdf", "--check", url}, &status);
    EXPECT_EQ(status, 0);
    const std::string info = Squeezed(qvfwtest::RunTool({"pdfinfo", "-f", "1", "-l", "2", url}, &status));
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 1 size: 72 x 36 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 144 x 72 pts"), std::string::npos) << info;
    const std::string images = qvfwtest::RunTool({"pdfimages", "-list", url}, &status);
    EXPECT_NE(images.find("jpeg"), std::string::npos) << images;

    // The pages read back through the PDF maker as 24-bit records with square pixels.
    KELVAIMG page1{};
    // Page numbers start at 1: page 1 is read here, while page 3 of this two-page file is refused
    // below. The caller frees the pixel data.
    ASSERT_TRUE(qvfw::ReadKELVAIMGFromFile(url, 1, &page1));
    EXPECT_EQ(page1.nDepth, 24);
    EXPECT_GT(page1.nWidth, 0);
    EXPECT_EQ(page1.nXReso, page1.nYReso);
    EXPECT_EQ(page1.nLineBytes % 4, 0);
    std::free(page1.pData);
    EXPECT_FALSE(qvfw::ReadKELVAIMGFromFile(url, 3, &page1));

    // A second file of the same name gets the first free number.
    char* again = qvfw::NewURL(dir_ + "/out.pdf");
    // out.pdf exists by now, so PDF_Start swaps the URL for out000.pdf and leaves the first file
    // as it is.
    ASSERT_EQ(qvfw::PDF_Start(&again, &pdf), 0);
    EXPECT_EQ(std::string(again), dir_ + "/out000.pdf");
    qvfw::PDF_End(&pdf);
    std::free(again);
    QvSvcDisposeQVIMG(mono);
    qvfw::DisposeHandle(colourDesc);
    qvfw::DisposeHandle(monoDesc);
    std::free(volume);
    std::free(url);
}

TEST_F(PdfOutput, PagesThatWouldFillTheDiskAreRefused) {
    char* url = qvfw::NewURL(dir_ + "/full.pdf");
    QvPDFContext* pdf = nullptr;
    ASSERT_EQ(qvfw::PDF_Start(&url, &pdf), 0);
    char* volume = qvfw::NewURL(dir_);
    uint64_t available = 0;
    // Captures available by reference, so the test changes the reported free space between pages
    // just by assigning to the variable.
    qvfw::SetFreeSpaceHook([&](const std::string&, uint64_t* bytes) {
        *bytes = available;
        return 0;
    });
    QVIMG* first = qvfwtest::MakeImage(64, 64, 24, [](int x, int, int) { return uint8_t(x * 4); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(first, 72);
    uint64_t needed = 0;
    available = 1u << 30;
    qvfw::PDFPageImage page{0, &first, desc};
    ASSERT_EQ(qvfw::PDF_AddImage(pdf, &page, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 0);
    const uint64_t afterFirst = needed;
    QVIMG* second = qvfwtest::MakeImage(64, 64, 24, [](int x, int, int) { return uint8_t(x * 4); });
    // Both pages have the same pixels and so the same length. If the first took 1000 bytes, the
    // total would be 2000 and the space 7119; 5119 spare bytes are still too few.
    available = afterFirst * 2 + 5119; // the second page's length takes the total within the margin
    page.image = &second;
    // 38 is the inner code for a full disk, which FrameworkCode turns into kQvSvcErrDiskFull.
    EXPECT_EQ(qvfw::PDF_AddImage(pdf, &page, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 38);
    QVIMG* mono = qvfwtest::MakeImage(64, 64, 1, [](int, int, int) { return uint8_t(0); });
    qvfw::PDFPageImage monoPage{2, &mono, desc};
    available = 0;
    // The 1-bit page kind obeys the same limit, here with no space left at all.
    EXPECT_EQ(qvfw::PDF_AddImage(pdf, &monoPage, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 38);
    qvfw::SetFreeSpaceHook({});
    qvfw::PDF_End(&pdf);
    int status = 0;
    const std::string info = Squeezed(qvfwtest::RunTool({"pdfinfo", url}, &status));
    // Neither refused page leaves a trace: the file closes normally with the one accepted page.
    EXPECT_NE(info.find("Pages: 1"), std::string::npos) << info;
    EXPECT_EQ(qvfw::PDF_AddImage(nullptr, &page, 389, nullptr, 0, &needed, &volume, nullptr, nullptr),
              int32_t(kQvSvcErrProcessStep));
    QvSvcDisposeQVIMG(mono);
    qvfw::DisposeHandle(desc);
    std::free(volume);
    std::free(url);
}

// A PDF file of grey pages at 72 dpi, one of each width and height in points.
std::string MakePdf(const std::string& path, const std::vector<std::pair<int, int>>& sizes) {
    char* url = qvfw::NewURL(path);
    QvPDFContext* pdf = nullptr;
    // EXPECT is used since an ASSERT contains a bare return, which does not compile in a function
    // that returns a string.
    EXPECT_EQ(qvfw::PDF_Start(&url, &pdf), 0);
    char* volume = qvfw::NewURL(std::filesystem::path(path).parent_path().string());
    uint64_t needed = 0;
    for (const auto& [w, h] : sizes) {
        QVIMG* image = qvfwtest::MakeImage(w, h, 8, [](int x, int y, int) { return uint8_t(x + y); });
        ImageDescriptionExHandle desc = qvfwtest::DescFor(image, 72);
        qvfw::PDFPageImage page{0, &image, desc};
        EXPECT_EQ(qvfw::PDF_AddImage(pdf, &page, 389, nullptr, 0, &needed, &volume, nullptr, nullptr), 0);
        QvSvcDisposeQVIMG(image);
        qvfw::DisposeHandle(desc);
    }
    qvfw::PDF_End(&pdf);
    // Copies the name after PDF_Start may have changed it, and before the buffer is freed, so the
    // caller gets the file really written.
    const std::string made = url;
    std::free(volume);
    std::free(url);
    return made;
}

// A business card's two sides become one file in the card-mode folder: the front's first page, the
// back's first page, then the front's further pages; each result takes the next free name and its URL
// is appended to the text the caller gives.
TEST_F(PdfOutput, CardSidesAreJoinedFrontFirstUnderFreeNames) {
    const std::string front = MakePdf(dir_ + "/front.pdf", {{72, 36}, {144, 72}});
    const std::string back = MakePdf(dir_ + "/back.pdf", {{100, 50}, {60, 60}});
    char* folder = nullptr;
    ASSERT_EQ(qvfw::GetTempFolder(&folder, "CardModeFiles", 0), 0);
    const std::string base = std::string(folder) + "/LocalFileNamePattern";
    std::free(folder);
    // Files left by an earlier run would shift the numbering, so the three names the cases expect
    // are freed first.
    std::filesystem::remove(base + ".pdf");
    std::filesystem::remove(base + "000.pdf");
    std::filesystem::remove(base + "001.pdf");

    struct Case {
        const char* back;
        std::vector<std::string> sizes;
        const char* name;
    } cases[] = {
        {back.c_str(), {"72 x 36", "100 x 50", "144 x 72"}, ".pdf"},
        {nullptr, {"72 x 36", "144 x 72"}, "000.pdf"},
        {back.c_str(), {"72 x 36", "100 x 50", "144 x 72"}, "001.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* text = qvfw::NewURL("result: ");
        // The text goes in by address because the call replaces it with a longer string holding
        // the old text and the new URL.
        ASSERT_EQ(QvSvcDoBizConvertProcess(front.c_str(), c.back, &text), 0);
        EXPECT_EQ(std::string(text), "result: " + base + c.name);
        const std::string made = base + c.name;
        QvSvcReleaseURL(text);
        int status = 0;
        qvfwtest::RunTool({"qpdf", "--check", made}, &status);
        EXPECT_EQ(status, 0);
        const std::string info =
            Squeezed(qvfwtest::RunTool({"pdfinfo", "-f", "1", "-l", "3", made}, &status));
        EXPECT_NE(info.find("Pages: " + std::to_string(c.sizes.size())), std::string::npos) << info;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_NE(info.find("Page " + std::to_string(i + 1) + " size: " + c.sizes[i] + " pts"),
                      std::string::npos)
                << info;
    }

    // A side that cannot be read, or nothing to take the result, makes no file and fails.
    const size_t before =
        size_t(std::distance(std::filesystem::directory_iterator(std::filesystem::path(base).parent_path()),
                             std::filesystem::directory_iterator()));
    char* text = nullptr;
    // The front is required, while a null back is accepted, as the second case above shows.
    EXPECT_EQ(QvSvcDoBizConvertProcess(nullptr, back.c_str(), &text), int32_t(kQvSvcErrFailed));
    EXPECT_EQ(QvSvcDoBizConvertProcess(front.c_str(), (dir_ + "/absent.pdf").c_str(), &text),
              int32_t(kQvSvcErrFailed));
    ASSERT_TRUE(qvfwtest::WriteFile(dir_ + "/broken.pdf", {'%', 'P', 'D', 'F'}));
    EXPECT_EQ(QvSvcDoBizConvertProcess((dir_ + "/broken.pdf").c_str(), nullptr, &text),
              int32_t(kQvSvcErrFailed));
    EXPECT_EQ(QvSvcDoBizConvertProcess(front.c_str(), nullptr, nullptr), int32_t(kQvSvcErrFailed));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(
        size_t(std::distance(std::filesystem::directory_iterator(std::filesystem::path(base).parent_path()),
                             std::filesystem::directory_iterator())),
        before);
}

TEST(PdfStart, RefusesAMissingFolderAndAFullSetOfNames) {
    const std::string dir = qv::paths::makeTempDir(qv::paths::cacheHome(), "pdfnames");
    QvPDFContext* pdf = nullptr;
    char* missing = qvfw::NewURL(dir + "/absent/x.pdf");
    EXPECT_EQ(qvfw::PDF_Start(&missing, &pdf), -50);
    std::free(missing);
    ASSERT_TRUE(qvfwtest::WriteFile(dir + "/p.pdf", {'%'}));
    // Together with p.pdf this takes 257 names, p000 to p255 being the whole numbered range. With
    // none free, PDF_Start returns -37 and sets no context.
    for (int i = 0; i <= 255; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%.3d.pdf", i);
        ASSERT_TRUE(qvfwtest::WriteFile(dir + name, {'%'}));
    }
    char* url = qvfw::NewURL(dir + "/p.pdf");
    EXPECT_EQ(qvfw::PDF_Start(&url, &pdf), -37);
    EXPECT_EQ(pdf, nullptr);
    struct stat st {};
    // p255 is the last candidate, the one a search that ran out would be likeliest to reuse; its
    // single byte must still be its whole content.
    ASSERT_EQ(::stat((dir + "/p255.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1); // nothing was written over
    std::free(url);
}

} // namespace
