// The image measurements of one side of a sheet and the document-type scorers built on them.
#pragma once

#include "kelvatitle/KelvaTitle.h"

#include <cstdint>
#include <vector>

// Measurements are made on demand and kept: the judgements ask for the projections, which ask for
// the reduced image.
class CDocTypImage {
public:
    CDocTypImage(const _KELVAIMG* image, const KELVAIMGINFO* info, int side);
    ~CDocTypImage();
    // The destructor frees the reduced image, so a copy would free the same buffer twice.
    CDocTypImage(const CDocTypImage&) = delete;
    CDocTypImage& operator=(const CDocTypImage&) = delete;

    void initialize();
    int calcBlankPage();
    int judgeLineDirection();
    int judgeLineDirectionChar();
    int makeMiniBin();
    int makeHistgram();
    // 0 rows, 1 columns.
    int countWhiteMojiLine(int projection);

    // Run tables are indexed by run length; element 0 stays unused.
    struct Projection {
        std::vector<int> counts;
        int white[256] = {};
        int text[256] = {};
        int empty = 0, filled = 0;
    };

    _KELVAIMG m_image{};
    int m_side = -1;
    int m_depth = -1;
    bool m_hasImage = false;
    _KELVAIMG m_mini{};
    int m_miniReso = 0;
    bool m_projections = false;
    Projection m_rows, m_columns;
    // -1 means not yet measured.
    int m_blankRate = -1, m_lineDirection = -1, m_lineDirectionChar = -1;

private:
    const char* faceName(const char* front, const char* back, const char* other) const;
    void dumpName(char* out, size_t size, const char* suffix) const;
};

// A scorer starts from a fixed total and gains points level by level; derived classes supply the
// three tests. The images are borrowed and must outlive it.
class CDocTypScore {
public:
    enum ENUM_DOC_TYPE { RECEIPT = 1, BUSINESS_CARD = 2, PHOTO = 3, POST_CARD = 4, OTHERS = 999 };
    CDocTypScore(int type, CDocTypImage* front, CDocTypImage* back, int start, int size, int colour, int line,
                 int blank)
        : m_type(type), m_front(front), m_back(back), m_total(start), m_sizeHit(size), m_colourHit(colour),
          m_lineHit(line), m_blankThreshold(blank) {}
    virtual ~CDocTypScore() = default;
    virtual int isThisSize() { return 0; }
    virtual int isThisMonoColor() { return 0; }
    virtual int isThisLineDirection() { return 0; }
    int GetScore(int level);
    int type() const { return m_type; }

protected:
    bool hasContent(CDocTypImage* side) const {
        // The negative codes of calcBlankPage also lie below the threshold, so a side that is
        // present but cannot be measured counts as having content.
        return side != nullptr && side->calcBlankPage() < m_blankThreshold;
    }
    // The size in millimetres of the side measured (the front, or the back when the front has no size).
    bool sizeMm(double& width, double& height) const;

    int m_type;
    CDocTypImage* m_front;
    CDocTypImage* m_back;
    // Highest level already included in m_total.
    int m_level = 0;
    int m_total;
    // Points for a passed and a failed test; the misses are 0, so a total never falls.
    int m_sizeHit, m_sizeMiss = 0, m_colourHit, m_colourMiss = 0, m_lineHit, m_lineMiss = 0;
    int m_blankThreshold;
};
