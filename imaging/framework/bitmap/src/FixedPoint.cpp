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

long x_kara_y(_PNT p1, _PNT p2, long x) {
    if (p2.x == p1.x) return static_cast<long>(p1.y >> 16);
    CFixedPointNumber dy = CFixedPointNumber::fromRaw(p2.y - p1.y);
    CFixedPointNumber num = CFixedPointNumber::fromRaw((static_cast<int64_t>(x) << 16) - p1.x);
    CFixedPointNumber den = CFixedPointNumber::fromRaw(p2.x - p1.x);
    CFixedPointNumber y = CFixedPointNumber::fromRaw(p1.y) + dy * (num / den);
    return static_cast<long>(y.to_float());
}

long y_kara_x(_PNT p1, _PNT p2, long y) {
    if (p2.y == p1.y) return static_cast<long>(p1.x >> 16);
    CFixedPointNumber dx = CFixedPointNumber::fromRaw(p2.x - p1.x);
    CFixedPointNumber num = CFixedPointNumber::fromRaw((static_cast<int64_t>(y) << 16) - p1.y);
    CFixedPointNumber den = CFixedPointNumber::fromRaw(p2.y - p1.y);
    CFixedPointNumber x = CFixedPointNumber::fromRaw(p1.x) + dx * (num / den);
    return static_cast<long>(x.to_float());
}
