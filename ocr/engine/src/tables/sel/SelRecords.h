// Records and settings of the frame search over 1-bit table images.
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagSEL_YOKO { // horizontal line
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t row;    // ordinal among horizontal lines in row order
    int32_t rightX; // right-end x
    int32_t leftX;  // left-end x
    int32_t rightY; // right-end y
    int32_t leftY;  // left-end y
    int32_t state;  // -1 removed, 0 normal, 2 taken by a nested frame
    int32_t candidate;
    int32_t kind;
    double work;
    int32_t used;
} SEL_YOKO;

typedef struct tagSEL_TATE { // vertical line
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t column; // ordinal among vertical lines in column order
    int32_t state;  // -1 removed, 0 normal
    int32_t topCopy;
    int32_t bottomCopy;
    int32_t leftCopy;
    int32_t rightCopy;
    int32_t word0;
    int32_t word1;
    double work;
} SEL_TATE;

typedef struct tagSEL_WAKU { // frame
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t attr[4];
    int32_t topLine;
    int32_t bottomLine;
    int32_t rightLine;
    int32_t leftLine;
} SEL_WAKU;

typedef struct tagSEL_YOKO_RUN {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t done;
    int32_t traced;
    int32_t owner; // index of the horizontal line, -1 none
    int32_t rightCopy;
    int32_t leftCopy;
    int32_t rightRow;
    int32_t leftRow;
    int32_t spare;
} SEL_YOKO_RUN;

typedef struct tagSEL_TATE_RUN {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t type;
    int32_t number;
    int32_t owner; // -1 none
    int32_t spare0;
    int32_t bottomCopy;
    int32_t topCopy;
    int32_t column0;
    int32_t column1;
    int32_t spare1;
} SEL_TATE_RUN;

typedef struct tagSEL_BOX {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} SEL_BOX;

typedef struct tagSEL_BOX_LIST {
    SEL_BOX* boxes;
    int32_t count;
    int32_t capacity;
} SEL_BOX_LIST;

typedef struct tagSEL_AREA {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} SEL_AREA;

// One entry of a colour table's line set: its horizontal and vertical runs.
typedef struct tagSEL_COLOR_SENBUN {
    SEL_BOX* yoko;
    int32_t yokoCount;
    SEL_BOX* tate;
    int32_t tateCount;
} SEL_COLOR_SENBUN;

// Settings the frame search derives from the resolution, and the processed image's size.
extern int32_t WAKUMRG;
extern int32_t KASURE_WAKU;
extern int32_t HMRATE_KASURE;
extern int32_t LRATEx10;
extern int32_t SIZEX;
extern int32_t SIZEX_ORG;
extern int32_t SIZEY_ORG;
}

// Error words of the frame search.
constexpr int32_t kSelErrMemory = 10; // a failed allocation or a full line list
constexpr int32_t kSelErrFull = 30;   // a full box list or an oversized run set
constexpr int32_t kSelMaxTate = 3000;
constexpr int32_t kSelMaxShortSmall = 6000;
constexpr int32_t kSelMaxShortLarge = 30000;
constexpr int32_t kSelMaxColorRuns = 30000;
