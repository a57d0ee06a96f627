#pragma once

// The hand-off helper's small vocabularies: the kinds of what the window offers, the target codes,
// and the identity of each of the five programs built from the one source.

#include <QString>

#include <optional>

namespace qv::sendto::handoff {

// What the hand-off window offers (its large picture is "drop" followed by the number).
enum class QVDragFilesType : int {
    QVDragNo_File = 0,
    QVDragOne_JPG = 1,
    QVDragOne_PDF = 2,
    QVDragMix_File = 3,
    QVDrag_Zip = 4,
    QVDragOne_WORD = 5,
    QVDragOne_EXCEL = 6,
    QVDragOne_PPT = 7,
};
std::optional<QVDragFilesType> dragFilesTypeFromRaw(int raw);

// The target of a build; the same numbers index the custom-install targets.
enum class HandOffAppBundle : int {
    teams = 407,
    anyApplication = 409,
    oneNote = 410,
    sharePointOnline = 411,
    notion = 412,
};
std::optional<HandOffAppBundle> handOffAppBundleFromRaw(int raw);

// What tells the five programs apart.
struct HandOffIdentity {
    const char* program;     // "HandOffOneNote"
    const char* appName;     // g_dragAppName: "OneNote"
    const char* settingName; // the settings file's middle part: "OneNote" (Teams: "MicrosoftTeams")
    HandOffAppBundle bundle;
};

// The identity of a program name ("HandOffTeams"); none for any other name.
const HandOffIdentity* identityForProgram(const QString& program);
// The identity of a target name ("Microsoft Teams"); none for any other name.
const HandOffIdentity* identityForAppName(const QString& appName);
// The five, in the order HandOffOneNote, HandOffTeams, HandOffSharePointOnline, HandOffNotion,
// HandOffApp.
const HandOffIdentity* identities(int* count);

// The program's bundle identifier: the suite prefix followed by "." and the program name.
QString bundleIdentifierOf(const HandOffIdentity& identity);

// The window and alert title of a build: "IDS_TITLE" with the target's localised name, or, for the
// any-application build, "HandOffAPPIDS_NAME".
QString titleOf(const HandOffIdentity& identity);

// A text of the helper's string table. The table is the suite's: keys that another program words
// differently (the title, the targets' names) are the helper's under "HandOff/" followed by the key.
QString getLocalString(const QString& key);

} // namespace qv::sendto::handoff
