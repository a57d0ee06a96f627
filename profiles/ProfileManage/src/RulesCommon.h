#pragma once

// Helpers the rules share.

#include "qv/profiles/ProfileMethods.h"

namespace qv::profiles::rules {

// Every empty answer of `env` replaced by the built-in one; the scanner answers read the engine's
// selected scanner.
void fillEnvironment(ProfileEnvironment& env, const NSProfileMethods& engine);

// The detail of a document type (0 is served by the document detail), or null.
QSharedPointer<QVDisplayModeDetail> detailOf(const QVDisplayObject& displayObject, qint64 docType);

// A leading "~" replaced by `home`.
QString expandTilde(const QString& path, const QString& home);

// The text shown for the destination: the folder (a leading "~" expanded) for a folder or shared
// folder, the service otherwise; a network folder's path goes to DestinationUI.
void setDestinationText(QVDisplayObject& displayObject, const QString& home);

// Applications that take no PDF password: the quick menus, printing and the Office and searchable-PDF
// converters.
bool takesNoPDFPassword(const QVDisplayAppObject& app);

// The choice values of a control's list, or none when its content is not a list of choices.
std::optional<QList<qint64>> choiceValues(const ControlModel& control);

// The list of choices a control holds, or none.
const QList<UIInfo>* uiInfoList(const ControlModel& control);

// The item lists of a file-name item dictionary under `key` (empty when absent or of another kind).
QList<UIInfo> itemList(const QVariantMap& items, const QString& key);

// A file-name head cut to `units` units of its canonical decomposition without splitting a character,
// then shortened until its composed UTF-8 form takes at most `maxBytes` bytes; returned composed.
QString cutFileNameHead(const QString& head, int units, int maxBytes);
// Whether a head is longer than `units` decomposed units or `maxBytes` bytes.
bool headOver(const QString& head, int units, int maxBytes);

} // namespace qv::profiles::rules
