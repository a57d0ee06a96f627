/*
 * Supplies the tuning values of the text-block passes and the basic operations on their tree of
 * elements, where each element carries a child set. GetTbParams copies the tuning variables into a
 * block, and the noise functions read their limits from that block rather than from the variables.
 * Freeing, flagging and parent setting recurse through the child sets, and the keepKind argument
 * lets a tree be freed while elements shared with another set live on. SetDanParam measures a
 * block from its lines and relies on GetMojiPitch, which sorts the characters with the comparison
 * functions below and overwrites their flags.
 */
#include "regions/ryouiki/TextBlockShared.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>

double g_tb_moji_pitch_max = 1.0;
double g_tb_gyou_pitch_max = 1.0;
double g_tb_dan_base_margin = 0.1;
double g_tb_pitch_move_margin = 0.1;
double g_tb_dan_moji_size_margin = 0.3;
double g_tb_dan_moji_pitch_margin = 0.25;
double g_tb_gyou_hist_waku_margin = 0.4;
double g_tb_gyou_size_margin = 0.2;
double g_tb_gyou_mojipitch_margin = 0.5;
double g_tb_comb_gyou_size_margin = 0.2;
double g_tb_comb_gyou_pitch_margin = 0.2;
double g_tb_comb_dan_size_margin = 0.15;
int g_tb_remove_noise_size = 3;
int g_tb_remove_noise_ratio = 10;
int g_tb_remove_contact_frame_noise_size = 5;
int g_tb_remove_contact_frame_noise_distance = 1;
int g_tb_max_danset_num = 1000;
int g_tb_max_type_distance = 1000;
int g_tb_min_hand_distance = 1500;
int g_tb_use_handtype_check = 0;
int g_tb_use_histogram_moji_num = 5;
int g_tb_only_horizon_line = 0;

namespace {

bool within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Both ends are inclusive: 0 to 5 meets 5 to 9, but not 6 to 9.
bool rangesMeet(int a0, int a1, int b0, int b1) {
    return a0 <= b1 && b0 <= a1;
}

// The half is rounded down, so 4 to 9 gives 4 + 2 = 6.
int centre(int start, int end) {
    return start + (end - start) / 2;
}

// qsort hands over the address of an array slot, and the slot itself holds the element pointer,
// hence the extra dereference.
const Element* elementAt(const void* p) {
    return *static_cast<const Element* const*>(p);
}

// Orders that never report equality.
int ascending(int a, int b) {
    return a < b ? -1 : 1;
}

} // namespace

extern "C" {

// A later change of a variable does not reach a block already copied. The value initialisation
// zeroes the reserved words, and g_tb_only_horizon_line has no field here because treeExtract4
// reads the variable directly.
TbParams GetTbParams(void) {
    TbParams p{};
    p.moji_pitch_max = g_tb_moji_pitch_max;
    p.gyou_pitch_max = g_tb_gyou_pitch_max;
    p.dan_base_margin = g_tb_dan_base_margin;
    p.pitch_move_margin = g_tb_pitch_move_margin;
    p.dan_moji_size_margin = g_tb_dan_moji_size_margin;
    p.dan_moji_pitch_margin = g_tb_dan_moji_pitch_margin;
    p.gyou_hist_waku_margin = g_tb_gyou_hist_waku_margin;
    p.gyou_size_margin = g_tb_gyou_size_margin;
    p.gyou_mojipitch_margin = g_tb_gyou_mojipitch_margin;
    p.comb_gyou_size_margin = g_tb_comb_gyou_size_margin;
    p.comb_gyou_pitch_margin = g_tb_comb_gyou_pitch_margin;
    p.comb_dan_size_margin = g_tb_comb_dan_size_margin;
    p.remove_noise_size = g_tb_remove_noise_size;
    p.remove_noise_ratio = g_tb_remove_noise_ratio;
    p.remove_contact_frame_noise_size = g_tb_remove_contact_frame_noise_size;
    p.remove_contact_frame_noise_distance = g_tb_remove_contact_frame_noise_distance;
    p.max_danset_num = g_tb_max_danset_num;
    p.max_type_distance = g_tb_max_type_distance;
    p.min_hand_distance = g_tb_min_hand_distance;
    p.use_handtype_check = g_tb_use_handtype_check;
    p.use_histogram_moji_num = g_tb_use_histogram_moji_num;
    return p;
}

// Tests the four edges of the frame one by one: the edge must lie within the element, and the two
// must also meet along the other axis. An element wholly inside the frame that touches no edge
// gives 0.
int IsContactWakuArea(const Element* e, const TbRect* f) {
    return (within(f->ys, e->ys, e->ye) && rangesMeet(f->xs, f->xe, e->xs, e->xe)) ||
           (within(f->ye, e->ys, e->ye) && rangesMeet(f->xs, f->xe, e->xs, e->xe)) ||
           (within(f->xs, e->xs, e->xe) && rangesMeet(f->ys, f->ye, e->ys, e->ye)) ||
           (within(f->xe, e->xs, e->xe) && rangesMeet(f->ys, f->ye, e->ys, e->ye));
}

// Sizes here are end minus start, one less than the pixel count. With remove_noise_size 3, a box
// of 3 by 3 pixels has h = w = 2 and is noise, while one 4 pixels wide has w = 3 and passes. Boxes
// with no width or height always count as noise; the last two tests apply only to elements
// touching the frame.
int IsErrorNoise(const Element* e, const TbRect* innerFrame, const TbParams* params) {
    if (e->xe < e->xs || e->ye < e->ys) return 1;
    const int h = e->ye - e->ys, w = e->xe - e->xs;
    if (h == 0 || w == 0) return 1;
    if (h < params->remove_noise_size && w < params->remove_noise_size) return 1;
    if (!innerFrame || !IsContactWakuArea(e, innerFrame)) return 0;
    const int H = h + 1, W = w + 1;
    const int ratio = params->remove_noise_ratio;
    // The division drops the remainder: with ratio 10, a box 40 wide and 4 high gives 10 and is
    // noise, one 39 wide gives 9 and is not. A ratio of 0 or less switches the test off and avoids
    // nothing else.
    if (ratio > 0 && (W / H >= ratio || H / W >= ratio)) return 1;
    return h < params->remove_contact_frame_noise_size || w < params->remove_contact_frame_noise_size ? 1 : 0;
}

int RemoveNoiseBase(Elemset* bases, const TbRect* area, const TbParams* params) {
    const int d = params->remove_contact_frame_noise_distance;
    const uint16_t width = uint16_t(area->xe - area->xs + 1), height = uint16_t(area->ye - area->ys + 1);
    // The frame is relative to the area, not the page: for distance 1 and an area 100 pixels wide
    // it runs from 1 to 99.
    const TbRect frame{uint16_t(d), uint16_t(d), uint16_t(width - d), uint16_t(height - d)};
    for (uint16_t i = 0; i < bases->count;) {
        Element* b = bases->items[i];
        if (!IsErrorNoise(b, &frame, params)) {
            ++i;
            continue;
        }
        // The base leaves the set before it is freed, and a failed removal returns first, so the
        // set never points at freed memory. The index stays put because the next base moves into
        // this place.
        if (const int rc = SubElemset(bases, b)) return rc;
        FreeElementMemory(b, -1);
    }
    return 0;
}

// Elements of kind keepKind are skipped together with everything below them, but the pointer array
// goes all the same, so kept elements must also be held by some other set.
void FreeElemsetMemory(Elemset* set, int keepKind) {
    if (!set) return;
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (!e || e->kind == keepKind) continue;
        FreeElementMemory(e, keepKind);
        set->items[i] = nullptr;
    }
    GR_FREE(set->items);
    set->items = nullptr;
    set->count = 0;
}

// The element itself is freed whatever its kind; keepKind protects only what lies below it.
void FreeElementMemory(Element* e, int keepKind) {
    if (!e) return;
    FreeElemsetMemory(&e->child, keepKind);
    DelElement(e);
}

// Elements are compared by address and the survivors keep their order. kept never overtakes i, so
// no entry is overwritten before it is read.
void DropSharedElems(Elemset* set, const Elemset* other) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < set->count; ++i) {
        bool shared = false;
        for (uint16_t j = 0; !shared && j < other->count; ++j)
            shared = other->items[j] == set->items[i];
        if (!shared) set->items[kept++] = set->items[i];
    }
    set->count = kept;
}

void InitElemsetFlag(Elemset* set, int16_t value) {
    for (uint16_t i = 0; set && i < set->count; ++i) {
        set->items[i]->flag = value;
        InitElemsetFlag(&set->items[i]->child, value);
    }
}

int SetElemsetParent(Elemset* set, Element* parent) {
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        // Descends first, so the sets below are finished by the time AreaElemset runs on this one;
        // only the result for the outermost set reaches the caller.
        SetElemsetParent(&e->child, e);
        e->parent = parent;
    }
    return AreaElemset(set);
}

int IsContactArea(TbRect a, TbRect b) {
    return a.xs <= b.xe && b.xs <= a.xe && a.ys <= b.ye && b.ys <= a.ye ? 1 : 0;
}

// Meaningful only when IsContactArea holds: for 0 to 5 and 8 to 9 it would give start 8 and end 5.
TbRect GetContactArea(TbRect a, TbRect b) {
    return {std::max(a.xs, b.xs), std::max(a.ys, b.ys), std::min(a.xe, b.xe), std::min(a.ye, b.ye)};
}

// Compares the children by id and kind in whatever order they stand, so two separate copies of a
// character count as the same one.
int IsSameMoji(const Element* a, const Element* b) {
    if (a->child.count != b->child.count) return 0;
    for (uint16_t i = 0; i < a->child.count; ++i) {
        const Element* x = a->child.items[i];
        bool found = false;
        for (uint16_t j = 0; !found && j < b->child.count; ++j)
            found = b->child.items[j]->id == x->id && b->child.items[j]->kind == x->kind;
        if (!found) return 0;
    }
    return 1;
}

// Centres at 10, 30 and 52 give (20 + 22) / 2 = 21. The children are left sorted along the line
// and their flags overwritten, so callers must not rely on either afterwards. A line whose dir is
// neither 1 nor 2 gives -1 and is left untouched.
int GetMojiPitch(Element* line) {
    if (line->dir != 1 && line->dir != 2) return -1;
    Elemset& kids = line->child;
    const bool rows = line->dir == 1;
    if (kids.count > 1)
        std::qsort(kids.items, kids.count, sizeof(Element*), rows ? Compare_Left : Compare_Up);
    for (uint16_t i = 0; i < kids.count; ++i)
        kids.items[i]->flag = 1;
    long sum = 0;
    int previous = 0;
    bool first = true;
    for (uint16_t i = 0; i < kids.count; ++i) {
        Element* head = kids.items[i];
        if (head->flag != 1) continue;
        head->flag = 0;
        // Later children overlapping the head along the line are folded into it, so stacked parts
        // do not add steps of their own. They are compared with the head only, not with one
        // another.
        for (uint16_t j = i + 1; j < kids.count; ++j) {
            Element* o = kids.items[j];
            if (o->flag != 1) continue;
            if (rows ? rangesMeet(o->xs, o->xe, head->xs, head->xe)
                     : rangesMeet(o->ys, o->ye, head->ys, head->ye))
                o->flag = 0;
        }
        const int c = rows ? centre(head->xs, head->xe) : centre(head->ys, head->ye);
        if (!first) sum += c - previous;
        previous = c;
        first = false;
    }
    return kids.count > 1 && sum > 0 ? int(sum / (kids.count - 1)) : 0;
}

void SetDanParam(Element* block, int direction) {
    long sizes = 0, pitches = 0;
    Elemset& lines = block->child;
    for (uint16_t i = 0; i < lines.count; ++i) {
        Element* l = lines.items[i];
        // The direction must be set before GetMojiPitch is called, which reads it to choose the
        // axis.
        l->dir = uint16_t(direction);
        AreaElemset(&l->child);
        // A set of one on the stack lets AreaElemset work on a single element; it owns nothing and
        // is never freed.
        Elemset oneLine{1, &l};
        AreaElemset(&oneLine);
        if (direction == 1) l->size = uint16_t(l->ye - l->ys + 1);
        if (direction == 2) l->size = uint16_t(l->xe - l->xs + 1);
        l->pitch = uint16_t(GetMojiPitch(l));
        sizes += l->size;
        pitches += l->pitch;
    }
    block->dir = uint16_t(direction);
    block->size = lines.count ? uint16_t(sizes / lines.count) : 0;
    block->pitch = lines.count ? uint16_t(pitches / lines.count) : 0;
    Elemset one{1, &block};
    AreaElemset(&one);
}

// Orders by the sum of left and top, that is, along diagonals from the upper left corner: (40, 10)
// comes before (10, 50).
int Compare_LeftUp(const void* lhs, const void* rhs) {
    const Element* a = elementAt(lhs);
    const Element* b = elementAt(rhs);
    return ascending(a->xs + a->ys, b->xs + b->ys);
}

int Compare_Left(const void* lhs, const void* rhs) {
    return ascending(elementAt(lhs)->xs, elementAt(rhs)->xs);
}

int Compare_Up(const void* lhs, const void* rhs) {
    return ascending(elementAt(lhs)->ys, elementAt(rhs)->ys);
}

int Compare_Area(const void* lhs, const void* rhs) {
    const Element* a = elementAt(lhs);
    const Element* b = elementAt(rhs);
    return ascending((a->xe - a->xs) * (a->ye - a->ys), (b->xe - b->xs) * (b->ye - b->ys));
}

// Sorts records by their second 32-bit integer, largest first, so each record must hold at least
// two.
int Compare_Num(const void* lhs, const void* rhs) {
    const int32_t a = static_cast<const int32_t*>(lhs)[1];
    const int32_t b = static_cast<const int32_t*>(rhs)[1];
    return a > b ? -1 : 1;
}

// Element x coordinates count from the area's left edge rounded down to a multiple of 8. With
// area.xs 21 the origin is 16, so rect.xs 5 at scale 2 maps to 2 * (5 + 16) = 42.
int MapToRecognitionSource(const TbArea* context, TbRect rect, TbRect* mapped) {
    if (!context->source || context->scale == 0) {
        *mapped = rect;
        return 0;
    }
    const int64_t s = context->scale;
    const int64_t x0 = context->area.xs & ~7, y0 = context->area.ys;
    const int64_t v[4] = {s * (rect.xs + x0), s * (rect.ys + y0), s * (rect.xe + x0), s * (rect.ye + y0)};
    const int64_t width = int64_t(context->source->rowBytes) * 8, height = context->source->rows;
    // The range is checked on the 64-bit values, before narrowing could wrap them; on failure
    // mapped is not written.
    for (int i = 0; i < 4; ++i)
        if (v[i] < 0 || v[i] > 0xFFFF) return 1;
    if (v[2] >= width || v[3] >= height) return 1;
    *mapped = TbRect{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3])};
    return 0;
}

} // extern "C"
