#pragma once

class QWidget;

namespace qv::profiles {

// The language pop-ups' further-languages item: starts the online updater, or, when it is not
// installed, tells so on the button's window.
void addDetailOtherLanguages(QWidget* button);

} // namespace qv::profiles
