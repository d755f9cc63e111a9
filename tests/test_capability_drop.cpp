// Giving up the capabilities reaches every thread of the process, also the ones that were
// started before (as the toolkit's are when the port is opened). Run in a process of its own:
// what it drops does not come back.

#include "relay/linux/SystemCalls.h"

#include <QTest>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

namespace {

// The "CapXxx:" lines of every thread's status, as "tid CapEff: 0000..." lines.
std::vector<std::string> CapabilityLines()
{
    std::vector<std::string> lines;
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = tasks ? readdir(tasks) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("CapInh:", 0) == 0 || line.rfind("CapPrm:", 0) == 0 || line.rfind("CapEff:", 0) == 0 ||
                line.rfind("CapAmb:", 0) == 0)
                lines.push_back(std::string(entry->d_name) + " " + line);
    }
    if (tasks)
        closedir(tasks);
    return lines;
}

} // namespace

class CapabilityDropTest : public QObject {
    Q_OBJECT

private slots:
    void everyThreadKeepsNone()
    {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        const int result = LinuxSystemCalls().DropCapabilities();
        const auto lines = CapabilityLines();
        stop = true;
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(result, 0);
        QVERIFY(lines.size() >= 5 * 4);
        for (const std::string& line : lines)
            QVERIFY2(line.substr(line.size() - 16) == "0000000000000000", line.c_str());
    }
};

QTEST_GUILESS_MAIN(CapabilityDropTest)
#include "test_capability_drop.moc"
