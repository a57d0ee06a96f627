#include "qv/workspace/Workspace.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace qv::workspace {

namespace {

struct Display {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
    ~Display() {
        if (conn) xcb_disconnect(conn);
    }
};

bool openDisplay(Display& d) {
    if (!std::getenv("DISPLAY")) return false;
    int screen = 0;
    d.conn = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(d.conn)) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d.conn));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) return false;
    d.root = it.data->root;
    return true;
}

xcb_atom_t atom(xcb_connection_t* conn, const char* name, bool onlyIfExists = true) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(conn, onlyIfExists ? 1 : 0, uint16_t(std::char_traits<char>::length(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(conn, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

// The 32-bit values of a window property, empty when it has none.
std::vector<uint32_t> cardinals(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
    if (property == XCB_NONE) return {};
    const xcb_get_property_cookie_t cookie = xcb_get_property(conn, 0, window, property, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(conn, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

int pidOf(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t pidAtom) {
    const std::vector<uint32_t> pid = cardinals(conn, window, pidAtom, XCB_ATOM_CARDINAL);
    return pid.empty() ? 0 : int(pid.front());
}

std::vector<xcb_window_t> children(xcb_connection_t* conn, xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr), &std::free);
    if (!tree) return {};
    const xcb_window_t* list = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(tree.get()));
}

xcb_window_t parentOf(xcb_connection_t* conn, xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr), &std::free);
    return tree ? tree->parent : xcb_window_t(XCB_NONE);
}

bool viewable(xcb_connection_t* conn, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A window of a process: the one that names it and the root's child that holds it (the same one
// without a window manager, its frame below one).
struct ProcessWindow {
    xcb_window_t window = XCB_NONE;
    xcb_window_t topLevel = XCB_NONE;
};

// The viewable windows of the process among the root's children and, below a window manager's
// frames, their children; in their stacking order, the bottom one first.
std::vector<ProcessWindow> findWindows(xcb_connection_t* conn, xcb_window_t root, int pid,
                                       xcb_atom_t pidAtom) {
    std::vector<ProcessWindow> found;
    for (xcb_window_t top : children(conn, root)) {
        if (!viewable(conn, top)) continue;
        if (pidOf(conn, top, pidAtom) == pid) {
            found.push_back({top, top});
            continue;
        }
        for (xcb_window_t inner : children(conn, top))
            if (pidOf(conn, inner, pidAtom) == pid && viewable(conn, inner)) {
                found.push_back({inner, top});
                break;
            }
    }
    return found;
}

bool wmSupports(xcb_connection_t* conn, xcb_window_t root, xcb_atom_t feature) {
    if (feature == XCB_NONE) return false;
    for (uint32_t a : cardinals(conn, root, atom(conn, "_NET_SUPPORTED"), XCB_ATOM_ATOM))
        if (a == feature) return true;
    return false;
}

} // namespace

bool activateProcess(int pid, std::string* error) {
    Display d;
    if (pid <= 0 || !openDisplay(d)) {
        if (error) *error = pid <= 0 ? "no process" : "no X display";
        return false;
    }
    const xcb_atom_t pidAtom = atom(d.conn, "_NET_WM_PID");
    // The windows are looked for and raised with the display held: a dialog the process maps
    // meanwhile would otherwise end behind the window raised after it.
    xcb_grab_server(d.conn);
    const std::vector<ProcessWindow> windows =
        pidAtom == XCB_NONE ? std::vector<ProcessWindow>() : findWindows(d.conn, d.root, pid, pidAtom);
    if (windows.empty()) {
        xcb_ungrab_server(d.conn);
        xcb_flush(d.conn);
        if (error) *error = "the process has no window on the display";
        return false;
    }
    const xcb_atom_t active = atom(d.conn, "_NET_ACTIVE_WINDOW");
    if (wmSupports(d.conn, d.root, active)) {
        // Source 2: a request on the user's behalf, which window managers do not refuse as
        // focus stealing. The window manager keeps the window's dialogs in front of it.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = windows.front().window;
        event.type = active;
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(d.conn, 0, d.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Nobody else keeps a dialog in front of the window it belongs to: all the process's
        // windows come up in the order they had, and the front one, the dialog the process waits
        // on where there is one, takes the keys.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        for (const ProcessWindow& w : windows)
            xcb_configure_window(d.conn, w.topLevel, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(d.conn, XCB_INPUT_FOCUS_POINTER_ROOT, windows.back().window, XCB_CURRENT_TIME);
    }
    xcb_ungrab_server(d.conn);
    // A round trip: the requests have reached the server when this returns.
    free(xcb_get_input_focus_reply(d.conn, xcb_get_input_focus(d.conn), nullptr));
    return true;
}

int frontProcess() {
    Display d;
    if (!openDisplay(d)) return 0;
    const xcb_atom_t pidAtom = atom(d.conn, "_NET_WM_PID");
    if (pidAtom == XCB_NONE) return 0;
    xcb_window_t window = XCB_NONE;
    const std::vector<uint32_t> active =
        cardinals(d.conn, d.root, atom(d.conn, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active.empty() && active.front() != XCB_NONE) {
        window = active.front();
    } else {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(d.conn, xcb_get_input_focus(d.conn), nullptr), &std::free);
        if (focus) window = focus->focus;
    }
    // The focus may sit on a child of the application's window: its nearest ancestor that names a
    // process decides.
    for (int depth = 0;
         window != XCB_NONE && window != d.root && window != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 16;
         ++depth) {
        if (const int pid = pidOf(d.conn, window, pidAtom); pid > 0) return pid;
        window = parentOf(d.conn, window);
    }
    return 0;
}

} // namespace qv::workspace
