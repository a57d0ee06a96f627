#pragma once

// The show-help event that a viewer or editor sends to the home application while it works on a
// hand-over.

#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

class QVH_EXPORT AEHelper {
public:
    // The four bytes of a four-character text, the first most significant; 0 for any other length.
    static quint32 fourCharCode(const QString& text);
    static quint32 kECExtApp();   // 'hmea'
    static quint32 kAEShowHelp(); // 'aesh'

    static constexpr quint32 typeProcessSerialNumber = 0x70736E20; // 'psn '
    static constexpr quint32 typeKernelProcessID = 0x6B706964;     // 'kpid'

    // A process serial number; on this system its low half carries the process id.
    struct ProcessSerialNumber {
        quint32 highLongOfPSN = 0;
        quint32 lowLongOfPSN = 0;
    };
    static ProcessSerialNumber processSerialNumber(pid_t pid);

    struct TargetDescriptor {
        quint32 descriptorType = 0;
        QByteArray data; // the serial number's 8 bytes or the process id's 4, in the machine's order
    };
    static std::optional<TargetDescriptor> targetEventDescriptor(ProcessSerialNumber psn);
    static std::optional<TargetDescriptor> targetEventDescriptor(pid_t pid);

    struct ShowHelpEvent {
        quint32 eventClass = 0;
        quint32 eventId = 0;
        pid_t senderPid = 0; // from the bus
    };
    // Called on the main thread. Installing replaces the handler installed before.
    using ShowHelpHandler = std::function<void(const ShowHelpEvent&)>;
    static bool registerShowHelpHandler(ShowHelpHandler handler, QString* error = nullptr);
    static void removeShowHelpHandler();

    // Sends the event without making the caller wait: the send runs on a worker thread; a failure
    // is logged as "Send Error!" with its status. `done` (optional) gets the status there.
    static void sendShowHelpEvent(const TargetDescriptor& target, std::function<void(int status)> done = {});
};
