// Commands over a reservation: image transfer, the application port's requests, the Wi-Fi-tool
// operations, and peers that misbehave on either port.
#include "ConnTestSupport.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/PCConnection.h"
#include "QvSvcPCWIFI/WifiSetting.h"

#include <QTemporaryDir>

#include <random>

using namespace conntest;
using namespace qvpcwifi;

namespace {

// The fixture drives a facade against a simulated scanner. A test describes the scanner in a
// Persona, reserves it through reserved(), changes its behaviour while it runs with setTcp or
// stream faults, and then checks the facade's result codes as well as the requests the simulator
// recorded. The reservation has to come first, because the commands run inside it. Tests that loop
// over plain TCP and TLS drop the facade and the finder between rounds and clear the recorded
// traffic, so that request lists start empty.
class PCW(Connection) : public Fixture {
protected:
    // The returned index is what the simulator's calls take to name this scanner. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value, so a test goes
    // on even when the reservation failed.
    int reserved(Persona p = {}, bool tls = false) {
        const int i = addScanner(p, tls);
        makeFacade(tls);
        EXPECT_EQ(reserve(i), 0u);
        return i;
    }
    // Takes a copy of the scanner's current settings, lets the caller change it and writes the
    // whole copy back, so settings the caller leaves alone keep their values.
    void setTcp(int i, const std::function<void(qv::netsim::TcpPersona&)>& change) {
        auto tcp = sim->persona(i).tcp;
        change(tcp);
        sim->setTcp(i, tcp);
    }
    // Byte 1 is 3 for two-sided and 0 for one-sided reading, and bit 0x80 of byte 13 asks for both
    // sides of a sheet in one transfer. The rest stays zero, as does the window. The scanner
    // status is dropped; only the facade's result comes back.
    uint32_t setParams(bool duplex, bool mutual) {
        _QvSvcPCWIFI_SendDataOutSetParams params{};
        _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor window{};
        params.bytes[1] = duplex ? 3 : 0;
        params.bytes[13] = mutual ? 0x80 : 0;
        uint32_t st;
        return facade->setParams(0x50, &params, &window, &st);
    }
    // Runs `body` against a reserved scanner on plain TCP, then on TLS.
    void eachTransport(const std::function<void(int, bool)>& body) {
        int n = 0;
        for (const bool tls : {false, true}) {
            SCOPED_TRACE(tls ? "TLS" : "TCP");
            Persona p;
            p.address = "127.0.0." + std::to_string(20 + n);
            p.mac[5] = uint8_t(20 + n++);
            if (tls) p.productId = "Quvindra Robin  ";
            const int i = reserved(p, tls);
            body(i, tls);
            // The traffic is cleared last, so that the release telegram sent here does not show up
            // among the next round's requests.
            facade->releaseScanner(0);
            facade.reset();
            finder.reset();
            sim->clearTcpReceived();
        }
    }
    // Copies the page and gives the buffer back to the facade. Only the local copy of the pointer
    // becomes null: the caller's own still holds the old address and must not be read afterwards.
    // An empty page gives an empty vector.
    std::vector<uint8_t> take(uint8_t* data, uint32_t size) {
        std::vector<uint8_t> out(data, data + size);
        facade->deleteImageData(&data);
        EXPECT_EQ(data, nullptr);
        return out;
    }
};

// The i >> 8 term keeps the bytes from repeating every 256. With seed 1, index 0 gives 1 and index
// 256 gives 1 + 1792 + 1, which is 2 in eight bits, so a piece shifted by 256 bytes is noticed.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}

} // namespace

TEST_F(PCW(Connection), PagesByteForByteOneSidedTwoSidedAndInterleaved) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        Persona p;
        p.address = tls ? "127.0.0.3" : "127.0.0.2";
        p.mac[5] = tls ? 3 : 2;
        if (tls) p.productId = "Quvindra Robin  ";
        // At this size the first front of 120000 bytes takes pieces of 50000, 50000 and 20000, and
        // the back of 150001 bytes takes four, the last holding a single byte.
        p.tcp.pieceSize = 50000;
        // Sheets of several pieces, of exactly one piece, and of none.
        p.tcp.sheets = {{pattern(120000, 1), pattern(80000, 2)},
                        {pattern(50000, 3), pattern(150001, 4)},
                        {{}, pattern(10, 5)}};
        reserved(p, tls);
        uint32_t st;
        ASSERT_EQ(facade->startJob(
#if !QV_PCWIFI_FOR_WIFITOOL
                      0,
#endif
                      &st),
                  0u);

        // One-sided: pages 0, 1, 2 of the fronts.
        ASSERT_EQ(setParams(false, false), 0u);
        // The backs are left out in this mode, so page 1 is the front of the second sheet. The
        // third front is empty: a page without bytes still has to succeed with status 0.
        for (size_t s = 0; s < 3; ++s) {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_EQ(facade->getImageData(0, &data, &size, &st), 0u) << s;
            EXPECT_EQ(st, 0u);
            EXPECT_EQ(take(data, size), p.tcp.sheets[s].front);
        }
        // Two-sided: front 0 / back 1, front 2 / back 3.
        ASSERT_EQ(setParams(true, false), 0u);
        // The argument 0x80 asks for the back. Setting the parameters again started the page
        // numbers over, so these four calls read pages 0 to 3 instead of going on from 3.
        for (size_t s = 0; s < 2; ++s) {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_EQ(facade->getImageData(0, &data, &size, &st), 0u);
            EXPECT_EQ(take(data, size), p.tcp.sheets[s].front);
            ASSERT_EQ(facade->getImageData(0x80, &data, &size, &st), 0u);
            EXPECT_EQ(take(data, size), p.tcp.sheets[s].back);
        }
        // Interleaved: both sides of each sheet in one call.
        ASSERT_EQ(setParams(true, true), 0u);
        for (size_t s = 0; s < 2; ++s) {
            uint8_t *front = nullptr, *back = nullptr;
            uint32_t fs = 0, bs = 0;
            // One call fills two buffers, and each has to be given back on its own, which the two
            // take calls do.
            ASSERT_EQ(facade->getImageDataForMutualTransfer(&front, &fs, &back, &bs, &st), 0u) << s;
            EXPECT_EQ(take(front, fs), p.tcp.sheets[s].front);
            EXPECT_EQ(take(back, bs), p.tcp.sheets[s].back);
        }
        // The READs named pages 0,1,2 / 0,1,2,3 / 0,1,2,3 in that order.
        std::vector<int> pages;
        // The command block starts at byte 48 of a request. Its byte 10 is the page number and a
        // nonzero byte 5 marks a back, recorded as 100 more: the back with page number 1 becomes
        // 101. Requests with a nonzero byte 11 are passed over.
        for (const auto& r : requests(true))
            if (r.opcode() == 0x28 && r.bytes[48 + 11] == 0)
                pages.push_back(r.bytes[48 + 10] + (r.bytes[48 + 5] ? 100 : 0));
        // The last two groups are equal because the interleaved call still sends one READ for each
        // side. The first group has no 100s, since one-sided pages are all fronts.
        EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 0, 101, 2, 103, 0, 101, 2, 103}));
        ASSERT_EQ(facade->endJob(&st), 0u);
        ASSERT_EQ(facade->releaseScanner(0), 0u);
        sim->clearTcpReceived();
        facade.reset();
        finder.reset();
    }
}

TEST_F(PCW(Connection), SideEndingWithSenseKeyThreeKeepsTheSense) {
    Persona p;
    p.tcp.sheets = {{pattern(1000, 1), {}}};
    p.tcp.faults.endSenseKey = 3;
    const int i = reserved(p);
    ASSERT_EQ(setParams(false, false), 0u);
    uint8_t* data = nullptr;
    // The size goes in as 7, so that the 0 expected below can only have been written by the
    // failing call. No part of the page is handed out once its side ends in an error.
    uint32_t size = 7, st;
    EXPECT_EQ(facade->getImageData(0, &data, &size, &st), kResultCheckConditionOrBusy);
    EXPECT_EQ(st, 2u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    // The kept sense comes back without asking the scanner again.
    const size_t before = requests(true).size();
    _QvSvcPCWIFI_RecvDataInRequestSense sense{};
    EXPECT_EQ(facade->requestSense(&sense), 0u);
    // The low four bits of byte 2 are the sense key; the mask removes the flag bits that share the
    // byte.
    EXPECT_EQ(sense.bytes[2] & 0x0F, 3);
    EXPECT_EQ(requests(true).size(), before);
    (void)i;
}

TEST_F(PCW(Connection), StatusAndSettingCommandsRoundTrip) {
    eachTransport([&](int i, bool) {
        uint32_t st;
        _QvSvcPCWIFI_recvDataInGetHardwareStatus hw{};
#if QV_PCWIFI_FOR_WIFITOOL
        ASSERT_EQ(facade->getHardwareStatus(&hw, &st), 0u);
        EXPECT_EQ(hw.bytes[12] | hw.bytes[13], 0); // this build clears the field
#else
        ASSERT_EQ(facade->getHardwareStatus(&hw, &st, true), 0u);
        uint16_t field;
        // memcpy takes the two bytes in the host's order, so on a little-endian machine 0x0102
        // means that byte 12 is 2 and byte 13 is 1.
        std::memcpy(&field, hw.bytes + 12, 2);
        EXPECT_EQ(field, 0x0102);
#endif
        _QvSvcPCWIFI_PowerInfo power{};
        ASSERT_EQ(facade->getPowerInfo(&power, &st), 0u);
        EXPECT_EQ(power.bytes[0], 9);
        ASSERT_EQ(facade->setPowerInfo(&power, &st), 0u);
        _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo wifi{};
        ASSERT_EQ(facade->getWifiStatus(&wifi), 0u);
        EXPECT_EQ(wifi.bytes[4], 1); // signal code 2
        EXPECT_EQ(wifi.bytes[10], 77);

        // A scanner that answers BUSY: 0x20002 with status 8.
        setTcp(i, [](auto& t) { t.scannerStatus = 8; });
        // This result covers busy and check condition alike, so the caller needs the status to
        // tell them apart: 8 here, 2 where a side ended with a sense key.
        EXPECT_EQ(facade->getPowerInfo(&power, &st), kResultCheckConditionOrBusy);
        EXPECT_EQ(st, 8u);
        // GOOD without the data the command asked for hands out nothing valid.
        setTcp(i, [](auto& t) {
            t.scannerStatus = 0;
            t.faults.omitData = true;
        });
        // The 0xEE filling shows that a failed command leaves the caller's buffer alone. The
        // status becomes 0xFFFFFFFF although the scanner said GOOD, so it cannot be taken for a
        // success.
        std::memset(power.bytes, 0xEE, 4);
        EXPECT_EQ(facade->getPowerInfo(&power, &st), kResultScannerError);
        EXPECT_EQ(st, 0xFFFFFFFFu);
        EXPECT_EQ(power.bytes[0], 0xEE);
    });
}

#if !QV_PCWIFI_FOR_WIFITOOL
TEST_F(PCW(Connection), ApplicationPortRequests) {
    eachTransport([&](int, bool) {
        _QvSvcPCWIFI_RecvDataInGetDeviceInfomation dev{};
        ASSERT_EQ(facade->getDeviceInfomation(&dev), 0u);
        EXPECT_EQ(dev.bytes[4], 1);
        EXPECT_EQ(dev.bytes[68], 0x80);
        EXPECT_EQ(dev.bytes[69], 0x10);

        // A profile command goes out and its answer comes back by its own length, on either transport.
        auto record = std::make_unique<_QvSvcPCWIFI_RecvDataInSetupProfileInfo>();
        const std::vector<uint8_t> payload = pattern(3000, 9);
        ASSERT_EQ(facade->setupProfileInfo(3, payload.data(), uint32_t(payload.size()), record.get()), 0u);
        // The answer echoes the payload: its length stands little-endian at offset 12 and the
        // bytes follow from offset 16.
        EXPECT_EQ(getLE32(record->bytes + 12), 3000u);
        EXPECT_EQ(std::vector<uint8_t>(record->bytes + 16, record->bytes + 16 + 3000), payload);

        // Starts at 7 so that the 1 checked below must have come from the scanner's reply.
        uint8_t mode = 7;
        ASSERT_EQ(facade->getQuickMode(&mode), 0u);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(facade->setQuickMode(1), 0u);
        _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo fw{};
        ASSERT_EQ(facade->getDownloadStatus(&fw), 0u);
        EXPECT_EQ(fw.downloadStatus, 3u);
        EXPECT_EQ(fw.totalDataSize, 1048576u);
        EXPECT_EQ(facade->downloadFirmData("https://firmware.invalid/f.bin", 1), 0u);
        EXPECT_EQ(facade->doFirmUpdate(2, 0), 0u);
    });
}

TEST_F(PCW(Connection), ProfileReplyOverTlsHonoursItsLength) {
    Persona p;
    p.productId = "Quvindra Robin  ";
    reserved(p, true);
    // The record is allocated on the heap because a quarter of a megabyte is a lot to put on a
    // test's stack.
    auto record = std::make_unique<_QvSvcPCWIFI_RecvDataInSetupProfileInfo>();
    const uint8_t data[4] = {1, 2, 3, 4};
    // The reply is 40 bytes, far short of the 262164-byte buffer: it must not wait for the rest.
    ASSERT_EQ(facade->setupProfileInfo(2, data, 4, record.get()), 0u);
    EXPECT_EQ(record->bytes[16], 1);
}

TEST_F(PCW(Connection), MaintenanceCommandsAndSizesThatDoNotFit) {
    eachTransport([&](int, bool) {
        uint32_t st;
        std::vector<uint8_t> out(2304);
        EXPECT_EQ(facade->sendTestCmd(26, 2304, out.data(), &st), 0u);
        // Index 2303 is the last of the 2304 bytes, so this also shows that the data phase was
        // read to its end.
        EXPECT_EQ(out[2303], 0x5A);
        // Test 26 always answers 2304 bytes: a smaller buffer is refused before anything is sent.
        EXPECT_EQ(facade->sendTestCmd(26, 100, out.data(), &st), kResultBadArgument);
        // Both this size and the 0x10000 in the next call lie above 65535, the most that 16 bits
        // hold. They are also far larger than out, which would be overrun if such a call went
        // through.
        EXPECT_EQ(facade->getMemory(0, 1, 0, 70000, out.data(), &st), kResultBadArgument);
        EXPECT_EQ(facade->maintenanceInfo(3, 0, 0, 0, 0x10000, out.data(), &st), kResultBadArgument);
        EXPECT_EQ(facade->maintenanceInfo(4, 0, 0, 0, 4, out.data(), &st), 0u); // reads a 2-byte data phase
        EXPECT_EQ(facade->getMemory(0, 1, 512, 512, out.data(), &st), 0u);
        EXPECT_EQ(out[511], 0x77);

        uint8_t hostId[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t received[8] = {};
        // The call takes the address of a pointer, so the pointer has to name real storage
        // beforehand. The answer is expected in received itself.
        uint8_t* in = received;
        EXPECT_EQ(facade->operateHostID(0, hostId, &in, &st), 0u);
        EXPECT_EQ(facade->operateHostID(1, hostId, &in, &st), 0u);
        EXPECT_EQ(received[0], 0xA0);
        bool show = false;
        EXPECT_EQ(facade->setDisplayPaperDustInfo(false, &st), 0u);
        EXPECT_EQ(facade->getDisplayPaperDustInfo(&show, &st), 0u);
        EXPECT_FALSE(show);
    });
}

TEST_F(PCW(Connection), WifiToolOperationsEndToEnd) {
    const int i = reserved();
    QTemporaryDir dir;
    const QString path = dir.filePath("cert.pem");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> content = pattern(9000, 3);
    f.write(reinterpret_cast<const char*>(content.data()), qint64(content.size()));
    // Closing writes out what QFile still buffers. The upload is given only the path, so bytes
    // left in the buffer would be missing from what it sends.
    f.close();
    // Removes the reservation's own telegram, since the loop below requires every request to carry
    // command 0x40.
    sim->clearTcpReceived();
    ASSERT_EQ(facade->Net_CertificateFile_Upload(path, "cert01"), 0u);
    // Three chunks of at most 4000 bytes, at offsets 0, 4000 and 8000, the file's bytes in order.
    std::vector<uint8_t> uploaded;
    std::vector<uint32_t> offsets;
    for (const auto& r : requests(false)) {
        ASSERT_EQ(r.command(), 0x40u);
        // The record follows a 36-byte telegram head. After the record's own 16 bytes come the
        // chunk's file offset at 40, its length at 44 and its data at 80, so the data starts at
        // byte 132 of the telegram. The 9000 bytes arrive as 4000, 4000 and 1000.
        const uint8_t* record = r.bytes.data() + 36;
        offsets.push_back(getLE32(record + 16 + 40));
        const uint32_t chunk = getLE32(record + 16 + 44);
        uploaded.insert(uploaded.end(), record + 16 + 80, record + 16 + 80 + chunk);
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4000, 8000}));
    EXPECT_EQ(uploaded, content);

    // A network name the scanner does not hold: the list is read once, then 0x1109.
    sim->clearTcpReceived();
    EXPECT_EQ(facade->setNetworkDetails({{"QVDeviceSSID", "no-such-network"}}), kResultSsidNotStored);
    // A second request would mean that something was sent to the scanner for a name its list does
    // not hold.
    EXPECT_EQ(requests(false).size(), 1u);

    // A scanner that fails the command answers in the record's result field.
    setTcp(i, [](auto& t) { t.wifiTool = [](std::vector<uint8_t>& r) { putLE32(r.data() + 4, 16); }; });
    int32_t mode = 0;
    // The exchange itself works here and only the result field at offset 4 holds 16, so a reply
    // that arrived must not be mistaken for a command that succeeded.
    EXPECT_NE(facade->Net_Get_WifiMode(&mode), 0u);
    EXPECT_EQ(facade->Net_CertificateFile_Upload(dir.filePath("absent"), "x"), kResultBadArgument);
}

TEST_F(PCW(Connection), WifiSettingChecksAndSplitFile) {
    const int i = reserved();
    sim->clearTcpReceived();
    // Refused before anything is sent.
    EXPECT_EQ(facade->setWiFiNetwork({}), kResultProcessError);
    _QvSvcPCWIFI_RecvDataQueltCertInfoList list{};
    EXPECT_EQ(facade->Net_Certificate_List(1, &list), kResultBadArgument);
    QTemporaryDir dir;
    QFile empty(dir.filePath("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(facade->Net_CertificateFile_Upload(empty.fileName(), "x"), kResultBadArgument);
    // Covers the refusals above together: the empty settings, the certificate list and the file
    // without bytes. The traffic was cleared after the reservation, so a single telegram from one
    // of them would show.
    EXPECT_TRUE(requests(false).empty());

    // A file of one full part and a short one.
    const std::vector<uint8_t> file = pattern(4080 + 100, 6);
    setTcp(i, [&](auto& t) {
        t.wifiTool = [file](std::vector<uint8_t>& r) {
            // The same record comes in as the request and goes out as the reply, so the wanted
            // offset has to be read before the memset wipes it.
            const uint32_t offset = getLE32(r.data() + 8);
            // The 4180 bytes go out in two answers: offset 0 gives 4080 bytes with the flag for
            // more set to 1, and offset 4080 gives the last 100 with the flag at 0, which ends the
            // facade's loop.
            const uint32_t n = offset == 0 ? 4080 : 100;
            std::memset(r.data(), 0, r.size());
            putLE32(r.data() + 8, offset == 0 ? 1 : 0); // more to come
            putLE32(r.data() + 12, n);
            std::memcpy(r.data() + 16, file.data() + offset, n);
        };
    });
    QByteArray out;
    ASSERT_EQ(facade->Net_GetSplitFile("support.tgz", &out), 0u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), file);

    // Leaving the concurrent mode drops the connection: that counts as done.
    qv::netsim::StreamFaults drop;
    // The greeting is 16 bytes long, so the peer closes just before the first byte of its answer.
    // For other commands that is an error.
    drop.closeAtByte = 16;
    sim->setStreamFaults(i, drop);
    EXPECT_EQ(facade->concurrentModeEnd(), 0u);
}
#else
TEST_F(PCW(Connection), WifiToolCommandEndToEnd) {
    eachTransport([&](int i, bool) {
        setTcp(i, [](auto& t) {
            t.wifiTool = [](std::vector<uint8_t>& r) {
                putLE32(r.data() + 4, 0);
                r[16] = 0x42;
            };
        });
        std::vector<uint8_t> cmd(4096, 0);
        // The buffer serves in both directions: the command goes in through it and the answer
        // replaces it, which is why byte 16 is checked in the same vector.
        putLE32(cmd.data(), 260);
        facade->setWifiToolInfo(30);
        ASSERT_EQ(facade->execWifiToolCmd(cmd.data(), 4096), 0u);
        EXPECT_EQ(cmd[16], 0x42);
        // The length argument decides, not the real size of the buffer: 15 is refused although the
        // vector holds 4096 bytes.
        EXPECT_EQ(facade->execWifiToolCmd(cmd.data(), 15), kResultBadArgument);
    });
}
#endif

TEST_F(PCW(Connection), PeerClosingAtEachByteGetsACode) {
    const int i = reserved();
    // Greeting 16, response 40, data 96 on the control port.
    std::vector<long> offsets;
    for (long k = 0; k < 60; ++k)
        offsets.push_back(k);
    // The data phase is sampled: steps of 13 from 60 give eight cuts, the last at 151, one byte
    // short of the full 152. The value 152 added afterwards is the one case that has to succeed.
    for (long k = 60; k < 16 + 40 + 96; k += 13)
        offsets.push_back(k);
    offsets.push_back(16 + 40 + 96);
    for (long k : offsets) {
        SCOPED_TRACE(k);
        qv::netsim::StreamFaults f;
        f.closeAtByte = k;
        sim->setStreamFaults(i, f);
        // Makes the inquiry open a new connection, so that byte 0 of the count is the first byte
        // of the greeting. On a connection kept open the cut would fall elsewhere.
        facade->closeScannerCtrlConnection();
        uint8_t page[96];
        uint32_t st = 0;
        const uint32_t r = facade->inquiry(0, page, &st);
        if (k >= 16 + 40 + 96) {
            EXPECT_EQ(r, 0u);
        } else {
            // Which code comes back depends on the stage the cut hits, so the three are accepted
            // alike. The status must be 0xFFFFFFFF, which the call has to write itself as st
            // starts at 0.
            EXPECT_TRUE(r == kResultSendRecvError || r == kResultConnectionError || r == kResultProcessError)
                << std::hex << r;
            EXPECT_EQ(st, 0xFFFFFFFFu);
        }
    }
    // The application port: greeting 16, Wi-Fi status reply 32.
    for (long k = 0; k < 16 + 32; ++k) {
        SCOPED_TRACE(k);
        qv::netsim::StreamFaults f;
        f.closeAtByte = k;
        sim->setStreamFaults(i, f);
        _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo wifi{};
        // The last cut in this loop is at 47, one byte short of the 48 that a full exchange takes,
        // so every round has to fail.
        const uint32_t r = facade->getWifiStatus(&wifi);
        EXPECT_TRUE(r == kResultSendRecvError || r == kResultConnectionError || r == kResultProcessError)
            << std::hex << r;
    }
}

TEST_F(PCW(Connection), ForeignKeyCodesAndOversizedLengths) {
    const int i = reserved();
    uint32_t st;
    uint8_t page[96];
    qv::netsim::StreamFaults f;
    f.foreignKeyCode = true;
    sim->setStreamFaults(i, f);
    EXPECT_EQ(facade->inquiry(0, page, &st), kResultScannerError);
    EXPECT_EQ(st, 0xFFFFFFFFu);
    _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo wifi{};
    // The same foreign key code gives a different result on each port: kResultScannerError for the
    // control port's inquiry, kResultOtherError for this request on the application port.
    EXPECT_EQ(facade->getWifiStatus(&wifi), kResultOtherError);

    // A data size beyond what the command asked for: closed, 0x10002, and the next command reconnects.
    f = {};
    // This number is positive even as a signed 32-bit value, so a check for negative sizes would
    // let it through. It has to be compared with the 96 bytes that were asked for.
    f.announceDataSize = 0x7FFFFFF0;
    sim->setStreamFaults(i, f);
    EXPECT_EQ(facade->inquiry(0, page, &st), kResultSendRecvError);
    sim->setStreamFaults(i, {});
    EXPECT_EQ(facade->inquiry(0, page, &st), 0u);
#if !QV_PCWIFI_FOR_WIFITOOL
    f = {};
    f.appReplyLength = 0x7FFFFFF0;
    sim->setStreamFaults(i, f);
    auto record = std::make_unique<_QvSvcPCWIFI_RecvDataInSetupProfileInfo>();
    // A null payload goes with length 0 here, and the call fails only because of the length its
    // reply announces.
    EXPECT_EQ(facade->setupProfileInfo(1, nullptr, 0, record.get()), kResultSendRecvError);
#endif
}

TEST_F(PCW(Connection), StalledPeerTimesOut) {
    auto clock = std::make_shared<qv::ManualClock>();
    // Installed before the reservation, so that the waits that follow are measured on a clock that
    // moves only when the test advances it.
    qv::Clock::setShared(clock);
    const int i = reserved();
    qv::netsim::StreamFaults f;
    f.stall = true;
    sim->setStreamFaults(i, f);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> result{0};
    std::thread t([&] {
        uint8_t page[96];
        uint32_t st;
        // The result is stored before done is set, so whoever sees done as true also sees the
        // final result.
        result = facade->inquiry(0, page, &st);
        done = true;
    });
    ASSERT_TRUE(eventually([&] { return !requests(true).empty(); }));
    // The reply wait starts a moment after the request went out, which a loaded machine may stretch:
    // the clock moves a second at a time until the request ends, which is never before two minutes.
    int advanced = 0;
    while (!done && advanced < 3600) {
        clock->advance(1);
        ++advanced;
        // Until 120 the clock runs on without a pause, as the request is not due to end yet. From
        // then on each second leaves the thread a short real wait to notice the time-out, or the
        // loop would run far past the moment it ended.
        if (advanced >= 120) eventually([&] { return done.load(); }, 50);
    }
    EXPECT_TRUE(done) << "the request still waits after an hour of the clock";
    EXPECT_GE(advanced, 120);
    if (!done) clock->advance(24 * 3600); // let a wait that has any bound end, so that the thread joins
    t.join();
    EXPECT_EQ(result, kResultSendRecvError);
}

TEST_F(PCW(Connection), MutatedRepliesNeverCrash) {
    const int i = reserved();
    // The fixed seed gives the same replies on every run, so a round that fails can be repeated.
    std::mt19937 rng(31);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> reply(size_t(rng() % 200));
        for (auto& b : reply)
            b = uint8_t(rng());
        // Odd rounds get a believable head, an announced length from 40 to 239 and the current key
        // code, so that the random rest gets past the first checks. The announced length may be
        // more or less than what really follows.
        if (reply.size() >= 16 && round % 2) {
            putBE32(reply.data(), 40 + rng() % 200);
            putBE32(reply.data() + 4, g_connectKeyCode.load());
        }
        qv::netsim::StreamFaults f;
        f.rawReply = reply;
        sim->setStreamFaults(i, f);
        uint8_t page[144];
        uint32_t st;
        // Each round starts on a new connection, so what is left of the previous reply cannot be
        // read as part of this one.
        facade->closeScannerCtrlConnection();
        facade->inquiry(0xF0, page, &st);
        _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo wifi{};
        // The results are ignored on purpose, since random bytes may lead to any code. What counts
        // is that each call returns.
        facade->getWifiStatus(&wifi);
    }
    SUCCEED();
}

TEST_F(PCW(Connection), SendToAPeerThatReadsNothingEndsAtTheStallLimit) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        auto clock = std::make_shared<qv::ManualClock>();
        qv::Clock::setShared(clock);
        Persona p;
        p.address = tls ? "127.0.0.3" : "127.0.0.2";
        p.tcp.faults.deaf = true;
        const int i = addScanner(p, tls);
        StreamLink link;
        ASSERT_TRUE(link.open(QString::fromStdString(p.address), QString::number(sim->persona(i).controlPort),
                              tls, QString()));
        uint8_t greeting[16];
        // The greeting has to be taken off the link before sending. The peer still sends it,
        // although it reads nothing itself.
        ASSERT_EQ(link.recvExact(greeting, 16, 10), 16);
        const std::vector<uint8_t> big(64u << 20, 0x5A); // far beyond what the socket buffers hold
        std::atomic<bool> done{false};
        // Starts at 1 to stand for "not finished", so the two checks after the join show that
        // sendAll returned and that what it returned was not positive.
        std::atomic<int> result{1};
        std::thread t([&] {
            result = link.sendAll(big.data(), big.size());
            done = true;
        });
        // The send blocks once the buffers are full; the stall limit on the clock ends it.
        for (int step = 0; step < 200 && !done; ++step) {
            // The real pause lets the sender fill the buffers and block before the clock moves on.
            // At most 200 steps are made, which is 200 seconds on the clock in about four real
            // ones.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            clock->advance(1);
        }
        t.join();
        EXPECT_NE(result.load(), 1);
        EXPECT_LE(result.load(), 0);
        link.close();
        qv::Clock::setShared(nullptr);
    }
}

TEST_F(PCW(Connection), CommandsWriteTheirLogLines) {
    QTemporaryDir dir;
    const QString log = dir.filePath("net.log");
    // Set before the reservation, because the last line looked for below is written while
    // reserving.
    QvSvcPCWIFIFrmwk::setLogInfo(log, 3, 4096); // every level
    const int i = reserved();
    setTcp(i, [](auto& t) { t.scannerStatus = 8; });
    uint8_t page[96];
    uint32_t st;
    EXPECT_EQ(facade->inquiry(0, page, &st), kResultCheckConditionOrBusy);
    EXPECT_EQ(st, 8u);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Only the presence of the lines is checked, not their order. The busy status set above is
    // what produces the STATUS_BUSY line.
    for (const char* line :
         {"Scanner Control(INQUIRY)", "HEX SEND INQUIRY", "TelInquiry RECV",
          "ProcessResult(INQUIRY): STATUS_BUSY", "ProcessResult(RESERVE SCANNER): Success"})
        EXPECT_TRUE(text.contains(line)) << line;
}
