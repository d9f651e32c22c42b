// Asks every top-level X11 window with the given title to close, the way a
// window manager's close button does (WM_DELETE_WINDOW), for end-to-end tests.
//   x11-close-window <title>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Matches the whole title exactly. A window without a name counts as no match, and the name that
// Xlib allocates is freed here.
bool hasTitle(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return false;
  const bool match = title == name;
  XFree(name);
  return match;
}

// Walks the tree depth first, because window managers often put a client's window inside a frame
// of their own. Returns how many windows were asked; below a match the search stops.
int closeMatching(Display* display, Window parent, const std::string& title) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window that cannot be queried adds nothing to the count.
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  int closed = 0;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (unsigned int i = 0; i < count; ++i) {
    if (hasTitle(display, children[i], title)) {
      XEvent event;
      std::memset(&event, 0, sizeof event);
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      // Format 32 says that the data is read as the long values in data.l.
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(deleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the message goes to the client that created the window.
      XSendEvent(display, children[i], False, NoEventMask, &event);
      ++closed;
    } else {
      closed += closeMatching(display, children[i], title);
    }
  }
  if (children) XFree(children);
  return closed;
}

}  // namespace

// Exits with 0 when at least one window was asked, 1 when none matched, and 2 for wrong usage or
// no display.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: x11-close-window <title>\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("x11-close-window: cannot open the display\n", stderr);
    return 2;
  }
  const int closed = closeMatching(display, DefaultRootWindow(display), argv[1]);
  // Flushes the requests and waits until the server has processed them.
  XSync(display, False);
  XCloseDisplay(display);
  if (closed == 0) {
    std::fprintf(stderr, "x11-close-window: no window titled \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
