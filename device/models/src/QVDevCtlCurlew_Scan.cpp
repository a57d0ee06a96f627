// The scan cycle of the newer generation: the extended paper load, the image read of one or both
// sides, and the Robin's adjustment after each page.

#include "qv/device/DevLog.h"
#include "qv/device/PageBuffer.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVScanHost.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlCurlew";
// Base size of one read, 64 KiB. On ARM builds the host may scale it, so the code below must use
// the local chunk for buffer sizes and residue arithmetic, not this constant.
constexpr uint32_t kChunk = 65536;
// Reads that deliver nothing (busy, or a sense that says "read again") in a row before a read is
// given up on: a scanner that keeps answering so would hold the scan thread for ever.
constexpr int kMaxIdleReads = 1000;

// What a sense of the image read asks for.
struct SenseAction {
    // Read tries the same side again, Switch polls the other side, Fail ends the page with the
    // code beside it, and EndOfSide marks a short last read. The code field has a meaning only for
    // Fail.
    enum Kind { Read, Switch, Fail, EndOfSide } kind;
    uint32_t code = 0;
};

} // namespace

bool QVDevCtlCurlew::IsTamarack() const {
    // These two product ids get their own paper-protection error, a double-feed report at load and
    // a load that can skip the feed.
    return m_usProductID == 794 || m_usProductID == 995;
}

bool QVDevCtlCurlew::FalconGroup() const {
    // Membership decides what qualifier 0x20 under sense key 3 means in the image read: an
    // immediate stop for this group, another read for the rest.
    return NewerGroup() && m_usProductID != kRaven;
}

// The sense table of the image read. `polling` is the ready check; there a key outside the table
// fails the read, in the read phase it ends a side.
static SenseAction curlewReadSense(const QVPetrel_SENSE& s, bool polling, bool duplex, bool falconGroup,
                                   bool tamarack) {
    using K = SenseAction;
    // The sense key picks the branch. Keys 3 and 4 then look at the qualifier alone, while keys 5
    // and 0x0B look at the sense code first and at the qualifier only where one code has several
    // meanings.
    const uint8_t code = s.senseCode, q = s.senseQualifier;
    switch (s.senseKey) {
    case 3:
        switch (q) {
        case 0x01:
            return {K::Fail, tamarack && s.deviceErrorCode == 0x3F ? uint32_t(QV_ERR_PAPER_PROTECTION)
                                                                   : uint32_t(QV_ERR_PAPER_JAM)};
        case 0x02:
            return {K::Fail, QV_ERR_COVER_OPEN};
        case 0x03:
            // An empty feeder is an error only while waiting for the image. Once the read phase
            // has begun, the same sense just asks for another read.
            return polling ? SenseAction{K::Fail, QV_ERR_NO_PAPER} : SenseAction{K::Read};
        case 0x07:
            return {K::Fail, QV_ERR_DOUBLE_FEED};
        case 0x13:
            // Too little data on one side is normal in duplex, because the other side may have
            // data to deliver. With a single side there is nowhere to switch to, so it becomes an
            // error.
            return duplex ? SenseAction{K::Switch} : SenseAction{K::Fail, QV_ERR_DATA_NOT_ENOUGH};
        case 0x20:
            return falconGroup ? SenseAction{K::Fail, QV_ERR_STOP_IMMEDIATELY} : SenseAction{K::Read};
        case 0x31:
            return {K::Fail, QV_ERR_SCAN_NOT_ENABLED};
        default:
            // Unlisted qualifiers mean "read again". The read loop counts such answers, so a
            // scanner that repeats one for ever still runs into kMaxIdleReads.
            return {K::Read};
        }
    case 4:
        if (q == 0x00) return {K::Fail, QV_ERR_INSIDE_DEVICE};
        if (q == 0x04) return {K::Fail, QV_ERR_ADF_FUSE};
        if (q == 0x06) return {K::Fail, QV_ERR_BRIGHTNESS};
        return {K::Read};
    case 5:
        if (code == 0x00) return {K::Fail, QV_ERR_PAPER_JAM};
        if (code == 0x20) return {K::Fail, QV_ERR_INVALID_COMMAND};
        if (code == 0x24) return {K::Fail, QV_ERR_INVALID_CDB_FIELD};
        if (code == 0x26) return {K::Fail, QV_ERR_INVALID_PARAMETER_FIELD};
        // Code 0x2C needs its qualifier too: 0x00 is a sequence error, 0x02 a window error, and
        // other qualifiers fall through to another read.
        if (code == 0x2C && q == 0x00) return {K::Fail, QV_ERR_COMMAND_SEQUENCE};
        if (code == 0x2C && q == 0x02) return {K::Fail, QV_ERR_WINDOW_COMBINATION};
        return {K::Read};
    case 0x0B:
        if (code == 0x45) return {K::Fail, QV_ERR_SELECT_RESELECT};
        if (code == 0x48) return {K::Fail, QV_ERR_INITIATOR_DETECTED};
        if (code == 0x80 && q == 0x01) return {K::Fail, QV_ERR_IMAGE_TRANSFER};
        if (code == 0x80 && q == 0x03) return {K::Fail, QV_ERR_IMAGE_FLAG_OVERFLOW};
        return {K::Read};
    default:
        return {K::EndOfSide};
    }
}

uint32_t QVDevCtlCurlew::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                        uint32_t* backLength) {
    // Arguments are checked and the outputs cleared before the scanner is addressed, so after a
    // failure the caller finds null pointers and zero lengths. The back outputs are required only
    // for duplex; in simplex they may be null.
    if (!front || !frontLength) return QV_ERR_BAD_ARGUMENT;
    *front = nullptr;
    *frontLength = 0;
    const bool duplex = m_props.scanFace == 3;
    if (duplex && (!back || !backLength)) return QV_ERR_BAD_ARGUMENT;
    if (back) *back = nullptr;
    if (backLength) *backLength = 0;

    uint32_t chunk = kChunk;
#if defined(__aarch64__) || defined(__arm__)
    if (m_host) {
        const int fix = m_host->imageDataSizeFix();
        // The host value is a percentage of 64 KiB, accepted from 1 to 1000. The result is rounded
        // down to an even number: 50 gives 32768 bytes, and 1 gives 655, rounded to 654. Values
        // outside the range leave the chunk at 65536.
        if (fix > 0 && fix <= 1000) chunk = std::max<uint32_t>(2, (uint32_t(fix) * kChunk / 100) & ~1u);
    }
#endif
    std::vector<uint8_t> work(chunk);
    // In duplex index 0 is the front and index 1 the back. A simplex scan collects into index 0
    // even when it scans the back, so its image comes out through the front pointers.
    PageBuffer side[2];
    bool finished[2] = {false, false};
    // Set at the first ready check of the back and kept for the rest of the page. The read phase
    // tests it so that the back is not read before it was polled once.
    bool backPolled = false;
    // Asks the next ready check to start a new timeout. It is set when a read sends control back
    // to polling, but not when polling merely switches sides, so one timeout covers the wait for
    // both sides.
    bool restartTimer = true;
    int cur = 0;
    uint64_t timerStart = 0;
    int polls = 0;
    int idleReads = 0;
    const bool robin = IsRobin();
    // Side code of the ready check when one side is scanned: 0x80 for scanFace 2, otherwise 0x00.
    const uint8_t simplexCode = m_props.scanFace == 2 ? 0x80 : 0x00;
    auto code = [&](int s) { return duplex ? uint8_t(s ? 0x80 : 0x00) : simplexCode; };
    auto other = [](int s) { return 1 - s; };
    // Appends to a side; false when the side would pass its cap (a stream that never ends).
    auto append = [&](int s, const uint8_t* p, uint32_t n) {
        // The cap is tested before the bytes are added, so a side cannot grow past
        // m_nImageSideCap. A failed append of the buffer is reported the same way, and callers
        // turn both into a paper jam.
        if (side[s].size + n > m_nImageSideCap || !side[s].append(p, n)) return false;
        return true;
    };
    // A side reports "not enough data yet": poll the side that can deliver.
    auto switchSides = [&]() {
        // From the back, control returns to the front unless the front is finished. From the
        // front, it moves on only when the front already holds data and the back is unfinished;
        // otherwise the same side is polled again.
        if (cur == 1) {
            if (!finished[0]) cur = 0;
        } else if (side[0].size && !finished[1]) {
            cur = 1;
        }
        // Until both sides have delivered something the pause is 10 ms; after that 1 ms, to keep
        // up with the data.
        m_clock->sleepMillis(side[0].size && side[1].size ? 1 : 10);
    };

    uint32_t rc = QV_OK;
    // The sense of a CHECK CONDITION and what it asks for; false (rc set) when it cannot be read.
    auto readSense = [&](bool polling, QVPetrel_SENSE* s, SenseAction* a) {
        const uint32_t src = RequestSense(s);
        if (src != QV_OK) {
            rc = src;
            return false;
        }
        *a = curlewReadSense(*s, polling, duplex, FalconGroup(), IsTamarack());
        return true;
    };
    bool immediateStop = false;
    bool readPhase = false;
    // The loop alternates between two phases. The ready check polls the current side until it may
    // be read, then the read phase fetches one chunk and normally returns to polling. Every break
    // leaves the outcome in rc, and QV_OK there means the page is complete.
    for (;;) {
        if (!readPhase) {
            // --- ready check
            if (restartTimer) {
                timerStart = m_clock->nowMillis();
                polls = 0;
                restartTimer = false;
            }
            if (duplex && cur == 1) backPolled = true;
            const uint32_t r = CheckImageDataIsReady(code(cur), chunk);
            // Both limits must be passed: at least 875 earlier polls and at least 25 seconds. The
            // poll count keeps a few slow commands from using up the time alone. The test comes
            // before the reply is examined, so even a "ready" that arrives this late ends as a
            // jam.
            if (polls > 874 && m_clock->nowMillis() - timerStart > 24999) {
                QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data was not ready in time");
                rc = QV_ERR_PAPER_JAM;
                break;
            }
            ++polls;
            if (r == QV_OK) {
                readPhase = true;
                continue;
            }
            // Status 8 is busy and carries no sense, so the check is simply repeated. The Robin is
            // polled more slowly, every 20 ms instead of every 1 ms.
            if (r == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 8) {
                m_clock->sleepMillis(robin ? 20 : 1);
                continue;
            }
            // In simplex a refusal other than busy leaves the loop with its sense unread here, and
            // the error mapping after the loop takes over. Only duplex needs the sense now, to
            // learn whether to change sides.
            if (!duplex || r != QV_ERR_STATUS_NOT_GOOD) {
                rc = r;
                break;
            }
            QVPetrel_SENSE s{};
            SenseAction a{};
            if (!readSense(true, &s, &a)) break;
            if (a.kind == SenseAction::Switch) {
                switchSides();
                continue;
            }
            if (a.kind == SenseAction::Read) {
                readPhase = true;
                continue;
            }
            // A sense that is neither Switch, Read nor Fail has no code of its own, so the status
            // error of the ready check is kept.
            rc = a.kind == SenseAction::Fail ? a.code : r;
            immediateStop = rc == QV_ERR_STOP_IMMEDIATELY;
            break;
        }

        // --- read
        if (duplex && cur == 1 && !backPolled) {
            readPhase = false;
            continue;
        }
        // Checked before each read, so the page is given up after 1001 fruitless reads in a row.
        // Any data or the end of a side sets the count back to zero.
        if (idleReads > kMaxIdleReads) {
            QV_DEVLOG(kSrc, QV_ERR_UNKNOWN_SENSE, "Image data never arrived");
            rc = QV_ERR_UNKNOWN_SENSE;
            break;
        }
        uint32_t n = 0;
        const uint32_t r = GetImageData(duplex ? code(cur) : 0x00, work.data(), chunk, &n);
        // The reported length is limited to the buffer size, because it is used below as the
        // number of bytes to copy out of work.
        n = std::min(n, chunk);
        if (duplex) m_clock->sleepMillis(1);
        if (r == QV_OK) {
            if (!append(cur, work.data(), n)) {
                QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data passed the largest page");
                rc = QV_ERR_PAPER_JAM;
                break;
            }
            // A good status with zero bytes is still a fruitless read and counts towards the
            // limit.
            idleReads = n ? 0 : idleReads + 1;
            // In duplex the sides take turns after each good read: front, back, front and so on.
            // Once one side is finished, the other keeps the turn.
            if (duplex && !finished[other(cur)]) cur = other(cur);
            restartTimer = true;
            readPhase = false;
            continue;
        }
        if (r == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 8) {
            ++idleReads;
            restartTimer = true;
            readPhase = false;
            continue;
        }
        // Only status 2, a check condition, has a sense to fetch. Transport errors and other
        // statuses end the page as they are.
        if (r != QV_ERR_STATUS_NOT_GOOD || m_ucLastStatus != 2) {
            rc = r;
            break;
        }
        QVPetrel_SENSE s{};
        SenseAction a{};
        if (!readSense(false, &s, &a)) break;
        if (a.kind == SenseAction::Switch) {
            switchSides();
            ++idleReads;
            restartTimer = true;
            readPhase = false;
            continue;
        }
        if (a.kind == SenseAction::Fail) {
            rc = a.code;
            break;
        }
        // The read is repeated without a new ready check, since readPhase stays set. The idle
        // count is the only bound on this path.
        if (a.kind == SenseAction::Read) {
            ++idleReads;
            continue;
        }
        // The end of a side: the read came short by the residue.
        if (!s.incorrectLength) {
            // Without the incorrect-length flag the information field cannot be taken as a
            // residue, so the answer is an error and not the end of a side.
            rc = r;
            break;
        }
        // Only what the scanner sent counts, whatever residue it claims.
        const uint32_t valid = s.information < chunk ? std::min(chunk - s.information, n) : 0;
        // With a chunk of 65536 and a residue of 65000, 536 bytes are valid, or fewer if fewer
        // arrived. A residue equal to or above the chunk gives 0, which avoids an unsigned wrap in
        // the subtraction.
        bool ok = true;
        bool done = false;
        if (!duplex) {
            // A single side must also report the end of the medium; a short read without it fails
            // the page.
            if (!s.endOfMedium) {
                rc = r;
                break;
            }
            ok = append(0, work.data(), valid);
            done = true;
        } else if (cur == 0 && !finished[0]) {
            ok = append(0, work.data(), valid);
            // If the back is still open, the front is marked finished and the back gets the turn.
            // If the back ended earlier, this was the last piece of the page.
            if (!finished[1]) {
                finished[0] = true;
                cur = 1;
            } else {
                done = true;
            }
        } else {
            // The last piece of the back is stored and the turn goes to the front. The page is
            // complete only if the front had already ended; otherwise its remaining chunks are
            // read next.
            if (!finished[1]) {
                cur = 0;
                ok = append(1, work.data(), valid);
                finished[1] = true;
            }
            done = finished[0] && finished[1];
        }
        if (!ok) {
            QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data passed the largest page");
            rc = QV_ERR_PAPER_JAM;
            break;
        }
        if (done) break;
        // The end of one side is progress, so the other side starts with a fresh idle count and a
        // fresh timeout.
        idleReads = 0;
        restartTimer = true;
        readPhase = false;
    }

    // On success the raw buffer pointers pass to the caller, so the buffers handed out must not be
    // released here.
    if (rc == QV_OK) {
        *front = side[0].data;
        *frontLength = uint32_t(side[0].size);
        if (duplex) {
            *back = side[1].data;
            *backLength = uint32_t(side[1].size);
        } else {
            side[1].release();
        }
        return QV_OK;
    }
    // A failed read leaves no image behind.
    side[0].release();
    side[1].release();
    // An immediate stop found in the ready check is returned as it is, without the error mapping
    // and status queries below.
    if (immediateStop) return rc;
    uint32_t mapped = DoCheckReturnError(rc);
    if (mapped == QV_OK) mapped = rc; // a failed read is never reported as success
    // These four errors are already specific. For the others the hardware status may give a better
    // cause, with an open cover taking precedence over a multi-feed. If the status query fails,
    // the mapped error stands.
    if (mapped != QV_ERR_PAPER_JAM && mapped != QV_ERR_COVER_OPEN && mapped != QV_ERR_DOUBLE_FEED &&
        mapped != QV_ERR_DATA_NOT_ENOUGH) {
        CurlewHardwareStatus st{};
        if (GetHardwareStatus(&st) == QV_OK) {
            if (st.adfCoverOpen) {
                QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN, "Hardware status is ADF condition");
                mapped = QV_ERR_COVER_OPEN;
            } else if (st.multiFeed) {
                QV_DEVLOG(kSrc, QV_ERR_DOUBLE_FEED, "Hardware status is multi feed");
                mapped = QV_ERR_DOUBLE_FEED;
            }
        }
    }
    // The Robin reports a page that is too short as a jam with error number 80. The status is read
    // here because the block above skips its query when the error was already a jam.
    if (robin && mapped == QV_ERR_PAPER_JAM) {
        CurlewHardwareStatus st{};
        if (GetHardwareStatus(&st) == QV_OK && st.errorNumber == 80) {
            QV_DEVLOG(kSrc, QV_ERR_PAGE_TOO_SHORT, "Hardware status is not edge exsit");
            mapped = QV_ERR_PAGE_TOO_SHORT;
        }
    }
    return mapped;
}

// Feeds the next sheet. For a later sheet it first waits for the previous one and checks the
// hardware status, which can end the job or reveal a multi-feed. The caller passes first as true
// for the opening sheet; it is cleared once a sheet was fed, and end is set when the feeder runs
// empty.
uint32_t QVDevCtlCurlew::DoLoadPaper(bool* first, bool* end) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    m_bPaperLoaded = false;
    if (!*first) {
        const uint32_t rc = WaitPreviousSheet();
        if (rc != QV_OK) return rc;
    }
    // Set before the feed is tried, so a failed wait above leaves it false while later failures
    // leave it true.
    m_bPaperLoaded = true;
    bool multiFeed = false;
    if (!*first) {
        CurlewHardwareStatus st{};
        const uint32_t rc = GetHardwareStatus(&st);
        if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
        // A multi-feed counts only when its detection is set to 2 and the status shows both error
        // number 85 and the flag. It is remembered and returned after the feed, so the caller can
        // receive QV_ERR_MULTIFEED_AT_LOAD although the next sheet has already been fed.
        multiFeed = m_props.multiFeed == 2 && st.errorNumber == 85 && st.multiFeed;
        if (st.noPaper) {
            *end = true;
            const uint32_t e = GetProperError();
            if (e == QV_OK) return QV_OK;
            // No sense means the feeder ran empty in the ordinary way, so the job ends with
            // success unless a multi-feed is still to be reported.
            if (e == QV_ERR_NO_SENSE) {
                if (multiFeed) QV_DEVLOG(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed checkout");
                return multiFeed ? uint32_t(QV_ERR_MULTIFEED_AT_LOAD) : uint32_t(QV_OK);
            }
            return QV_DEVFAIL(kSrc, e, "EJECT the paper after scan end");
        }
    }
    bool fed = false;
    const uint32_t rc = FeedSheet(first, end, &fed);
    if (rc != QV_OK) return rc;
    if (*first && fed) *first = false;
    return multiFeed ? uint32_t(QV_ERR_MULTIFEED_AT_LOAD) : uint32_t(QV_OK);
}

// PAPER CONTROL (feed) and the reading of its refusal; `fed` is false when a later sheet found the
// feeder empty (the paper end is then set).
uint32_t QVDevCtlCurlew::FeedSheet(bool* first, bool* end, bool* fed) {
    *fed = false;
    const uint32_t rc = PaperControl(true);
    if (rc == QV_OK) {
        *fed = true;
        return QV_OK;
    }
    if (rc != QV_ERR_STATUS_NOT_GOOD) return QV_DEVFAIL(kSrc, rc, "PaperControl failed");
    // Any status but a check condition has no sense to explain it, so the plain status error is
    // returned.
    if (m_ucLastStatus != 2) return QV_ERR_STATUS_NOT_GOOD;
    const uint32_t e = GetProperError();
    if (e == QV_OK) return QV_OK;
    if (e == QV_ERR_NO_PAPER) {
        // An empty feeder is an error for the opening sheet, but the normal end of the job for a
        // later one.
        if (*first) return QV_ERR_NO_PAPER;
        *end = true;
        return QV_OK;
    }
    return QV_DEVFAIL(kSrc, e, "Status not good, and last status is checking condition");
}

uint32_t QVDevCtlCurlew::DoLoadPaperEx(bool* first, bool* end, const uint8_t* previous,
                                       uint32_t previousLength, QV_SCAN_PARAMS* params) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    const uint16_t pid = m_usProductID;
    const bool tamarack = IsTamarack();
    const bool plover = pid == 969 || pid == 5676;
    m_bPaperLoaded = false;
    // The Robin does not wait here for the previous sheet to leave; it goes straight to the status
    // query.
    if (!IsRobin() && !*first) {
        const uint32_t rc = WaitPreviousSheet();
        if (rc != QV_OK) return rc;
    }
    m_bPaperLoaded = true;
    bool multiFeed = false;
    // Filled only for later sheets. The opening sheet keeps the initial values, which the tests
    // further down rely on, so the initializer must stay.
    CurlewHardwareStatus st{};
    if (!*first) {
        const uint32_t rc = GetHardwareStatus(&st);
        if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
        // Unlike the plain load, continue mode 2 also lets a multi-feed count here, even when the
        // multiFeed setting is not 2.
        multiFeed = (m_props.multiFeed == 2 || m_ucContinueMode == 2) && st.errorNumber == 85 && st.multiFeed;
        if (st.noPaper) {
            *end = true;
            const uint32_t e = GetProperError();
            if (e == QV_OK) return QV_OK;
            if (e == QV_ERR_NO_SENSE) {
                if (multiFeed) return QV_DEVFAIL(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed checkout");
                if (tamarack && st.errorNumber == 86)
                    return QV_DEVFAIL(kSrc, QV_ERR_DOUBLE_FEED, "double feed checkout");
                return QV_OK;
            }
            return QV_DEVFAIL(kSrc, e, "EJECT the paper after scan end");
        }
    }
    // Common exit once the load is settled. It clears first and then reports what the status
    // showed about the previous sheet, a multi-feed before a Tamarack double feed.
    const auto result = [&]() -> uint32_t {
        *first = false;
        if (multiFeed) return QV_ERR_MULTIFEED_AT_LOAD;
        if (tamarack && st.errorNumber == 86) return QV_ERR_DOUBLE_FEED;
        return QV_OK;
    };

    bool countPage = true;
    if (previous && previousLength > 0 && params) {
        const uint8_t t = m_ucHardWareType;
        bool judge = true;
        // Hardware types 16 to 19, 51 and 52, and a Plover with its option, judge a carrier sheet
        // only when the page length fits the A3 one. A Plover without the option skips the
        // judgement, and other devices judge every previous page they are given.
        if ((t >= 16 && t <= 19) || t == 51 || t == 52 || (plover && m_bPloverOption))
            judge = IsA3CarrierSheetSize(params->pageLength);
        else if (plover)
            judge = false;
        if (judge) DoJudgeCarrierSheetForUSSensor(previous, previousLength, params);
        // The host can switch this filter off, and every page then counts. The carrierSheet field
        // is read after the judging call, which works on the same params, so the two must keep
        // their order.
        const bool detectionOff = m_host && m_host->disableMFDetect();
        if (m_props.multiFeed == 2 && multiFeed && m_ucContinueMode != 2 && !detectionOff)
            countPage = params->carrierSheet != 0; // a multi-feed counts only as a carrier sheet
    }

    if (m_host && m_host->logMode()) {
        char text[96];
        LOG_VALUE v;
        // The counter is raised between the two lines. With the counter at 3, the log gets
        // EndScan(3) and then BeginScan(4); the opening sheet writes only a BeginScan line.
        if (!*first && countPage) {
            std::snprintf(text, sizeof text,
                          "===================== EndScan(%d) =====================", int(m_nPageCounter));
            v.text = text;
            QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
        }
        if (countPage) {
            ++m_nPageCounter;
            std::snprintf(text, sizeof text,
                          "===================== BeginScan(%d) =====================", int(m_nPageCounter));
            v.text = text;
            QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
        }
    } else if (countPage) {
        // The counter moves in the same way with the log off, so page numbers do not depend on
        // logging.
        ++m_nPageCounter;
    }
    // An uncounted page implies a multi-feed, so this returns QV_ERR_MULTIFEED_AT_LOAD without
    // feeding another sheet.
    if (!countPage) return result();

    if (plover && m_bPloverOption && !*first) {
        if (ScannerControl(10, 0) != QV_OK) {
            const uint32_t e = GetProperError();
            return QV_DEVFAIL(kSrc, e, "ScannerControl in loadpaper failed");
        }
    }
    // On a Tamarack that stopped with error 85 or 86 and the multi-feed flag, no new feed is sent
    // unless continue mode is 2. The result still reports the condition.
    const bool sheetInPlace =
        tamarack && st.multiFeed && (st.errorNumber == 85 || st.errorNumber == 86) && m_ucContinueMode != 2;
    if (!sheetInPlace) {
        bool fed = false;
        const uint32_t rc = FeedSheet(first, end, &fed);
        if (rc != QV_OK) return rc;
    }
    return result();
}

// Puts the page length into info, from one of two sources. The first page chooses: business card,
// automatic and long sizes ask the device for its image data, other sizes ask for the paper
// length. Later pages follow the choice kept in m_bPageSizeFromDevice, so a job must begin with
// firstPage true.
uint32_t QVDevCtlCurlew::DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) {
    if (NewerGroup()) return QVDevCtlThrush::DoAdjustmentAfterPageScan(firstPage, info);
    if (!info) return QV_ERR_BAD_ARGUMENT;
    const uint8_t side = m_props.scanFace == 2 ? 0x80 : 0x00;
    const uint32_t ps = m_props.paperSize;
    // Only 600 is treated as itself; any other resolution is calculated as 300. A card of 1050
    // lines therefore gives 1050 / 300 = 3.5 as the length passed to SetSimilarSize.
    const double res = m_props.yRes == 600 ? 600.0 : 300.0;
    const bool backOnly = side == 0x80;
    if (firstPage) {
        if (ps == PAPER_BUSINESS_CARD || ps == PAPER_AUTO || ps == PAPER_LONG) {
            m_bPageSizeFromDevice = 1;
            const uint32_t rc = GetImageDataInfo(side, info);
            if (rc != QV_OK)
                return QV_DEVFAIL(kSrc, rc,
                                  backOnly ? "Back face, and getting image data information failed"
                                           : "Only front face or doubles faces, and getting image data "
                                             "information failed");
            if (ps == PAPER_BUSINESS_CARD) SetSimilarSize(info->pageLines / res);
            return QV_OK;
        }
        m_bPageSizeFromDevice = 0;
    } else if (m_bPageSizeFromDevice) {
        const uint32_t rc = GetImageDataInfo(side, info);
        if (rc != QV_OK)
            return QV_DEVFAIL(kSrc, rc,
                              backOnly
                                  ? "Only back face, and getting image data information failed"
                                  : "Front face or double faces, and getting image data information failed");
        if (ps == PAPER_CARD_SMALL || ps == PAPER_BUSINESS_CARD) {
            // each business card decides again between the two card sizes
            m_props.paperSize = PAPER_BUSINESS_CARD;
            SetSimilarSize(info->pageLines / res);
        }
        return QV_OK;
    }
    uint16_t length = 0;
    const uint32_t rc = GetPaperLength(side, &length);
    if (rc != QV_OK)
        return QV_DEVFAIL(kSrc, rc,
                          backOnly ? "Only back face, and getting paper length failed"
                                   : "Front face or double faces, and getting paper length failed");
    // Only the line count is replaced on this path; the other fields of info stay as the caller
    // passed them.
    info->pageLines = length;
    return QV_OK;
}

uint32_t QVDevCtlCurlew::CheckAndUpdateA3CarrierSheetStatus(QV_SCAN_PARAMS params) {
    if (!m_host) return QV_ERR_BAD_ARGUMENT;
    // Only the two low bits of the host's value are used. The updated flag is written back only on
    // success, so after a failure the host keeps its earlier state.
    A3PairFlag flag = static_cast<A3PairFlag>(m_host->a3ScanFinishFlag() & 3);
    const auto csMode = m_host->profileCommonKeyValue(12);
    const uint32_t rc = CheckAndUpdateA3CarrierSheetStatus(params, &flag, csMode && *csMode == 2);
    if (rc == QV_OK) m_host->setA3ScanFinishFlag(uint8_t(flag));
    return rc;
}

} // namespace qv::device
