#pragma once

// The other programs the firmware tool must keep off the scanner or start again: whether one runs
// (by its process name or bundle identifier), asking one to quit and waiting for it, and the scan
// daemon's start. The suite's programs quit when asked with SIGTERM; a program may refuse while it
// works, which the waits below allow for.

#include <QString>

#include <sys/types.h>

namespace qv::firmware {

// Bundle identifiers and process names of the programs the tool looks at.
inline constexpr char kOlderManagerBundleId[] = "jp.co.quelt.Quvindra.R10U10";
inline constexpr char kOlderManagerName[] = "Quvindra Manager";
inline constexpr char kOlderManagerEvernoteName[] = "Quvindra Manager Evernote Edition";
inline constexpr char kScanDaemonBundleId[] = "jp.co.quelt.QvhResident";
inline constexpr char kWifiToolProcess[] = "QueltQvWifiTool";
inline constexpr char kLogCollectorProcess[] = "DeviceTracePull";

// Result codes of the waits.
inline constexpr int kErrNotEnded = -609;       // the older manager or an application did not end in time
inline constexpr int kErrAppNotEnded = -29288;  // a program did not end in time, or could not be started
inline constexpr int kErrEmptyIdentifier = -50; // no bundle identifier given

// Whether a process of this user whose executable has the name runs (case ignored); `found`
// unset and false answered when the process table cannot be read.
bool CheckAppIsLaunchedEx(const QString& name, bool* found);
// Whether a program the launch registry knows by its bundle identifier runs; its pid or 0.
pid_t runningPidOfBundle(const QString& bundleId);
// Asks every running program of the bundle identifier to quit and waits up to `rounds` seconds
// for each: 0, kErrEmptyIdentifier or kErrAppNotEnded.
int closeProcessWithBundleID(const QString& bundleId, int rounds = 120);
// The same for the program running from `path` (case ignored), up to 20 rounds: 0 or kErrNotEnded.
int closeAppPath(const QString& path);
// Starts the scan daemon unless it runs: 0, or kErrAppNotEnded when it cannot be started.
int launchQvhRegident();

} // namespace qv::firmware
