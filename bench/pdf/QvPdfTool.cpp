// A small command-line front end of the PDF maker, so that its writing and editing can be timed
// as whole processes beside the peers' command-line tools.
//
//   qvpdftool jpeg OUT DPI IN.jpg...      one page per JPEG file
//   qvpdftool pbm OUT DPI IN.pbm...       one 1-bit page per binary portable bitmap (1 = black)
//   qvpdftool rotate IN OUT PAGE ANGLE    turn one page (counted from 1)
//   qvpdftool remove IN OUT FIRST COUNT   remove COUNT pages from FIRST (counted from 1)
//   qvpdftool turn IN PAGE                open IN, count its pages and take PAGE's image
#include "qv/bench/WholeFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool readFile(const char* path, std::string& out) {
    return qv::bench::readWholeFile(path, out);
}

// Header of a binary portable bitmap: width, height and where the rows begin.
bool pbmHeader(const std::string& d, int& w, int& h, size_t& start) {
    std::istringstream in(d);
    std::string magic;
    in >> magic >> w >> h;
    if (magic != "P4" || !in || w <= 0 || h <= 0) return false;
    start = static_cast<size_t>(in.tellg()) + 1;
    return d.size() >= start + static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
}

int write(bool pbm, const char* out, int dpi, char** files, int count) {
    QvPDFContextRef ctx = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(out, &ctx) != QVPDF_NO_ERR) return 2;
    for (int k = 0; k < count; ++k) {
        std::string data;
        if (pbm && !readFile(files[k], data)) return 3;
        QvImageRef img = nullptr;
        if (pbm) {
            int w = 0, h = 0;
            size_t start = 0;
            if (!pbmHeader(data, w, h, start)) return 3;
            std::string rows = data.substr(start, static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h));
            for (auto& c : rows)
                c = static_cast<char>(~static_cast<unsigned char>(c)); // our samples: 0 black
            img = QvImageCreateWithSamples(w, h, 1, (w + 7) / 8, rows.data());
        } else
            img = QvImageCreateWithJPEGFile(files[k]); // its bytes go from the file to the PDF
        if (!img) return 3;
        QvRect r{0, 0, static_cast<double>(QvImageGetWidth(img) * 72 / dpi),
                 static_cast<double>(QvImageGetHeight(img) * 72 / dpi)};
        int rc = QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, dpi, dpi, r);
        QvImageRelease(img);
        if (rc != QVPDF_NO_ERR) return 4;
    }
    return QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr) == QVPDF_NO_ERR ? 0 : 5;
}

} // namespace

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if ((cmd == "jpeg" || cmd == "pbm") && argc >= 5)
        return write(cmd == "pbm", argv[2], std::atoi(argv[3]), argv + 4, argc - 4);
    if (cmd == "rotate" && argc == 6) {
        int page = std::atoi(argv[4]) - 1, angle = std::atoi(argv[5]);
        return QvSvcPDFProcessFilePages(argv[2], nullptr, 0, &page, &angle, 1, argv[3]) ? 0 : 6;
    }
    if (cmd == "remove" && argc == 6) {
        int first = std::atoi(argv[4]) - 1, count = std::atoi(argv[5]);
        if (first < 0 || count <= 0) return 1;
        // Removal indexes count in the file as it shrinks: the same index, count times.
        std::vector<int> rm(static_cast<size_t>(count), first);
        return QvSvcPDFProcessFilePages(argv[2], rm.data(), count, nullptr, nullptr, 0, argv[3]) ? 0 : 6;
    }
    if (cmd == "turn" && argc == 4) {
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(argv[2], nullptr);
        if (!doc) return 2;
        const int page = std::atoi(argv[3]) - 1;
        int rc = 3;
        if (page >= 0 && page < QvPDFDocumentGetNumberOfPages(doc)) {
            void* data = nullptr;
            ImageDescriptionHandle_QueltPDFLib desc = nullptr;
            rc = QvSvcPDFAcquireImageWithQuartz(doc, page, &data, &desc, nullptr) == QVPDF_NO_ERR ? 0 : 4;
            if (rc == 0) {
                QvSvcPDFFreeData(data);
                QvSvcPDFDisposeImageDescription(desc);
            }
        }
        QvPDFDocumentRelease(doc);
        return rc;
    }
    std::fprintf(stderr, "usage: qvpdftool jpeg|pbm OUT DPI FILE...\n"
                         "       qvpdftool rotate IN OUT PAGE ANGLE\n"
                         "       qvpdftool remove IN OUT FIRST COUNT\n"
                         "       qvpdftool turn IN PAGE\n");
    return 1;
}
