#pragma once

// One content queued for the feedback run: its batch (absent for entries resumed at start-up), its
// content type and its content id.

#include "EngineTypes.h"

#include <QString>

#include <memory>
#include <optional>

namespace qv::reg {

struct FeedbackInfo {
    std::optional<QString> _sessionID;
    QVContentType _contentType = QVContentType::Doc;
    std::optional<QString> _contentID;
};
using FeedbackInfoPtr = std::shared_ptr<FeedbackInfo>;

} // namespace qv::reg
