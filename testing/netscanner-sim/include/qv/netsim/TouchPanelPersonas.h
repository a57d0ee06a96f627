#pragma once

// The touch-panel scanners as the network search finds them: personas of the Falcon and Condor
// models on their own addresses, with their control and application ports. One Falcon joins without
// a password; the Condor asks for the scanner's password; a second Falcon answers no telegram at
// all (it is switched off while the user's network still lists it).

#include "qv/netsim/NetScannerSim.h"

#include <string>
#include <vector>

namespace qv::netsim {

struct TouchPanelPersona {
    Persona persona;
    bool serveTcp = true; // its control and application ports are served
};

// A persona of `model` ("Falcon" or "Condor") at `address` with `serial`; the MAC address ends in
// `macLast`.
Persona touchPanelPersona(const std::string& model, const std::string& address, const std::string& serial,
                          uint8_t macLast);

// The three personas above, on 127.0.0.31, .32 and .33 (serial numbers kNetFalconSerial,
// kNetCondorSerial and kNetSilentSerial).
inline constexpr char kNetFalconSerial[] = "SIMN000031";
inline constexpr char kNetCondorSerial[] = "SIMN000032";
inline constexpr char kNetSilentSerial[] = "SIMN000033";
std::vector<TouchPanelPersona> touchPanelPersonas();

// Adds the personas to `sim`, serves their ports and starts it; false when an address or port
// cannot be bound.
bool startTouchPanelPersonas(NetScannerSim& sim);

} // namespace qv::netsim
