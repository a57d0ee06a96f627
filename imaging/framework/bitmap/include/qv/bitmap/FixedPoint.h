#pragma once

// 16.16 fixed-point value used by the forward-mapping rotation.

#include <cstdint>

class CFixedPointNumber {
public:
    CFixedPointNumber() = default;
    explicit CFixedPointNumber(double x) { *this = x; }

    void set(int64_t raw) { m_raw = raw; }
    int64_t raw() const { return m_raw; }
    CFixedPointNumber& operator=(double x) {
        m_raw = static_cast<int64_t>(x * 65536.0);
        return *this;
    }
    CFixedPointNumber operator+(const CFixedPointNumber& b) const { return fromRaw(m_raw + b.m_raw); }
    CFixedPointNumber operator-(const CFixedPointNumber& b) const { return fromRaw(m_raw - b.m_raw); }
    CFixedPointNumber operator*(const CFixedPointNumber& b) const;
    CFixedPointNumber operator/(const CFixedPointNumber& b) const;
    // The real value, raw / 65536 (exact for every magnitude the type holds).
    double to_float() const { return static_cast<double>(m_raw) / 65536.0; }
    void print() const;

    static CFixedPointNumber fromRaw(int64_t raw) {
        CFixedPointNumber f;
        f.m_raw = raw;
        return f;
    }

private:
    int64_t m_raw = 0;
};

// A 16.16 point.
struct _PNT {
    int64_t x, y;
};

// y of the line through p1 and p2 at column x (integer), and x at row y.
long x_kara_y(_PNT p1, _PNT p2, long x);
long y_kara_x(_PNT p1, _PNT p2, long y);
