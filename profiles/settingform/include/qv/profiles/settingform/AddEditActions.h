#pragma once

// The settings form sends its changes with the add and edit windows' action creators.

#include "qv/profiles/edit/AddEditActions.h"

namespace qv::profiles::settingform {

namespace add_edit_actions = qv::profiles::add_edit_actions;
using qv::profiles::AddEditActionCreator;
using qv::profiles::AddEditPayload;

} // namespace qv::profiles::settingform
