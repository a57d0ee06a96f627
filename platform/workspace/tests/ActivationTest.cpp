// Bringing a process to the front on a display without a window manager (the test's own X server):
// nobody keeps a dialog in front of its window there, so the activation itself must.

#include "qv/testing/Goldens.h"
#include "qv/workspace/Workspace.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

class ActivationWithoutWindowManager : public ::testing::Test {
protected:
    // One connection for the whole program: the server starts afresh when its last client leaves.
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        int screen = 0;
        conn = xcb_connect(nullptr, &screen);
    }
    static void TearDownTestSuite() {
        if (conn) xcb_disconnect(conn);
        conn = nullptr;
    }
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        ASSERT_EQ(xcb_connection_has_error(conn), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const char name[] = "_NET_WM_PID";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr),
            &std::free);
        ASSERT_TRUE(reply);
        pidAtom = reply->atom;
    }
    void TearDown() override {
        for (xcb_window_t w : made)
            xcb_destroy_window(conn, w);
        xcb_flush(conn);
    }

    // A mapped window of the process `pid`, in front of those mapped before it.
    xcb_window_t window(int x, int y, int width, int height, uint32_t pid) {
        const xcb_window_t w = xcb_generate_id(conn);
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, root, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(conn, w);
        made.push_back(w);
        return w;
    }
    // The root's mapped children of `among`, the front one last.
    std::vector<xcb_window_t> stacking(const std::vector<xcb_window_t>& among) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr), &std::free);
        std::vector<xcb_window_t> order;
        if (!tree) return order;
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            for (xcb_window_t w : among)
                if (list[i] == w) order.push_back(w);
        return order;
    }
    xcb_window_t focus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_NONE);
    }

    static inline xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
    std::vector<xcb_window_t> made;
    xcb_atom_t pidAtom = XCB_NONE;
};

// A window with the dialog it waits on, both covered by another program's window: the activation
// brings both up, the dialog still in front, and gives the dialog the keys. (Raising the window
// alone, as the first of the process's windows, hid the dialog behind it.)
TEST_F(ActivationWithoutWindowManager, TheProcessComesUpWithItsDialogStillInFrontOfItsWindow) {
    const uint32_t self = uint32_t(::getpid());
    const xcb_window_t main = window(100, 100, 400, 300, self);
    const xcb_window_t dialog = window(200, 200, 150, 80, self);
    const xcb_window_t other = window(0, 0, 600, 500, self + 1);
    xcb_flush(conn);
    ASSERT_EQ(stacking({main, dialog, other}), (std::vector<xcb_window_t>{main, dialog, other}));

    std::string error;
    ASSERT_TRUE(qv::workspace::activateProcess(int(self), &error)) << error;
    EXPECT_EQ(stacking({main, dialog, other}), (std::vector<xcb_window_t>{other, main, dialog}));
    EXPECT_EQ(focus(), dialog);
    EXPECT_EQ(qv::workspace::frontProcess(), int(self));
}

TEST_F(ActivationWithoutWindowManager, AProcessWithoutAWindowOnTheDisplayIsNotActivated) {
    std::string error;
    EXPECT_FALSE(qv::workspace::activateProcess(int(::getpid()) + 2, &error));
    EXPECT_EQ(error, "the process has no window on the display");
}

} // namespace
