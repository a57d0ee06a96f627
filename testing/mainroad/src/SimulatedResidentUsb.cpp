// The USB bus of the scan daemon's test build: the scanner simulator's bus with one scanner of the
// line plugged in, fed from a folder of sides. SIGUSR1 puts the folder's sheets into an empty hopper
// and presses the scanner's button; the daemon's button watch then reads the press from the scanner
// and starts the scan as for a real one.
//
// Environment: QVH_SIMULATED_SCANNER_PAGES names the folder of sides, "<sheet>-1.jpg" the front and
// "<sheet>-2.jpg" the back of a sheet, the sheets fed in the order of their names.

#include "ResidentUsb.h"
#include "SimulatedScanner.h"

#include "QVLog/QVLog.h"
#include "qv/scannersim/ScannerSim.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <vector>

namespace qv::resident {

namespace {

scannersim::SimConfig scannerConfig() {
    scannersim::SimConfig config;
    config.family = scannersim::Family::Curlew;
    config.productId = mainroad::kSimulatedScannerProduct;
    config.productName = "Quvindra Raven  ";
    config.firmware = "0H10";
    config.serialPrefix = mainroad::kSimulatedScannerSerialPrefix;
    config.deviceSerial = mainroad::kSimulatedScannerSerialNumber;
    return config;
}

std::optional<scannersim::Sheet> sheetOf(const QString& front, const QString& back) {
    scannersim::Sheet sheet;
    for (const auto& [file, bytes] : {std::pair{front, &sheet.front}, std::pair{back, &sheet.back}}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray data = f.readAll();
        bytes->assign(data.begin(), data.end());
    }
    const QSize size = QImageReader(front).size();
    if (size.isEmpty() || QImageReader(back).size() != size) return std::nullopt;
    sheet.pixelsPerLine = uint32_t(size.width());
    sheet.lines = uint32_t(size.height());
    return sheet;
}

// The sheets of the folder; a front without its back, or a side that is no JPEG, is logged and left out.
std::vector<scannersim::Sheet> sheetsOf(const QString& folder) {
    std::vector<scannersim::Sheet> sheets;
    const QDir dir(folder);
    for (const QString& front : dir.entryList({"*-1.jpg"}, QDir::Files, QDir::Name)) {
        const QString back = front.chopped(6) + "-2.jpg";
        if (auto sheet = sheetOf(dir.filePath(front), dir.filePath(back)))
            sheets.push_back(std::move(*sheet));
        else
            QVLOG_ERROR("The simulated scanner cannot feed %s with %s.", qUtf8Printable(front),
                        qUtf8Printable(back));
    }
    return sheets;
}

// The simulator's bus, which logs when the daemon opens the scanner's link.
class LoggedBus final : public usb::UsbBackend {
public:
    scannersim::SimBus bus;
    std::vector<usb::UsbDeviceInfo> enumerate() override { return bus.enumerate(); }
    std::unique_ptr<usb::UsbLink> open(const usb::UsbDeviceInfo& device, uint32_t* error) override {
        auto link = bus.open(device, error);
        if (link)
            QVLOG_NOTICE("The simulated scanner (product id 0x%04x) is opened.", unsigned(device.productId));
        return link;
    }
    uint32_t startHotplug(usb::HotplugHandler handler) override {
        return bus.startHotplug(std::move(handler));
    }
    void stopHotplug() override { bus.stopHotplug(); }
};

} // namespace

ResidentUsb makeResidentUsb() {
    auto bus = std::make_unique<LoggedBus>();
    auto scanner = std::make_shared<scannersim::SimScanner>(scannerConfig());
    bus->bus.plug(scanner);
    const QString folder = QString::fromLocal8Bit(std::getenv("QVH_SIMULATED_SCANNER_PAGES"));
    ResidentUsb usb;
    usb.backend = std::move(bus);
    usb.pressButton = [scanner, folder] {
        if (scanner->sheetsInHopper() == 0)
            for (scannersim::Sheet& sheet : sheetsOf(folder))
                scanner->addSheet(std::move(sheet));
        QVLOG_NOTICE("The simulated scanner's button is pressed with %d sheets in its hopper.",
                     int(scanner->sheetsInHopper()));
        scanner->pressScanButton();
    };
    return usb;
}

} // namespace qv::resident
