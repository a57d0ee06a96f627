#pragma once

// The memory regions the collector reads of each model (start address and size), and the chunk
// size the USB command set reads them in. The network readers read the same regions.

#include <QString>

#include <cstdint>
#include <vector>

namespace qv::devicetrace {

inline bool isEmmcName(const QString& name) {
    return name == QLatin1String("Quvindra Harrier") || name == QLatin1String("Quvindra Merlin");
}

struct Region {
    uint32_t address, size;
};
struct MemoryRow {
    uint32_t chunk;
    std::vector<Region> regions;
};

inline const MemoryRow* memoryRow(const QString& model) {
    static const MemoryRow raven{512,
                                 {{0x30140000, 0x20000},
                                  {0x30120000, 0x20000},
                                  {0x30FE0000, 0x20000},
                                  {0x30160000, 0x10},
                                  {0x30D30000, 0x10000},
                                  {0x31A00000, 0x40000},
                                  {0x30FD0000, 0x80}}};
    static const MemoryRow osprey{1024, {{0x004D0000, 0x20000}, {0x007F4000, 0x2000}}};
    static const MemoryRow gannet{1024,
                                  {{0x00470000, 0x20000}, {0x00490000, 0x340000}, {0x007F4000, 0x2000}}};
    static const MemoryRow robin{512,
                                 {{0x30500000, 0x40000},
                                  {0x30A00000, 0x20000},
                                  {0x32500000, 0x20000},
                                  {0x31040000, 0x40000},
                                  {0x32B40000, 0x40000},
                                  {0x30100000, 0x20},
                                  {0x303C0000, 0x40000},
                                  {0x30540000, 0x40000},
                                  {0x30980000, 0x80},
                                  {0x309C0000, 0x80},
                                  {0x30940000, 0x10},
                                  {0x406AA1BC, 0x2},
                                  {0x30600000, 0x40000}}};
    static const MemoryRow falcon{1024,
                                  {{0x30500000, 0x2800},
                                   {0x30980000, 0x20000},
                                   {0x310C0000, 0x20000},
                                   {0x30540000, 0x40000},
                                   {0x30940000, 0x80},
                                   {0x308C0000, 0x10000}}};
    static const MemoryRow kestrel{
        1024, {{0x30120000, 0x20000}, {0x30160000, 0x4}, {0x307E0000, 0x20000}, {0x30640000, 0x80}}};
    static const MemoryRow plover{1024,
                                  {{0x30140000, 0x40000},
                                   {0x30180000, 0x40000},
                                   {0x301C0000, 0x4},
                                   {0x30480000, 0x40000},
                                   {0x305C0000, 0x40000},
                                   {0x30680000, 0x80000},
                                   {0x307C0000, 0x40000},
                                   {0x30580000, 0x40000},
                                   {0x33FC0000, 0x80}}};
    static const MemoryRow harrier{32768, {{0x40100000, 0x100000}, {0x40E00000, 0x300000}}};
    if (model == QLatin1String("Quvindra Raven") || model == QLatin1String("Quvindra Curlew")) return &raven;
    if (model == QLatin1String("Quvindra Osprey")) return &osprey;
    if (model == QLatin1String("Quvindra Gannet")) return &gannet;
    if (model == QLatin1String("Quvindra Robin")) return &robin;
    if (model == QLatin1String("Quvindra Falcon") || model == QLatin1String("Quvindra Condor"))
        return &falcon;
    if (model == QLatin1String("Quvindra Kestrel")) return &kestrel;
    if (model == QLatin1String("Quvindra Plover")) return &plover;
    if (isEmmcName(model)) return &harrier;
    return nullptr;
}

} // namespace qv::devicetrace
