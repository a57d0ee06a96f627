#pragma once

// The switches a test sets in a program's environment to change what the program does. Every one is
// declared here, with what it does, and read only through `testSwitch`, which writes
// "test switch NAME=VALUE is set" at warning level into the program's log the first time the program
// reads a set switch, so that a log tells when a program did not run as shipped. The README lists
// them under "For tests".

#include <optional>
#include <string>

#define QV_TESTSWITCHES_EXPORT __attribute__((visibility("default")))

namespace qv::testswitches {

struct Switch {
    const char* name;
    const char* effect;
};

// The suite's library folder, where its libraries, plug-ins and settings modules are loaded from.
inline constexpr Switch kLibraryDir{"QV_LIBRARY_DIR",
                                    "the folder the suite's libraries, plug-ins and modules are loaded from, "
                                    "in place of the installation's lib folder"};

// The file layer.
inline constexpr Switch kFsFault{
    "QV_FS_FAULT",
    "fails or kills the program at the n-th file change: kill@N, stop@N, errno:E@N or errno:E@N+, "
    "each optionally /name, separated by commas"};

// The bus's caller check.
inline constexpr Switch kProgramDirs{"QV_PROGRAM_DIRS",
                                     "adds folders, separated by ':', whose programs count as the suite's"};

// The volumes layer and the registration engine: a mount table of the test's own, to have network
// and removable volumes without mounting any.
inline constexpr Switch kMountInfoFile{"QV_MOUNTINFO_FILE",
                                       "a file in the mount table's form read in place of the system's"};
inline constexpr Switch kEngineMountInfo{"QV_TEST_MOUNTINFO",
                                         "the registration engine reads this file as its mount table at each "
                                         "look-up"};

// The scan daemon.
inline constexpr Switch kResidentXpcRetryMs{"QVH_RESIDENT_XPC_RETRY_MS",
                                            "the daemon's bus connection retry interval in milliseconds"};
inline constexpr Switch kResidentUsb{"QVH_RESIDENT_USB",
                                     "off: the daemon runs without the machine's USB bus"};
inline constexpr Switch kCreateMarkerPdfPath{
    "QV_CREATE_MARKER_PDF_PATH", "the PDF attribute writer the daemon starts in place of its own"};
inline constexpr Switch kWebServicePath{
    "QVH_WEBSDK_PATH", "the local web service the daemon starts in place of its own; \"off\" starts none"};
inline constexpr Switch kImgMonitorPath{
    "QVH_IMGMONITOR_PATH", "the image-processing server the daemon and the engine start in place "
                           "of their own"};

// The registration engine.
inline constexpr Switch kFreeSpace{"QVH_TEST_FREE_SPACE", "gives every volume this free space in bytes"};
inline constexpr Switch kDiskFullAfterContents{
    "QVH_TEST_DISK_FULL_AFTER_CONTENTS", "makes an export's disk full after this many archived contents"};
inline constexpr Switch kHoldAfterContents{"QVH_TEST_HOLD_AFTER_CONTENTS",
                                           "holds an export or import after this many contents until it is "
                                           "paused or cancelled"};
inline constexpr Switch kHoldSyncItem{"QVH_TEST_HOLD_SYNC_ITEM",
                                      "holds a folder update at this item until it is cancelled"};
inline constexpr Switch kClockStepMs{
    "QVH_TEST_CLOCK_STEP_MS", "moves the export and import clock on by this many milliseconds a reading"};

// The image-processing worker.
inline constexpr Switch kPipeline{"QV_IMGPROC_PIPELINE",
                                  "fixed: the worker runs a stand-in pipeline of fixed cost in place of the "
                                  "image framework"};
inline constexpr Switch kPipelineCostMs{"QV_IMGPROC_PIPELINE_COST_MS",
                                        "the stand-in pipeline's milliseconds a page"};
inline constexpr Switch kPipelineOcrResult{"QV_IMGPROC_PIPELINE_OCR_RESULT",
                                           "the OCR result file the stand-in pipeline hands back"};
inline constexpr Switch kPipelineDieOnPage{"QV_IMGPROC_PIPELINE_DIE_ON_PAGE",
                                           "1: the stand-in pipeline's worker ends at its first page"};
inline constexpr Switch kPipelineMarkDir{
    "QV_IMGPROC_PIPELINE_MARK_DIR", "a folder where the worker marks, by its pid, that a page is in work"};

// The image framework and the outside OCR engine.
inline constexpr Switch kOcrPageMarkDir{"QV_OCR_PAGE_MARK_DIR",
                                        "a folder where each page recognition leaves a file, read-... or "
                                        "earlier-..."};
inline constexpr Switch kOcrResultLibrary{
    "QV_OCR_RESULT_LIBRARY", "the OCR result-file library the image server loads in place of its "
                             "own"};
inline constexpr Switch kOpqvPieceEngines{"QV_OPQV_PIECE_ENGINES",
                                          "the engines the outside OCR engine reads a page's pieces on"};
inline constexpr Switch kOpqvLayoutEngine{"QV_OPQV_LAYOUT_ENGINE",
                                          "0: the outside OCR engine lays a page out on its reading engine"};
inline constexpr Switch kOpqvEngineMarkDir{
    "QV_OPQV_ENGINE_MARK_DIR", "a folder where each engine the outside OCR engine makes leaves a file"};

// The windows.
inline constexpr Switch kMultiCropNoMenus{"QV_MULTICROP_NO_MENUS",
                                          "the multi-crop editor opens no context menus"};
inline constexpr Switch kNonNativePanels{"QV_NONNATIVE_PANELS",
                                         "the profile export and import window uses Qt's own file panels"};

// The home application (alerts also in the viewers and the send-to programs).
inline constexpr Switch kAlertRecord{"QV_ALERT_RECORD",
                                     "a file where alerts are recorded in place of being shown"};
inline constexpr Switch kAlertAnswer{"QV_ALERT_ANSWER", "the button number a recorded alert answers with"};
inline constexpr Switch kBusRoundMs{"QV_DAZU_BUS_ROUND_MS",
                                    "the home application's milliseconds between its first bus requests"};
inline constexpr Switch kBusRounds{"QV_DAZU_BUS_ROUNDS", "how many times the home application tries them"};
inline constexpr Switch kCompanionIntervalMs{"QV_DAZU_COMPANION_INTERVAL_MS",
                                             "the home application's milliseconds between checks that a "
                                             "companion program has started"};
inline constexpr Switch kCompanionWait{"QV_DAZU_COMPANION_WAIT",
                                       "how many times the home application checks that a companion has "
                                       "started"};
inline constexpr Switch kWindowTextsRecord{"QV_WINDOW_TEXTS_RECORD",
                                           "a file where the home window records the texts it shows"};
inline constexpr Switch kWindowMapRecord{"QV_WINDOW_MAP_RECORD",
                                         "a file where the home window records where it shows its widgets, "
                                         "rows and menu items"};

// The updater family.
inline constexpr Switch kUpdateExtraCa{"QV_UPDATE_EXTRA_CA",
                                       "a PEM file of an authority the updater trusts in addition to the "
                                       "system's"};
inline constexpr Switch kUpdatePrefix{"QV_UPDATE_PREFIX",
                                      "the folder the updater installs packages into and finds the home "
                                      "application's programs in, in place of its own installation's"};
inline constexpr Switch kDownloadCountSecondMs{
    "QV_DOWNLOADCOUNT_SECOND_MS", "the milliseconds one second of the count reporter's waits lasts"};

// The cloud notification watcher.
inline constexpr Switch kCloudWatchSecondMs{"QV_CLOUDWATCH_SECOND_MS",
                                            "the milliseconds one second of the cloud watcher's restart "
                                            "timer lasts"};

// The switch's value when the environment sets it (possibly empty), else nothing. The first read of
// a set switch in the process logs "test switch NAME=VALUE is set" at warning level.
QV_TESTSWITCHES_EXPORT std::optional<std::string> testSwitch(const Switch& which);

// The value when set and not empty, else `fallback`.
inline std::string testSwitchOr(const Switch& which, const std::string& fallback = {}) {
    const std::optional<std::string> value = testSwitch(which);
    return value && !value->empty() ? *value : fallback;
}

// The suite's library folder a test gives (`kLibraryDir`, when set and not empty), else nothing: the
// caller then takes its installation's own folder. Every place that loads from the library folder
// asks here first.
QV_TESTSWITCHES_EXPORT std::optional<std::string> libraryDir();

} // namespace qv::testswitches
