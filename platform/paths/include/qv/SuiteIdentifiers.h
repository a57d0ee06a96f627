#pragma once

// The reverse-domain prefixes every identifier of the suite is built on, and the names of the
// suite's folders. One place for all of them.
namespace qv {

// Bus programs, logging, the store framework and the bus's name table.
inline constexpr const char kSuitePrefix[] = "jp.co.quelt";
// The set-up wizard and the data converter.
inline constexpr const char kSecondPrefix[] = "jp.co.quelt.Quvindra";
// Queue labels of the state-store library.
inline constexpr const char kShortPrefix[] = "jp.quelt";

// The suite's settings folder is <application support>/Quelt/Quvindra Zove.
inline constexpr const char kMakerFolderName[] = "Quelt";
inline constexpr const char kSuiteFolderName[] = "Quvindra Zove";

// Bundle identifier of the home application.
inline constexpr const char kHomeAppBundleId[] = "jp.co.quelt.QuvindraDazu";

// Bundle identifiers of the send-to launchers (folder, mail, print). The scan daemon's application
// table, the registration engine that starts and waits for them, the home application and the
// launchers themselves all use these spellings.
inline constexpr const char kFolderLauncherBundleId[] = "jp.co.quelt.Quvindra.DirSaveLauncher";
inline constexpr const char kMailLauncherBundleId[] = "jp.co.quelt.Quvindra.ZODAvu";
inline constexpr const char kPrintLauncherBundleId[] = "jp.co.quelt.Quvindra.VEZUvo";

} // namespace qv
