// Keystroke to painted frame in the main window, every key timed once, the first time it is
// typed: the help's queries and a few words, one key at a time into the real search box,
// each cleared after (Ctrl+A, Backspace), starting right after the window is first shown.
//
// Under X (QT_QPA_PLATFORM=xcb, as bench/keystroke-latency.sh runs it on Xvfb) each key goes
// through the X server (XTest) as a keyboard's would, and the clock stops at the last damage
// of the window before 120 ms of quiet (QUIET): the pixels are then in the frame buffer.
// Offscreen (the default) the key is handed to the box and the clock stops once the window
// has painted what it changed.
//
// Prints every key over 16 ms as it happened, then the count, median, 90th percentile and the
// slowest key with its query.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Query.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#if defined(TAVRO_BENCH_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The queries of the help text, each between two blanks and " -- ", then words and letters.
std::vector<std::string> Queries()
{
    std::vector<std::string> queries;
    for (const char* line : SearchHelpLines) {
        const std::string text = line;
        if (text.starts_with("  "))
            queries.push_back(text.substr(2, text.find(" -- ") - 2));
    }
    for (const char* word : {"kinase", "myosin", "ribosomal", "G", "m", "k"})
        queries.emplace_back(word);
    return queries;
}

// One key: its character, or Ctrl+A and Backspace for the clearing.
enum class TKey { Character, SelectAll, Backspace };

// Sends a key to the window and returns the milliseconds until its frame is on the screen.
class TKeyTimer
{
  public:
    virtual ~TKeyTimer() = default;
    virtual double Time(TKey key, char character) = 0;
};

// Hands the key to the search box; the frame is there once the window has painted.
class TOffscreenKeys : public TKeyTimer
{
  public:
    explicit TOffscreenKeys(TEdit& edit) : FEdit(edit) {}

    double Time(TKey key, char character) override
    {
        QElapsedTimer timer;
        timer.start();
        if (key == TKey::Character)
            QTest::keyClick(&FEdit, character);
        else if (key == TKey::SelectAll)
            QTest::keyClick(&FEdit, 'a', Qt::ControlModifier);
        else
            QTest::keyClick(&FEdit, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        return double(timer.nsecsElapsed()) / 1e6;
    }

  private:
    TEdit& FEdit;
};

#if defined(TAVRO_BENCH_X11)
double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Sends the key through the X server and watches the window's damage on a connection of its
// own, running the window's events meanwhile; the frame is there at the last damage before
// the quiet time.
class TXKeys : public TKeyTimer
{
  public:
    static std::unique_ptr<TXKeys> Open(WId window)
    {
        Display* display = XOpenDisplay(nullptr);
        int event = 0;
        int error = 0;
        if (!display || !XDamageQueryExtension(display, &event, &error)) {
            if (display)
                XCloseDisplay(display);
            return nullptr;
        }
        return std::unique_ptr<TXKeys>(new TXKeys(display, Window(window), event));
    }
    ~TXKeys() override { XCloseDisplay(FDisplay); }

    double Time(TKey key, char character) override
    {
        Drain();
        const double sent = NowMs();
        if (key == TKey::Character)
            Press(character == ' ' ? XK_space : KeySym(static_cast<unsigned char>(character)), false);
        else if (key == TKey::SelectAll)
            Press(XK_a, true);
        else
            Press(XK_BackSpace, false);
        double last = -1;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            while (XPending(FDisplay)) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type == FDamageEvent + XDamageNotify) {
                    last = NowMs();
                    XDamageSubtract(FDisplay, FDamage, None, None);
                }
            }
            const double now = NowMs();
            if ((last >= 0 && now - last >= FQuiet) || now - sent >= Timeout)
                break;
            pollfd waiting{ConnectionNumber(FDisplay), POLLIN, 0};
            poll(&waiting, 1, 1);
        }
        return last >= 0 ? last - sent : Timeout;
    }

  private:
    static constexpr double Timeout = 5000;

    TXKeys(Display* display, Window window, int damageEvent)
        : FDisplay(display), FDamageEvent(damageEvent),
          FDamage(XDamageCreate(display, window, XDamageReportRawRectangles))
    {
        if (const char* quiet = std::getenv("QUIET"))
            FQuiet = std::atof(quiet);
        XSync(FDisplay, False);
    }

    void Drain()
    {
        QCoreApplication::processEvents();
        XSync(FDisplay, False);
        while (XPending(FDisplay)) {
            XEvent event;
            XNextEvent(FDisplay, &event);
        }
        XDamageSubtract(FDisplay, FDamage, None, None);
        XSync(FDisplay, False);
    }

    void Press(KeySym symbol, bool control)
    {
        const KeyCode code = XKeysymToKeycode(FDisplay, symbol);
        const KeyCode shift = XKeysymToKeycode(FDisplay, XK_Shift_L);
        const KeyCode ctrl = XKeysymToKeycode(FDisplay, XK_Control_L);
        const bool shifted = XkbKeycodeToKeysym(FDisplay, code, 0, 0) != symbol &&
                             XkbKeycodeToKeysym(FDisplay, code, 0, 1) == symbol;
        if (control)
            XTestFakeKeyEvent(FDisplay, ctrl, True, 0);
        if (shifted)
            XTestFakeKeyEvent(FDisplay, shift, True, 0);
        XTestFakeKeyEvent(FDisplay, code, True, 0);
        XTestFakeKeyEvent(FDisplay, code, False, 0);
        if (shifted)
            XTestFakeKeyEvent(FDisplay, shift, False, 0);
        if (control)
            XTestFakeKeyEvent(FDisplay, ctrl, False, 0);
        XFlush(FDisplay);
    }

    Display* FDisplay;
    int FDamageEvent;
    Damage FDamage;
    double FQuiet = 120;
};
#endif

std::unique_ptr<TKeyTimer> KeyTimer(TForm1& form)
{
#if defined(TAVRO_BENCH_X11)
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        if (std::unique_ptr<TXKeys> keys = TXKeys::Open(form.winId()))
            return keys;
        std::fprintf(stderr, "no X display with the damage extension: keys are handed to the box\n");
    }
#endif
    return std::make_unique<TOffscreenKeys>(*SearchBox(form));
}

struct TTimedKey {
    double Ms = 0;
    std::string Name; // the key and its query
};

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::size_t(share * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);

    auto form = std::make_unique<TForm1>();
    form->resize(1200, 850);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return 1;
    SearchBox(*form)->setFocus();
    std::unique_ptr<TKeyTimer> keys = KeyTimer(*form);

    std::vector<TTimedKey> timed;
    const auto time = [&](TKey key, char character, const std::string& name) {
        timed.push_back({keys->Time(key, character), name});
        if (timed.back().Ms > 16)
            std::printf("%8.1f ms  %s\n", timed.back().Ms, name.c_str());
    };
    for (const std::string& query : Queries()) {
        for (std::size_t i = 0; i < query.size(); ++i)
            time(TKey::Character, query[i], "\"" + query.substr(i, 1) + "\" of \"" + query + "\"");
        keys->Time(TKey::SelectAll, 'a');
        time(TKey::Backspace, 0, "clear of \"" + query + "\"");
        if (!SearchBox(*form)->text().isEmpty()) {
            std::fprintf(stderr, "the box was not cleared after \"%s\"\n", query.c_str());
            return 1;
        }
    }
    std::vector<double> ms;
    for (const TTimedKey& key : timed)
        ms.push_back(key.Ms);
    const auto slowest = std::max_element(timed.begin(), timed.end(),
                                          [](const TTimedKey& a, const TTimedKey& b) { return a.Ms < b.Ms; });
    std::printf("keys %zu  median %.1f ms  p90 %.1f ms  slowest %.1f ms (%s)\n", timed.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.9), slowest->Ms, slowest->Name.c_str());
    form.reset();
    return 0;
}
