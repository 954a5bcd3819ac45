// Waits on the X display for a window whose title starts with the given text to become
// viewable, and prints the wall-clock time of that moment in nanoseconds since the epoch.
// The open benchmark on a real display takes its stop time from here.
//
//   lumvex_window_watch TITLE_PREFIX [TIMEOUT_SECONDS]
//
// Exit status 0 when seen, 1 on timeout, 2 when the display cannot be opened.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

struct Watch {
    xcb_connection_t* connection;
    xcb_atom_t netWmName;
    xcb_atom_t utf8;
    std::string prefix;

    bool titled(xcb_window_t window) const {
        for (auto const& [property, type] :
             {std::pair{netWmName, utf8},
              std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_STRING}}}) {
            Reply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, window, property, type, 0, 256),
                    nullptr),
                &std::free);
            if (reply && reply->value_len > 0) {
                std::string const title(
                    static_cast<const char*>(xcb_get_property_value(reply.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
                return title.compare(0, prefix.size(), prefix) == 0;
            }
        }
        return false;
    }

    // Viewable windows only: a window is viewable once it and all its ancestors are mapped.
    bool seenBelow(xcb_window_t parent, int depth) const {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr),
            &std::free);
        if (!tree) {
            return false;
        }
        auto const* children = xcb_query_tree_children(tree.get());
        auto const count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = 0; i < count; ++i) {
            cookies.push_back(xcb_get_window_attributes(connection, children[i]));
        }
        std::vector<xcb_window_t> viewable;
        for (int i = 0; i < count; ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, cookies[static_cast<std::size_t>(i)],
                                                nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                viewable.push_back(children[i]);
            }
        }
        for (auto const window : viewable) {
            if (titled(window) || (depth > 0 && seenBelow(window, depth - 1))) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("Aufruf: lumvex_window_watch TITELANFANG [SEKUNDEN]\n", stderr);
        return 2;
    }
    auto const timeout = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 60);
    int screenNumber = 0;
    auto* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("lumvex_window_watch: keine Verbindung zum X-Server\n", stderr);
        return 2;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    Watch const watch{connection, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"),
                      argv[1]};
    auto const root = screens.data->root;
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    std::fputs("ready\n", stderr);
    while (std::chrono::steady_clock::now() < deadline) {
        // Top-level windows sit in the window manager's frames, two levels down at most.
        if (watch.seenBelow(root, 2)) {
            auto const now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            xcb_disconnect(connection);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    xcb_disconnect(connection);
    return 1;
}
