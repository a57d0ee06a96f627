#pragma once

// The data controller's undo stack: at most nine steps are kept, and the count of steps that can be
// undone drives the Undo button.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace qv::archivebrowser {

class OVUndoManager {
public:
    struct Step {
        std::function<void()> undo;
        std::function<void()> redo;
    };

    static constexpr std::size_t kLevels = 9;

    // Registers a step done just now; the oldest step is dropped past nine, and the redo steps go.
    void registerStep(Step step);
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    void undo();
    void redo();
    void removeAllActions();
    std::size_t undoCount() const { return done_.size(); }
    // Called after every change of what can be undone.
    void setUndoButton(std::function<void(bool canUndo)> enable);

private:
    void validateUndoButton() const;

    std::deque<Step> done_;
    std::vector<Step> undone_;
    std::function<void(bool)> enable_;
    bool busy_ = false;
};

} // namespace qv::archivebrowser
