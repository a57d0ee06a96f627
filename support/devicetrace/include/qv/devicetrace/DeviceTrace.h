#pragma once

// The scanner log collector's own rules, kept apart from its program so that they can be tested as
// they are: the command line, the exit codes and error texts of the collection steps, the summary
// log of a pass, and the archive a pass leaves.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <cstdint>

namespace qv::devicetrace {

// The serial-number record a pass fills (bytes 0-3 the serial number big-endian, 6-9 its prefix).
using DeviceInfo = std::array<uint8_t, 32>;

// The models pass 1 tries over USB, in order; pass 2 asks for the overhead scanner.
const QStringList& usbModelTable();
inline constexpr char kOverheadModel[] = "Quvindra Osprey";
inline constexpr char kRobinModel[] = "Quvindra Robin";

// The command line's options.
struct Options {
    QString outputPath;  // -p
    QString archivePath; // -l
    bool debug = false;  // -d
};
inline constexpr int kErrTooManyArguments = -20;
inline constexpr int kErrOtherProgramRuns = -12;
inline constexpr int kErrException = -99;

// Reads `arguments` (the program name first); relative -l paths are resolved against their leading
// "../" from `currentDir`. 0, or kErrTooManyArguments with more than four arguments.
int SetupCommandLineInfo(const QStringList& arguments, const QString& currentDir, Options* options);

// The program's exit code for a step's code.
int ExchangeErrorCode(int64_t code);
// Keeps a pass's first failure: the step's name and the code's description, and the code.
void ErrorFunctionName(int64_t code, QString* errorText, const QString& stepName, int64_t* firstCode);
// The description a failed step's code is shown with (" = Scanner not found error").
QString describeCode(int64_t code);

// "ABCD123456", "------" (no serial number), "??????" (unreadable), as support reads it.
QString formatSerialNumber(const DeviceInfo& info);
// The letter of a serial number's hundred-thousands above 9 (10 → "A"; others "Z").
QString CalculationNewSerialNo(int64_t k);
// An Auklet is a Robin whose formatted serial number begins between "D2A" and "ZZZ".
bool bIsAUKLETDevice(const QString& serialNumber);

// What the summary log of a pass is made from.
struct PassValues {
    DeviceInfo info{};
    uint64_t vendorId = 0;
    int64_t scannerCount = 0;
    QString deviceName; // without "_Wifi"
    uint64_t locationId = 0;
    uint64_t deviceAddress = 0;
    int64_t firstCode = 0;
    QString errorText;
};
inline constexpr uint64_t kScannerVendorId = 0x04c5;

// The summary log's text (CR LF lines) for a pass, listing the diagnostic files found in `folder`.
QByteArray summaryLogText(const PassValues& pass, int64_t resultCode, bool usbPass,
                          const QVariantMap& wifiInfo, const QString& folder, const QDateTime& now,
                          const QString& currentDir, const QString& osVersion);
// Writes the summary log `logName` into `folder`: 0, or kErrException.
int OutputSupportLogData(const PassValues& pass, int64_t resultCode, bool usbPass,
                         const QVariantMap& wifiInfo, const QString& folder, const QString& logName);

// Whether a temporary-folder entry belongs to the pass's archive.
bool isArchiveMember(const QString& entry, const QString& deviceName, const QString& logName);
// The archive's file name for the pass (rules of the options; relative names are relative to the
// current directory).
QString archiveName(const QString& deviceName, const QString& logName, const Options& options,
                    const QDateTime& now);
// Packs the pass's members of `folder` into its archive and removes them: 0, or kErrException.
int CreateCompressionData(const QString& folder, const QString& logName, const Options& options,
                          const QString& deviceName);

} // namespace qv::devicetrace
