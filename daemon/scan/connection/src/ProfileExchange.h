#pragma once

// The profile-configuration exchange with the scanner: a function code, an optional block to send
// and an optional reply. Busy scanners are retried (USB: 15 attempts 200 ms apart while they answer
// 0xD002000A; network: at most 10 calls 200 ms apart while they answer 8). Replies are bounded: a
// stated length beyond kMaxReplyBytes is refused, a reply is allocated exactly by its length and
// nothing is ever read into a buffer whose size is not known. The decoders of the small replies
// (profile save mode, wizard mode, the host information of the hardware status) check every length.

#include "qv/Clock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::resident::connection {

namespace exchange {
inline constexpr uint32_t kBusyUsb = 0xD002000Au;
inline constexpr uint32_t kBusyNetwork = 8;
inline constexpr int kUsbAttempts = 15;
inline constexpr int kNetworkCalls = 10;
inline constexpr int kRetryIntervalMs = 200;
inline constexpr uint32_t kReplyHeaderBytes = 16;
inline constexpr uint32_t kMaxReplyBytes = 16u << 20;
inline constexpr uint32_t kFailure = 0xF0000001u;
// Hardware-status offsets.
inline constexpr size_t kStatusSecondModeFlag = 41;
inline constexpr size_t kStatusSingleModeFlag = 42;
inline constexpr size_t kStatusHostId = 48;
inline constexpr size_t kStatusHostInfo = 57;
} // namespace exchange

// The USB class's profile-information steps.
class ProfileUsbSteps {
public:
    virtual ~ProfileUsbSteps() = default;
    virtual uint32_t StartProfileInfo(uint32_t code, uint32_t sendSize) = 0;
    virtual uint32_t DoSetProfileInfo(uint32_t code, const uint8_t* data, uint32_t size) = 0;
    // The stated reply length, header included.
    virtual uint32_t ExecProfileInfo(uint32_t* replyLength) = 0;
    // Reads the reply's payload (the stated length without the header) into `buffer`, which holds
    // `capacity` bytes; never more.
    virtual uint32_t DoGetProfileInfo(uint32_t code, uint8_t* buffer, uint32_t capacity,
                                      uint32_t sendSize) = 0;
    virtual uint32_t EndSetupProfileInfo() = 0;
};

// The USB exchange; `reply` is emptied on every failure. `attempts` (optional) gets the number of
// attempts made.
uint32_t DoProfileConfigurationUsb(ProfileUsbSteps& device, uint32_t code, const std::vector<uint8_t>& send,
                                   std::vector<uint8_t>* reply, qv::Clock& clock, int* attempts = nullptr);

// The network exchange over the network class's one call.
using NetworkProfileCall =
    std::function<uint32_t(uint32_t code, const std::vector<uint8_t>& send, std::vector<uint8_t>* reply)>;
uint32_t DoProfileConfigurationNetwork(const NetworkProfileCall& call, uint32_t code,
                                       const std::vector<uint8_t>& send, std::vector<uint8_t>* reply,
                                       qv::Clock& clock, int* calls = nullptr);

// The profile save mode of a code-7 reply: 0 or 0xF0000001 (a reply shorter than 4 bytes). `mode` is
// written only where the rules give one: value 0 gives 0; value 1 gives 1 before firmware "0W00",
// else 2 + second flag with the single-mode flag set, else 1 with the second flag set.
uint32_t profileSaveModeFromReply(const std::vector<uint8_t>& reply, const char* firmware,
                                  size_t firmwareLength, bool singleMode, bool secondMode, int* mode);
// The wizard mode of a code-10 reply: bytes (mode, snapshot), or for the Tamarack family JSON text
// with "result_code" and "wizard_status".
uint32_t wizardModeFromReply(const std::vector<uint8_t>& reply, bool tamarack, int* mode, int* snapshot);
// The holder's host information (NUL-terminated UTF-8 text from byte 57, bounded by the record).
QString hostInfoFromStatus(const uint8_t* status, size_t length);
// The 64-bit host id the scanner keeps (big-endian at byte 48); false for a short record.
bool hostIdFromStatus(const uint8_t* status, size_t length, uint64_t* hostId);

} // namespace qv::resident::connection
