#include "SimulatedBoard.h"

#include <glib/gstdio.h>
#include <umockdev.h>

#include <sys/ioctl.h>
#include <linux/ppdev.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {

constexpr const char* kDevice = "/dev/parport0";

std::string Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

// The instant a write reaches the board, in seconds since 1970 to the microsecond: what a
// benchmark holds against the instant it pressed a button (the Windows stand-in logs the same).
std::string EpochMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06ld", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    return text;
}

std::string Hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

void WriteFile(const std::string& root, const std::string& relative, const std::string& contents)
{
    const std::string path = root + "/" + relative;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0 ||
        !g_file_set_contents(path.c_str(), contents.data(), gssize(contents.size()), nullptr))
        throw std::runtime_error("cannot write " + path + " in the testbed");
}

} // namespace

SimulatedBoard::SimulatedBoard(BoardFaults faults, std::FILE* log) : faults_(std::move(faults)), log_(log) {}

SimulatedBoard::~SimulatedBoard()
{
    if (registered_)
        g_object_unref(registered_);
    if (testbed_ && handler_)
        umockdev_testbed_detach_ioctl(testbed_, kDevice, nullptr);
    if (handler_)
        g_object_unref(handler_);
    if (testbed_)
        g_object_unref(testbed_); // removes the testbed's directory
}

void SimulatedBoard::Start()
{
    testbed_ = umockdev_testbed_new();
    gchar* rootDir = umockdev_testbed_get_root_dir(testbed_);
    const std::string root = rootDir;
    g_free(rootDir);
    root_ = root;

    if (!faults_.noPort) {
        const std::string port = "proc/sys/dev/parport/parport0/";
        // base and extended base in decimal, as the kernel writes them (0x378: "888\t1912").
        WriteFile(root, port + "base-addr",
                  std::to_string(faults_.base) + "\t" + std::to_string(faults_.base + 0x400) + "\n");
        // As the kernel lists the drivers and programs registered on the port: a folder each,
        // beside the file naming the one that has it claimed.
        WriteFile(root, port + "devices/active", "none\n");
        if (faults_.claimRefused)
            WriteFile(root, port + "devices/lp/timeslice", "200\n");
        if (faults_.portBusy)
            WriteFile(root, port + "devices/ppdev0/timeslice", "200\n");
    }
    if (faults_.noPort || faults_.noNode) {
        Record("# no device node");
        return;
    }
    WriteFile(root, "dev/parport0", "");

    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(OnConnected), this);
    // Not emitted by every version of the testbed (0.17 never does): a holder that has gone is
    // also found when the next program claims the port.
    g_signal_connect(handler_, "client-vanished", G_CALLBACK(OnVanished), this);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, kDevice, handler_, &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the simulated port: " + message);
    }
}

void SimulatedBoard::SetListener(Listener listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

BoardState SimulatedBoard::State() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void SimulatedBoard::ProgramEnded(const std::string& how)
{
    std::lock_guard lock(mutex_);
    state_.ended = how;
    Record(how);
}

// Called with the mutex held.
void SimulatedBoard::Record(const std::string& line)
{
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
    if (listener_)
        listener_(state_, line);
}

int SimulatedBoard::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self)
{
    static_cast<SimulatedBoard*>(self)->Answer(client);
    return TRUE;
}

void SimulatedBoard::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, void* self)
{
    auto* board = static_cast<SimulatedBoard*>(self);
    std::lock_guard lock(board->mutex_);
    board->Record("open");
}

void SimulatedBoard::OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self)
{
    auto* board = static_cast<SimulatedBoard*>(self);
    std::lock_guard lock(board->mutex_);
    // Closing the device releases the claim and the registration alike.
    if (board->claimedBy_ == client)
        board->claimedBy_ = nullptr;
    if (board->registered_ == client)
        board->Unregister();
    board->state_.claimed = board->claimedBy_ != nullptr;
    board->Record("close");
}

// Called with the mutex held.
bool SimulatedBoard::HeldByAnother(UMockdevIoctlClient* client)
{
    // A program that closed the device without the testbed telling is found gone here, when the
    // next one asks for the port: the registration holds a reference, so its connection can
    // still be asked.
    if (registered_ && !umockdev_ioctl_client_get_connected(registered_)) {
        if (claimedBy_ == registered_)
            claimedBy_ = nullptr;
        Unregister();
    }
    return registered_ && registered_ != client;
}

// Called with the mutex held.
void SimulatedBoard::Unregister()
{
    g_object_unref(registered_);
    registered_ = nullptr;
    ListRegistered(false);
}

// Called with the mutex held.
void SimulatedBoard::ListRegistered(bool listed)
{
    // A program that the port-busy fault stands for stays listed.
    if (faults_.portBusy)
        return;
    const std::string folder = root_ + "/proc/sys/dev/parport/parport0/devices/ppdev0";
    if (listed)
        WriteFile(root_, "proc/sys/dev/parport/parport0/devices/ppdev0/timeslice", "200\n");
    else {
        g_remove((folder + "/timeslice").c_str());
        g_rmdir(folder.c_str());
    }
}

void SimulatedBoard::Answer(UMockdevIoctlClient* client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    if (request == PPWDATA) {
        AnswerWrite(client);
        return;
    }
    if (request == PPRDATA) {
        AnswerRead(client);
        return;
    }
    std::lock_guard lock(mutex_);
    switch (request) {
    case PPEXCL:
        Record("exclusive");
        umockdev_ioctl_client_complete(client, 0, 0);
        break;
    case PPCLAIM:
        if (faults_.claimRefused || faults_.portBusy || HeldByAnother(client)) {
            // The exclusive registration fails, as when anyone else is registered on the port.
            Record("claim-refused ENXIO");
            umockdev_ioctl_client_complete(client, -1, ENXIO);
        } else if (faults_.goneBetween && faults_.GoneAt(requests_ + 1)) {
            // An opening while the port is away is the attempt of that press.
            ++requests_;
            Record("claim-refused " + std::to_string(requests_) + " ENODEV");
            umockdev_ioctl_client_complete(client, -1, ENODEV);
        } else {
            if (!registered_) {
                registered_ = static_cast<UMockdevIoctlClient*>(g_object_ref(client));
                ListRegistered(true);
            }
            claimedBy_ = client;
            state_.claimed = true;
            Record("claim");
            umockdev_ioctl_client_complete(client, 0, 0);
        }
        break;
    case PPRELEASE:
        if (claimedBy_ == client)
            claimedBy_ = nullptr;
        state_.claimed = claimedBy_ != nullptr;
        Record("release");
        umockdev_ioctl_client_complete(client, 0, 0);
        break;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "unknown-request 0x%lX", request);
        Record(text);
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
    }
    }
}

bool SimulatedBoard::HoldBackSlowWrite(UMockdevIoctlClient* client)
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.slowWrite || slowWriteHeld_ || requests_ + 1 != *faults_.slowWrite)
            return false;
        slowWriteHeld_ = true;
    }
    struct Held {
        SimulatedBoard* board;
        UMockdevIoctlClient* client;
    };
    auto* held = new Held{this, static_cast<UMockdevIoctlClient*>(g_object_ref(client))};
    g_timeout_add(
        1000,
        [](gpointer data) -> gboolean {
            auto* held = static_cast<Held*>(data);
            held->board->AnswerWrite(held->client);
            g_object_unref(held->client);
            delete held;
            return G_SOURCE_REMOVE;
        },
        held);
    return true;
}

// The byte the program's PPWDATA or PPRDATA points at, as the emulation hands it over; a pointer
// it cannot follow is answered EFAULT, as the kernel would, and gives nothing.
static UMockdevIoctlData* ResolveDataByte(UMockdevIoctlClient* client)
{
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, 1, &error);
    if (!data) {
        g_clear_error(&error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
    }
    return data;
}

void SimulatedBoard::AnswerWrite(UMockdevIoctlClient* client)
{
    if (HoldBackSlowWrite(client))
        return;
    // Taken before the byte is fetched from the program (a round trip of the emulation), so that
    // the time is when the write reached the port, not what the emulation adds after it.
    const std::string arrived = EpochMicros();
    UMockdevIoctlData* data = ResolveDataByte(client);
    if (!data)
        return;
    // Both the resolved data and the copy of the program's bytes that retrieve hands over are
    // ours to free: the board answers thousands of writes in a long demo.
    guint8* bytes = nullptr;
    gint length = 0;
    umockdev_ioctl_data_retrieve(data, &bytes, &length);
    const std::uint8_t byte = length > 0 ? bytes[0] : 0;
    g_free(bytes);
    umockdev_ioctl_data_unref(data);

    std::lock_guard lock(mutex_);
    const int number = ++requests_;
    LetTheOtherWriterIn(number);
    readBackPending_ = true;
    int failure = 0;
    if (claimedBy_ != client)
        failure = EINVAL; // as the kernel answers a write to a port not claimed
    else if (faults_.GoneAt(number))
        failure = ENODEV;
    else if (faults_.failingWrites.count(number))
        failure = EIO;
    const std::string time = Now();
    if (failure != 0) {
        Record("refused " + std::to_string(number) + " " + Hex(byte) + " " + time + " " + strerrorname_np(failure));
        umockdev_ioctl_client_complete(client, -1, failure);
        return;
    }
    if (faults_.DeafAt(number)) {
        // The call succeeds, as the kernel's does on a port that has lost its driver.
        Record("deaf " + std::to_string(number) + " " + Hex(byte) + " " + time);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    state_.writes++;
    Latch(byte, time);
    std::string line = "write " + std::to_string(number) + " " + Hex(byte) + " " + time + " at " + arrived;
    if (faults_.wiring) {
        std::string relays;
        for (int n = 0; n < 8; ++n)
            if (state_.relays & (1 << n))
                relays += " RL" + std::to_string(n + 1);
        line += " relays" + (relays.empty() ? std::string(" none") : relays);
    }
    Record(line);
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Called with the mutex held.
void SimulatedBoard::Latch(std::uint8_t byte, const std::string& time)
{
    state_.latch = byte;
    state_.relays = faults_.RelaysFor(byte);
    state_.lastWriteTime = time;
}

// Called with the mutex held.
void SimulatedBoard::LetTheOtherWriterIn(int number)
{
    if (!faults_.otherWriter || otherWriterDone_ || number < faults_.otherWriter->first || faults_.empty)
        return;
    otherWriterDone_ = true;
    const std::string time = Now();
    Latch(faults_.otherWriter->second, time);
    Record("other-writer " + Hex(faults_.otherWriter->second) + " " + time);
}

void SimulatedBoard::AnswerRead(UMockdevIoctlClient* client)
{
    UMockdevIoctlData* data = ResolveDataByte(client);
    if (!data)
        return;
    std::uint8_t byte;
    int failure = 0;
    {
        std::lock_guard lock(mutex_);
        // A read right after a write reads that write back; any later one, before the next write,
        // sees what another program put there meanwhile.
        if (!readBackPending_)
            LetTheOtherWriterIn(requests_ + 1);
        readBackPending_ = false;
        if (claimedBy_ != client)
            failure = EINVAL;
        byte = faults_.empty ? 0xFF : state_.latch.value_or(0);
    }
    if (failure == 0)
        umockdev_ioctl_data_update(data, 0, &byte, 1);
    umockdev_ioctl_data_unref(data);
    umockdev_ioctl_client_complete(client, failure ? -1 : 0, failure);
}
