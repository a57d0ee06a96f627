/*
 * Turns elongated text areas into figures when the component statistics select them. Components
 * are sorted into small specks and character-sized pieces, the candidate areas become windows, and
 * calcu_ovlp_frequency fills in the indices of the chosen windows. Those indices lead back to the
 * caller's records, which are changed in place. With no character-sized component the records stay
 * as they are.
 */
#include "glyphread/Memory.h"
#include "regions/ryouiki/Photographs.h"

#include <algorithm>

extern "C" {

int FindDotArea(RyouikiList* list, const LB* labels, uint16_t labelCount, uint16_t frequentHeight,
                VUMOOCR_IMAGE image) {
    if (!list || (labelCount > 0 && !labels)) return 8;
    const int g = image.resolution / 10;
    int a = frequentHeight;
    // The given height counts only within 20 percent of a tenth of the resolution: at 400 a height
    // of 60 is replaced by 40.
    if (a > 1.2 * g || a < 0.8 * g) a = g;
    const int records = list->count > 0 && list->records ? list->count : 0;
    const int n = labelCount;
    auto* dots = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (n > 0 ? n : 1)));
    auto* chars = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (n > 0 ? n : 1)));
    auto* windows = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (records > 0 ? records : 1)));
    auto* owner = static_cast<int*>(GR_MALLOC(sizeof(int) * (records > 0 ? records : 1)));
    auto* selected = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * (records > 0 ? records : 1)));
    int rc = dots && chars && windows && owner && selected ? 0 : 1;
    uint16_t nd = 0, nc = 0, nw = 0, ns = 0;
    if (rc == 0) {
        // With a = 40 a speck has an area below 160 and a character is under 60 wide with its
        // longer side over 20, so a 25 by 6 piece enters both lists.
        const int dotLimit = static_cast<int>(static_cast<float>(a) * static_cast<float>(a) * 0.1f);
        const int charWidth = static_cast<int>(1.5 * a), charSide = static_cast<int>(0.5 * a);
        for (int i = 0; i < n; ++i) {
            const int w = labels[i].xe - labels[i].xs + 1, h = labels[i].ye - labels[i].ys + 1;
            if (w * h < dotLimit) dots[nd++] = labels[i];
            if (w < charWidth && std::max(w, h) > charSide) chars[nc++] = labels[i];
        }
        for (int r = 0; r < records; ++r) {
            const RyouikiResult& rec = list->records[r];
            if (rec.kind != RYOU_TEXT || rec.xe < rec.xs || rec.ye < rec.ys) continue;
            const int w = rec.xe - rec.xs + 1, h = rec.ye - rec.ys + 1;
            const float ratio = static_cast<float>(std::max(w, h)) / static_cast<float>(std::min(w, h));
            if (!(ratio > 2.2f) || rec.xe - rec.xs < 2 * a || rec.ye - rec.ys < 2 * a) continue;
            LB win{};
            win.xs = rec.xs, win.ys = rec.ys, win.xe = rec.xe, win.ye = rec.ye;
            windows[nw] = win;
            // Windows skip rejected records, so their indices differ from record indices; owner
            // maps them back.
            owner[nw++] = r;
        }
        if (nc > 0) rc = calcu_ovlp_frequency(dots, nd, chars, nc, windows, nw, a, selected, &ns);
    }
    if (rc == 0 && nc > 0) {
        const int aw = static_cast<uint16_t>(image.area.right - image.area.left);
        const int ah = static_cast<uint16_t>(image.area.bottom - image.area.top);
        for (int k = 0; k < ns; ++k) {
            RyouikiResult& rec = list->records[owner[selected[k]]];
            rec.kind = RYOU_FIGURE;
            // Grows the area by 3 pixels on both sides of its shorter dimension, clamped to the
            // image area.
            if (rec.xe - rec.xs < rec.ye - rec.ys) {
                rec.xs = static_cast<uint16_t>(std::max(0, rec.xs - 3));
                rec.xe = static_cast<uint16_t>(std::min(rec.xe + 3, aw));
            } else {
                rec.ys = static_cast<uint16_t>(std::max(0, rec.ys - 3));
                rec.ye = static_cast<uint16_t>(std::min(rec.ye + 3, ah));
            }
        }
    }
    GR_FREE(dots);
    GR_FREE(chars);
    GR_FREE(windows);
    GR_FREE(owner);
    GR_FREE(selected);
    return rc;
}

} // extern "C"
