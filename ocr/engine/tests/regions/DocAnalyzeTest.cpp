// The page analysis cycles with scripted separation steps: large rectangles become undecided areas,
// and the frame step turns them into frames whose inside is handed back for the next cycle.
#include "RegionsTestUtil.h"

#include "regions/ryouiki/DocSegment.h"

#include <string>

using namespace regions_test;

namespace {

LB label(int xs, int ys, int xe, int ye) {
    return LB{1, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0};
}

// Appends labels row by row with inclusive edges. grid(out, 100, 100, 3, 8) gives 24 labels of 40
// x 40 pixels that reach column 100 + 7 * 46 + 39 = 461 and row 100 + 2 * 70 + 39 = 279.
void grid(std::vector<LB>& out, int x, int y, int rows, int count, int size = 40, int pitch = 46,
          int step = 70) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < count; ++c)
            out.push_back(
                label(x + c * pitch, y + r * step, x + c * pitch + size - 1, y + r * step + size - 1));
}

// Settings and counters shared between a test and the scripted steps. The steps are plain
// functions with fixed signatures, so this state can reach them only through a global.
struct Script {
    int cycles = 0;
    // Depth argument of the latest frame step; -1 means that step has not run.
    int depth = -1;
    // When set, every cycle finds one frame round the first rectangle it is given and hands that
    // rectangle back as the frame's inside.
    bool endless = false;
    // When set, every rectangle is a figure.
    bool allFigures = false;
};
Script script;

// Scripted text and figure separation: sorts the rectangles into areas by width alone and does not
// look at the labels or the image. It returns 0, or 1 when an allocation fails. The area arrays it
// allocates are not freed here but left to the caller. The fixed size 40 is what the tests expect
// back from the front ends.
int textFigure(const LB*, uint16_t, LB* rects, uint16_t rectCount, const uint8_t*, int, KeisenList* keisen,
               AreaSet* areas, int, int, int* frequentSize) {
    *frequentSize = 40;
    keisen->count = 0;
    if (script.allFigures) {
        AreaEntry& figures = areas->entry[AREA_FIGURES];
        // At least one entry is requested, because an allocation of zero bytes may give null and
        // would then be taken for a failure.
        figures.areas = static_cast<AreaRec*>(GR_CALLOC(std::max<size_t>(rectCount, 1), sizeof(AreaRec)));
        if (!figures.areas) return 1;
        for (uint16_t i = 0; i < rectCount; ++i) {
            figures.areas[figures.count++] =
                AreaRec{rects[i].xs, rects[i].ys, rects[i].xe, rects[i].ye, i, 0};
            // Collapsing the rectangle to its top left pixel takes it out of the text, so that it
            // counts as a figure only.
            rects[i].xe = rects[i].xs;
            rects[i].ye = rects[i].ys;
        }
        return 0;
    }
    int large = 0;
    // Counts with the same width test as the loop below, so the array has room for each large
    // rectangle. A 40-pixel character stays text, while the frame label from column 50 to 700 has
    // a difference of 650 and is taken.
    for (uint16_t i = 0; i < rectCount; ++i)
        large += rects[i].xe - rects[i].xs > 300 ? 1 : 0;
    AreaEntry& undecided = areas->entry[AREA_UNDECIDED];
    undecided.count = 0;
    undecided.areas = static_cast<AreaRec*>(GR_CALLOC(size_t(std::max(large, 1)), sizeof(AreaRec)));
    if (!undecided.areas) return 1;
    for (uint16_t i = 0; i < rectCount; ++i) {
        LB& r = rects[i];
        // Unlike a large rectangle, this one is not collapsed after it is recorded.
        if (script.endless && i == 0) {
            undecided.areas[undecided.count++] = AreaRec{r.xs, r.ys, r.xe, r.ye, i, 0};
            continue;
        }
        if (r.xe - r.xs <= 300) continue;
        undecided.areas[undecided.count++] = AreaRec{r.xs, r.ys, r.xe, r.ye, i, 0};
        r.xe = r.xs; // the area leaves the text
        r.ye = r.ys;
    }
    return 0;
}

// Same behaviour under the longer signature of this step; the two extra arguments are ignored.
int textFigureNoTable(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                      const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas, int height,
                      int resolution, int* frequentSize, int, int) {
    return textFigure(labels, labelCount, rects, rectCount, image, width, keisen, areas, height, resolution,
                      frequentSize);
}

// Undecided areas become frames; the labels strictly inside them are handed back.
int frameFigure(const LB* components, uint16_t componentCount, AreaSet* areas, LB* inner,
                uint16_t* innerCount, int, int, int, int, int depth) {
    // The frame step runs once a cycle, so the calls counted here are the number of cycles the
    // tests compare.
    ++script.cycles;
    script.depth = depth;
    *innerCount = 0;
    AreaEntry& undecided = areas->entry[AREA_UNDECIDED];
    AreaEntry& frames = areas->entry[AREA_FRAMES];
    frames.count = 0;
    // Each undecided area gives exactly one frame, so their count is enough room.
    frames.areas =
        static_cast<AreaRec*>(GR_CALLOC(size_t(std::max<int>(undecided.count, 1)), sizeof(AreaRec)));
    if (!frames.areas) return 1;
    for (uint16_t a = 0; a < undecided.count; ++a) {
        AreaRec f = undecided.areas[a];
        f.attr = 15;
        frames.areas[frames.count++] = f;
        if (script.endless) {
            // The frame's own rectangle goes back as its inside, so the next cycle finds the same
            // frame again. Nothing here ends that; only the caller's limit on cycles does.
            inner[(*innerCount)++] = label(f.xs, f.ys, f.xe, f.ye);
            continue;
        }
        for (uint16_t i = 0; i < componentCount; ++i) {
            const LB& l = components[i];
            // The comparison is strict on all four sides, so the label that forms the frame is not
            // inside itself. With <= it would be handed back and framed again in the following
            // cycle.
            if (l.xs > f.xs && l.ys > f.ys && l.xe < f.xe && l.ye < f.ye) inner[(*innerCount)++] = l;
        }
    }
    return 0;
}

// Installs the scripted steps for one scope and puts the previous ones back at its end, also when
// an ASSERT leaves the test early. It resets the script as well, so options such as endless must
// be set after it is constructed.
struct Scripted {
    ryouiki::SeparationSteps previous;
    Scripted() {
        attach();
        script = Script{};
        const ryouiki::SeparationSteps s{textFigure, textFigureNoTable, frameFigure};
        previous = ryouiki::setSeparationSteps(&s);
    }
    ~Scripted() { ryouiki::setSeparationSteps(&previous); }
};

// Owns a region list filled by a front end, including the children array of each record.
struct List {
    RyouikiList list{nullptr, 0, 0};
    ~List() { release(); }
    // The children go first, since their pointers are stored in the records. The list is left
    // empty, so release can be called again and the list reused for the next run.
    void release() {
        for (int i = 0; list.records && i < list.count; ++i)
            GR_FREE(list.records[i].children);
        GR_FREE(list.records);
        list = {nullptr, 0, 0};
    }
    int count(int16_t kind) const {
        int n = 0;
        for (int i = 0; i < list.count; ++i)
            n += list.records[i].kind == kind ? 1 : 0;
        return n;
    }
};

// The front ends hand out the set itself on the heap, so its elements are deleted first and then
// the set. The pointer is taken by reference and cleared, which lets a later call or a null check
// see that nothing is held.
void releaseBases(Elemset*& bases) {
    if (!bases) return;
    DelElemset(bases);
    GR_FREE(bases);
    bases = nullptr;
}

// The labels are 3 x 3 and 3 x 2 pixels. doc_segment answers 8 before the first cycle, without a
// region list.
TEST(RegionDocAnalyze, SpecksGiveNothing) {
    Scripted s;
    const std::vector<LB> specks{label(10, 10, 12, 12), label(50, 50, 52, 51)};
    List out;
    uint16_t f = 0;
    EXPECT_EQ(doc_segment(nullptr, 1000, 1000, 2, &out.list, specks.data(), VUMOOCR_IMAGE{}, 2, 300, &f), 8);
    EXPECT_EQ(out.list.records, nullptr);
    EXPECT_EQ(script.cycles, 0);
    // The layout entry's noise filter has no such answer: it goes through the cycles with nothing.
    Elemset separators;
    InitElemset(&separators);
    Elemset* bases = nullptr;
    EXPECT_EQ(doc_segment_out(nullptr, 1000, 1000, 2, &out.list, specks.data(), 2, 300, &f, &bases,
                              &separators, 0, 0),
              0);
    ASSERT_NE(bases, nullptr);
    // The caller gets an empty set here, not a null pointer, and still has to release it.
    EXPECT_EQ(bases->count, 0);
    releaseBases(bases);
    DelElemset(&separators);
}

TEST(RegionDocAnalyze, FramesRunAnotherCycleOverTheirInside) {
    std::vector<LB> text;
    grid(text, 100, 100, 3, 8);
    std::vector<LB> framed = text;
    // This label is wide enough to become an undecided area and then a frame. The 24 characters
    // added next, columns 100 to 461 and rows 650 to 829, lie strictly inside it. The first cycle
    // hands them back, and the second finds nothing large among them and is the last.
    framed.push_back(label(50, 600, 700, 900));
    grid(framed, 100, 650, 3, 8);
    struct Case {
        const char* name;
        const std::vector<LB>* labels;
        int cycles;
        int frames;
    } const cases[] = {{"text only", &text, 1, 0}, {"one frame", &framed, 2, 1}};
    for (const Case& c : cases) {
        Scripted s;
        List out;
        uint16_t f = 0;
        ASSERT_EQ(doc_segment(nullptr, 1000, 1000, 2, &out.list, c.labels->data(), VUMOOCR_IMAGE{},
                              uint16_t(c.labels->size()), 300, &f),
                  0)
            << c.name;
        EXPECT_EQ(script.cycles, c.cycles) << c.name;
        EXPECT_EQ(out.count(RYOU_FRAME), c.frames) << c.name;
        EXPECT_EQ(out.count(RYOU_TEXT), 1 + c.frames) << c.name; // the framed text is a block of its own
        // The size reported by the scripted step comes out unchanged.
        EXPECT_EQ(f, 40);

        script.cycles = 0;
        // The same labels go through the front end that returns bases: the characters come back in
        // that set and no text regions are made, while frames are still listed as regions.
        List regions;
        Elemset* bases = nullptr;
        ASSERT_EQ(doc_segment_baseset_out(nullptr, 1000, 1000, 2, &regions.list, c.labels->data(),
                                          uint16_t(c.labels->size()), 300, &f, &bases),
                  0);
        ASSERT_NE(bases, nullptr);
        // Every character, inside the frame too, is a base; the frame itself is not.
        EXPECT_EQ(bases->count, c.frames ? 48 : 24) << c.name;
        EXPECT_EQ(regions.count(RYOU_TEXT), 0);
        EXPECT_EQ(regions.count(RYOU_FRAME), c.frames);
        releaseBases(bases);
    }
}

// With endless set each cycle asks for another, so the count reached is the limit of the front end
// itself. For the layout entry it depends on the options: 8 cycles with option A at 2 and option B
// at 0, and 11 in the two other cases.
TEST(RegionDocAnalyze, CyclesAreBounded) {
    std::vector<LB> labels;
    grid(labels, 100, 100, 3, 8);
    struct Case {
        const char* name;
        int entry; // 0 doc_segment, 1 doc_segment_out
        int optionA, optionB;
        // depth is the value passed to the frame step in the last cycle.
        int cycles, depth;
    } const cases[] = {
        {"page", 0, 0, 0, ryouiki::kMaxAnalysisCycles, 30},
        {"layout, quick frames", 1, 2, 0, 8, 0},
        {"layout, option A 0", 1, 0, 0, 11, 30},
        {"layout, option B set", 1, 2, 1, 11, 30},
    };
    for (const Case& c : cases) {
        Scripted s;
        script.endless = true;
        List out;
        uint16_t f = 0;
        // doc_segment has no separator output, so for it only the cycles and the depth are
        // compared.
        if (c.entry == 0) {
            ASSERT_EQ(doc_segment(nullptr, 1000, 1000, 2, &out.list, labels.data(), VUMOOCR_IMAGE{},
                                  uint16_t(labels.size()), 300, &f),
                      0);
        } else {
            Elemset separators;
            InitElemset(&separators);
            Elemset* bases = nullptr;
            ASSERT_EQ(doc_segment_out(nullptr, 1000, 1000, 2, &out.list, labels.data(),
                                      uint16_t(labels.size()), 300, &f, &bases, &separators, c.optionA,
                                      c.optionB),
                      0);
            EXPECT_EQ(separators.count, c.cycles) << c.name; // one frame a cycle
            releaseBases(bases);
            DelElemset(&separators);
        }
        EXPECT_EQ(script.cycles, c.cycles) << c.name;
        EXPECT_EQ(script.depth, c.depth) << c.name;
    }
}

// More regions than the list's 16-bit capacity fail instead of wrapping the count.
TEST(RegionDocAnalyze, TooManyRegionsFail) {
    // 32767 is the largest signed 16-bit value, and one more would wrap to a negative count. Both
    // label counts still fit the uint16_t argument. With allFigures each label becomes one region,
    // so the number of labels is the number of regions.
    for (int n : {32767, 32768}) {
        Scripted s;
        script.allFigures = true;
        std::vector<LB> labels;
        // 200 labels a row, 10 pixels apart: 32768 of them take 164 rows and end at row 1635,
        // inside the 2000-pixel page.
        for (int i = 0; i < n; ++i)
            labels.push_back(label(10 * (i % 200), 10 * (i / 200), 10 * (i % 200) + 5, 10 * (i / 200) + 5));
        List out;
        uint16_t f = 0;
        const int rc = doc_segment(nullptr, 2000, 2000, 2, &out.list, labels.data(), VUMOOCR_IMAGE{},
                                   uint16_t(labels.size()), 300, &f);
        if (n == 32767) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(out.count(RYOU_FIGURE), 32767);
        } else {
            EXPECT_EQ(rc, 14);
            EXPECT_EQ(out.list.records, nullptr);
        }
    }
    // The front ends that hand out the bases fail the same way and hand out nothing. Their labels
    // are 12 pixels, above the size the layout entry's filter raises its threshold to for crowded lists.
    for (int entry = 1; entry < 3; ++entry)
        for (int n : {32767, 32768}) {
            Scripted s;
            script.allFigures = true;
            std::vector<LB> labels;
            for (int i = 0; i < n; ++i)
                labels.push_back(
                    label(14 * (i % 200), 14 * (i / 200), 14 * (i % 200) + 11, 14 * (i / 200) + 11));
            List out;
            uint16_t f = 0;
            Elemset* bases = nullptr;
            Elemset separators;
            InitElemset(&separators);
            const auto count = uint16_t(labels.size());
            const int rc = entry == 1 ? doc_segment_baseset_out(nullptr, 3000, 3000, 2, &out.list,
                                                                labels.data(), count, 300, &f, &bases)
                                      : doc_segment_out(nullptr, 3000, 3000, 2, &out.list, labels.data(),
                                                        count, 300, &f, &bases, &separators, 0, 0);
            if (n == 32767) {
                ASSERT_EQ(rc, 0) << entry;
                EXPECT_EQ(out.count(RYOU_FIGURE), 32767) << entry;
                EXPECT_NE(bases, nullptr) << entry;
            } else {
                EXPECT_EQ(rc, 14) << entry;
                EXPECT_EQ(out.list.records, nullptr) << entry;
                EXPECT_EQ(bases, nullptr) << entry;
                // Only doc_segment_out receives this set; for the other entry it stays as
                // initialised.
                EXPECT_EQ(separators.count, 0) << entry;
            }
            // Accepts null too, so the failing and the successful count share this cleanup.
            releaseBases(bases);
            DelElemset(&separators);
        }
}

// The page has a frame with characters inside, so the front ends go through a second cycle and an
// allocation can also fail after the first one has produced results. Whatever was built by then
// must be gone from all outputs.
TEST(RegionDocAnalyze, AllocationFailuresDeleteEverySet) {
    std::vector<LB> labels;
    grid(labels, 100, 100, 2, 5);
    labels.push_back(label(50, 600, 700, 900));
    grid(labels, 100, 650, 2, 5);
    for (int entry = 0; entry < 3; ++entry) {
        Scripted s;
        List out;
        Elemset* bases = nullptr;
        Elemset separators;
        InitElemset(&separators);
        const int runs = sweepAllocationFailures(
            [&] {
                // Drops what the run before handed out. Without this, a result left over from it
                // would look like output of the failed run.
                out.release();
                releaseBases(bases);
                DelElemset(&separators);
            },
            [&] {
                uint16_t f = 0;
                const auto n = uint16_t(labels.size());
                switch (entry) {
                case 0:
                    return doc_segment(nullptr, 1000, 1000, 2, &out.list, labels.data(), VUMOOCR_IMAGE{}, n,
                                       300, &f);
                case 1:
                    return doc_segment_baseset_out(nullptr, 1000, 1000, 2, &out.list, labels.data(), n, 300,
                                                   &f, &bases);
                default:
                    return doc_segment_out(nullptr, 1000, 1000, 2, &out.list, labels.data(), n, 300, &f,
                                           &bases, &separators, 0, 0);
                }
            },
            [&](int rc, int k) {
                if (rc < 0) return;
                // Two codes are accepted: 1, and 1 with bit 16 set as well.
                EXPECT_TRUE(rc == 1 || rc == 0x10001) << entry << " run " << k << " rc " << rc;
                EXPECT_EQ(out.list.records, nullptr) << entry << " run " << k;
                EXPECT_EQ(bases, nullptr) << entry << " run " << k;
                EXPECT_EQ(separators.count, 0) << entry << " run " << k;
            });
        EXPECT_GT(runs, 10) << entry;
        // The outputs of the last run are still held after the sweep, because the reset step runs
        // only before a run.
        out.release();
        releaseBases(bases);
        DelElemset(&separators);
    }
}

} // namespace
