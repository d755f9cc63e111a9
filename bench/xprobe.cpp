// xprobe: starts one program on the simulated board and measures it from outside, as the X
// server and the board see it. One start per call; the harness (bench/run.sh) calls it in turns.
//
//   xprobe --name NAME --run N --log BOARD_LOG --stamp STAMP_FILE --out RAW_FILE
//          --at X,Y [--at X,Y]... [--stop-at X,Y]... [--clicks N] [--rss-at N[,N]...] [--unmanaged]
//          -- COMMAND...
//
// COMMAND must run the program through bench-stamp-exec (which notes the exec instant and the
// pid in STAMP_FILE) on the board whose log is BOARD_LOG. Measured, appended to RAW_FILE:
//   start:  exec -> MapNotify of its first top-level window, exec -> the first complete frame
//           (the DAMAGE extension's reports cover the whole window), the main thread's CPU time
//           until then (hardly moved by what else the machine runs), resident memory;
//   click:  for each of N clicks at the --at points in turn (client coordinates): XTest button
//           release -> the write, the X requests the program sent for the click and how many
//           uploaded images (RECORD extension), and the CPU time of its main thread (schedstat);
//   stop:   after each click, where --stop-at points are given, a press at the next of them:
//           XTest button press -> the write, with the button held until the write has landed
//           (a stop acts on the press: nothing that comes after the press is waited for);
//   rss:    resident memory (and its parts) after each --rss-at number of quick clicks, and the
//           peak.
// The write's instant is the one the board's port handler (or the Windows stand-in) notes in
// its log line, not the moment this probe notices the line: so no file watching is counted.
// The program's window is its first top-level window that maps (of its own process, where the
// window names one); --unmanaged takes override-redirect windows too, which is what Wine makes
// of a Windows program's windows where no window manager runs. The program is closed through
// WM_DELETE_WINDOW at the end.

#include "tools/CommandWords.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/record.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string name, log, stamp, out;
    int run = 0;
    int clicks = 0;
    bool unmanaged = false;
    std::vector<long> rssAt;
    std::vector<std::pair<int, int>> at, stopAt;
    std::vector<std::string> command;
};

pid_t child = 0; // the board with the program on it

[[noreturn]] void Die(const std::string& why)
{
    std::fprintf(stderr, "xprobe: %s\n", why.c_str());
    if (child > 0)
        kill(child, SIGTERM); // the board ends the program it runs
    std::exit(1);
}

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The clock of the board's and the stand-in's log lines (seconds since 1970), in milliseconds.
double EpochMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The instant a "write" line of the log notes, in EpochMs: the board's "at SECONDS.MICROS"
// field, or the Windows stand-in's fourth field; negative when the line holds neither.
double WrittenAtMs(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
        fields.push_back(word);
    auto seconds = [](const std::string& text) {
        const auto dot = text.find('.');
        if (dot == std::string::npos || text.find(':') != std::string::npos)
            return -1.0;
        return std::strtod(text.c_str(), nullptr);
    };
    for (std::size_t i = 3; i + 1 < fields.size(); ++i)
        if (fields[i] == "at")
            return seconds(fields[i + 1]) * 1e3;
    return fields.size() > 3 ? seconds(fields[3]) * 1e3 : -1;
}

void SleepMs(double ms)
{
    const timespec span{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&span, nullptr);
}

Options Parse(int argc, char** argv)
{
    Options o;
    CommandWords words(argc, argv, [](const std::string& problem) { Die(problem); });
    while (const auto word = words.NextOption()) {
        if (*word == "--unmanaged") {
            o.unmanaged = true;
            continue;
        }
        const std::string value = words.Value();
        if (*word == "--name")
            o.name = value;
        else if (*word == "--run")
            o.run = std::stoi(value);
        else if (*word == "--log")
            o.log = value;
        else if (*word == "--stamp")
            o.stamp = value;
        else if (*word == "--out")
            o.out = value;
        else if (*word == "--clicks")
            o.clicks = std::stoi(value);
        else if (*word == "--at" || *word == "--stop-at") {
            int x = 0, y = 0;
            if (std::sscanf(value.c_str(), "%d,%d", &x, &y) != 2)
                Die(*word + " wants X,Y");
            (*word == "--at" ? o.at : o.stopAt).emplace_back(x, y);
        } else if (*word == "--rss-at") {
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                o.rssAt.push_back(std::stol(item));
        } else
            Die("unknown option " + *word);
    }
    o.command = words.Rest();
    if (o.command.empty() || o.log.empty() || o.stamp.empty() || o.out.empty() || o.at.empty())
        Die("usage: xprobe --name N --run N --log F --stamp F --out F --at X,Y [--clicks N] [--rss-at N,...] -- CMD");
    return o;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A field of /proc/PID/status, in kB.
long StatusKb(int pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// CPU time of the main thread, in nanoseconds.
long long MainThreadCpuNs(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

int StampedPid(const std::string& path)
{
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid;
}

// Follows the board's log: each new "write" line is one byte on the port.
class BoardLog {
public:
    explicit BoardLog(const std::string& path) : path_(path)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_MODIFY) < 0)
            Die("cannot watch " + path);
    }

    // Waits up to `timeoutMs` for `count` more writes; returns the instant the last one reached
    // the port as its line notes it (EpochMs), or a negative number.
    double WaitWrites(int count, double timeoutMs)
    {
        const double end = NowMs() + timeoutMs;
        for (;;) {
            Scan();
            if (pending_ >= count) {
                pending_ -= count;
                return seenAt_;
            }
            const double left = end - NowMs();
            if (left <= 0)
                return -1;
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, int(left) + 1);
            char buffer[4096];
            while (read(fd_, buffer, sizeof buffer) > 0) {
            }
        }
    }

    void Forget()
    {
        Scan();
        pending_ = 0;
    }

private:
    void Scan()
    {
        std::ifstream in(path_);
        in.seekg(offset_);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof())
                break; // a line still being written
            offset_ += long(line.size()) + 1;
            if (line.rfind("write ", 0) == 0) {
                ++pending_;
                seenAt_ = WrittenAtMs(line);
                if (seenAt_ < 0)
                    Die("a write line without its instant: " + line);
            }
        }
    }

    std::string path_;
    int fd_ = -1;
    long offset_ = 0;
    int pending_ = 0;
    double seenAt_ = 0;
};

// Counts the requests of one client through the RECORD extension.
struct RequestCount {
    long requests = 0;
    long images = 0;
    int shmOpcode = -1;
    std::map<int, long> byOpcode;
};

void OnRecorded(XPointer closure, XRecordInterceptData* data)
{
    auto* count = reinterpret_cast<RequestCount*>(closure);
    if (data->category == XRecordFromClient && data->data_len > 0) {
        const int major = data->data[0];
        const int minor = data->data[1];
        ++count->requests;
        // PutImage, or MIT-SHM's ShmPutImage: a client-side picture sent to the server.
        if (major == 72 || (major == count->shmOpcode && minor == 3))
            ++count->images;
        ++count->byOpcode[major >= 128 ? major * 256 + minor : major];
    }
    XRecordFreeData(data);
}

// Tracks which pixels of a window the client has painted since it was mapped.
class Coverage {
public:
    void Reset(int w, int h)
    {
        w_ = w;
        h_ = h;
        painted_.assign(std::size_t(w) * h, false);
        count_ = 0;
    }
    void Add(int x, int y, int w, int h)
    {
        for (int row = std::max(0, y); row < std::min(h_, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(w_, x + w); ++col) {
                auto cell = painted_[std::size_t(row) * w_ + col];
                if (!cell) {
                    cell = true;
                    ++count_;
                }
            }
    }
    bool Complete() const { return w_ > 0 && count_ == long(w_) * h_; }

private:
    int w_ = 0, h_ = 0;
    long count_ = 0;
    std::vector<bool> painted_;
};

int damageOpcode = -1;

// Windows come and go while a program starts: a window may be gone before it is watched, or be
// one that takes no drawing (Wine makes input-only ones), and then its damage object is none.
// Such errors of watching are ignored;
// any other ends the probe, as Xlib's own handler would.
int OnXError(Display* dpy, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->request_code == damageOpcode)
        return 0;
    char text[256];
    XGetErrorText(dpy, error->error_code, text, sizeof text);
    Die(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) + ")");
}

// False only where the window names a process other than `pid` (another Wine process, say).
bool OfProcess(Display* dpy, Window window, int pid)
{
    const Atom property = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = true;
    if (XGetWindowProperty(dpy, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 32 && items == 1 && pid > 0)
        ours = int(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data)
        XFree(data);
    return ours;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = Parse(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    Display* recordDpy = XOpenDisplay(nullptr);
    if (!dpy || !recordDpy)
        Die("no X display");
    int event = 0, error = 0, major = 0, minor = 0, damageEvent = 0, damageError = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor))
        Die("the X server has no XTEST");
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError))
        Die("the X server has no DAMAGE");
    if (!XRecordQueryVersion(dpy, &major, &minor))
        Die("the X server has no RECORD");
    int damageFirstEvent = 0, damageFirstError = 0;
    XQueryExtension(dpy, "DAMAGE", &damageOpcode, &damageFirstEvent, &damageFirstError);
    XSetErrorHandler(OnXError);
    RequestCount count;
    int shmEvent = 0, shmError = 0;
    XQueryExtension(dpy, "MIT-SHM", &count.shmOpcode, &shmEvent, &shmError);

    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    std::fclose(std::fopen(o.log.c_str(), "w"));
    std::remove(o.stamp.c_str());
    BoardLog log(o.log);

    child = fork();
    if (child == 0) {
        setenv("BENCH_STAMP", o.stamp.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& word : o.command)
            args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    // ---- start: map and first complete frame
    Window window = 0;
    int width = 0, height = 0;
    double mapAt = -1, frameAt = -1;
    long long frameCpuNs = -1;
    std::map<Window, Damage> damages;
    Coverage coverage;
    const int xfd = ConnectionNumber(dpy);
    const double startDeadline = NowMs() + 20000;
    while (frameAt < 0) {
        if (NowMs() > startDeadline)
            Die(o.name + ": no complete frame within 20 s");
        if (!XPending(dpy)) {
            pollfd p{xfd, POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root &&
            (o.unmanaged || !e.xcreatewindow.override_redirect)) {
            // Watched from creation, so that no painting after the map is missed.
            damages[e.xcreatewindow.window] =
                XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportRawRectangles);
        } else if (e.type == MapNotify && !window && damages.count(e.xmap.window) &&
                   OfProcess(dpy, e.xmap.window, StampedPid(o.stamp))) {
            mapAt = NowMs();
            window = e.xmap.window;
            XWindowAttributes attributes;
            XGetWindowAttributes(dpy, window, &attributes);
            width = attributes.width;
            height = attributes.height;
            coverage.Reset(width, height);
        } else if (e.type == ConfigureNotify && e.xconfigure.window == window && window) {
            if (e.xconfigure.width != width || e.xconfigure.height != height) {
                width = e.xconfigure.width;
                height = e.xconfigure.height;
                coverage.Reset(width, height);
            }
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (window && d.drawable == window) {
                coverage.Add(d.area.x, d.area.y, d.area.width, d.area.height);
                if (coverage.Complete()) {
                    frameAt = NowMs();
                    frameCpuNs = MainThreadCpuNs(StampedPid(o.stamp));
                }
            }
        }
    }
    std::istringstream stamp(ReadFile(o.stamp));
    int pid = 0;
    long long execNs = 0;
    if (!(stamp >> pid >> execNs))
        Die("no exec stamp in " + o.stamp);
    const double execAt = execNs / 1e6;
    XSelectInput(dpy, root, NoEventMask);
    for (auto& [w, damage] : damages)
        XDamageDestroy(dpy, damage);
    XSync(dpy, False);

    // The start is over when the relays are off and the window has been quiet for a moment.
    if (log.WaitWrites(1, 5000) < 0)
        Die(o.name + ": no all-off write at start");
    SleepMs(300);
    const long rssStart = StatusKb(pid, "VmRSS:");
    FILE* out = std::fopen(o.out.c_str(), "a");
    if (!out)
        Die("cannot write " + o.out);
    std::fprintf(out, "start %s %d map_ms %.2f frame_ms %.2f frame_cpu_ms %.2f rss_kb %ld\n", o.name.c_str(), o.run,
                 mapAt - execAt, frameAt - execAt, frameCpuNs / 1e6, rssStart);

    int rootX = 0, rootY = 0;
    Window unused;
    XTranslateCoordinates(dpy, window, root, 0, 0, &rootX, &rootY, &unused);
    const int screen = DefaultScreen(dpy);
    auto moveTo = [&](int i, const std::vector<std::pair<int, int>>& points) {
        const auto [x, y] = points[std::size_t(i) % points.size()];
        XTestFakeMotionEvent(dpy, screen, rootX + x, rootY + y, CurrentTime);
        XFlush(dpy);
    };

    // ---- clicks: latency, requests, main-thread CPU
    XRecordRange* range = XRecordAllocRange();
    range->core_requests = {1, 127};
    range->ext_requests = {{128, 255}, {0, 255}};
    XRecordClientSpec client = window; // any resource of the client names it
    XRecordContext context = XRecordCreateContext(dpy, 0, &client, 1, &range, 1);
    XFree(range);
    XSync(dpy, False);
    if (!context || !XRecordEnableContextAsync(recordDpy, context, OnRecorded, reinterpret_cast<XPointer>(&count)))
        Die("cannot record the program's requests");
    auto drain = [&] {
        XSync(dpy, False);
        SleepMs(5);
        XRecordProcessReplies(recordDpy);
    };
    std::vector<double> latencies;
    std::map<int, long> opcodes;
    for (int i = 0; i < o.clicks; ++i) {
        moveTo(i, o.at);
        SleepMs(30);
        drain();
        count.requests = count.images = 0;
        count.byOpcode.clear();
        const long long cpuBefore = MainThreadCpuNs(pid);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        SleepMs(20);
        log.Forget();
        // The clock is read before the request leaves: read after the flush, a probe preempted in
        // between would read it after the write had landed and report less than it took (even
        // less than nothing under load). Before, the same preemption can only count against the
        // program measured.
        const double releasedAt = EpochMs();
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        const double writtenAt = log.WaitWrites(1, 2000);
        if (writtenAt < 0)
            Die(o.name + ": a click wrote nothing");
        SleepMs(40);
        drain();
        const long long cpu = MainThreadCpuNs(pid) - cpuBefore;
        latencies.push_back(writtenAt - releasedAt);
        for (auto [op, n] : count.byOpcode)
            opcodes[op] += n;
        std::fprintf(out, "click %s %d latency_ms %.3f requests %ld images %ld cpu_us %.1f\n", o.name.c_str(), o.run,
                     writtenAt - releasedAt, count.requests, count.images, cpu / 1e3);
        if (o.stopAt.empty())
            continue;
        moveTo(i, o.stopAt);
        SleepMs(30);
        log.Forget();
        const double pressedAt = EpochMs(); // before the request leaves, as for the click
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        const double stoppedAt = log.WaitWrites(1, 2000);
        if (stoppedAt < 0)
            Die(o.name + ": a stop's press wrote nothing");
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        SleepMs(40);
        drain();
        std::fprintf(out, "stop %s %d stop_ms %.3f\n", o.name.c_str(), o.run, stoppedAt - pressedAt);
    }
    XRecordDisableContext(dpy, context);
    XSync(dpy, False);
    XRecordProcessReplies(recordDpy);
    XRecordFreeContext(dpy, context);
    if (o.clicks > 0) {
        std::string histogram;
        for (auto [op, n] : opcodes)
            histogram += " " + (op >= 256 ? std::to_string(op / 256) + "." + std::to_string(op % 256)
                                          : std::to_string(op)) +
                         ":" + std::to_string(n);
        std::fprintf(out, "opcodes %s %d%s\n", o.name.c_str(), o.run, histogram.c_str());
    }

    // ---- memory over many quick clicks, each paced by the program's painting: the press is
    // released once the pressed button has been drawn, and the next click waits for the
    // drawing after the write, so that every click costs what an operator's click costs.
    const Damage painted = XDamageCreate(dpy, window, XDamageReportNonEmpty);
    auto waitPainted = [&](double timeoutMs) {
        const double end = NowMs() + timeoutMs;
        for (;;) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type == damageEvent + XDamageNotify) {
                    XDamageSubtract(dpy, painted, None, None);
                    return;
                }
            }
            const double left = end - NowMs();
            if (left <= 0)
                return;
            pollfd p{xfd, POLLIN, 0};
            poll(&p, 1, int(left) + 1);
        }
    };
    XDamageSubtract(dpy, painted, None, None);
    XSync(dpy, False);
    long done = 0;
    const double rssStartedAt = NowMs();
    for (long target : o.rssAt) {
        for (; done < target; ++done) {
            moveTo(int(done), o.at);
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XFlush(dpy);
            waitPainted(50);
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XFlush(dpy);
            if (log.WaitWrites(1, 10000) < 0)
                Die(o.name + ": a quick click wrote nothing");
            waitPainted(50);
        }
        // Resident memory, and what it is: the program's own (heap, stacks), pages of files it
        // maps (libraries, fonts), and shared memory (the window's image shared with the server).
        std::fprintf(out, "rss %s %d clicks %ld rss_kb %ld anon_kb %ld file_kb %ld shmem_kb %ld seconds %.1f\n",
                     o.name.c_str(), o.run, done, StatusKb(pid, "VmRSS:"), StatusKb(pid, "RssAnon:"),
                     StatusKb(pid, "RssFile:"), StatusKb(pid, "RssShmem:"), (NowMs() - rssStartedAt) / 1e3);
        std::fflush(out);
    }
    std::fprintf(out, "peak %s %d hwm_kb %ld\n", o.name.c_str(), o.run, StatusKb(pid, "VmHWM:"));
    std::fclose(out);

    // ---- close as the window system does
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &close);
    XSync(dpy, False);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        SleepMs(50);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    if (!latencies.empty())
        std::printf("%s run %d: map %.1f ms, frame %.1f ms, click p50 %.2f ms\n", o.name.c_str(), o.run,
                    mapAt - execAt, frameAt - execAt, Percentile(latencies, 0.5));
    else
        std::printf("%s run %d: map %.1f ms, frame %.1f ms\n", o.name.c_str(), o.run, mapAt - execAt,
                    frameAt - execAt);
    return 0;
}
