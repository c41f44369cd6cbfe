// xstart PROGRAM [ARGS...]: the window's start as a person sees it, on a running X server.
// Starts PROGRAM and prints, in ms from just before it is started:
//   first   the first damage of its window whose pixels show rows (dark text in a band
//           of the grid), that is, the first frame with the records
//   ready   the last damage of some size (not the caret's blink) before QUIET ms without one,
//           after a key ("k") sent to the search box (focused at the start) as soon as that
//           frame is there: when the window has answered a search typed at once
//   key     ready less the moment the key was sent
// as one line: "first F ready R key K". Nothing in the program is instrumented.
// Environment: QUIET (ms, default 3000: longer than any preparation), TIMEOUT (ms, default
// 30000).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* d;
static int damageEvent, damageError;
static pid_t child;

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static long WindowPid(Window w)
{
    static Atom pidAtom = None;
    if (pidAtom == None)
        pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = (long)*(unsigned long*)data;
    if (data)
        XFree(data);
    return pid;
}

// The grid's rows show in this band of the window, whatever its size (it is resized once
// the window manager's frame is known).
enum { BandTop = 150, BandWidth = 600, BandHeight = 250 };

// The band's pixels; NULL when the window is not on the screen or smaller than the band.
// count is set to the number of pixels.
static unsigned long* Band(Window w, long* count)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < BandWidth ||
        a.height < BandTop + BandHeight)
        return NULL;
    const int width = BandWidth, height = BandHeight;
    XImage* image = XGetImage(d, w, 0, BandTop, width, height, AllPlanes, ZPixmap);
    if (!image)
        return NULL;
    unsigned long* pixels = malloc(sizeof(unsigned long) * (size_t)width * (size_t)height);
    *count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[(*count)++] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return pixels;
}

// Rows show as dark text on the grid: enough dark pixels in the band.
static int ShowsRows(const unsigned long* band, long count)
{
    long dark = 0;
    for (long i = 0; i < count; ++i) {
        const unsigned long p = band[i];
        dark += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200;
    }
    return dark > 800;
}

static void SendKey(KeySym symbol, int control)
{
    const KeyCode code = XKeysymToKeycode(d, symbol), ctrl = XKeysymToKeycode(d, XK_Control_L);
    if (control)
        XTestFakeKeyEvent(d, ctrl, True, 0);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    if (control)
        XTestFakeKeyEvent(d, ctrl, False, 0);
    XFlush(d);
}

// Waits for an event until the deadline; 0 when it passed.
static int NextEvent(XEvent* event, double deadline)
{
    while (!XPending(d)) {
        const double left = deadline - Now();
        if (left <= 0)
            return 0;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, (int)left + 1);
    }
    XNextEvent(d, event);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: xstart PROGRAM [ARGS...]\n");
        return 2;
    }
    const double quiet = getenv("QUIET") ? atof(getenv("QUIET")) : 3000;
    const double timeout = getenv("TIMEOUT") ? atof(getenv("TIMEOUT")) : 30000;
    d = XOpenDisplay(NULL);
    if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError)) {
        fprintf(stderr, "xstart: no display with the damage extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = Now();
    child = fork();
    if (child == 0) {
        // The program's own output would mix with the figures.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const double deadline = start + timeout;
    Window shown = None;
    Damage rectangles = None;
    double first = -1, sent = -1, ready = -1;
    XEvent event;
    while (NextEvent(&event, sent < 0 ? deadline : ready + quiet)) {
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // Watched from its creation on, so that no frame is missed; whose it is is asked later.
            XDamageCreate(d, event.xcreatewindow.window, XDamageReportNonEmpty);
            continue;
        }
        if (event.type != damageEvent + XDamageNotify)
            continue;
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        const double t = Now();
        if (damage->damage == rectangles) {
            // The caret's blink repaints a sliver; a listing, a whole grid.
            if (damage->area.width >= 24 && damage->area.height >= 24)
                ready = t;
            continue;
        }
        XDamageSubtract(d, damage->damage, None, None);
        if (shown != None || WindowPid(damage->drawable) != (long)child)
            continue;
        long n = 0;
        unsigned long* band = Band(damage->drawable, &n);
        if (!band)
            continue;
        const int rows = ShowsRows(band, n);
        free(band);
        if (!rows)
            continue;
        first = t;
        shown = damage->drawable;
        rectangles = XDamageCreate(d, shown, XDamageReportRawRectangles);
        // The window manager may not have focused the new window yet; a person clicks it.
        XSetInputFocus(d, shown, RevertToParent, CurrentTime);
        SendKey(XK_k, 0);
        sent = ready = Now();
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    if (first < 0) {
        fprintf(stderr, "xstart: no frame with rows within %.0f ms\n", timeout);
        return 1;
    }
    printf("first %.1f ready %.1f key %.1f\n", first - start, ready - start, ready - sent);
    return 0;
}
