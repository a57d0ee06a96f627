// A PDF file of `pages` pages, each with its content stream (invisible text) and perPage - 2
// small objects it refers to, with a classic cross-reference table: the editing benchmarks' input.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline std::string manyObjectsPdf(int pages, int perPage) {
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> offs;
    auto obj = [&](const std::string& body) {
        offs.push_back(out.size());
        out += std::to_string(offs.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("null"); // the page tree, written last
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        int pageNum = static_cast<int>(offs.size()) + 1;
        kids += std::to_string(pageNum) + " 0 R ";
        std::string extra;
        for (int k = 0; k < perPage - 2; ++k)
            extra += std::to_string(pageNum + 2 + k) + " 0 R ";
        obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(pageNum + 1) +
            " 0 R /QvExtra [" + extra + "] >>");
        std::string c = "BT 3 Tr /F1 10 Tf 10 10 Td (page " + std::to_string(p) + ") Tj ET";
        obj("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
        for (int k = 0; k < perPage - 2; ++k)
            obj("[" + std::to_string(k) + " (x)]");
    }
    offs[1] = out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>\nendobj\n";
    size_t x = out.size();
    out += "xref\n0 " + std::to_string(offs.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offs) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(x) + "\n%%EOF\n";
    return out;
}
