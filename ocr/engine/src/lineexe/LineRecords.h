// Records that line extraction, block recognition and text forming pass between them: text lines,
// their character items, candidate rows and segment hypotheses.
#pragma once

#include <cstdint>

// Candidates per character in a line result, and words in a full candidate row.
constexpr int kLineCandidates = 10;
constexpr int kCandidateRowWords = 70;
constexpr int kMaxSegments = 3500;

// Candidate word: low 16 bits the code, high 16 bits the distance.
inline uint16_t candCode(uint32_t word) {
    return static_cast<uint16_t>(word & 0xFFFF);
}
inline uint16_t candDistance(uint32_t word) {
    return static_cast<uint16_t>(word >> 16);
}
inline uint32_t makeCand(uint16_t code, uint16_t distance) {
    return static_cast<uint32_t>(distance) << 16 | code;
}

struct RECT_NODE {
    RECT_NODE* next;
    RECT_NODE* prev;
    int16_t x, y, width, height;
    int16_t spaceLeft, spaceTop, spaceRight, spaceBottom; // space area of a character
    int16_t parent;     // owner index while separating touching alphanumerics
    int32_t labelCount; // 0 to 4
    int32_t labels[4];  // connected components making up the rectangle
    int32_t extra;      // carried unchanged from line extraction
};

struct TEXT_LINE {
    TEXT_LINE* next;   // next line of the block, null at the last
    int16_t direction; // 2 = vertical, otherwise horizontal
    int16_t left, top, right, bottom;
    RECT_NODE* rects;   // components before recognition, characters after it
    uint32_t* cands;    // count x kLineCandidates candidate words after recognition
    int16_t count;      // records in rects
    int32_t number;     // position in the block, bit 15 carried over from the line identifier
    int32_t underlined; // 1 once an underline was erased from the line
    int32_t bottomRow;  // bottom row of the line in the image, set by underline removal
    void* owned[2];     // two further arrays owned by the line
};

enum SegStatus : int16_t {
    kSegOffFirstPath = 1,
    kSegOnFirstPath = 2,
    kSegDuplicate = 3,
    kSegOffPathLanguage = 4,
    kSegOnPathLanguage = 5,
    kSegUnclassified = 255,
};

struct SEGINFO {
    SEGINFO* next; // next segment on the chosen path
    SEGINFO* prev; // best predecessor
    uint32_t* row; // candidate row of kCandidateRowWords words
    int32_t dist;
    int16_t first, last; // rectangles of the line it spans
    int16_t left, top, right, bottom;
    int16_t space[4];
    int32_t onPath;
    int32_t region;
    int16_t status;
    int32_t labels;
    int32_t labelIds[4];
    int32_t extra;
};

// A character rectangle takes the frame and the space area of the segment the path chose for it.
inline void setRectFromSegment(RECT_NODE& r, const SEGINFO& s) {
    r.x = s.left;
    r.y = s.top;
    r.width = static_cast<int16_t>(s.right - s.left + 1);
    r.height = static_cast<int16_t>(s.bottom - s.top + 1);
    r.spaceLeft = s.space[0];
    r.spaceTop = s.space[1];
    r.spaceRight = s.space[2];
    r.spaceBottom = s.space[3];
}

struct LB_INTEG {
    RECT_NODE* rects;
    int32_t count;
};

extern "C" {
void Free_Line(TEXT_LINE* first);
void Free_Line2_Element(TEXT_LINE* line);
void Free_Line2(TEXT_LINE* first);
void Free_LB_INTEG(LB_INTEG* lists, int32_t count);
void free_rects(RECT_NODE* rects);
}
