// The entry of one settings bundle; QV_HANDOFF_SETTINGS_BUNDLE names the bundle and
// QV_HANDOFF_SETTINGS_ENTRY its entry function.
#include "sendto/handoff/HandOffSettings.h"

extern "C" __attribute__((visibility("default"))) unsigned QV_HANDOFF_SETTINGS_ENTRY(void** controller) {
    const auto* identity =
        qv::sendto::handoff::settingsIdentityForBundle(QStringLiteral(QV_HANDOFF_SETTINGS_BUNDLE));
    if (!identity) return ~0u;
    return qv::sendto::handoff::runHandOffSettings(*identity, controller);
}
