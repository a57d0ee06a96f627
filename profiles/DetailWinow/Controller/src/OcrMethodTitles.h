#pragma once
// The three text-recognition radios that the file-format pane and the file-format option window
// share: their titles, icons and descriptions by the profile's AI setting.

#include "qv/profiles/DisplayObject.h"

class QLabel;
class QRadioButton;

namespace qv::profiles {

struct OcrMethodControls {
    QRadioButton* customOrAI = nullptr;
    QRadioButton* oneClick = nullptr;
    QRadioButton* custom = nullptr;
    QLabel* aiDesc = nullptr;
    QLabel* oneClickDesc = nullptr;
};

// When the AI controls show: the titles with the AI icon, the descriptions with the AI-off note, and
// the own recognition enabled only for a searchable PDF while AI is off. `kind` is the profile's
// destination kind; a network folder keeps the AI description as its model left it.
void applyOcrMethodTitles(const OcrMethodControls& c, const QVDisplayObject& object,
                          const QVDisplayModeDetail& detail, qint64 kind);

} // namespace qv::profiles
