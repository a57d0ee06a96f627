// The real QVCreateMarkerPDF on PDFs made with qpdf; the results read back with pdfinfo and
// checked with qpdf --check.

#include "qv/plist/Plist.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program without a shell, its output and errors captured in files.
Outcome run(const std::string& dir, std::vector<std::string> args) {
    const std::string outPath = dir + "/.out", errPath = dir + "/.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

// A two-page PDF with a title and a creator of its own.
void makePDF(const std::string& path) {
    QPDF pdf;
    pdf.emptyPDF();
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 m 100 100 l S\n"));
        pdf.addPage(page, false);
    }
    QPDFObjectHandle info = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Title (Receipts) /Creator (Old creator) /Keywords (old) >>"));
    pdf.getTrailer().replaceKey("/Info", info);
    QPDFWriter w(pdf, path.c_str());
    w.write();
}

void writeAttributes(const std::string& path, qv::plist::Value value, qv::plist::Format format) {
    ASSERT_TRUE(qv::plist::writeFile(path, value, format));
}

qv::plist::Value attributes(const std::string& creator, std::vector<std::string> keywords) {
    qv::plist::Array list;
    for (auto& k : keywords)
        list.emplace_back(k);
    qv::plist::Value v;
    v.set("Creator", creator);
    v.set("Keywords", qv::plist::Value(std::move(list)));
    return v;
}

// The value of one pdfinfo line ("Keywords:       a, b" gives "a, b").
std::string infoLine(const std::string& pdfinfo, const std::string& key) {
    std::istringstream in(pdfinfo);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) {
            const size_t v = line.find_first_not_of(' ', key.size() + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
    return "<absent>";
}

class CreateMarkerPDF : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = std::string(std::getenv("HOME")) + "/markerXXXXXX";
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        dir = t;
        pdf = dir + "/scan.pdf";
        makePDF(pdf);
    }
    Outcome tool(const std::string& source, const std::string& plist, const std::string& output) {
        return run(dir, {QV_CREATE_MARKER_PDF_PATH, source, plist, output});
    }
    std::string info(const std::string& path) { return run(dir, {"pdfinfo", "-enc", "UTF-8", path}).out; }
    bool checks(const std::string& path) { return run(dir, {"qpdf", "--check", path}).status == 0; }
    std::string dir, pdf;
};

TEST_F(CreateMarkerPDF, WritesCreatorAndKeywordsInPlaceFromABinaryList) {
    const std::string plist = dir + "/scan.plist";
    writeAttributes(plist, attributes("Quvindra Manager #Osprey", {"invoice", "2026", "Tokyo office"}),
                    qv::plist::Format::Binary);
    const Outcome r = tool(pdf, plist, pdf);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string i = info(pdf);
    EXPECT_EQ(infoLine(i, "Creator"), "Quvindra Manager #Osprey");
    EXPECT_EQ(infoLine(i, "Keywords"), "invoice, 2026, Tokyo office");
    EXPECT_EQ(infoLine(i, "Title"), "Receipts"); // the rest is kept
    EXPECT_EQ(infoLine(i, "Pages"), "2");
    EXPECT_TRUE(checks(pdf));
    // Nothing is left beside the file.
    EXPECT_EQ(run(dir, {"sh", "-c", "ls -A \"$0\" | grep -c QVCreateMarkerPDF", dir}).out, "0\n");
}

TEST_F(CreateMarkerPDF, WritesANewFileFromAnXmlListAndLeavesTheSource) {
    const std::string plist = dir + "/scan.plist", out = dir + "/out.pdf";
    writeAttributes(plist, attributes("Quvindra Manager #Falcon (W)", {"請求書", "東京"}),
                    qv::plist::Format::Xml);
    const std::string before = slurp(pdf);
    const Outcome r = tool(pdf, plist, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(pdf), before);
    const std::string i = info(out);
    EXPECT_EQ(infoLine(i, "Creator"), "Quvindra Manager #Falcon (W)");
    EXPECT_EQ(infoLine(i, "Keywords"), "請求書, 東京");
    EXPECT_TRUE(checks(out));
}

TEST_F(CreateMarkerPDF, AnEmptyListRemovesTheKeywordsAndAnAbsentOneKeepsThem) {
    const std::string plist = dir + "/scan.plist";
    writeAttributes(plist, attributes("C", {}), qv::plist::Format::Xml);
    ASSERT_EQ(tool(pdf, plist, dir + "/a.pdf").status, 0);
    EXPECT_EQ(infoLine(info(dir + "/a.pdf"), "Keywords"), "<absent>");

    qv::plist::Value onlyCreator;
    onlyCreator.set("Creator", "C");
    writeAttributes(plist, onlyCreator, qv::plist::Format::Xml);
    ASSERT_EQ(tool(pdf, plist, dir + "/b.pdf").status, 0);
    EXPECT_EQ(infoLine(info(dir + "/b.pdf"), "Keywords"), "old");
    EXPECT_EQ(infoLine(info(dir + "/b.pdf"), "Creator"), "C");
}

TEST_F(CreateMarkerPDF, ADamagedSourceGivesASoundFile) {
    // No cross-reference table and a trailer without /Size: read by reconstruction.
    const std::string damaged = dir + "/damaged.pdf", plist = dir + "/d.plist";
    std::ofstream(damaged) << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                              "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                              "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\n"
                              "trailer<</Root 1 0 R>>\n%%EOF\n";
    writeAttributes(plist, attributes("C", {"k"}), qv::plist::Format::Xml);
    const Outcome r = tool(damaged, plist, damaged);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(infoLine(info(damaged), "Keywords"), "k");
    EXPECT_TRUE(checks(damaged));
}

TEST_F(CreateMarkerPDF, FailuresExitNonZeroWithAMessageAndKeepTheOutput) {
    const std::string good = dir + "/good.plist", notDict = dir + "/array.plist",
                      badKeyword = dir + "/bad.plist", garbage = dir + "/garbage.plist",
                      notPdf = dir + "/notpdf.pdf", out = dir + "/kept.pdf";
    writeAttributes(good, attributes("C", {"k"}), qv::plist::Format::Xml);
    writeAttributes(notDict, qv::plist::Value(qv::plist::Array{qv::plist::Value("x")}),
                    qv::plist::Format::Xml);
    qv::plist::Value bad;
    bad.set("Keywords", qv::plist::Value(qv::plist::Array{qv::plist::Value(int64_t(3))}));
    writeAttributes(badKeyword, bad, qv::plist::Format::Binary);
    std::ofstream(garbage) << "not a list";
    std::ofstream(notPdf) << "%PDF-1.4 truncated";
    std::ofstream(out) << "the earlier output";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"too few arguments", {pdf, good}, 1},
        {"missing list", {pdf, dir + "/none.plist", out}, 2},
        {"list that is not one", {pdf, garbage, out}, 2},
        {"list that is not a dictionary", {pdf, notDict, out}, 2},
        {"keyword that is not a string", {pdf, badKeyword, out}, 2},
        {"missing source", {dir + "/none.pdf", good, out}, 3},
        {"source that is not a PDF", {notPdf, good, out}, 3},
        {"output folder missing", {pdf, good, dir + "/no/such/out.pdf"}, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{QV_CREATE_MARKER_PDF_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(dir, args);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_FALSE(r.err.empty()) << c.name;
        EXPECT_EQ(slurp(out), "the earlier output") << c.name;
    }
}

} // namespace
