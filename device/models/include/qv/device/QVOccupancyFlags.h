#pragma once

// Who holds a scanner, as the device classes' watches last read it from the hardware status: the
// scan controller answers its occupancy questions from these.

namespace qv::device {

struct QVOccupancyFlags {
    bool hold = false;         // some party holds the scanner
    bool networkHold = false;  // the holder is connected over the network
    bool tool = false;         // a setting tool or the panel holds it
    bool firmwareTool = false; // the firmware tool holds it
    bool cloudHold = false;    // the cloud service holds it
    bool cloudTool = false;    // the cloud-setting tool holds it
    bool profile = false;      // the panel edits profiles
    bool panel = false;        // the touch panel is in use
    bool wifiSwitch = false;   // the scanner's Wi-Fi switch is on
    bool cloudEnabled = false; // the scanner has the cloud service enabled
    bool busy = false;         // REST family: another party holds it (one flag for every kind)
    bool singleMode = false;   // the scanner keeps itself for one computer
};

} // namespace qv::device
