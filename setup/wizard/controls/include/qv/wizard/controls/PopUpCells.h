#pragma once

// The wizard's pop-up buttons: the home application's flat pop-up cell, and the scanner choice's
// cell that shows a grey placeholder until an item is chosen.

#include "dazu/common/UI/QVPopUpButtonCell.h"

namespace qv::wizard {

using qv::dazu::popUpBezel;
using qv::dazu::PopUpBezel;
using qv::dazu::QVPopUpButtonCell;

class QVDevicePopUpButtonCell : public qv::dazu::QVPopUpButtonCell {
    Q_OBJECT
public:
    QVDevicePopUpButtonCell();
};

} // namespace qv::wizard
