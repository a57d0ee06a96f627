/*
 * Makes PDF fixtures for the tests and lets command-line tools judge the results. Compressed data
 * from flate and pictures from makeJpeg are plain byte strings that a test wraps into object
 * bodies; buildPdf joins the bodies into one file image, writeFile stores it, and run returns what
 * a tool printed about it. The functions share no state.
 */
#include "PdfTestUtil.h"

#include <qv/testing/TestEnv.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <zlib.h>

namespace pdftest {

std::string run(const std::string& cmd, int* rc) {
    std::string full = cmd + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // The output is read to its end before pclose waits, so a tool that prints much cannot block
    // on a full pipe. A shell ended by a signal has no exit code and gives -1.
    int st = pclose(p);
    if (rc) *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string tempDir() {
    return qv::testing::makeTempDir("pdf");
}

std::string makeJpeg(int w, int h, int components, int quality) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * components);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                px[(static_cast<size_t>(y) * w + x) * components + c] =
                    static_cast<unsigned char>(((x / 16 + y / 16) % 2) ? 40 + 60 * c : 220 - 50 * c);
    tjhandle h2 = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(h2, px.data(), w, 0, h, components == 1 ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                components == 1 ? TJSAMP_GRAY : TJSAMP_420, quality, 0);
    std::string s(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(h2);
    return s;
}

std::vector<unsigned char> makeBits(int w, int h, int& rowBytes) {
    rowBytes = (w + 7) / 8;
    std::vector<unsigned char> b(static_cast<size_t>(rowBytes) * h, 0xff);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 8 + y / 8) % 3 == 0) b[static_cast<size_t>(y) * rowBytes + x / 8] &= ~(0x80 >> (x % 8));
    return b;
}

// A CRC-32 with the length, enough to compare test data but no cryptographic hash.
std::string sha(const std::string& data) {
    uLong c = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    return std::to_string(c) + ":" + std::to_string(data.size());
}

} // namespace pdftest

namespace pdftest {
std::string buildPdf(const std::vector<std::string>& bodies, const std::string& trailerExtra) {
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offs;
    for (size_t k = 0; k < bodies.size(); ++k) {
        offs.push_back(out.size());
        out += std::to_string(k + 1) + " 0 obj\n" + bodies[k] + "\nendobj\n";
    }
    size_t x = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offs) {
        // Each entry must be exactly 20 bytes, since readers, and shiftEntry in the tests, find
        // entry n by multiplying.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R " + trailerExtra +
           ">>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return out;
}

std::string flate(const std::string& data) {
    // compress needs room for the worst case and sets n to the length really used.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(n);
    return out;
}
} // namespace pdftest
