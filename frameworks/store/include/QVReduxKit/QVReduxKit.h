#pragma once

// The state-store library: actions, reducers, stores, middlewares, the shared store with its reducer
// registry, the state-tree wrapper and key-path subscriptions.
#include "QVReduxKit/Action.h"
#include "QVReduxKit/AnyWrapper.h"
#include "QVReduxKit/KVSubscription.h"
#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Middlewares.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/SharedStore.h"
#include "QVReduxKit/Store.h"
#include "QVReduxKit/Support.h"
#include "QVReduxKit/ViewModel.h"
