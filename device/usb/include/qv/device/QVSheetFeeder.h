#pragma once

// What the Finch family's page loop (QVDevCtl::ScanPapers_Finch) asks of its device class beyond the
// common interfaces: the sheet fed and ejected by command, and the feeder information word read
// while the loop waits for the user's next sheet.

#include <cstdint>

namespace qv::device {

// Bits of the feeder information word the loop reads.
inline constexpr uint16_t kFeederWordScanButton = 0x0100;
inline constexpr uint16_t kFeederWordNoPaper = 0x0040;
inline constexpr uint16_t kFeederWordNoSheet = 0x0010;

class QVSheetFeeder {
public:
    virtual ~QVSheetFeeder() = default;
    // Feeds the inserted sheet (true) or ejects the scanned one (false).
    virtual uint32_t FeedSheet(bool feed) = 0;
    // The feeder information word; the feeder's timing state (a button press held for a while) is
    // cleared after each read, failed or not.
    virtual uint32_t ReadFeederWord(uint16_t* word) = 0;
    // Clears the feeder's timing state at the end of a batch.
    virtual void ClearFeederTiming() = 0;
    // A first A3 carrier-sheet half that waits for its partner stays a page of its own: after a
    // failed batch, and after one whose device was released meanwhile.
    virtual void DeleteLastScannedA3SheetImageForFinch() = 0;
    virtual void DeleteLastScannedA3SheetImageForFinchWhenStopScan() = 0;
};

} // namespace qv::device
