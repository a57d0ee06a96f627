// The USB bus of the collector's test build: the scanner simulator's bus with, when
// QV_DEVICETRACE_SIMULATED_SCANNER names a model ("Quvindra Raven"), one scanner of that model
// plugged in, its diagnostic records filled: three SCF flash logs, an SCF flash dump, firmware
// versions, a flash management table, a profile and the operating-system log archive. With
// QV_DEVICETRACE_SIMULATED_NETWORK ("<reception port>:<search port>") the network framework sees
// this computer at 127.0.0.10 and uses those ports, so that the network scanner simulator of the
// test answers the third pass.

#include "DeviceTraceUsb.h"

#include "NetTestSupport.h"

#include "qv/devicetrace/USBDriver.h"
#include "qv/scannersim/DiagnosticSim.h"
#include "qv/scannersim/ScannerSim.h"

#include <QByteArray>

#include <memory>

namespace qv::devicetrace {

void installUsbBackend() {
    using namespace qv::scannersim;
    static auto bus = std::make_shared<SimBus>();
    const QByteArray model = qgetenv("QV_DEVICETRACE_SIMULATED_SCANNER");
    if (!model.isEmpty()) {
        SimConfig config;
        config.family = Family::Curlew;
        config.productName = model.toStdString();
        static auto scanner = std::make_shared<SimScanner>(config);
        auto diagnostics = std::make_shared<DiagnosticSim>();
        for (int i = 0; i < 3; ++i)
            diagnostics->flash[{2, 0}].push_back(std::vector<uint8_t>(700 + i, uint8_t(i)));
        diagnostics->flash[{0, 0}].push_back(std::vector<uint8_t>(1025, 0x5A));
        diagnostics->flashBlocks = 2;
        diagnostics->flashTable.assign(36, 0x11);
        diagnostics->profile.assign(100, 0x22);
        diagnostics->files["/var/scanner/app/log/data.tgz"] = std::vector<uint8_t>(5000, 0x33);
        diagnostics->appArchives["trace"] = std::vector<uint8_t>(300, 0x44);
        diagnostics->appArchives["panic"] = std::vector<uint8_t>(200, 0x55);
        diagnostics->shading[0].assign(2048, 0x66);
        scanner->setExtension(diagnostics);
        bus->plug(scanner);
    }
    USBDriver::sharedInstance().setBackend(bus);
    if (const QList<QByteArray> ports = qgetenv("QV_DEVICETRACE_SIMULATED_NETWORK").split(':');
        ports.size() == 2) {
        QvSvcPCWIFIDefaults::setOverrides({{qvpcwifi::keys::kPortOfReceive4Host, ports[0].toUInt()},
                                           {qvpcwifi::keys::kPortOfSearchScanner, ports[1].toUInt()}});
        nettest::injectPc();
    }
}

} // namespace qv::devicetrace
