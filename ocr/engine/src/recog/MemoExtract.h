// Memo strings of a form field: the field's recognised elements are grouped into strings, strings
// holding several skewed lines are split, commas are set aside, and each string is judged regular
// printed text (1) or irregular handwritten notes (2), so that the field is read by the right
// recogniser.
#pragma once

#include "glyphread/VumoOcr.h"
#include "recog/MemoMeasures.h"

#include <cstdint>

extern "C" {

// Limits of one call: elements, coordinates and sizes, strings, members of a string.
#define MEMO_MAX_ELEMENTS 2500
#define MEMO_MAX_COORD 3000
#define MEMO_MAX_STRINGS 300
#define MEMO_MAX_MEMBERS 200
#define MEMO_CANDIDATES 10

// Results of memo_extract and its steps.
#define MEMO_OK 0
#define MEMO_ERR_MEMORY 1
#define MEMO_ERR_ELEMENTS 16
#define MEMO_ERR_REGULARITY_CENTRE 48
#define MEMO_ERR_REGULARITY_BOTTOM 49
#define MEMO_ERR_REGULARITY_HEIGHT 50
#define MEMO_ERR_REGULARITY_PITCH 51
#define MEMO_ERR_STRINGS 80
#define MEMO_ERR_MEMBERS 81
#define MEMO_ERR_SIZE 112
#define MEMO_ERR_BACKUP 144

// Judgements of a string.
#define MEMO_UNDECIDED 0
#define MEMO_REGULAR 1
#define MEMO_IRREGULAR 2

// One recognised element of the field. Arrays of them start with an empty entry 0; entries 1 ... n
// hold the elements.
typedef struct tagMEMO_ELEMENT {
    uint16_t number;                    // the element's own position; 0 once set aside as a comma
    uint16_t x1, y1, x2, y2;            // inclusive box
    uint16_t spare[4];                  // carried for the caller, not read here
    int32_t string;                     // the root element of the element's string, initially its own number
    VUMOOCR_CAND cand[MEMO_CANDIDATES]; // best first
    int32_t extra;                      // copied from the recognition result
} MEMO_ELEMENT;

// One string of the result (12 bytes).
typedef struct tagMEMO_STRING {
    uint16_t count;          // members
    uint16_t judge;          // MEMO_UNDECIDED, MEMO_REGULAR or MEMO_IRREGULAR
    uint16_t x1, y1, x2, y2; // union box of the members
} MEMO_STRING;

// One member of a string in the member table (MEMO_MAX_STRINGS rows of MEMO_MAX_MEMBERS).
typedef struct tagMEMO_MEMBER {
    int32_t xCentre;
    int32_t root;
    uint16_t number;
    uint16_t spare;
} MEMO_MEMBER;

// Groups, splits and judges the strings of elements[1 ... n]. On success (or a failing regularity
// step, whose summaries so far are still handed out) *summaries receives a new array of *count
// strings, freed by the caller with GR_FREE, or nullptr with *count 0 when there is no string. The
// elements' string and number fields are changed in place. Returns MEMO_OK or a MEMO_ERR_* code.
int memo_extract(int n, MEMO_ELEMENT* elements, MEMO_STRING** summaries, int* count);

// The steps, in the order memo_extract runs them.
// Most frequent height in 1 ... 2999 (the smallest among equal counts) into *mode, left alone with no
// elements; MEMO_ERR_SIZE for an element 3000 or more wide or high.
int calc_rect_mode(const MEMO_ELEMENT* elements, int n, int* mode);
// Joins neighbouring elements into strings (horizontal gap at most 2 tolerance, vertical at most 2),
// points every element at its string's root and stores each root's vertical centre in centres
// (MEMO_MAX_ELEMENTS entries, zero elsewhere). MEMO_ERR_BACKUP when the box copy cannot be made.
int string_extract(MEMO_ELEMENT* elements, int n, int unused, uint16_t* centres, int tolerance);
// Splits strings of at least five elements that are taller than two of them along their slope into
// one string a band. Returns the number of splits, or -1 when its work memory cannot be obtained.
int ahty_string_chk(MEMO_ELEMENT* elements, int n);
// Sets aside (number 0) the elements lower than their string's centre and less high than limit.
void comma_off(MEMO_ELEMENT* elements, int n, const uint16_t* centres, int limit);
// Fills the member table and one summary a string, members sorted by x centre; a string whose
// elements were all set aside keeps a summary of no members and an all-zero box. MEMO_ERR_STRINGS for
// a 301st string, MEMO_ERR_MEMBERS for a 201st member.
int sort_inner_string(MEMO_MEMBER* members, MEMO_STRING* summaries, int* count, const MEMO_ELEMENT* elements,
                      int n);
// Judges strings of five or more members regular by layout. MEMO_ERR_REGULARITY_* for a member value
// of 3000 or more.
int string_regularity(const MEMO_MEMBER* members, MEMO_STRING* summaries, int count,
                      const MEMO_ELEMENT* elements, int n, int mode);
// Judges the undecided strings by their members' first-candidate distances.
int memo_judge(const MEMO_ELEMENT* elements, MEMO_STRING* summaries, int count, const MEMO_MEMBER* members);

// Measures of one element.
uint16_t prop_width(const MEMO_ELEMENT* elements, int number);
uint16_t prop_height(const MEMO_ELEMENT* elements, int number);
uint16_t prop_midx(const MEMO_ELEMENT* elements, int number);
uint16_t prop_midy(const MEMO_ELEMENT* elements, int number);
// 1 when element j lies within 2 horizontal and 2 vertical tolerances of element i's box.
int expand_merge_check(const MEMO_ELEMENT* elements, int i, int j, int horizontal, int vertical);
// Re-keys count records of one string by their top along the slope, sorts them and starts a new string
// at every record below the band so far. Returns the number of splits.
int ahty_string_chg(MEMO_SORT* records, int count, int32_t slope, int height, const int32_t* xCentres);
}
