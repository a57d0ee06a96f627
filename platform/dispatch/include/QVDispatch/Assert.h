#pragma once

// QV_ASSERT_GUI_THREAD(): window state, item models and their records live on the GUI thread (the
// thread of the QCoreApplication); code that touches them starts with this check. Active where
// QV_ASSERT is (see QVAssert/Assert.h).

#include "QVAssert/Assert.h"
#include "QVDispatch/SerialQueue.h"

#define QV_ASSERT_GUI_THREAD() QV_ASSERT(::qv::isMainThread(), "not on the GUI thread")
