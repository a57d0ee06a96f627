// Page rasterisation through poppler.
#include "Internal.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>

namespace qv::pdf {

namespace {
void quiet(const std::string&, void*) {}
} // namespace

// Renders a page into a w x h buffer of 4-byte pixels (unused, R, G, B), white where nothing is drawn.
bool renderPage(QvPDFDocument* doc, int pageIndex, double xres, double yres, int w, int h,
                std::vector<unsigned char>& out) {
    static bool once = [] {
        poppler::set_debug_error_function(quiet, nullptr);
        return true;
    }();
    (void)once;
    const std::string& data = doc->file.data();
    if (data.size() > 0x7fffffff) return false;
    if (!doc->rasteriser) {
        poppler::document* pd = poppler::document::load_from_raw_data(
            data.data(), static_cast<int>(data.size()), doc->file.password(), doc->file.password());
        if (!pd) return false;
        doc->rasteriser =
            std::shared_ptr<void>(pd, [](void* p) { delete static_cast<poppler::document*>(p); });
    }
    auto* pd = static_cast<poppler::document*>(doc->rasteriser.get());
    if (pd->is_locked()) return false;
    std::unique_ptr<poppler::page> pg(pd->create_page(pageIndex));
    if (!pg) return false;
    poppler::page_renderer r;
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    r.set_image_format(poppler::image::format_argb32);
    r.set_paper_color(0xffffffff);
    poppler::image img = r.render_page(pg.get(), xres, yres);
    if (!img.is_valid()) return false;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0xff);
    int cw = std::min(w, img.width()), ch = std::min(h, img.height());
    const char* src = img.const_data();
    for (int y = 0; y < ch; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * img.bytes_per_row());
        unsigned char* d = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < cw; ++x) {
            uint32_t px = s[x];
            d[4 * x] = 0;
            d[4 * x + 1] = static_cast<unsigned char>((px >> 16) & 0xff);
            d[4 * x + 2] = static_cast<unsigned char>((px >> 8) & 0xff);
            d[4 * x + 3] = static_cast<unsigned char>(px & 0xff);
        }
    }
    return true;
}

} // namespace qv::pdf
