/*
 * Keeps two stacks of steps, each with an undo and a redo function, and moves a step from one to
 * the other as it is run. Every change to the stacks ends by telling the button callback whether
 * undo is possible.
 */
#include "qv/archivebrowser/OVUndoManager.h"

#include <utility>

namespace qv::archivebrowser {

void OVUndoManager::registerStep(Step step) {
    // An undo or redo that itself registers a step is ignored, or it would clear the redo stack.
    if (busy_) return;
    done_.push_back(std::move(step));
    // The oldest step is dropped once the limit is passed.
    if (done_.size() > kLevels) done_.pop_front();
    undone_.clear();
    validateUndoButton();
}

void OVUndoManager::undo() {
    if (done_.empty()) return;
    Step step = std::move(done_.back());
    done_.pop_back();
    busy_ = true;
    if (step.undo) step.undo();
    busy_ = false;
    undone_.push_back(std::move(step));
    validateUndoButton();
}

void OVUndoManager::redo() {
    if (undone_.empty()) return;
    Step step = std::move(undone_.back());
    undone_.pop_back();
    busy_ = true;
    if (step.redo) step.redo();
    busy_ = false;
    done_.push_back(std::move(step));
    validateUndoButton();
}

void OVUndoManager::removeAllActions() {
    done_.clear();
    undone_.clear();
    validateUndoButton();
}

void OVUndoManager::setUndoButton(std::function<void(bool)> enable) {
    enable_ = std::move(enable);
    validateUndoButton();
}

void OVUndoManager::validateUndoButton() const {
    if (enable_) enable_(canUndo());
}

} // namespace qv::archivebrowser
