// Sides written as the kinds of JPEG a scanner hands over.

#include "qv/pagegen/PageGen.h"

#include <turbojpeg.h>

#include <algorithm>
#include <fstream>

namespace qv::pagegen {

std::optional<SideKind> sideKindFromName(const std::string& name) {
    if (name == "rgb") return SideKind::Rgb;
    if (name == "grey") return SideKind::Grey;
    if (name == "bw") return SideKind::BlackWhite;
    return std::nullopt;
}

namespace {

// Samples of one pixel format as a JPEG file with the page's resolution in its JFIF header.
bool encode(const Page& page, const uint8_t* samples, int pixelFormat, int subsampling,
            const std::string& path, int quality, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    tjhandle tj = tjInitCompress();
    if (!tj) return fail("cannot start the JPEG encoder");
    // Starting from null lets TurboJPEG allocate the output itself, so the buffer has to be
    // released with tjFree on the failing path as well as after writing.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // The 0 after the width stands for rows packed without padding, which the callers make sure of
    // by checking the sample count first.
    const int rc = tjCompress2(tj, samples, page.width, 0, page.height, pixelFormat, &out, &outSize,
                               subsampling, std::clamp(quality, 1, 100), 0);
    tjDestroy(tj);
    if (rc != 0 || !out) {
        tjFree(out);
        return fail("JPEG encoding failed");
    }
    // The JFIF header gets the page's resolution in dots per inch.
    if (outSize > 18 && out[2] == 0xFF && out[3] == 0xE0 && std::equal(out + 6, out + 11, "JFIF")) {
        // Unit 1 means dots per inch. The densities across and down follow with the high byte
        // first: 300 dpi is stored as 1 and 44.
        out[13] = 1;
        out[14] = out[16] = static_cast<unsigned char>(page.dpi >> 8);
        out[15] = out[17] = static_cast<unsigned char>(page.dpi & 0xFF);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(outSize));
    tjFree(out);
    // Closing before the test flushes the buffered data, so a disk that fills up at the end is
    // reported too.
    f.close();
    if (!f) return fail("cannot write the file");
    return true;
}

} // namespace

// Colour goes to the overload without a kind; grey and black-and-white are both written as
// one-channel JPEGs.
bool writeJpeg(const Page& page, const std::string& path, int quality, std::string* error, SideKind kind) {
    if (kind == SideKind::Rgb) return writeJpeg(page, path, quality, error);
    if (page.width <= 0 || page.height <= 0 || page.grey.size() != size_t(page.width) * page.height) {
        if (error) *error = path + ": no page to write";
        return false;
    }
    // Works on a copy because the page is const. Black-and-white splits at the middle: 127 becomes
    // 0 and 128 becomes 255.
    std::vector<uint8_t> samples = page.grey;
    if (kind == SideKind::BlackWhite)
        for (uint8_t& v : samples)
            v = v < 128 ? 0 : 255;
    return encode(page, samples.data(), TJPF_GRAY, TJSAMP_GRAY, path, quality, error);
}

// Takes only the size and resolution from `page`; its grey samples are neither read nor checked.
// `rgb` must hold exactly three bytes for each pixel.
bool writeColourJpeg(const Page& page, const std::vector<uint8_t>& rgb, const std::string& path, int quality,
                     std::string* error) {
    if (page.width <= 0 || page.height <= 0 || rgb.size() != size_t(page.width) * page.height * 3) {
        if (error) *error = path + ": no page to write";
        return false;
    }
    return encode(page, rgb.data(), TJPF_RGB, TJSAMP_420, path, quality, error);
}

} // namespace qv::pagegen
