#include "qv/bitmap/FixedPoint.h"

#include <cstdio>

CFixedPointNumber CFixedPointNumber::operator*(const CFixedPointNumber& b) const {
    const int64_t a = m_raw;
    const int64_t bi = b.m_raw >> 16, bf = b.m_raw & 0xFFFF;
    const int64_t ai = a >> 16;
    const uint32_t af = static_cast<uint32_t>(a & 0xFFFF);
    const uint32_t low = af * static_cast<uint32_t>(bf);
    return fromRaw(a * bi + bf * ai + (low >> 16));
}

CFixedPointNumber CFixedPointNumber::operator/(const CFixedPointNumber& b) const {
    if (b.m_raw == 0) return fromRaw(0);
    return fromRaw(static_cast<int64_t>(static_cast<double>(m_raw) / static_cast<double>(b.m_raw) * 65536.0));
}

void CFixedPointNumber::print() const {
    std::printf("%f\n", to_float());
}

namespace {
// The b coordinate of the line through (a1, b1) and (a2, b2), all 16.16 values, where a is the
// integer t; b1 when the line runs along b.
long onLine(int64_t a1, int64_t b1, int64_t a2, int64_t b2, long t) {
    if (a2 == a1) return static_cast<long>(b1 >> 16);
    CFixedPointNumber db = CFixedPointNumber::fromRaw(b2 - b1);
    CFixedPointNumber num = CFixedPointNumber::fromRaw((static_cast<int64_t>(t) << 16) - a1);
    CFixedPointNumber den = CFixedPointNumber::fromRaw(a2 - a1);
    CFixedPointNumber b = CFixedPointNumber::fromRaw(b1) + db * (num / den);
    return static_cast<long>(b.to_float());
}
} // namespace

long x_kara_y(_PNT p1, _PNT p2, long x) {
    return onLine(p1.x, p1.y, p2.x, p2.y, x);
}

long y_kara_x(_PNT p1, _PNT p2, long y) {
    return onLine(p1.y, p1.x, p2.y, p2.x, y);
}
