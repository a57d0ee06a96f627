/*
 * Tests the exchange of profile data with a scanner, over USB and over the network, and the
 * decoders for its small replies. A scripted scanner takes the place of the USB steps, so that a
 * test chooses the busy answers, the stated length and the payload, and afterwards reads what was
 * asked of it. The manual clock lets the waits between retries pass without real time and makes
 * them countable. The last test feeds random and damaged bytes to the same functions to catch
 * reads beyond a reply's end.
 */
#include "ProfileExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace qv::resident::connection::test {
namespace {

using namespace exchange;

// A scanner's profile steps from a script: busy answers first, then a reply of a stated length.
class ScriptedProfileScanner : public ProfileUsbSteps {
public:
    // Used up one per ExecProfileInfo call; a number above the attempt limit makes the scanner
    // busy for the whole exchange.
    int busyAnswers = 0;
    // The stated length counts 16 bytes ahead of the payload, so 20 announces 4 bytes of payload
    // and the default 16 an empty reply.
    uint32_t statedLength = 16;
    std::vector<uint8_t> payload; // what the scanner has to give
    int ends = 0, reads = 0;
    // Keeps the capacity the exchange asked for, to be compared with the size of the reply it
    // returns.
    uint32_t lastCapacity = 0;

    uint32_t StartProfileInfo(uint32_t, uint32_t) override { return 0; }
    uint32_t DoSetProfileInfo(uint32_t, const uint8_t*, uint32_t) override { return 0; }
    uint32_t ExecProfileInfo(uint32_t* length) override {
        // A busy answer leaves *length unwritten, so the caller must not use it before the code is
        // 0.
        if (busyAnswers > 0) {
            --busyAnswers;
            return kBusyUsb;
        }
        *length = statedLength;
        return 0;
    }
    uint32_t DoGetProfileInfo(uint32_t, uint8_t* buffer, uint32_t capacity, uint32_t) override {
        ++reads;
        lastCapacity = capacity;
        // Comes before the null check because an empty reply may well be asked for with a null
        // buffer, as the data() of an empty vector can be.
        if (capacity == 0) return 0;
        if (!buffer) return kFailure;
        // The smaller of the two sizes is copied: a long payload is cut at the capacity, and a
        // short one leaves the rest of the buffer as the caller prepared it.
        std::memcpy(buffer, payload.data(), std::min<size_t>(capacity, payload.size()));
        return 0;
    }
    uint32_t EndSetupProfileInfo() override { return ++ends, 0; }
};

TEST(ProfileExchange, ReplyLengthsAreBoundedAndAllocatedExactly) {
    qv::ManualClock clock;
    // The expected size is the stated length minus 16: 17 gives 1 byte and 316 gives 300. The last
    // row states one byte more than kMaxReplyBytes allows and must fail without a buffer being
    // asked for, hence its size 0.
    struct Row {
        uint32_t stated;
        uint32_t code;
        size_t size;
    } rows[] = {{0, 0, 0}, {16, 0, 0}, {17, 0, 1}, {16 + 300, 0, 300}, {kMaxReplyBytes + 17, kFailure, 0}};
    for (const Row& r : rows) {
        ScriptedProfileScanner scanner;
        scanner.statedLength = r.stated;
        scanner.payload.assign(400, 0xAB);
        // Starts with old content, so that the size check also shows it is dropped, on a refused
        // length too.
        std::vector<uint8_t> reply{1, 2, 3};
        EXPECT_EQ(DoProfileConfigurationUsb(scanner, 1, {}, &reply, clock), r.code) << r.stated;
        EXPECT_EQ(reply.size(), r.size) << r.stated;
        EXPECT_EQ(scanner.lastCapacity, uint32_t(r.size)) << r.stated;
        EXPECT_EQ(scanner.ends, 1) << r.stated; // the setup is always ended
    }
}

TEST(ProfileExchange, BusyScannerIsRetriedWithinTheLimits) {
    qv::ManualClock clock;
    ScriptedProfileScanner scanner;
    // More busy answers than the exchange has attempts, so it gives up and passes the busy code
    // on.
    scanner.busyAnswers = 100;
    std::vector<uint8_t> reply;
    int attempts = 0;
    const uint64_t before = clock.sleptMicros();
    EXPECT_EQ(DoProfileConfigurationUsb(scanner, 1, {}, &reply, clock, &attempts), kBusyUsb);
    EXPECT_EQ(attempts, kUsbAttempts);
    // The wait lies between attempts and not after the last one, hence one interval fewer than
    // attempts; the factor 1000 turns milliseconds into microseconds.
    EXPECT_EQ(clock.sleptMicros() - before, uint64_t(kUsbAttempts - 1) * kRetryIntervalMs * 1000);

    // Three busy answers and one success make 4 attempts, counted afresh for this call. The stated
    // 20 bytes leave a payload of 4.
    scanner.busyAnswers = 3;
    scanner.statedLength = 20;
    scanner.payload = {1, 2, 3, 4};
    EXPECT_EQ(DoProfileConfigurationUsb(scanner, 1, {}, &reply, clock, &attempts), 0u);
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 2, 3, 4}));

    int busy = 100, calls = 0;
    const auto network = [&](uint32_t, const std::vector<uint8_t>&, std::vector<uint8_t>* out) -> uint32_t {
        if (busy-- > 0) return kBusyNetwork;
        *out = {9};
        return 0;
    };
    EXPECT_EQ(DoProfileConfigurationNetwork(network, 1, {}, &reply, clock, &calls), kBusyNetwork);
    EXPECT_EQ(calls, kNetworkCalls);
    // The reply still held the four bytes of the USB exchange, so a failed network exchange has to
    // clear it.
    EXPECT_TRUE(reply.empty());
    // Two busy answers and then the reply make 3 calls.
    busy = 2;
    EXPECT_EQ(DoProfileConfigurationNetwork(network, 1, {}, &reply, clock, &calls), 0u);
    EXPECT_EQ(calls, 3);
}

TEST(ProfileExchange, SmallReplyDecoders) {
    const std::vector<uint8_t> one{1, 0, 0, 0};
    // A first byte of 0 gives mode 0. With a 1, firmware 0V99 gives mode 1 even with both flags
    // set, while from 0W00 the flags decide: single alone 2, both 3, second alone 1, and neither
    // leaves the mode as it was. A reply of three bytes is refused.
    struct Row {
        std::vector<uint8_t> reply;
        const char* firmware;
        bool single, second;
        uint32_t code;
        int mode; // -1 = untouched
    } rows[] = {{{0, 0, 0, 0}, "0W00", false, false, 0, 0},
                {one, "0V99", true, true, 0, 1},
                {one, "0W00", true, false, 0, 2},
                {one, "0W00", true, true, 0, 3},
                {one, "0W00", false, true, 0, 1},
                {one, "0W00", false, false, 0, -1},
                {{1, 0, 0}, "0W00", true, true, kFailure, -1}};
    for (const Row& r : rows) {
        // Starts at -1, which none of the decoded modes uses, so an untouched mode can be
        // recognised.
        int mode = -1;
        EXPECT_EQ(profileSaveModeFromReply(r.reply, r.firmware, 6, r.single, r.second, &mode), r.code);
        EXPECT_EQ(mode, r.mode) << r.firmware << r.single << r.second;
    }

    int mode = -1, snap = -1;
    // The flag picks the format: false reads two plain bytes, mode then snap, and true reads JSON.
    // One byte is too few for the plain form.
    EXPECT_EQ(wizardModeFromReply({3, 1}, false, &mode, &snap), 0u);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(snap, 1);
    EXPECT_EQ(wizardModeFromReply({3}, false, &mode, &snap), kFailure);
    const auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
    EXPECT_EQ(wizardModeFromReply(text(R"({"result_code":0,"wizard_status":16})"), true, &mode, &snap), 0u);
    EXPECT_EQ(mode, 16);
    // A result code other than 0 comes back as the function's own code. A code given as text, as
    // in the next check, is a failure and not a zero.
    EXPECT_EQ(wizardModeFromReply(text(R"({"result_code":7})"), true, &mode, &snap), 7u);
    EXPECT_EQ(wizardModeFromReply(text(R"({"result_code":"0"})"), true, &mode, &snap), kFailure);

    std::vector<uint8_t> status(96, 0);
    std::memcpy(&status[57], "desk-7", 6);
    EXPECT_EQ(hostInfoFromStatus(status.data(), status.size()), "desk-7");
    // Text that runs to the record's end without a NUL is cut there.
    std::fill(status.begin() + 57, status.end(), 'a');
    // From offset 57 to the end of a 96-byte record there is room for 39 characters.
    EXPECT_EQ(hostInfoFromStatus(status.data(), status.size()).size(), 96 - 57);
    // The id takes bytes 48 to 55, highest first, so 0x12 lands at the top and 0x34 at the bottom.
    // A length of 55 no longer covers the last of them and must be refused.
    status[48] = 0x12;
    status[55] = 0x34;
    uint64_t id = 0;
    ASSERT_TRUE(hostIdFromStatus(status.data(), status.size(), &id));
    EXPECT_EQ(id, 0x1200000000000034ull);
    EXPECT_FALSE(hostIdFromStatus(status.data(), 55, &id));
}

// Mutated replies of every length through every decoder: run under the address sanitizer, any
// read past a reply's end is a failure.
TEST(ProfileExchangeMutation, DecodersStayInsideTheirReplies) {
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261219);
    qv::ManualClock clock;
    const std::string seeds[] = {R"({"result_code":0,"wizard_status":16})", "\x01\x00\x00\x00", "desk-7"};
    for (int round = 0; round < 3000; ++round) {
        std::string seed = seeds[round % 3];
        // Lengths run from 0 to 119, on both sides of the 96-byte status record and of the seeds.
        // Within the seed about three bytes in four are kept, so that some replies get past the
        // first checks of a decoder.
        const size_t length = random() % 120;
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = i < seed.size() && random() % 4 ? uint8_t(seed[i]) : uint8_t(random());
        // Exact-size heap copies, so that the sanitizer sees every byte past the end.
        std::vector<uint8_t> reply(bytes);
        int mode = 0, snap = 0;
        // Four random characters with no NUL promised, so the decoder has to keep to the size it
        // is given.
        char firmware[4] = {char(random()), char(random()), char(random()), char(random())};
        profileSaveModeFromReply(reply, firmware, sizeof firmware, random() % 2, random() % 2, &mode);
        wizardModeFromReply(reply, true, &mode, &snap);
        wizardModeFromReply(reply, false, &mode, &snap);
        auto* record = new uint8_t[length ? length : 1];
        // Skipped for an empty record, because the data() of an empty vector may be null and
        // memcpy must not be given that.
        if (length) std::memcpy(record, bytes.data(), length);
        hostInfoFromStatus(record, length);
        uint64_t id;
        hostIdFromStatus(record, length, &id);
        delete[] record;

        ScriptedProfileScanner scanner;
        scanner.statedLength = uint32_t(random());
        scanner.payload = bytes;
        std::vector<uint8_t> out;
        // Lengths the exchange would accept but that need more than 1 MiB are replaced by one that
        // fits the payload. Lengths beyond the limit are left in, since their refusal is part of
        // the test.
        if (scanner.statedLength > (1u << 20) + 16 && scanner.statedLength <= kMaxReplyBytes + 16)
            scanner.statedLength = 16 + uint32_t(length); // keep the heap use small
        DoProfileConfigurationUsb(scanner, 1, bytes, &out, clock);
        // The returned codes are not looked at in this test; what counts is that the reply keeps
        // to the limit, whatever length was stated.
        EXPECT_LE(out.size(), size_t(kMaxReplyBytes));
    }
}

} // namespace
} // namespace qv::resident::connection::test
