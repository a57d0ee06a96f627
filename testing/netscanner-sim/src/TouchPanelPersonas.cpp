/*
 * Builds three simulated touch-panel scanners and registers them with a simulator, which is
 * started only once all were added. Two also serve TCP, one of them with a password; the third
 * stays silent and has no TCP side.
 */
#include "qv/netsim/TouchPanelPersonas.h"

namespace qv::netsim {

Persona touchPanelPersona(const std::string& model, const std::string& address, const std::string& serial,
                          uint8_t macLast) {
    Persona p;
    p.address = address;
    // Product names are 16 characters, padded with spaces.
    p.productId = "Quvindra " + model;
    // "Quvindra Falcon" has 15 characters and gains one space; a model name over 7 characters
    // would be cut. The inquiry name is copied afterwards to get the same padding.
    p.productId.resize(16, ' ');
    p.tcp.inquiryName = p.productId;
    p.name = model + " at the desk";
    p.serial = serial;
    p.mac = {0x02, 0, 0, 0, 0x31, macLast};
    p.deviceStatus = 1; // ready
    return p;
}

std::vector<TouchPanelPersona> touchPanelPersonas() {
    TouchPanelPersona falcon{touchPanelPersona("Falcon", "127.0.0.31", kNetFalconSerial, 1)};
    TouchPanelPersona condor{touchPanelPersona("Condor", "127.0.0.32", kNetCondorSerial, 2)};
    condor.persona.password = true;
    TouchPanelPersona silent{touchPanelPersona("Falcon", "127.0.0.33", kNetSilentSerial, 3)};
    silent.persona.faults.silent = true;
    silent.serveTcp = false;
    return {falcon, condor, silent};
}

// Stops at the first failure, leaving the personas added so far in `sim` and the simulator not
// started.
bool startTouchPanelPersonas(NetScannerSim& sim) {
    for (const TouchPanelPersona& t : touchPanelPersonas()) {
        const int index = sim.addPersona(t.persona);
        if (index < 0) return false;
        if (t.serveTcp && !sim.startTcp(index)) return false;
    }
    sim.start();
    return true;
}

} // namespace qv::netsim
