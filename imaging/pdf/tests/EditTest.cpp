// Editing existing files: text removal, page exchange, removal and rotation, whole-file operations.
#include "PdfTestUtil.h"

#include "PdfFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

using namespace pdftest;

namespace {

// /Length counts only the data bytes. The line break written before endstream lies outside the
// count, so "BT /F1 12 Tf 20 100 Td (S0) Tj ET" gives /Length 33. Tests that look for that exact
// number, or swap it for another, depend on this.
std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The object bodies of n pages showing "Page<k>" in visible text; with deep = true the pages hang
// in a two-level tree. Object 2 is the root of the page tree, page k is object 4 + 2k and its
// content 5 + 2k.
std::vector<std::string> pagesBodies(int n, const std::string& tag = "Page", bool deep = false) {
    // An object's number is its index in this vector plus one. Object 2 stays empty here because
    // its kids list needs the page numbers, which exist only after the loop. Three fixed objects
    // come first, so the first page is object 4.
    std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    std::vector<int> pageNums;
    for (int k = 0; k < n; ++k) {
        int pageNum = static_cast<int>(objs.size()) + 1;
        pageNums.push_back(pageNum);
        // The word PARENT holds the place of a reference to a middle node. Those nodes are
        // numbered after all pages and contents, so their numbers are not known until the page
        // loop has ended.
        objs.push_back("<< /Type /Page /Parent " + std::string(deep ? "PARENT" : "2 0 R") +
                       " /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                       std::to_string(pageNum + 1) + " 0 R >>");
        objs.push_back(stream("", "BT /F1 12 Tf 20 100 Td (" + tag + std::to_string(k) + ") Tj ET"));
    }
    // The flat tree lists every page directly in object 2. For n = 2 the kids are "4 0 R 6 0 R "
    // and /Count is 2.
    if (!deep) {
        for (int p : pageNums)
            kids += std::to_string(p) + " 0 R ";
        objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
    } else {
        // Node A holds the first half, node B the rest.
        int a = static_cast<int>(objs.size()) + 1, b = a + 1;
        // The split uses integer division, so an odd n puts the extra page in node B: five pages
        // give two in A and three in B. For n = 6 there are 15 objects before the nodes, which
        // makes A object 16 and B object 17.
        std::string ka, kb;
        for (int k = 0; k < n; ++k) {
            int p = pageNums[static_cast<size_t>(k)];
            // The test k < n / 2 must be the same here and in the choice of kids list below,
            // otherwise a page would name one node as its parent while the other node lists it.
            std::string parent = std::to_string(k < n / 2 ? a : b) + " 0 R";
            objs[static_cast<size_t>(p - 1)] =
                std::regex_replace(objs[static_cast<size_t>(p - 1)], std::regex("PARENT"), parent);
            (k < n / 2 ? ka : kb) += std::to_string(p) + " 0 R ";
        }
        objs.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + ka + "] /Count " + std::to_string(n / 2) +
                       " >>");
        objs.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kb + "] /Count " +
                       std::to_string(n - n / 2) + " >>");
        objs[1] = "<< /Type /Pages /Kids [" + std::to_string(a) + " 0 R " + std::to_string(b) +
                  " 0 R] /Count " + std::to_string(n) + " >>";
    }
    return objs;
}

// Builds the finished file from these bodies. The same arguments give the same bytes, and some
// tests rely on that: they call this again after an operation to check that an input was left
// unchanged.
std::string pagesPdf(int n, const std::string& tag = "Page", bool deep = false) {
    return buildPdf(pagesBodies(n, tag, deep));
}

// Appends an incremental update that redefines object num.
std::string appendUpdate(const std::string& base, int num, const std::string& body, int size) {
    size_t sx = base.rfind("startxref");
    // The word startxref and its line break take ten characters, so the number begins at sx + 10.
    // The conversion stops at the first character that is not a digit.
    std::string prev = std::to_string(std::stoull(base.substr(sx + 10)));
    std::string out = base;
    size_t off = out.size();
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    size_t x = out.size();
    char line[32];
    // A table entry is exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a
    // space and a line break. Readers step through the table by that width, so the space before
    // the line break has to stay.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += "xref\n" + std::to_string(num) + " 1\n" + line + "trailer\n<< /Size " + std::to_string(size) +
           " /Root 1 0 R /Prev " + prev + " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return out;
}

// The text of each page, in order.
std::vector<std::string> pageTexts(const std::string& path) {
    std::vector<std::string> out;
    std::string info = run("pdfinfo " + path);
    std::smatch m;
    if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return out;
    int n = std::stoi(m[1]);
    for (int k = 1; k <= n; ++k) {
        // Each page is read by a run of its own, with -f and -l set to the same number counted
        // from 1. Error output is dropped so that warnings cannot mix with the text.
        std::string t = run("(pdftotext -f " + std::to_string(k) + " -l " + std::to_string(k) + " " + path +
                            " - 2>/dev/null)");
        // pdftotext adds line breaks, spaces and a form feed at the end of the page. Removing them
        // lets a page compare equal to a plain word such as "Page0".
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\n' || c == '\f' || c == ' '; }),
                t.end());
        out.push_back(t);
    }
    return out;
}

// qpdf --check ends with 3 when it has only warnings, so a file that merely needs small repairs
// also fails here. The tool's output is recorded as a test failure, and the false result lets the
// caller add the name of the case.
bool qpdfOk(const std::string& path) {
    int rc = 0;
    std::string out = run("qpdf --check " + path, &rc);
    if (rc != 0) ADD_FAILURE() << out;
    return rc == 0;
}

// The same content in three layouts: classic table, object streams, three incremental sections.
std::vector<std::pair<std::string, std::string>> variants(const std::string& dir, const std::string& pdf,
                                                          const std::string& update7) {
    // Object 7 must be the content stream of the second page, because the incremental copy
    // redefines it. Both pagesBodies and the hand-built file in the text removal test keep to that
    // numbering. Passing the same text the page already shows as update7 lets a test expect the
    // same result from each layout.
    std::string classic = dir + "/classic.pdf";
    writeFile(classic, pdf);
    std::string os = dir + "/objstm.pdf";
    run("qpdf --object-streams=generate " + classic + " " + os);
    // Two updates: the second page's content is redefined twice (the newest must win).
    std::string inc = appendUpdate(pdf, 7, stream("", "BT /F1 12 Tf 20 100 Td (Stale) Tj ET"), 100);
    // This update is built on top of the stale one, so the file ends with two sections chained by
    // /Prev over the original table. An editor that took the older section would show "Stale" as
    // the page text.
    inc = appendUpdate(inc, 7, stream("", update7), 100);
    std::string incPath = dir + "/incremental.pdf";
    writeFile(incPath, inc);
    std::string lin = dir + "/linearized.pdf";
    run("qpdf --linearize --object-streams=generate " + classic + " " + lin);
    return {{"classic", classic}, {"objstm", os}, {"incremental", incPath}, {"linearized", lin}};
}

} // namespace

TEST(PdfEdit, RemoveAndRotatePagesInEveryLayout) {
    std::string dir = tempDir();
    for (const auto& [name, src] : variants(dir, pagesPdf(5), "BT /F1 12 Tf 20 100 Td (Page1) Tj ET")) {
        std::string before = readFile(src);
        std::string dest = dir + "/out-" + name + ".pdf";
        // Each removal index counts in the list left by the removals before it. From pages 0 1 2 3
        // 4, removing index 2 leaves 0 1 3 4, and removing index 2 again takes page 3, which
        // leaves Page0, Page1 and Page4.
        int remove[] = {2, 2};
        // Rotation indexes count in the source file and not in the result: index 4 means Page4,
        // which ends up as the third page. The angle -90 comes back as 270 in the output.
        int rot[] = {0, 4};
        int angles[] = {90, -90};
        ASSERT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), remove, 2, rot, angles, 2, dest.c_str())) << name;
        EXPECT_EQ(readFile(src), before);
        EXPECT_TRUE(qpdfOk(dest)) << name;
        EXPECT_EQ(pageTexts(dest), (std::vector<std::string>{"Page0", "Page1", "Page4"})) << name;
        std::string info = run("pdfinfo -f 1 -l 3 " + dest);
        EXPECT_NE(info.find("Page    1 rot:   90"), std::string::npos) << info;
        EXPECT_NE(info.find("Page    3 rot:   270"), std::string::npos) << info;
        // The reader tells the same turns.
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(dest.c_str(), nullptr);
        ASSERT_NE(doc, nullptr);
        // The values start at -1 so that a call which returns 0 without writing a result is
        // noticed. Page indexes are counted from zero, so 3 is the first index past the end of
        // this three-page result.
        int turns[3] = {-1, -1, -1}, past = -1;
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(QvSvcPDFGetPageRotation(doc, page, &turns[page]), 0);
        EXPECT_EQ(std::vector<int>(turns, turns + 3), (std::vector<int>{90, 0, 270})) << name;
        EXPECT_EQ(QvSvcPDFGetPageRotation(doc, 3, &past), QVPDF_ERR_PAGE_INDEX);
        EXPECT_EQ(QvSvcPDFGetPageRotation(doc, 0, nullptr), QVPDF_ERR_PARAMETER);
        QvPDFDocumentRelease(doc);
        // The removed pages' contents are gone from the file.
        EXPECT_EQ(readFile(dest).find("Page2"), std::string::npos);
        EXPECT_EQ(run("qpdf --show-npages " + dest), "3\n");
    }
}

// The six pages hang in two middle nodes of three pages each, and one page is taken from each
// half. A removal therefore has to correct the count of the page's own node and also that of the
// root above it.
TEST(PdfEdit, RemovalFromADeepTreeFixesEveryCount) {
    std::string dir = tempDir();
    std::string src = dir + "/deep.pdf";
    writeFile(src, pagesPdf(6, "Page", true));
    std::string dest = dir + "/d.pdf";
    int remove[] = {0, 3}; // pages 0 and 4 of the file as read
    ASSERT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), remove, 2, nullptr, nullptr, 0, dest.c_str()));
    EXPECT_TRUE(qpdfOk(dest));
    EXPECT_EQ(pageTexts(dest), (std::vector<std::string>{"Page1", "Page2", "Page3", "Page5"}));
    qv::pdf::PdfFile f;
    ASSERT_TRUE(f.load(dest, true));
    auto nodes = f.pageNodes();
    // The list holds the nodes of the tree and not its pages: the root and the two halves make
    // three, so neither half has been dropped. The root comes first, and its /Count has to be 6 -
    // 2 = 4.
    ASSERT_EQ(nodes.size(), 3u);
    qv::pdf::Object root;
    ASSERT_TRUE(f.getObject(nodes[0].num, root));
    EXPECT_EQ(root.get("Count").i, 4);
}

TEST(PdfEdit, RemoveTextStripsOnlyTheInvisibleLayer) {
    // The operator "3 Tr" selects text rendering mode 3, which paints nothing. The first page has
    // two content streams, one compressed and one not, each with such text, so the removal has to
    // handle an array of contents as well as a Flate filter.
    std::string dir = tempDir();
    // Page 0: an invisible OCR layer over a visible heading; page 1: visible text only.
    std::string pdf = buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
         "/Contents [5 0 R 8 0 R] >>",
         stream(
             "/Filter /FlateDecode",
             flate("BT /F1 12 Tf 20 150 Td (Heading) Tj ET\nBT 3 Tr /F1 10 Tf 20 100 Td (Hidden) Tj ET\n")),
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
         "/Contents 7 0 R >>",
         stream("", "BT /F1 12 Tf 20 100 Td (Visible) Tj ET"),
         stream("", "BT 3 Tr /F1 9 Tf 1 1 Td (More) Tj ET")});
    // The replacement text equals what object 7 already holds, so all layouts show the same two
    // pages. This is also why the extra stream of the first page was numbered 8: object 7 stays
    // the second page's content.
    for (const auto& [name, src] : variants(dir, pdf, "BT /F1 12 Tf 20 100 Td (Visible) Tj ET")) {
        std::string dest = dir + "/rt-" + name + ".pdf";
        int pages[] = {0, 1};
        ASSERT_TRUE(QvSvcPDFRemoveTextOfPages(src.c_str(), dest.c_str(), pages, 2)) << name;
        EXPECT_TRUE(qpdfOk(dest));
        auto texts = pageTexts(dest);
        EXPECT_EQ(texts, (std::vector<std::string>{"Heading", "Visible"})) << name;
        int flags = 0;
        EXPECT_EQ(QvSvcPDFAcquirePageContents(dest.c_str(), 0, &flags), 0);
        EXPECT_EQ(flags & 0x03, 0x03);
    }
    // The untouched start of the file is kept byte for byte.
    std::string src = dir + "/classic.pdf", dest = dir + "/rt-classic.pdf";
    // The output was written by the loop above under the name of the classic layout. Object 4 is
    // the first page, so the header and objects 1 to 3 are compared byte for byte.
    std::string a = readFile(src), b = readFile(dest);
    size_t firstChanged = a.find("4 0 obj");
    EXPECT_EQ(a.substr(0, firstChanged), b.substr(0, firstChanged));
}

TEST(PdfEdit, ExchangePagesFromOtherFiles) {
    std::string dir = tempDir();
    std::string target = dir + "/t.pdf", a = dir + "/a.pdf", b = dir + "/b.pdf";
    writeFile(target, pagesPdf(4, "Old"));
    writeFile(a, pagesPdf(3, "Anew"));
    run("qpdf --object-streams=generate " + target + " " + dir + "/tos.pdf");
    writeFile(b, pagesPdf(2, "Bnew"));
    for (const std::string& t : {target, dir + "/tos.pdf"}) {
        std::string dest = dir + "/x.pdf";
        std::string before = readFile(t);
        // The three arrays run in parallel: target page repair[k] is replaced by page idx[k] of
        // file srcs[k]. Here page 0 takes page 2 of a, page 2 takes page 1 of b and page 3 takes
        // page 0 of a, while page 1 stays Old1. One source file may be named more than once.
        int repair[] = {0, 2, 3};
        const char* srcs[] = {a.c_str(), b.c_str(), a.c_str()};
        int idx[] = {2, 1, 0};
        ASSERT_TRUE(QvSvcPDFExchangeFilePages(t.c_str(), repair, 3, srcs, idx, dest.c_str())) << t;
        EXPECT_EQ(readFile(t), before);
        EXPECT_TRUE(qpdfOk(dest));
        EXPECT_EQ(pageTexts(dest), (std::vector<std::string>{"Anew2", "Old1", "Bnew1", "Anew0"})) << t;
        // The replaced pages' own contents are gone.
        EXPECT_EQ(readFile(dest).find("(Old0)"), std::string::npos);
    }
    std::string dest = dir + "/y.pdf";
    // The target indexes have to rise strictly. Both a falling pair and a repeated index are
    // refused as a whole, even though each single index exists in the four-page file.
    int unsorted[] = {2, 1};
    const char* srcs[] = {a.c_str(), a.c_str()};
    int idx[] = {0, 1};
    EXPECT_FALSE(QvSvcPDFExchangeFilePages(target.c_str(), unsorted, 2, srcs, idx, dest.c_str()));
    int duplicate[] = {1, 1};
    EXPECT_FALSE(QvSvcPDFExchangeFilePages(target.c_str(), duplicate, 2, srcs, idx, dest.c_str()));
    int repair[] = {0};
    // Index 9 lies past the end of the three-page source, so the whole exchange is refused.
    int past[] = {9};
    EXPECT_FALSE(QvSvcPDFExchangeFilePages(target.c_str(), repair, 1, srcs, past, dest.c_str()));
    EXPECT_FALSE(QvSvcPDFExchangeFilePages(target.c_str(), repair, 1, srcs, idx, target.c_str()));
    std::string link = dir + "/link.pdf";
    // The link gives the target file a second name. Comparing the two path strings would miss
    // that, and writing the output through the link would destroy the input.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(QvSvcPDFExchangeFilePages(target.c_str(), repair, 1, srcs, idx, link.c_str()));
    // None of the refused calls may leave a file behind. The target is then compared with freshly
    // generated bytes, which covers the two calls that named it as their own destination.
    EXPECT_FALSE(exists(dest));
    EXPECT_EQ(readFile(target), pagesPdf(4, "Old"));
}

TEST(PdfEdit, DamagedInputIsRepairedAsQpdfRepairsItOrLeavesNoDestination) {
    std::string dir = tempDir();
    std::string good = pagesPdf(2);
    size_t sx = good.rfind("startxref");
    // The offset is kept as text, from just after "startxref" and its line break up to the next
    // line break, so it can be pasted unchanged into a new trailer.
    std::string xrefOff = good.substr(sx + 10, good.find('\n', sx + 10) - sx - 10);
    std::string noEndstream = good;
    // The misspelled keyword has the same nine characters as the right one. Each offset in the
    // table stays correct, and the missing keyword is the only damage.
    noEndstream.replace(noEndstream.find("endstream"), 9, "endstrXam");
    // Taking out "/Length 36" removes ten bytes, so everything behind it, the table included,
    // moves forward by ten. The case therefore combines a missing length with offsets that no
    // longer fit.
    std::string noLength =
        std::regex_replace(good, std::regex("/Length \\d+"), "", std::regex_constants::format_first_only);
    // The first stream in the file is object 5, so its length now refers to the very stream that
    // it should measure. Code that resolves the length has to notice the circle and must not
    // recurse without end.
    std::string selfLength = std::regex_replace(good, std::regex("/Length \\d+"), "/Length 5 0 R",
                                                std::regex_constants::format_first_only);
    // The trailer's /Prev names the same table that startxref names, so following the chain
    // without remembering visited offsets would never end.
    std::string loop = good.substr(0, good.rfind("trailer")) + "trailer\n<< /Size 8 /Root 1 0 R /Prev " +
                       xrefOff + " >>\nstartxref\n" + xrefOff + "\n%%EOF\n";
    std::string cutEntry = good;
    // The first entry in use belongs to object 1, the catalog. Its letter is overwritten by a
    // space of equal width, so the rows behind it keep their places.
    cutEntry.replace(cutEntry.find(" 00000 n", cutEntry.find("xref")), 8, " 00000  ");
    writeFile(dir + "/p.pdf", good);
    run("qpdf --encrypt u o 256 -- " + dir + "/p.pdf " + dir + "/enc.pdf");
    run("qpdf --object-streams=generate --compress-streams=n --stream-data=uncompress " + dir + "/p.pdf " +
        dir + "/os.pdf");
    // The declared member count is larger than the number of objects in the whole file, so reading
    // that many pairs from the stream's header runs into data that is no header.
    std::string badN = std::regex_replace(readFile(dir + "/os.pdf"), std::regex("/N \\d+"), "/N 99");
    std::string badFirst =
        std::regex_replace(readFile(dir + "/os.pdf"), std::regex("/First \\d+"), "/First 99999");
    std::string pastEnd = good;
    {
        // The ten digits of an entry stand directly before " 00000 n", which is why the offset
        // starts at e - 10. Object 1 is now said to lie at byte 99999999, far behind the end of
        // this small file.
        size_t e = pastEnd.find(" 00000 n", pastEnd.find("xref"));
        pastEnd.replace(e - 10, 10, "0099999999");
    }
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {{"garbage", std::string(3000, 'x')},
                 {"startxref past end", good.substr(0, sx) + "startxref\n999999\n%%EOF\n"},
                 // Cut to 32 bits this would name the real table.
                 {"startxref beyond 32 bits", good.substr(0, sx) + "startxref\n" +
                                                  std::to_string((1ull << 32) + std::stoull(xrefOff)) +
                                                  "\n%%EOF\n"},
                 {"cut entry", cutEntry},
                 {"prev loop", loop},
                 {"no endstream", noEndstream},
                 {"no length", noLength},
                 {"self length", selfLength},
                 {"bad /N", badN},
                 {"bad /First", badFirst},
                 {"offset past end", pastEnd},
                 {"encrypted", readFile(dir + "/enc.pdf")}};
    // What qpdf repairs is repaired alike (and the result is whole); what it refuses is refused
    // and leaves nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string src = dir + "/bad.pdf", dest = dir + "/out.pdf";
        writeFile(src, c.data);
        int rc = 0;
        // qpdf itself decides what to expect. Status 0 means it read the file as it is and 3 that
        // it succeeded with warnings, which includes repairs. With any other status the three
        // edits below must fail too.
        run("qpdf " + src + " " + dir + "/q.pdf", &rc);
        const bool repairable = rc == 0 || rc == 3;
        const std::string pages = repairable ? run("qpdf --show-npages " + dir + "/q.pdf") : "";
        // The single index 0 serves in several roles: the page to rotate, the page to strip, the
        // page to replace and the page to take from the intact file.
        int idx[] = {0};
        int angle[] = {90};
        std::string goodPath = dir + "/p.pdf";
        const char* srcs[] = {goodPath.c_str()};
        const std::string rotated = dir + "/rot.pdf", exchanged = dir + "/exch.pdf",
                          stripped = dir + "/rt.pdf";
        EXPECT_EQ(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, rotated.c_str()),
                  repairable);
        EXPECT_EQ(QvSvcPDFRemoveTextOfPages(src.c_str(), stripped.c_str(), idx, 1), repairable);
        EXPECT_EQ(QvSvcPDFExchangeFilePages(src.c_str(), idx, 1, srcs, idx, exchanged.c_str()), repairable);
        // The outputs have fixed names that are used again for the next case. They are deleted
        // after the checks, because a leftover file would make a later refusal look as if it had
        // written something.
        for (const auto& out : {rotated, stripped, exchanged}) {
            EXPECT_EQ(exists(out), repairable) << out;
            if (!exists(out)) continue;
            EXPECT_TRUE(qpdfOk(out)) << out;
            EXPECT_EQ(run("qpdf --show-npages " + out), pages) << out;
            ::unlink(out.c_str());
        }
        EXPECT_EQ(readFile(src), c.data);
    }
    // Angles that are not multiples of 90.
    int idx[] = {0};
    int angle[] = {45};
    EXPECT_FALSE(QvSvcPDFProcessFilePages((dir + "/p.pdf").c_str(), nullptr, 0, idx, angle, 1,
                                          (dir + "/o.pdf").c_str()));
    EXPECT_FALSE(exists(dir + "/o.pdf"));
}

// Files the reader opens are edited too: an entry in use at offset 0 names a null object. An
// encrypted file that needs a password to open is refused with its own status.
TEST(PdfEdit, OffsetZeroEntriesAreNullAndLockedFilesHaveTheirStatus) {
    std::string dir = tempDir();
    // Object 8 is listed in use at offset 0; page 1 refers to it.
    std::string pdf = buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Page /Parent 2 0 R /QvNote 8 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 "
         "R >> >> /Contents 5 0 R >>",
         stream("", "BT /F1 12 Tf 20 100 Td (Page0) Tj ET"),
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
         "/Contents 7 0 R >>",
         stream("", "BT /F1 12 Tf 20 100 Td (Page1) Tj ET")});
    // The new header has the same length, and the added row goes in behind the start of the table.
    // No object moves and the startxref offset stays right, so the entry for object 8 is the one
    // odd thing in the file.
    pdf.replace(pdf.rfind("xref\n0 8"), 8, "xref\n0 9");
    pdf.insert(pdf.rfind("trailer"), "0000000000 00000 n \n");
    pdf = std::regex_replace(pdf, std::regex("/Size 8"), "/Size 9");
    std::string src = dir + "/zero.pdf", out = dir + "/zero-out.pdf";
    writeFile(src, pdf);
    int idx[] = {1};
    int angle[] = {90};
    EXPECT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), idx, 1, nullptr, nullptr, 0, out.c_str()));
    // The reader opened it all along.
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(src.c_str(), nullptr);
    EXPECT_EQ(QvPDFDocumentGetNumberOfPages(doc), 2);
    QvPDFDocumentRelease(doc);
    // The status belongs to the last edit. Opening and closing a document with the reader in
    // between has not changed it.
    EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_NO_ERR);
    EXPECT_TRUE(qpdfOk(out));
    EXPECT_EQ(pageTexts(out), std::vector<std::string>({"Page0"}));
    EXPECT_TRUE(QvSvcPDFRemoveTextOfPages(src.c_str(), (dir + "/zero-rt.pdf").c_str(), idx, 1));
    EXPECT_TRUE(qpdfOk(dir + "/zero-rt.pdf"));

    writeFile(dir + "/p.pdf", pagesPdf(2));
    // A user password is set here, so the file cannot be opened without one. Files encrypted with
    // an empty user password behave differently: they open, and another test below edits them.
    run("qpdf --encrypt user owner 256 -- " + dir + "/p.pdf " + dir + "/locked.pdf");
    for (const char* name : {"/locked.pdf"}) {
        std::string enc = dir + name, dest = dir + "/enc-out.pdf";
        std::string p = dir + "/p.pdf";
        const char* srcs[] = {p.c_str()};
        // Each call is followed at once by its status check, since the next edit replaces the
        // value. All three operations have to tell a locked file apart from a damaged one.
        EXPECT_FALSE(QvSvcPDFProcessFilePages(enc.c_str(), nullptr, 0, idx, angle, 1, dest.c_str())) << name;
        EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_PASSWORD) << name;
        EXPECT_FALSE(QvSvcPDFRemoveTextOfPages(enc.c_str(), dest.c_str(), idx, 1)) << name;
        EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_PASSWORD) << name;
        EXPECT_FALSE(QvSvcPDFExchangeFilePages(enc.c_str(), idx, 1, srcs, idx, dest.c_str())) << name;
        EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_PASSWORD) << name;
        EXPECT_FALSE(exists(dest)) << name;
    }
    // Other refusals keep their own status.
    EXPECT_FALSE(QvSvcPDFRemoveTextOfPages(nullptr, "x", idx, 1));
    EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_PARAMETER);
    // Data that is no PDF at all gives the general failure status, which differs from the one for
    // a null path above and the one for a missing password.
    writeFile(dir + "/junk.pdf", std::string(3000, 'x'));
    EXPECT_FALSE(QvSvcPDFRemoveTextOfPages((dir + "/junk.pdf").c_str(), (dir + "/j.pdf").c_str(), idx, 1));
    EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_FAILED);
}

TEST(PdfEdit, WholeFileOperations) {
    std::string dir = tempDir();
    std::string five = dir + "/five.pdf", three = dir + "/three.pdf", out = dir + "/m.pdf";
    writeFile(five, pagesPdf(5, "F"));
    writeFile(three, pagesPdf(3, "T"));
    // The two numbers after each path are the first page and the number of pages: 2 and 2 take F2
    // and F3. Two zeros take the whole file.
    ASSERT_EQ(QvSvcPDFMergePDFWithKit(five.c_str(), 2, 2, three.c_str(), 0, 0, out.c_str()), 0);
    EXPECT_TRUE(qpdfOk(out));
    EXPECT_EQ(pageTexts(out), (std::vector<std::string>{"F2", "F3", "T0", "T1", "T2"}));
    // Starting at page 4 and asking for two pages would need six pages where the file has five.
    // The call reports this with its own code and writes nothing, rather than cutting the range
    // short.
    EXPECT_EQ(QvSvcPDFMergePDFWithKit(five.c_str(), 4, 2, three.c_str(), 0, 0, (dir + "/n.pdf").c_str()), -2);
    EXPECT_FALSE(exists(dir + "/n.pdf"));
    // The output may not replace either input.
    const std::string threeBefore = readFile(three);
    EXPECT_EQ(QvSvcPDFMergePDFWithKit(five.c_str(), 0, 0, three.c_str(), 0, 0, three.c_str()), -7);
    EXPECT_EQ(QvSvcPDFMergePDFWithKit(five.c_str(), 0, 0, three.c_str(), 0, 0, five.c_str()), -7);
    EXPECT_EQ(readFile(three), threeBefore);
    EXPECT_EQ(readFile(five), pagesPdf(5, "F"));

    std::string v = dir + "/v.pdf";
    std::string data = pagesPdf(1);
    // The header is overwritten with eight characters of equal length, so the offsets in the file
    // stay valid and the later change to 1.4 can be seen in the first bytes.
    data.replace(0, 8, "%PDF-1.3");
    writeFile(v, data);
    ::chmod(v.c_str(), 0640);
    // The file is replaced, never patched where it lies: a reader of the old file keeps seeing it
    // whole, and the new file has the old one's permissions.
    int oldFd = ::open(v.c_str(), O_RDONLY);
    // The old file stays open until after its bytes are read again. That descriptor keeps the
    // replaced file alive, so the read shows what a reader who had opened it earlier would still
    // see.
    struct stat before {};
    ::fstat(oldFd, &before);
    EXPECT_TRUE(QvSvcPDFSetPDFVersion(v.c_str(), 4));
    char head[8] = {};
    EXPECT_EQ(::pread(oldFd, head, 8, 0), 8);
    EXPECT_EQ(std::string(head, 8), "%PDF-1.3");
    ::close(oldFd);
    struct stat now {};
    ::stat(v.c_str(), &now);
    // A different inode number shows that a new file took over the name. The old number could not
    // have been given to the new file while the descriptor was still open.
    EXPECT_NE(now.st_ino, before.st_ino);
    EXPECT_EQ(now.st_mode & 0777, 0640u);
    std::string after = readFile(v);
    EXPECT_EQ(after.substr(0, 8), "%PDF-1.4");
    // Only the version digit differs, so the size must be the same. The refused version 8 that
    // follows has to leave the file exactly as this step made it.
    EXPECT_EQ(after.size(), data.size());
    EXPECT_FALSE(QvSvcPDFSetPDFVersion(v.c_str(), 8));
    EXPECT_EQ(readFile(v), after);
    // A catalog /Version would override the header: its key is blanked out in place.
    std::string withKey = buildPdf({"<< /Type /Catalog /Pages 2 0 R /Version /1.7 >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
    writeFile(v, withKey);
    EXPECT_TRUE(QvSvcPDFSetPDFVersion(v.c_str(), 3));
    after = readFile(v);
    EXPECT_EQ(after.size(), withKey.size());
    // The replacement key has as many characters as /Version, so no offset in the file changes.
    // Readers ignore a catalog key they do not know, and the version in the header then counts
    // again, as pdfinfo confirms.
    EXPECT_NE(after.find("/VVVVVVV /1.7"), std::string::npos);
    EXPECT_NE(run("pdfinfo " + v).find("PDF version:     1.3"), std::string::npos);

    // Both forms of key are accepted: the plain name from the information dictionary and the long
    // constant name. This call has no destination, so it changes five.pdf itself, and from here on
    // that file no longer equals its generated bytes.
    const char* keys[] = {"Title", "kCGPDFContextKeywords"};
    const char* values[] = {"R\u00e9sum\u00e9", "alpha beta"};
    ASSERT_EQ(QvSvcPDFSetPDFAttributeWithKit(five.c_str(), keys, values, 2), 0);
    std::string info = run("pdfinfo " + five);
    EXPECT_NE(info.find("R\u00e9sum\u00e9"), std::string::npos) << info;
    EXPECT_NE(info.find("alpha beta"), std::string::npos) << info;
    EXPECT_TRUE(qpdfOk(five));

    // Pages whose fonts map to Unicode: our own searchable PDF's pages.
    std::string ocr = dir + "/ocr.pdf";
    writeFile(
        ocr,
        buildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font << /F1 5 0 R >> >> >>",
             "<< /Type /Font /Subtype /Type0 /ToUnicode 6 0 R >>", stream("", "x")}));
    // The count starts at -1 so that the value 1 must have been written by the call. Only the
    // second page has a font with a /ToUnicode map, and indexes are counted from zero, so the list
    // holds the single value 1.
    int n = -1;
    int* list = QvSvcPDFGetNeedExchangeIndexFromFile(ocr.c_str(), &n);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], 1);
    // The array belongs to the caller and goes back through the library's own release function.
    // That also holds for an empty listing, which comes back as a pointer that is not null with a
    // count of 0.
    QvSvcPDFFreeData(list);
    // The listing stops at the first page of an encrypted file: nothing, but never absent.
    std::string enc = dir + "/ocr-enc.pdf";
    run("qpdf --encrypt u o 256 -- " + ocr + " " + enc);
    ASSERT_TRUE(exists(enc));
    n = -1;
    list = QvSvcPDFGetNeedExchangeIndexFromFile(enc.c_str(), &n);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(n, 0);
    QvSvcPDFFreeData(list);
}

TEST(PdfEdit, SearchableRebuildOfAStoredFile) {
    // The stored file's old text layer goes, a copy of the text-free file gets the new layer, and
    // every page of the stored file is exchanged for the same page of that copy.
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(850, 1100, 3, 40);
    // The structures point at each other and at the caller's buffer: page to block, block to line,
    // line to text. All of them have to stay alive until the page has been added, which is why
    // they are passed in and not created here.
    auto layer = [&](const std::u32string& text, std::vector<wchar_t>& buf, _OcrLineResults& line,
                     _OcrBlockResults& block, _OcrPageResults& page) {
        buf.assign(text.begin(), text.end());
        // The terminating zero is appended before the pointer to the text is taken. Growing the
        // vector afterwards could move its storage and leave that pointer dangling.
        buf.push_back(0);
        line = {};
        line.rect = {100, 100, 400, 140};
        line.fontsize = 400;
        line.text = buf.data();
        block = {};
        block.lineCount = 1;
        block.arrayLineResults = &line;
        page = {};
        page.blockCount = 1;
        page.arrayBlockResults = &block;
    };
    std::vector<wchar_t> buf;
    _OcrLineResults line;
    _OcrBlockResults block;
    _OcrPageResults page;
    std::string stored = dir + "/stored.pdf";
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(stored.c_str(), &ctx), 0);
    for (int k = 0; k < 2; ++k) {
        layer(U"Oldtext", buf, line, block, page);
        QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
        // The page size follows from the picture and its resolution: 850 px at 100 dpi are 8.5
        // inches or 612 points, and 1100 px are 11 inches or 792 points. The image fills the page
        // exactly, so OCR positions in pixels map straight to page positions.
        ASSERT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, &page, 0, 100, 100, QvRect{0, 0, 612, 792}), 0);
        QvImageRelease(img);
    }
    QvSvcPDFSavePDFWithQuartz(&ctx);

    std::string plain = dir + "/plain.pdf";
    // The same two indexes serve as the pages to strip, the pages to replace and the pages to
    // take, so page k of the stored file receives page k of the rebuilt one.
    int all[] = {0, 1};
    ASSERT_TRUE(QvSvcPDFRemoveTextOfPages(stored.c_str(), plain.c_str(), all, 2));
    EXPECT_EQ(run("pdftotext " + plain + " -").find("Oldtext"), std::string::npos);

    std::string searchable = dir + "/searchable.pdf";
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(plain.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(searchable.c_str(), &ctx), 0);
    // The reader counts pages from 1, whereas the editing calls take indexes from 0.
    for (int k = 1; k <= 2; ++k) {
        layer(U"Newtext", buf, line, block, page);
        ASSERT_EQ(QvSvcPDFAddPDFPageWithQuartz(ctx, QvPDFDocumentGetPage(doc, k), &page, 0), 0);
        // The page's image resolution was handed to the text layer.
        EXPECT_EQ(page.analyzeImage, nullptr);
    }
    QvSvcPDFSavePDFWithQuartz(&ctx);
    QvPDFDocumentRelease(doc);

    std::string result = dir + "/result.pdf";
    const char* srcs[] = {searchable.c_str(), searchable.c_str()};
    ASSERT_TRUE(QvSvcPDFExchangeFilePages(stored.c_str(), all, 2, srcs, all, result.c_str()));
    EXPECT_TRUE(qpdfOk(result));
    std::string text = run("pdftotext " + result + " -");
    EXPECT_EQ(text.find("Oldtext"), std::string::npos) << text;
    EXPECT_NE(text.find("Newtext"), std::string::npos) << text;
    run("pdfimages -j " + result + " " + dir + "/img");
    // The extracted pictures equal the original JPEG byte for byte. The image was stripped of
    // text, placed into a new file and exchanged back without once being decoded and compressed
    // again, so repeated rebuilds cost no quality.
    EXPECT_EQ(readFile(dir + "/img-000.jpg"), jpeg);
    EXPECT_EQ(readFile(dir + "/img-001.jpg"), jpeg);
    // The new layer sits where OCR found it: 100..400 px at 100 dpi.
    std::string bbox = run("pdftotext -bbox " + result + " -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\"[^>]*>Newtext")));
    // The line starts at 100 px, and 100 / 100 dpi * 72 gives 72 points. The tolerance of two
    // points leaves room for the side bearing of the first letter.
    EXPECT_NEAR(std::stod(m[1]), 72, 2);
    int n = 0;
    int* list = QvSvcPDFGetNeedExchangeIndexFromFile(result.c_str(), &n);
    // The new text layer has fonts that map to Unicode, so both pages are now listed as pages
    // whose text can be replaced in a later round.
    EXPECT_EQ(n, 2);
    QvSvcPDFFreeData(list);
}

TEST(PdfEdit, GenerationsAreKeptOrRefusedWhenTheyDoNotFit) {
    // A cross-reference stream with four-byte generations: a generation is written as it is, and
    // one beyond what a cross-reference entry can hold fails the operation instead of corrupting
    // the table.
    std::string dir = tempDir();
    // Builds a one-page file whose page object has the given generation, while the other objects
    // have generation 0. The number has to agree in three places: the reference in the kids list,
    // the object's own header and its row in the table.
    auto fixture = [](uint32_t pageGen) {
        const std::string g = std::to_string(pageGen);
        const std::string bodies[] = {
            "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
            "2 0 obj\n<< /Type /Pages /Kids [3 " + g + " R] /Count 1 >>\nendobj\n",
            "3 " + g + " obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\nendobj\n"};
        std::string out = "%PDF-1.5\n";
        std::vector<size_t> offs;
        for (const auto& b : bodies) {
            offs.push_back(out.size());
            out += b;
        }
        // Appends the value as n bytes with the highest byte first, the order that cross-reference
        // streams require. For example 7 in four bytes becomes 00 00 00 07.
        auto be = [](std::string& s, uint64_t v, int n) {
            for (int k = n - 1; k >= 0; --k)
                s += static_cast<char>((v >> (8 * k)) & 0xff);
        };
        std::string table;
        // A row has 1 + 4 + 4 = 9 bytes, as /W says. The table starts with the head of the free
        // list, followed by the three objects and finally the stream itself, so five rows make 45
        // bytes.
        be(table, 0, 1), be(table, 0, 4), be(table, 65535, 4);
        for (size_t k = 0; k < 3; ++k)
            be(table, 1, 1), be(table, offs[k], 4), be(table, k == 2 ? pageGen : 0, 4);
        // The stream lists its own position, so its offset has to be fixed before its row is
        // written. The table must in turn be complete before /Length can be given.
        size_t x = out.size();
        be(table, 1, 1), be(table, x, 4), be(table, 0, 4);
        out += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 4] /Root 1 0 R /Length " +
               std::to_string(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
        out += "startxref\n" + std::to_string(x) + "\n%%EOF\n";
        return out;
    };
    int idx[] = {0};
    int angle[] = {90};
    {
        std::string src = dir + "/g7.pdf", dest = dir + "/g7-out.pdf";
        writeFile(src, fixture(7));
        ASSERT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, dest.c_str()));
        EXPECT_TRUE(qpdfOk(dest));
        // The output has a classic table in which the generation is written with five digits, so 7
        // has to appear as 00007. A writer that reset it to 0 would leave the reference "3 7 R"
        // without an object.
        EXPECT_TRUE(std::regex_search(readFile(dest), std::regex("\\n\\d{10} 00007 n \\n")));
        EXPECT_NE(run("pdfinfo -f 1 -l 1 " + dest).find("rot:   90"), std::string::npos);
    }
    std::string src = dir + "/big.pdf", dest = dir + "/big-out.pdf";
    // 100000 needs six digits where the entry has room for five, and the format allows no
    // generation above 65535. The edit has to fail without writing a destination.
    const std::string data = fixture(100000);
    writeFile(src, data);
    EXPECT_FALSE(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, dest.c_str()));
    EXPECT_FALSE(exists(dest));
    EXPECT_EQ(readFile(src), data);
}

TEST(PdfEdit, HybridFileLosesItsStaleStreamTable) {
    // A classic table whose trailer names a cross-reference stream (/XRefStm) for an object held
    // in an object stream. The rewritten file has one table of its own and no stale pointer.
    std::string dir = tempDir();
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> off(8, 0);
    // Notes where each object starts before writing it, because both tables need these offsets
    // later. The slot of object 4 stays 0, since that object lives inside a stream and has no
    // offset of its own.
    auto obj = [&](int n, const std::string& body) {
        off[static_cast<size_t>(n)] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R >> >> "
           "/Contents 7 0 R >>");
    // The stream's header holds a single pair: object number 4 at offset 0 of the member data. It
    // is four characters long, so /First is 4 and the font dictionary starts right behind it.
    const std::string members = "4 0 ", font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    obj(5, "<< /Type /ObjStm /N 1 /First " + std::to_string(members.size()) + " /Length " +
               std::to_string(members.size() + font.size()) + " >>\nstream\n" + members + font +
               "\nendstream");
    obj(7, stream("", "BT /F1 12 Tf 20 100 Td (Hybrid) Tj ET"));
    // The length is given explicitly because the text contains zero bytes, at which an ordinary
    // string constant would end.
    const std::string entry("\x02\x00\x00\x00\x05\x00\x00", 7); // object 4: member 0 of stream 5
    obj(6, "<< /Type /XRef /Size 8 /W [1 4 2] /Index [4 1] /Length 7 >>\nstream\n" + entry + "\nendstream");
    const size_t x = out.size();
    // Object 4 is left out of the classic table: only the stream table knows it.
    out += "xref\n0 4\n0000000000 65535 f \n";
    char line[32];
    for (int n = 1; n < 8; ++n) {
        if (n == 4) {
            // Leaving out object 4 splits the table into two sections: "0 4" covers objects 0 to 3
            // and "5 3" covers objects 5 to 7.
            out += "5 3\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off[static_cast<size_t>(n)]);
        out += line;
    }
    out += "trailer\n<< /Size 8 /Root 1 0 R /XRefStm " + std::to_string(off[6]) + " >>\nstartxref\n" +
           std::to_string(x) + "\n%%EOF\n";
    std::string src = dir + "/hybrid.pdf", dest = dir + "/h.pdf";
    writeFile(src, out);
    // First proves that poppler finds the font through the stream table. Without this check a
    // mistake in the hand-built input could be taken for a fault of the edit.
    ASSERT_EQ(pageTexts(src), (std::vector<std::string>{"Hybrid"}));
    int idx[] = {0};
    int angle[] = {90};
    ASSERT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, dest.c_str()));
    EXPECT_TRUE(qpdfOk(dest));
    EXPECT_EQ(pageTexts(dest), (std::vector<std::string>{"Hybrid"}));
    // Dropping /XRefStm is right only if object 4 has been carried over into the new table. The
    // font would otherwise be lost, although the page itself could still be read.
    EXPECT_NE(run("pdffonts " + dest).find("Helvetica"), std::string::npos);
    EXPECT_NE(run("pdfinfo -f 1 -l 1 " + dest).find("rot:   90"), std::string::npos);
    const std::string result = readFile(dest);
    EXPECT_EQ(result.find("/XRefStm"), std::string::npos);
    EXPECT_EQ(readFile(src), out);
}

TEST(PdfEdit, ObjectStreamIndexesAboveOneByteAreKeptWhole) {
    // One object stream of 300 members; the page's font is member 299. Its index must survive the
    // rewrite whole, not as its last byte.
    std::string dir = tempDir();
    // With 300 members starting at object 4, the object stream is 304, the page content 305 and
    // the cross-reference stream 306. The font is object 303, which is member 299.
    const int kMembers = 300, first = 4, stm = first + kMembers, contents = stm + 1, xnum = stm + 2;
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> off(static_cast<size_t>(xnum) + 1, 0);
    auto obj = [&](int n, const std::string& body) {
        off[static_cast<size_t>(n)] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int fontNum = first + kMembers - 1;
    obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 " +
               std::to_string(fontNum) + " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
    // The header lists pairs of object number and offset, and the offsets count from the start of
    // the member data, not from the start of the stream. That is why /First is set to the header's
    // length.
    std::string header, body;
    for (int k = 0; k < kMembers; ++k) {
        header += std::to_string(first + k) + " " + std::to_string(body.size()) + " ";
        // Every member but the font is simply its own index as a number. Reading the wrong member
        // therefore shows at once which index was used.
        body += first + k == fontNum ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n"
                                     : std::to_string(k) + "\n";
    }
    obj(stm, "<< /Type /ObjStm /N " + std::to_string(kMembers) + " /First " + std::to_string(header.size()) +
                 " /Length " + std::to_string(header.size() + body.size()) + " >>\nstream\n" + header + body +
                 "\nendstream");
    obj(contents, stream("", "BT /F1 12 Tf 20 100 Td (Indexed) Tj ET"));
    // The stream's own offset has to be stored before the table is filled, since the loop below
    // writes a row for this object too.
    off[static_cast<size_t>(xnum)] = out.size();
    std::string table;
    // Writes one row of 1 + 4 + 2 = 7 bytes, highest byte first, to match /W [1 4 2]. The last
    // column needs its two bytes here because the index goes up to 299.
    auto put = [&](int type, uint64_t f2, unsigned f3) {
        table += static_cast<char>(type);
        for (int k = 3; k >= 0; --k)
            table += static_cast<char>((f2 >> (8 * k)) & 0xff);
        table += static_cast<char>((f3 >> 8) & 0xff);
        table += static_cast<char>(f3 & 0xff);
    };
    put(0, 0, 65535);
    // A row of type 2 gives the number of the containing stream and the index in it. A row of type
    // 1 gives a file offset and generation 0. Object 303 thus becomes 2, 304, 299.
    for (int n = 1; n <= xnum; ++n)
        if (n >= first && n < stm)
            put(2, static_cast<uint64_t>(stm), static_cast<unsigned>(n - first));
        else
            put(1, off[static_cast<size_t>(n)], 0);
    out += std::to_string(xnum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xnum + 1) +
           " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(table.size()) + " >>\nstream\n" + table +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(off[static_cast<size_t>(xnum)]) + "\n%%EOF\n";
    std::string src = dir + "/many.pdf";
    writeFile(src, out);
    ASSERT_EQ(pageTexts(src), (std::vector<std::string>{"Indexed"}));
    int idx[] = {0};
    int angle[] = {180};
    for (const char* name : {"rotate", "removetext"}) {
        std::string dest = dir + "/" + name + ".pdf";
        ASSERT_TRUE(std::string(name) == "rotate"
                        ? QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, dest.c_str())
                        : QvSvcPDFRemoveTextOfPages(src.c_str(), dest.c_str(), idx, 1))
            << name;
        EXPECT_TRUE(qpdfOk(dest)) << name;
        EXPECT_NE(run("pdffonts " + dest).find("Helvetica"), std::string::npos) << name;
        qv::pdf::PdfFile f;
        ASSERT_TRUE(f.load(dest, true)) << name;
        qv::pdf::Object font, other;
        ASSERT_TRUE(f.getObject(static_cast<uint32_t>(fontNum), font)) << name;
        EXPECT_TRUE(font.get("BaseFont").isName("Helvetica")) << name;
        // 299 is 0x12B, and its last byte alone is 0x2B or 43. Member 43 is checked as well, so
        // both the font and the object it would be confused with must keep their places.
        ASSERT_TRUE(f.getObject(static_cast<uint32_t>(first + 43), other)) << name;
        EXPECT_EQ(other.i, 43) << name;
    }
    EXPECT_EQ(pageTexts(dir + "/rotate.pdf"), (std::vector<std::string>{"Indexed"}));
}

TEST(PdfEdit, AttributeWritesOnOtherThreadsNeverMeet) {
    // Files of one folder changed at once from several threads each keep their own pages and title.
    std::string dir = tempDir();
    const int kFiles = 6;
    std::vector<std::string> paths;
    for (int k = 0; k < kFiles; ++k) {
        paths.push_back(dir + "/f" + std::to_string(k) + ".pdf");
        writeFile(paths.back(), pagesPdf(1, "File" + std::to_string(k) + "-"));
    }
    std::vector<std::thread> threads;
    // Each thread writes only to the element with its own index and the vector never grows while
    // they run, so no lock is needed. Failures are counted here and checked on the main thread
    // after all threads have been joined.
    std::vector<int> failures(kFiles, 0);
    for (int k = 0; k < kFiles; ++k)
        threads.emplace_back([&, k] {
            // The number k is captured by value, since the loop variable changes while the threads
            // run. The title string lives as long as the thread's function, which keeps the
            // pointer in the values array valid for all 15 rounds.
            const std::string title = "Title" + std::to_string(k);
            const char* keys[] = {"Title"};
            const char* values[] = {title.c_str()};
            for (int round = 0; round < 15; ++round)
                if (QvSvcPDFSetPDFAttributeWithKit(paths[static_cast<size_t>(k)].c_str(), keys, values, 1) !=
                    0)
                    ++failures[static_cast<size_t>(k)];
        });
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < kFiles; ++k) {
        EXPECT_EQ(failures[static_cast<size_t>(k)], 0) << k;
        qv::pdf::PdfFile f;
        ASSERT_TRUE(f.load(paths[static_cast<size_t>(k)], true)) << k;
        // The trailer's /Info may be a reference, so it is resolved before the title is read.
        // Title and page text both contain the file's number, so contents swapped between two
        // files would be noticed.
        qv::pdf::Object info = f.resolve(f.trailer().get("Info"));
        EXPECT_EQ(info.get("Title").str, "Title" + std::to_string(k));
        EXPECT_NE(readFile(paths[static_cast<size_t>(k)]).find("(File" + std::to_string(k) + "-0)"),
                  std::string::npos)
            << k;
    }
    // The search is tied to position 0, which makes it a test for names that begin with ".qv".
    // After all the writes no such file may remain in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind(".qv", 0), std::string::npos) << e.path();
}

TEST(PdfEdit, CrossReferenceFormsThatAreStillRead) {
    std::string dir = tempDir();
    // A classic table whose offset names the white space before the keyword.
    std::string classic = pagesPdf(2);
    {
        size_t sx = classic.rfind("startxref");
        uint64_t x = std::stoull(classic.substr(sx + 10));
        // Confirms that the byte before the table is a line break, so the offset reduced by one
        // really names white space and not the end of other data.
        ASSERT_TRUE(classic[x - 1] == '\n');
        classic = classic.substr(0, sx) + "startxref\n" + std::to_string(x - 1) + "\n%%EOF\n";
    }
    // A stream table without a third column (widths 1 3 0: generations 0).
    std::string noThird = "%PDF-1.5\n";
    {
        std::vector<size_t> off;
        for (const std::string& b : {std::string("<< /Type /Catalog /Pages 2 0 R >>"),
                                     std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                                     std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] >>")}) {
            off.push_back(noThird.size());
            noThird += std::to_string(off.size()) + " 0 obj\n" + b + "\nendobj\n";
        }
        off.push_back(noThird.size());
        // With widths 1 3 0 a row has four bytes, and the first one, all zeros, is the free entry
        // of object 0. The stream's own offset was added just before, so the table has five rows
        // or 20 bytes.
        std::string table = std::string("\0\0\0\0", 4);
        for (size_t o : off)
            table += std::string(1, '\1') + static_cast<char>((o >> 16) & 0xff) +
                     static_cast<char>((o >> 8) & 0xff) + static_cast<char>(o & 0xff);
        noThird += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 3 0] /Root 1 0 R /Length " +
                   std::to_string(table.size()) + " >>\nstream\n" + table +
                   "\nendstream\nendobj\nstartxref\n" + std::to_string(off.back()) + "\n%%EOF\n";
    }
    const struct {
        const char* what;
        std::string data;
        int pages;
    } cases[] = {{"offset at the white space before xref", classic, 2}, {"widths 1 3 0", noThird, 1}};
    for (const auto& c : cases) {
        std::string src = dir + "/in.pdf", dest = dir + "/out.pdf";
        writeFile(src, c.data);
        int idx[] = {0};
        int angle[] = {90};
        ASSERT_TRUE(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, idx, angle, 1, dest.c_str())) << c.what;
        EXPECT_TRUE(qpdfOk(dest)) << c.what;
        EXPECT_EQ(run("qpdf --show-npages " + dest), std::to_string(c.pages) + "\n") << c.what;
        EXPECT_NE(run("pdfinfo -f 1 -l 1 " + dest).find("rot:   90"), std::string::npos) << c.what;
        ::unlink(dest.c_str());
    }
}

TEST(PdfEdit, TableShapesOtherReadersTakeAreEdited) {
    // Files that read cleanly and that qpdf reads: every edit works on them, page trees that
    // list a page twice or write one in its parent's kids among them.
    std::string dir = tempDir();
    const std::string three = pagesPdf(3);
    std::string freeHead = three;
    // The new number has as many digits as the old one, so nothing behind it moves. 65536 is one
    // more than a generation may be, but it stands in the free entry of object 0, which no
    // reference uses.
    freeHead.replace(freeHead.find("0000000000 65535 f"), 18, "0000000000 65536 f");
    // One entry more, at the offset of object 3 (the font); nothing refers to it.
    std::string stray = three;
    {
        size_t x = stray.rfind("xref\n0 ");
        const int size = std::atoi(stray.c_str() + x + 7);
        const std::string header = "xref\n0 " + std::to_string(size) + "\n";
        // Rows are 20 bytes wide, so the row of object 3 starts 3 * 20 bytes behind the section
        // header. Three pages give nine objects and a size of 10, so the copied row becomes the
        // entry of object 10 although its offset leads to "3 0 obj".
        std::string fontLine = stray.substr(x + header.size() + 3 * 20, 20);
        stray.replace(x, header.size(), "xref\n0 " + std::to_string(size + 1) + "\n");
        stray.insert(stray.find("trailer", x), fontLine);
        stray = std::regex_replace(stray, std::regex("/Size " + std::to_string(size)),
                                   "/Size " + std::to_string(size + 1));
    }
    // A stream table whose object is 6 by its header and 5 by its own entry.
    std::string streamTable = "%PDF-1.5\n";
    {
        std::vector<size_t> off;
        for (const std::string& b : {std::string("<< /Type /Catalog /Pages 2 0 R >>"),
                                     std::string("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"),
                                     std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] >>"),
                                     std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 60] >>")}) {
            off.push_back(streamTable.size());
            streamTable += std::to_string(off.size()) + " 0 obj\n" + b + "\nendobj\n";
        }
        off.push_back(streamTable.size());
        std::string table = std::string("\0\0\0\xff\xff", 5);
        // A row has 1 + 3 + 1 = 5 bytes, ending with generation 0. The last row describes object
        // 5, yet the bytes at its offset begin with "6 0 obj", a number that /Size 6 does not even
        // cover.
        for (size_t o : off)
            table += std::string(1, '\1') + static_cast<char>((o >> 16) & 0xff) +
                     static_cast<char>((o >> 8) & 0xff) + static_cast<char>(o & 0xff) + '\0';
        streamTable += "6 0 obj\n<< /Type /XRef /Size 6 /W [1 3 1] /Root 1 0 R /Length " +
                       std::to_string(table.size()) + " >>\nstream\n" + table +
                       "\nendstream\nendobj\nstartxref\n" + std::to_string(off.back()) + "\n%%EOF\n";
    }
    // The tree counts two pages, but both entries are the same object. An edit of the first one
    // must not silently treat the second as part of it: removing index 0 has to leave one page.
    const std::string twice =
        buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] >>"});
    // The first page has no object number of its own, so it cannot be reached through a reference.
    // To turn, remove or replace it, the editor has to deal with a dictionary that lies inside the
    // kids array.
    const std::string direct =
        buildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 50 50] >> 3 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] >>"});
    const struct {
        const char* what;
        std::string data;
        int pages; // 0: refused by the editor
    } cases[] = {{"free head of generation 65536", freeHead, 3},
                 {"unused entry at another object", stray, 3},
                 {"stream table listing itself under another number", streamTable, 2},
                 {"page listed twice", twice, 2},
                 {"page written in the kids", direct, 2}};
    std::string other = dir + "/other.pdf";
    writeFile(other, pagesPdf(2, "X"));
    for (const auto& c : cases) {
        std::string src = dir + "/in.pdf";
        writeFile(src, c.data);
        if (c.pages) {
            // Confirms that qpdf counts the pages of the input as the case states, before the
            // library is judged by the same number.
            EXPECT_EQ(run("qpdf --show-npages " + src), std::to_string(c.pages) + "\n");
        }
        int first[] = {0};
        int angle[] = {90};
        const char* srcs[] = {other.c_str()};
        const std::string rotated = dir + "/rot.pdf", removed = dir + "/rem.pdf", merged = dir + "/merge.pdf",
                          exchanged = dir + "/exch.pdf";
        const bool ok = c.pages > 0;
        EXPECT_EQ(QvSvcPDFProcessFilePages(src.c_str(), nullptr, 0, first, angle, 1, rotated.c_str()), ok)
            << c.what;
        EXPECT_EQ(QvSvcPDFProcessFilePages(src.c_str(), first, 1, nullptr, nullptr, 0, removed.c_str()), ok)
            << c.what;
        EXPECT_EQ(QvSvcPDFMergePDFWithKit(src.c_str(), 0, 0, other.c_str(), 0, 0, merged.c_str()),
                  ok ? 0 : -1)
            << c.what;
        EXPECT_EQ(QvSvcPDFExchangeFilePages(src.c_str(), first, 1, srcs, first, exchanged.c_str()), ok)
            << c.what;
        EXPECT_EQ(readFile(src), c.data) << c.what;
        if (!ok) {
            EXPECT_EQ(QvSvcPDFGetLastEditStatus(), QVPDF_ERR_FAILED) << c.what;
            for (const auto& out : {rotated, removed, merged, exchanged})
                EXPECT_FALSE(exists(out)) << c.what;
            continue;
        }
        // The paths are held by reference and the strings above outlive the array. The expected
        // counts follow from the operation: a three-page case gives 3 after rotation, 2 after
        // removal, 5 after merging with the two-page file and 3 after the exchange.
        const struct {
            const std::string& path;
            int pages;
        } outs[] = {{rotated, c.pages}, {removed, c.pages - 1}, {merged, c.pages + 2}, {exchanged, c.pages}};
        EXPECT_NE(run("pdfinfo -f 1 -l 1 " + rotated).find("rot:   90"), std::string::npos) << c.what;
        for (const auto& o : outs) {
            EXPECT_TRUE(qpdfOk(o.path)) << c.what << " " << o.path;
            EXPECT_EQ(run("qpdf --show-npages " + o.path), std::to_string(o.pages) + "\n")
                << c.what << " " << o.path;
            ::unlink(o.path.c_str());
        }
    }
}

namespace {

// What qpdf says of a file's encryption: revision, permissions and methods; "not encrypted".
std::string encryptionOf(const std::string& path) {
    std::string out = run("qpdf --show-encryption " + path), kept;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("R = ", 0) == 0 || l.rfind("P = ", 0) == 0 ||
            l.find("encryption method") != std::string::npos || l.find("not encrypted") != std::string::npos)
            kept += l + "\n";
    return kept;
}

std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Files of the shapes qpdf opens and edits, some of them with its repairs: each is rotated, loses
// a page, is merged and exchanged both ways, and every result passes qpdf's check, has the pages
// pdfinfo and pdftotext read, and keeps its encryption where it is the file being edited.
TEST(PdfEdit, EveryShapeQpdfEditsIsEditedAlike) {
    const std::string dir = tempDir();
    // The bodies are kept apart from the finished file. Shapes that alter a body go through
    // buildPdf again and get a matching table, while shapes that alter the finished text leave the
    // table as it was, which is the damage they are meant to have.
    const std::vector<std::string> bodies = pagesBodies(3, "S");
    const std::string plain = buildPdf(bodies), plainPath = dir + "/plain.pdf";
    writeFile(plainPath, plain);
    const std::string other = dir + "/other.pdf";
    writeFile(other, pagesPdf(2, "X"));
    const std::vector<std::string> three{"S0", "S1", "S2"}, xs{"X0", "X1"};

    struct Shape {
        std::string name, path;
        std::vector<std::string> texts;
        bool popplerReads = true; // else its text is read after qpdf decrypted it
    };
    std::vector<Shape> shapes;
    // The file name is the shape's position in the list, so the data must be written before the
    // new entry is appended.
    auto add = [&](const std::string& name, const std::string& data, std::vector<std::string> texts) {
        const std::string path = dir + "/" + std::to_string(shapes.size()) + ".pdf";
        writeFile(path, data);
        shapes.push_back({name, path, std::move(texts)});
    };
    // The assertion leaves only this lambda when qpdf fails, and the test itself would run on with
    // a shape missing. The check for fatal failures ahead of the main loop stops it in that case.
    // Status 3 is accepted because qpdf may give warnings and still write the file.
    auto byQpdf = [&](const std::string& name, const std::string& args, const std::string& from) {
        const std::string path = dir + "/" + std::to_string(shapes.size()) + ".pdf";
        int rc = 0;
        const std::string out = run("qpdf " + args + " " + from + " " + path, &rc);
        ASSERT_TRUE(rc == 0 || rc == 3) << name << ": " << out;
        shapes.push_back({name, path, three});
    };
    // Damage qpdf repairs.
    {
        // The search for the second page includes the line break before it and then steps over it,
        // so the offset names the digit 6 itself, just as the table entry does.
        const size_t page0 = plain.find("4 0 obj"), page1 = plain.find("\n6 0 obj") + 1;
        const size_t sx = plain.rfind("startxref");
        // The offset leads three bytes into a page object, where there is no table, so the objects
        // have to be found by searching the file.
        add("damaged cross-reference",
            plain.substr(0, sx) + "startxref\n" + std::to_string(page0 + 3) + "\n%%EOF\n", three);
        std::string badOffset = plain;
        char want[32], wrong[32];
        std::snprintf(want, sizeof want, "%010zu 00000 n", page1);
        // The entry of object 6 points one byte too far while the other rows are right. Both texts
        // have the same width, so only this single object is affected.
        std::snprintf(wrong, sizeof wrong, "%010zu 00000 n", page1 + 1);
        badOffset.replace(badOffset.find(want), std::strlen(want), wrong);
        add("one bad offset", badOffset, three);
        std::string lying = plain;
        const size_t len = lying.find("/Length 33", lying.find("7 0 obj"));
        ASSERT_NE(len, std::string::npos);
        // The content really has 33 bytes. Claiming 99 reaches past endstream into the objects
        // behind it, and as both numbers have two digits no offset changes.
        lying.replace(len, 10, "/Length 99");
        add("a stream length that lies", lying, three);
        std::vector<std::string> twice = bodies;
        // Index 1 is object 2, the page tree. The page with S0 is listed twice, so the expected
        // texts have four entries and removing the first one must leave the second S0 in place.
        twice[1] = "<< /Type /Pages /Kids [4 0 R 4 0 R 6 0 R 8 0 R] /Count 4 >>";
        add("a page listed twice", buildPdf(twice), {"S0", "S0", "S1", "S2"});
        std::vector<std::string> direct = bodies;
        direct[1] =
            "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 "
            "0 R >> >> /Contents 5 0 R >> 6 0 R 8 0 R] /Count 3 >>";
        add("a direct page dictionary", buildPdf(direct), three);
        shapes.back().popplerReads = false; // poppler takes no page written in its parent's kids
        std::vector<std::string> unknown = bodies;
        // Index 3 is object 4, the first page. The text goes in before the closing ">>", and 1e30
        // is no valid number there because PDF numbers have no exponent.
        unknown[3].insert(unknown[3].size() - 2, "/Dur 1e30 ");
        add("an unknown word in a page", buildPdf(unknown), three);
    }
    // Object streams and every encryption that opens with the empty password.
    byQpdf("object streams", "--object-streams=generate", plainPath);
    // The empty user password lets the file open without asking, while the owner password stays
    // set. The extra option is needed because qpdf otherwise declines to write RC4.
    byQpdf("RC4 40", "--allow-weak-crypto --encrypt \"\" owner 40 --", plainPath);
    byQpdf("RC4 128", "--allow-weak-crypto --encrypt \"\" owner 128 --use-aes=n --", plainPath);
    byQpdf("AES 128", "--encrypt \"\" owner 128 --use-aes=y --", plainPath);
    byQpdf("AES 256", "--encrypt \"\" owner 256 --", plainPath);
    byQpdf("AES 256 with object streams", "--object-streams=generate --encrypt \"\" owner 256 --", plainPath);
    // 150 characters are more than the 127 bytes of a password that this encryption takes into
    // account.
    byQpdf("AES 256 with a long owner password", "--encrypt \"\" " + std::string(150, 'o') + " 256 --",
           plainPath);
    // Key lengths that are no multiple of 8 in 40 to 128 bits, which qpdf reads as 128: one that
    // poppler reads so too, one that it refuses.
    for (const char* length : {"129", "044"}) {
        // Starts from the RC4 file made above, so that shape has to be added before this loop.
        // Both new lengths are written with three digits, which keeps the file's offsets valid.
        std::string data = readFile(std::find_if(shapes.begin(), shapes.end(), [](const Shape& x) {
                                        return x.name == "RC4 128";
                                    })->path);
        const size_t at = data.find("/Length 128 /O");
        ASSERT_NE(at, std::string::npos);
        data.replace(at, 11, std::string("/Length ") + length);
        add(std::string("RC4 128 with /Length ") + length, data, three);
        shapes.back().popplerReads = std::string(length) == "129";
    }
    ASSERT_FALSE(HasFatalFailure());

    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::string before = readFile(s.path);
        // What poppler reads of a file, after qpdf decrypted it and rebuilt its page tree when
        // poppler cannot open it.
        auto readable = [&](const std::string& path, bool direct) {
            if (direct) return path;
            run("qpdf --decrypt " + path + " --pages " + path + " -- " + dir + "/decrypted.pdf");
            return dir + "/decrypted.pdf";
        };
        auto textsOf = [&](const std::string& path, bool direct) {
            return pageTexts(readable(path, direct));
        };
        // The input is read the same way as the results will be. If this fails, the shape itself
        // is not what the table says, and the checks that follow mean little.
        EXPECT_EQ(textsOf(s.path, s.popplerReads), s.texts) << "the input as read";
        const std::string encrypted = encryptionOf(s.path), clear = encryptionOf(other);
        const std::vector<std::string> rest(s.texts.begin() + 1, s.texts.end());
        const std::string rotated = dir + "/rot.pdf", removed = dir + "/rem.pdf", merged = dir + "/merge.pdf",
                          mergedIn = dir + "/merge-in.pdf", exchanged = dir + "/exch.pdf",
                          exchangedIn = dir + "/exch-in.pdf";
        // Index 1 is used when a page is taken from the shape, so that the exchange into the other
        // file brings in the shape's second text. For the file with the repeated page that text is
        // S0 again.
        int first[] = {0}, second[] = {1}, angle[] = {90};
        const char* fromOther[] = {other.c_str()};
        const char* fromShape[] = {s.path.c_str()};
        EXPECT_TRUE(QvSvcPDFProcessFilePages(s.path.c_str(), nullptr, 0, first, angle, 1, rotated.c_str()));
        EXPECT_TRUE(QvSvcPDFProcessFilePages(s.path.c_str(), first, 1, nullptr, nullptr, 0, removed.c_str()));
        EXPECT_EQ(QvSvcPDFMergePDFWithKit(s.path.c_str(), 0, 0, other.c_str(), 0, 0, merged.c_str()), 0);
        EXPECT_EQ(QvSvcPDFMergePDFWithKit(other.c_str(), 0, 0, s.path.c_str(), 0, 0, mergedIn.c_str()), 0);
        EXPECT_TRUE(QvSvcPDFExchangeFilePages(s.path.c_str(), first, 1, fromOther, first, exchanged.c_str()));
        EXPECT_TRUE(
            QvSvcPDFExchangeFilePages(other.c_str(), first, 1, fromShape, second, exchangedIn.c_str()));
        EXPECT_EQ(readFile(s.path), before);
        // Protection follows the file being edited: the first one in a merge and the target in an
        // exchange. Pages taken from an encrypted file into a clear one must therefore come out
        // clear, and the other way round they take on the target's encryption.
        const struct {
            const std::string& path;
            std::vector<std::string> texts;
            const std::string& encryption; // the edited file's own
        } outs[] = {{rotated, s.texts, encrypted},
                    {removed, rest, encrypted},
                    {merged, cat(s.texts, xs), encrypted},
                    {mergedIn, cat(xs, s.texts), clear},
                    {exchanged, cat({"X0"}, rest), encrypted},
                    {exchangedIn, {s.texts[1], "X1"}, clear}};
        for (const auto& o : outs) {
            SCOPED_TRACE(o.path);
            EXPECT_TRUE(qpdfOk(o.path));
            // The addresses are compared here and not the texts, because an unencrypted shape has
            // the same text as the clear file. Results built on the clear file are read directly,
            // even when poppler could not read the shape that gave them pages.
            EXPECT_EQ(textsOf(o.path, s.popplerReads || &o.encryption == &clear), o.texts);
            EXPECT_EQ(encryptionOf(o.path), o.encryption);
        }
        EXPECT_NE(run("pdfinfo -f 1 -l 1 " + readable(rotated, s.popplerReads)).find("rot:   90"),
                  std::string::npos);
        for (const auto& o : outs)
            ::unlink(o.path.c_str());
    }
}
