#pragma once

// How the home application puts its state slices into the main store. The store and its reducers
// live in the state folder; the application only names the slices and when they come and go. A
// registrar from the state folder is installed with setSliceRegistrar() before the application
// finishes launching; until then the recording registrar keeps the keys it was asked for.

#include <QStringList>

#include <memory>

namespace qv::dazu::app {

// The four cloud-document slices, appended before the main window opens.
const QStringList& cloudDocumentSliceKeys();
// The fifteen main-window slices, appended in one call after the broadcast handlers.
const QStringList& mainWindowSliceKeys();
// The option kinds loaded at start, in order, then the limited load of "ImportHistory" (10).
const QStringList& initialOptionKinds();
// The seven reducers removed on quit.
const QStringList& reducersRemovedOnQuit();

class SliceRegistrar {
public:
    virtual ~SliceRegistrar() = default;
    // False when there is no store (nothing later runs).
    virtual bool hasStore() const = 0;
    // Appends slices by key; false when the store refuses the list.
    virtual bool appendReducers(const QStringList& keys) = 0;
    virtual bool removeReducers(const QStringList& keys) = 0;
    // The initial loads: option kinds, the limited import history, notices, external applications.
    // False when a load of the option kinds or of the history failed.
    virtual bool loadInitialState() = 0;
};

// Keeps the registered keys; always succeeds.
class RecordingSliceRegistrar : public SliceRegistrar {
public:
    bool hasStore() const override { return true; }
    bool appendReducers(const QStringList& keys) override;
    bool removeReducers(const QStringList& keys) override;
    bool loadInitialState() override;
    QStringList registered;
    int initialLoads = 0;
};

SliceRegistrar& sliceRegistrar();
void setSliceRegistrar(std::unique_ptr<SliceRegistrar> registrar);

} // namespace qv::dazu::app
