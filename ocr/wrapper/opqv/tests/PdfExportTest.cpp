// The wrapper's PDF export over our runtime: generated English pages made into a PDF come back as
// Word, Excel and PowerPoint documents that tools of their own read (unzip, xmllint, docx2txt,
// openpyxl) and as a searchable PDF (qpdf, pdfinfo, pdftotext, pdfimages), and the export's refusals,
// names and cancel.
#include "HubTestSupport.h"
#include "OfficeDocument.h"

#include "qv/pagegen/PageGen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

// Each PdfExport test drives the wrapper's C interface end to end. The fixture renders pages with
// known text once for the suite, binds them into one PDF and keeps the text as truth; each test
// then initialises the wrapper, exports into its own output folder and compares what outside
// programs read back with that truth. The word comparison takes a share instead of an exact match,
// since recognition may miss a word. WordLook skips the engine and hands a hand-built page
// straight to the document writer. The suite's PDF and truths are shared and not changed by the
// tests, while the library folder, output folder and settings path belong to one test.
extern char** environ;

using namespace ocrhub;

namespace {

// Runs a program with its arguments (no shell); its exit status, its standard output in `out`.
int Tool(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& workDir = {}) {
    // Standard output goes to a file in a fresh folder instead of a pipe, so a program with much
    // output cannot block while this process waits for it. Standard error is not redirected and
    // shows up in the test's own log.
    const std::string capture = qv::paths::makeTempDir(qv::paths::cacheHome(), "export-run") + "/out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so the capture file is opened before the
    // directory changes.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn; posix_spawnp wants char*
    // but does not write through them.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Stays -1 if the program cannot be started. WIFEXITED(-1) is false, so the function then
    // returns -1, the same as for a program killed by a signal; callers that expect 0 fail either
    // way.
    int status = -1;
    // The wait must come before the capture is read, or the text could be incomplete.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(capture);
    std::stringstream text;
    text << in.rdbuf();
    if (out) *out = text.str();
    std::filesystem::remove_all(std::filesystem::path(capture).parent_path());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Widens byte by byte, so a multi-byte UTF-8 character would turn into several wide ones.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end()); // the test's paths are ASCII
}

// Splits at every character that is not a letter or digit and lowers the case, so "Paid, 12.50"
// gives paid, 12 and 50. Punctuation and line breaks therefore play no part in the comparison.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    // The added space ends the last word, which would otherwise be lost when the text stops on a
    // letter.
    for (char c : text + " ") {
        // The cast matters: isalnum and tolower are undefined for the negative values a plain char
        // may hold.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            w += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

// The share of the truth's words that the text holds (each word of the text counts once).
double WordsFound(const std::string& truth, const std::string& text) {
    // Counts how often each word occurs in the text, so a word repeated in the truth must be
    // repeated in the text too. Truth "the cat the" against "the cat" finds 2 of 3, about 0.67.
    // Order is ignored and extra words cost nothing.
    std::map<std::string, int> pool;
    for (const auto& w : Words(text))
        ++pool[w];
    const auto want = Words(truth);
    int found = 0;
    for (const auto& w : want)
        if (pool[w] > 0) --pool[w], ++found;
    // An empty truth counts as fully found, which also avoids a division by zero.
    return want.empty() ? 1.0 : double(found) / double(want.size());
}

// A file that cannot be opened reads as an empty string, so a caller notices only through what it
// then looks for.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The static members hold the input made once for the suite; folder, out and settings are new for
// each test, because the framework builds a new fixture object every time.
class PdfExport : public ::testing::Test {
protected:
    static constexpr int kPages = 3;

    static void SetUpTestSuite() {
        work_ = new std::string(qv::paths::makeTempDir(qv::paths::cacheHome(), "pdf-export"));
        // The command line grows by one JPEG per page, in the same order as truths_, so truths_[i]
        // is the text of page i + 1 of the PDF.
        std::vector<std::string> cmd{"img2pdf", "-o", *work_ + "/scan.pdf"};
        for (int i = 0; i < kPages; ++i) {
            qv::pagegen::PageLayout layout;
            layout.dpi = 300;
            layout.widthPx = 2100;
            layout.heightPx = 1300;
            layout.fontPt = 11;
            layout.lineCount = 7;
            // Seeds 70, 71 and 72: one per page, and fixed, so each run asks for the same layouts.
            layout.seed = 70 + uint32_t(i);
            std::string error;
            const auto page = qv::pagegen::render(layout, &error);
            ASSERT_TRUE(page.has_value()) << error;
            std::string truth;
            for (const auto& l : page->lines)
                truth += l.text + "\n";
            truths_.push_back(truth);
            const std::string jpeg = *work_ + "/page" + std::to_string(i) + ".jpg";
            ASSERT_TRUE(qv::pagegen::writeJpeg(*page, jpeg, 92, &error)) << error;
            cmd.push_back(jpeg);
        }
        ASSERT_EQ(Tool(cmd), 0);
        // Set last, after img2pdf has succeeded. A failed assertion above returns early and leaves
        // pdf_ empty, which is what SetUp tests for.
        pdf_ = *work_ + "/scan.pdf";
    }
    static void TearDownTestSuite() {
        // With an error code, a failing removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(*work_, ec);
        delete work_;
    }
    void SetUp() override {
        // A skip returns from here but TearDown still runs, so TearDown has to cope with an empty
        // out and a wrapper that was not initialised.
        if (pdf_.empty()) GTEST_SKIP() << "no generated PDF";
        ocrhubtest::ResetWrapper();
        // The built libraries are linked into the test's folder under the names used here, and all
        // links are in place before wrpInitialize is called.
        ASSERT_EQ(::symlink(OCRHANDLER_LIB, (folder.path + "/libQvSvcOCRHandler.so").c_str()), 0);
        ASSERT_EQ(::symlink(OPQV_LIB, (folder.path + "/libOPQV.so").c_str()), 0);
        folder.add("libbillfields.so");
        // The PlugIns folder is taken from beside the built handler library.
        const std::string lib = std::filesystem::path(OCRHANDLER_LIB).parent_path();
        ASSERT_EQ(::symlink((lib + "/PlugIns").c_str(), (folder.path + "/PlugIns").c_str()), 0);
        ASSERT_EQ(wrpInitialize(), WRP_OK);
        const int32_t english[] = {1};
        ASSERT_EQ(wrpSetLanguageforPDFExport(1, english, 0), WRP_OK);
        out = qv::paths::makeTempDir(qv::paths::cacheHome(), "pdf-export-out");
        // Only a path: no file exists there until a test writes one, so exports otherwise run
        // without a settings file.
        settings = out + "/settings.plist";
    }
    void TearDown() override {
        wrpFinalize();
        ocrhubtest::ResetWrapper();
        std::error_code ec;
        if (!out.empty()) std::filesystem::remove_all(out, ec);
    }
    // The types used by the tests are 0 for Word, 1 for Excel, 2 for PowerPoint and 3 for a
    // searchable PDF. An empty target is passed as a null pointer, meaning that no export path was
    // given. The default input is read at each call, so it is the finished pdf_.
    int32_t Export(const std::string& target, int32_t overwrite, int32_t type,
                   int32_t (*progress)(int32_t, int32_t) = nullptr, const std::string& input = pdf_,
                   const wchar_t* password = nullptr) {
        // Named variables keep the wide strings alive until the export returns; c_str() of a
        // temporary would dangle.
        const std::wstring in = Wide(input), dest = Wide(target), set = Wide(settings);
        return wrpGetPDFExport(in.c_str(), password, target.empty() ? nullptr : dest.c_str(), overwrite, type,
                               set.c_str(), progress, 0, 0, 0);
    }
    // Reports the path of the latest export, so read it before exporting again. Narrowing each
    // character is enough because the test's paths are ASCII.
    static std::string Written() {
        std::string s;
        for (const wchar_t* p = wrpGetPDFExportFilePath(); *p; ++p)
            s += char(*p);
        return s;
    }
    // Every part of the archive is well-formed XML.
    void CheckArchive(const std::string& doc) {
        ASSERT_EQ(Tool({"unzip", "-tq", doc}), 0) << doc;
        // The unpacked parts stay in this folder and tests read them after the check. With -o
        // unzip overwrites without asking, but it does not delete files left by an earlier
        // archive.
        const std::string parts = out + "/parts";
        ASSERT_EQ(Tool({"unzip", "-q", "-o", doc, "-d", parts}), 0);
        int xml = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(parts)) {
            const std::string name = e.path().string();
            if (name.ends_with(".xml") || name.ends_with(".rels")) {
                ++xml;
                EXPECT_EQ(Tool({"xmllint", "--noout", name}), 0) << name;
            }
        }
        // Without this an archive holding no XML at all would pass the loop above.
        EXPECT_GE(xml, 3);
    }

    ocrhubtest::LibraryFolder folder;
    std::string out, settings;
    static inline std::string* work_ = nullptr;
    static inline std::string pdf_;
    static inline std::vector<std::string> truths_;
};

TEST_F(PdfExport, WordDocumentHoldsEveryPagesWordsAsParagraphs) {
    const std::string doc = out + "/scan.docx";
    ASSERT_EQ(Export(doc, 1, 0), WRP_OK) << WideToUtf8Text(wrpGetErrorMessageForPDFExport());
    EXPECT_EQ(Written(), doc);
    CheckArchive(doc);
    std::string text;
    ASSERT_EQ(Tool({"docx2txt", doc, "-"}, &text), 0);
    // 0.95 allows one missed word in twenty.
    for (int i = 0; i < kPages; ++i)
        EXPECT_GE(WordsFound(truths_[i], text), 0.95) << "page " << i + 1 << "\n" << text;
    // A paragraph per block and a page break before each later page.
    const std::string body = ReadFile(out + "/parts/word/document.xml");
    // Three pages need two breaks; one before the first page or after the last would make the
    // count wrong.
    size_t breaks = 0;
    for (size_t at = body.find("w:type=\"page\""); at != std::string::npos;
         at = body.find("w:type=\"page\"", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, size_t(kPages - 1));
}

TEST_F(PdfExport, ExcelWorkbookHasASheetPerPageWithItsLinesInCells) {
    const std::string doc = out + "/scan.xlsx";
    ASSERT_EQ(Export(doc, 1, 1), WRP_OK) << WideToUtf8Text(wrpGetErrorMessageForPDFExport());
    CheckArchive(doc);
    std::string text;
    // The script prints "@@" and the title for each sheet, then one line per row with the filled
    // cells joined by spaces. With -c, sys.argv[1] is the document path.
    ASSERT_EQ(Tool({"python3", "-c",
                    "import sys, openpyxl\n"
                    "wb = openpyxl.load_workbook(sys.argv[1])\n"
                    "for ws in wb.worksheets:\n"
                    "    print('@@' + ws.title)\n"
                    "    for row in ws.iter_rows(values_only=True):\n"
                    "        print(' '.join(str(v) for v in row if v is not None))\n",
                    doc},
                   &text),
              0);
    // Cuts the output back into sheets at the "@@" marks. Each entry starts with the sheet's
    // title, so the title can be checked and the words compared per page; the title's own words do
    // no harm, as extra words are not counted against the text.
    std::vector<std::string> sheets;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("@@"))
            sheets.push_back(line.substr(2) + "\n");
        else if (!sheets.empty())
            sheets.back() += line + "\n";
    ASSERT_EQ(sheets.size(), size_t(kPages)) << text;
    for (int i = 0; i < kPages; ++i) {
        EXPECT_TRUE(sheets[i].starts_with("Page " + std::to_string(i + 1))) << sheets[i];
        EXPECT_GE(WordsFound(truths_[i], sheets[i]), 0.95) << sheets[i];
    }
}

TEST_F(PdfExport, PowerPointHasASlidePerPageWithTextBoxesOverThePageImage) {
    const std::string doc = out + "/scan.pptx";
    ASSERT_EQ(Export(doc, 1, 2), WRP_OK) << WideToUtf8Text(wrpGetErrorMessageForPDFExport());
    CheckArchive(doc);
    for (int i = 0; i < kPages; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string slide = out + "/parts/ppt/slides/slide" + n + ".xml";
        ASSERT_TRUE(std::filesystem::exists(slide)) << slide;
        EXPECT_EQ(Tool({"file", "-b", "--mime-type", out + "/parts/ppt/media/image" + n + ".jpeg"}), 0);
        std::string text;
        // Matching by local-name() avoids having to declare the drawing namespace to xmllint.
        ASSERT_EQ(Tool({"xmllint", "--xpath", "//*[local-name()='t']/text()", slide}, &text), 0);
        EXPECT_GE(WordsFound(truths_[i], text), 0.95) << text;
        // The picture comes first, so that the text boxes lie over it.
        const std::string xml = ReadFile(slide);
        ASSERT_NE(xml.find("<p:pic>"), std::string::npos);
        EXPECT_LT(xml.find("<p:pic>"), xml.find("txBox=\"1\""));
    }
    // There must be no slide 4 for three pages.
    EXPECT_FALSE(
        std::filesystem::exists(out + "/parts/ppt/slides/slide" + std::to_string(kPages + 1) + ".xml"));
}

TEST_F(PdfExport, SearchablePdfKeepsEachPageUnderItsText) {
    // Without an export path the document goes beside the input with "_OCR" before the extension.
    const std::string input = out + "/scan.pdf";
    // The input is copied into the test's own folder because the result is written next to it;
    // this keeps the suite's folder unchanged and lets TearDown remove everything.
    std::filesystem::copy_file(pdf_, input);
    ASSERT_EQ(Export("", 0, 3, nullptr, input), WRP_OK) << WideToUtf8Text(wrpGetErrorMessageForPDFExport());
    const std::string doc = out + "/scan_OCR.pdf";
    ASSERT_EQ(Written(), doc);
    EXPECT_EQ(Tool({"qpdf", "--check", doc}), 0);
    std::string info, before;
    ASSERT_EQ(Tool({"pdfinfo", doc}, &info), 0);
    ASSERT_EQ(Tool({"pdfinfo", input}, &before), 0);
    // Returns the line from the label up to its end, or an empty string if the label is missing.
    // Two missing labels would compare equal, hence the separate check below that the page size is
    // not empty.
    const auto field = [](const std::string& text, const std::string& name) {
        const size_t at = text.find(name);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(field(info, "Pages:"), field(before, "Pages:"));
    // The leading space makes the whole number count: " 3" does not match a line that ends in 13.
    EXPECT_TRUE(field(info, "Pages:").ends_with(" " + std::to_string(kPages))) << info;
    EXPECT_FALSE(field(info, "Page size:").empty());
    EXPECT_EQ(field(info, "Page size:"), field(before, "Page size:"));
    std::string images;
    ASSERT_EQ(Tool({"pdfimages", "-list", doc}, &images), 0);
    // pdfimages prints two heading lines and then one line per image, so three pages with one
    // image each give five lines.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + kPages) << images;
    EXPECT_NE(images.find(" jpeg "), std::string::npos) << images;
    for (int i = 0; i < kPages; ++i) {
        std::string text;
        const std::string n = std::to_string(i + 1);
        // The -f and -l options limit the text to one page, so words placed on the wrong page do
        // not count here.
        ASSERT_EQ(Tool({"pdftotext", "-f", n, "-l", n, doc, "-"}, &text), 0);
        EXPECT_GE(WordsFound(truths_[i], text), 0.95) << "page " << n << "\n" << text;
    }
    // A second export of the same input keeps the first document.
    ASSERT_EQ(Export("", 0, 3, nullptr, input), WRP_OK);
    // Overwrite is 0 and the first name is taken, so the new name gains a suffix in brackets
    // before the extension.
    EXPECT_NE(Written(), doc);
    EXPECT_TRUE(Written().ends_with(")"
                                    ".pdf"))
        << Written();
    EXPECT_EQ(Tool({"qpdf", "--check", doc}), 0);
}

// The Word options that carry the page's look: the text colour (plain black left to the default) and
// the background of the words the engine was unsure of, each on and off.
TEST(WordLook, TextColourAndUncertainWordsFollowTheirOptions) {
    DocPage page;
    page.widthPx = 2480;
    page.heightPx = 3508;
    DocBlock block;
    DocLine red;
    red.text = "Invoice total due";
    // The flag marks a word the engine was unsure of; only "total" has it.
    red.words = {{"Invoice", false}, {"total", true}, {"due", false}};
    red.color = 0xC01010;
    DocLine black;
    black.text = "Paid in full";
    black.words = {{"Paid", false}, {"in", false}, {"full", false}};
    black.color = 0x101010;
    block.lines = {red, black};
    page.blocks = {block};
    const std::string out = qv::paths::makeTempDir(qv::paths::cacheHome(), "word-look");
    struct Case {
        bool color, highlight;
        // Expected counts. Colour alone gives one coloured run for the red line. With
        // highlighting, "total" needs a run of its own, which splits the line into "Invoice",
        // "total" and "due": three coloured runs and one shaded. Highlighting alone leaves the one
        // shade and no colour.
        int colors, shades;
    } cases[] = {{true, false, 1, 0}, {false, false, 0, 0}, {true, true, 3, 1}, {false, true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.color) + std::to_string(c.highlight));
        // Keeping lines must change only the line break between the two lines, so the colour and
        // shade counts are the same in both rounds.
        for (const bool keepLines : {false, true}) {
            DocOptions o;
            o.wordKeepTextColor = c.color;
            o.wordHighlightErrors = c.highlight;
            o.wordKeepLines = keepLines;
            const std::string doc = out + "/look.docx";
            std::string error;
            ASSERT_TRUE(WriteOfficeDocument(doc, DocFormat::Word, {page}, o, &error, nullptr)) << error;
            std::string text;
            ASSERT_EQ(Tool({"docx2txt", doc, "-"}, &text), 0);
            // The words read back the same whatever the runs.
            EXPECT_NE(
                text.find(keepLines ? "Invoice total due\nPaid in full" : "Invoice total due Paid in full"),
                std::string::npos)
                << text;
            std::string xml;
            ASSERT_EQ(Tool({"unzip", "-p", doc, "word/document.xml"}, &xml), 0);
            const auto count = [&](const std::string& what) {
                int n = 0;
                for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
                    ++n;
                return n;
            };
            // The red line is one run, or three around its uncertain word; the black line has no colour.
            EXPECT_EQ(count("<w:color w:val=\"C01010\"/>"), c.colors) << xml;
            EXPECT_EQ(count("w:val=\"101010\""), 0);
            EXPECT_EQ(count("<w:shd "), c.shades) << xml;
            // Matching the shade together with the text that follows ties it to the word "total"
            // and not just to some run.
            if (c.shades)
                EXPECT_NE(xml.find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/></w:rPr><w:t "
                                   "xml:space=\"preserve\">total</w:t>"),
                          std::string::npos)
                    << xml;
            // The same name is used each round; removing the file means the next round cannot read
            // an old result.
            std::filesystem::remove(doc);
        }
    }
    std::filesystem::remove_all(out);
}

// A page whose first line is printed red, with a colour picture below the text: Word keeps the red and
// the picture by default, and neither with both options off; the words come back either way.
TEST_F(PdfExport, WordKeepsTextColourAndPicturesByItsOptions) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2100;
    layout.heightPx = 1300;
    layout.fontPt = 11;
    layout.lineCount = 7;
    layout.seed = 90;
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page.has_value()) << error;
    std::string truth;
    for (const auto& l : page->lines)
        truth += l.text + "\n";
    // Corner 0 is used as the top left and corner 2 as the bottom right of the line's box.
    const auto& first = page->lines.front().corners;
    double bottom = 0;
    for (const auto& l : page->lines)
        for (const auto& c : l.corners)
            bottom = std::max(bottom, c[1]);
    // The picture runs from 60 to 250 pixels below the lowest text line, and at least 20 pixels
    // must remain under it.
    ASSERT_LT(bottom + 250, layout.heightPx - 20) << "no room for the picture";
    // Three bytes per pixel, row by row; the grey page uses the same pixel index without the
    // factor 3.
    std::vector<uint8_t> rgb(size_t(page->width) * size_t(page->height) * 3);
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x) {
            uint8_t* o = rgb.data() + (size_t(y) * size_t(page->width) + size_t(x)) * 3;
            const uint8_t g = page->grey[size_t(y) * size_t(page->width) + size_t(x)];
            o[0] = o[1] = o[2] = g;
            const bool inFirst =
                x >= first[0][0] - 4 && x <= first[2][0] + 4 && y >= first[0][1] - 4 && y <= first[2][1] + 4;
            // Only dark pixels inside the first line's box, widened by 4 pixels, turn red; the
            // paper around the letters keeps its grey.
            if (inFirst && g < 160) o[0] = 190, o[1] = 20, o[2] = 20;
            // A block 600 pixels wide and 190 high whose red follows x and blue follows y, so it
            // is clearly coloured and not flat. Red wraps at 256: x = 400 gives 144.
            if (x >= 400 && x < 1000 && y >= int(bottom) + 60 && y < int(bottom) + 250)
                o[0] = uint8_t(x % 256), o[1] = 90, o[2] = uint8_t(255 - y % 256);
        }
    const std::string jpeg = out + "/colour.jpg", input = out + "/colour.pdf";
    ASSERT_TRUE(qv::pagegen::writeColourJpeg(*page, rgb, jpeg, 92, &error)) << error;
    ASSERT_EQ(Tool({"img2pdf", "-o", input, jpeg}), 0);
    struct Case {
        bool keep;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep ? "kept" : "not kept");
        // The first round must run without a settings file to test the defaults, so the order of
        // the cases matters. The temporary stream closes at the end of the statement, so the file
        // is complete before the export reads it.
        if (!c.keep) {
            std::ofstream(settings)
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>WordKeepTextColor</key><integer>0</integer>"
                   "<key>WordKeepImages</key><integer>0</integer></dict></plist>\n";
        }
        const std::string doc = out + (c.keep ? "/kept.docx" : "/plain.docx");
        ASSERT_EQ(Export(doc, 1, 0, nullptr, input), WRP_OK)
            << WideToUtf8Text(wrpGetErrorMessageForPDFExport());
        CheckArchive(doc);
        std::string text;
        ASSERT_EQ(Tool({"docx2txt", doc, "-"}, &text), 0);
        EXPECT_GE(WordsFound(truth, text), 0.95) << text;
        const std::string xml = ReadFile(out + "/parts/word/document.xml");
        const bool picture = std::filesystem::exists(out + "/parts/word/media/image1.jpeg");
        EXPECT_EQ(picture, c.keep);
        // Only the picture may be stored, with no second image such as the scanned page itself.
        EXPECT_EQ(std::filesystem::exists(out + "/parts/word/media/image2.jpeg"), false);
        EXPECT_EQ(xml.find("<w:drawing>") != std::string::npos, c.keep);
        if (picture) {
            std::string type;
            ASSERT_EQ(Tool({"file", "-b", "--mime-type", out + "/parts/word/media/image1.jpeg"}, &type), 0);
            EXPECT_EQ(type, "image/jpeg\n");
            // The picture comes after the text above it.
            EXPECT_LT(xml.find("<w:t"), xml.find("<w:drawing>"));
        }
        // One red run (the first line, its colour as measured), nothing else coloured.
        const size_t color = xml.find("<w:color w:val=\"");
        EXPECT_EQ(color != std::string::npos, c.keep) << xml.substr(0, 3000);
        if (color != std::string::npos) {
            // The searched text is 16 characters long, so the six hex digits start right after it.
            // Printed red 190, 20, 20 would read BE1414; the wide limits leave room for what JPEG
            // and the measuring change.
            const int value = std::stoi(xml.substr(color + 16, 6), nullptr, 16);
            EXPECT_GT((value >> 16) & 0xFF, 120);
            EXPECT_LT((value >> 8) & 0xFF, 90);
            EXPECT_EQ(xml.find("<w:color ", color + 1), std::string::npos);
        }
        // Otherwise image1.jpeg from the first round would still be there and the second would
        // seem to have kept its picture.
        std::filesystem::remove_all(out + "/parts");
    }
}

// Returning 2 from the progress callback cancels the export, 0 goes on and 1 pauses.
int32_t StopAtOnce(int32_t, int32_t) {
    return 2;
}
int g_pauses = 0;
// The counter moves only when the first argument is 1. The first such call returns 1 and raises it
// to 1; the repeated call returns 0 and raises it to 2, which is the value the test expects. It is
// global because the callback is a plain function pointer, so a test must reset it first.
int32_t PauseOnce(int32_t current, int32_t) {
    return current == 1 && g_pauses++ == 0 ? 1 : 0;
}

TEST_F(PdfExport, RefusalsNamesAndCancelLeaveNothingHalfWritten) {
    // A bad name, a file that is no PDF, a name too long, an unknown type: refused before any page is
    // read.
    const std::string notPdf = out + "/notes.pdf";
    std::ofstream(notPdf) << "not a PDF";
    EXPECT_EQ(Export(out + "/a*b.docx", 0, 0), WRP_ERR_OUTSIDE_ENGINE);
    EXPECT_EQ(Export(out + "/x.docx", 0, 0, nullptr, notPdf), WRP_ERR_OUTSIDE_ENGINE);
    EXPECT_FALSE(WideToUtf8Text(wrpGetErrorMessageForPDFExport()).empty());
    // 251 letters and ".docx" make 256 bytes, one more than the 255 that common Linux file systems
    // allow in a name.
    EXPECT_EQ(Export(out + "/" + std::string(251, 'n') + ".docx", 0, 0), WRP_ERR_EXPORT_NAME);
    EXPECT_EQ(Export(out + "/x.docx", 0, 7), WRP_ERR_OUTSIDE_ENGINE);

    // Cancelled: no document and no temporary file, for an Office document and a PDF alike.
    EXPECT_EQ(Export(out + "/stopped.docx", 0, 0, &StopAtOnce), WRP_ERR_EXPORT_CANCELLED);
    EXPECT_EQ(Export(out + "/stopped.pdf", 0, 3, &StopAtOnce), WRP_ERR_EXPORT_CANCELLED);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(out))
        left.push_back(e.path().filename());
    // Directory order is unspecified, so the names are sorted before comparing. Only the input
    // this test wrote itself may remain.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.pdf"}));

    // An existing name without overwrite gets the time of the call; with overwrite it is replaced.
    const std::string doc = out + "/scan.docx";
    std::ofstream(doc) << "older";
    g_pauses = 0;
    ASSERT_EQ(Export(doc, 0, 0, &PauseOnce), WRP_OK);
    EXPECT_EQ(g_pauses, 2); // asked again after the pause
    const std::string renamed = Written();
    EXPECT_NE(renamed, doc);
    EXPECT_TRUE(renamed.starts_with(out + "/scan (")) << renamed;
    EXPECT_TRUE(renamed.ends_with(").docx")) << renamed;
    // Only the length of the sample suffix counts: 22 characters, which holds because each part of
    // the time has a fixed width.
    EXPECT_EQ(renamed.size(), doc.size() + std::string(" (2026.01.01 00.00.00)").size());
    EXPECT_EQ(ReadFile(doc), "older");
    ASSERT_EQ(Export(doc, 1, 0), WRP_OK);
    EXPECT_EQ(Written(), doc);
    // A sound archive shows that the old plain text was really replaced.
    EXPECT_EQ(Tool({"unzip", "-tq", doc}), 0);
}

TEST_F(PdfExport, AnEncryptedPdfExportsOnlyWithItsPassword) {
    const std::string locked = out + "/locked.pdf";
    // The first password opens the file, the second is the owner's, 256 is the key length and "--"
    // ends the encryption options.
    ASSERT_EQ(Tool({"qpdf", "--encrypt", "user-pw", "owner-pw", "256", "--", pdf_, locked}), 0);
    EXPECT_EQ(Export(out + "/locked.docx", 0, 0, nullptr, locked), WRP_ERR_OUTSIDE_ENGINE);
    EXPECT_EQ(Export(out + "/locked.docx", 0, 0, nullptr, locked, L"wrong"), WRP_ERR_OUTSIDE_ENGINE);
    // Without an export path the document goes beside the input, named after it.
    ASSERT_EQ(Export("", 0, 0, nullptr, locked, L"user-pw"), WRP_OK);
    // With overwrite 0 an existing file would have forced a changed name, so the plain name also
    // shows that the two refused exports left no document here.
    EXPECT_EQ(Written(), out + "/locked.docx");
    std::string text;
    ASSERT_EQ(Tool({"docx2txt", out + "/locked.docx", "-"}, &text), 0);
    EXPECT_GE(WordsFound(truths_[0], text), 0.95);
}

} // namespace
