// bench-table: reads the raw figures bench/run.sh collected and prints the side-by-side table,
// the console first, with its ratios to each other program, and then the targets, each "ok" or
// "over". It never fails for a target: the figures of a shared machine inform, they do not gate.
//
//   bench-table RAW_FILE [--targets linux|windows]
//
// The programs are those the raw file's "# programs" line names, the console first. A ratio is
// paired where the figure is measured at every start: the console's figure over the other
// program's in the same round, the median (min-max) over the rounds, so that a noisy moment
// that slows one round moves both of its figures.
//
// Programs measured under a load carry it in their name ("console@cpu", "bare-xlib@xstarved"):
// they are left out of the main table and shown after it, the console beside the bare Xlib
// window under the same load, with the load average the raw file noted before and after.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<double>;

struct Figures {
    std::map<std::string, Samples> pooled;                // "map_ms", "latency_ms", "rss_1000", ...
    std::map<std::string, std::map<int, Samples>> perRun; // the same, round by round
};

double At(Samples values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string Spread(const Samples& values, int decimals)
{
    const std::string f = "%." + std::to_string(decimals) + "f";
    if (values.size() < 2)
        return Format(f.c_str(), At(values, 0.5));
    return Format((f + " (" + f + "-" + f + ")").c_str(), At(values, 0.5), At(values, 0), At(values, 1));
}

struct Row {
    std::string label;
    std::string key;
    double p;    // the percentile over every sample
    bool range;  // median with min-max over the starts
    bool paired; // one figure per round: ratios are paired
    int decimals;
};

// A click's and a stop's time to the port: in the idle table and under each load alike.
const std::vector<Row> kLatencyRows = {
        {"click -> port, p50 (ms)", "latency_ms", 0.5, false, true, 2},
        {"click -> port, p99 (ms)", "latency_ms", 0.99, false, false, 2},
        {"click -> port, max (ms)", "latency_ms", 1.0, false, false, 2},
        {"stop press -> port, p50 (ms)", "stop_ms", 0.5, false, true, 2},
        {"stop press -> port, p99 (ms)", "stop_ms", 0.99, false, false, 2},
        {"stop press -> port, max (ms)", "stop_ms", 1.0, false, false, 2},
};

struct Table {
    std::vector<std::string> names;
    std::map<std::string, Figures> programs;
    std::map<std::string, std::vector<std::string>> loads; // part -> "begin 1m 5m 15m", ...

    const Samples* Pooled(const std::string& name, const std::string& key) const
    {
        const auto program = programs.find(name);
        if (program == programs.end())
            return nullptr;
        const auto found = program->second.pooled.find(key);
        return found == program->second.pooled.end() || found->second.empty() ? nullptr : &found->second;
    }

    // The program's figure for `row` in each round (the median of the round's samples).
    std::map<int, double> Rounds(const std::string& name, const Row& row) const
    {
        std::map<int, double> rounds;
        const auto program = programs.find(name);
        if (program == programs.end())
            return rounds;
        const auto found = program->second.perRun.find(row.key);
        if (found == program->second.perRun.end())
            return rounds;
        for (const auto& [run, values] : found->second)
            if (run > 0 && !values.empty())
                rounds[run] = At(values, row.p);
        return rounds;
    }

    // The console's ratio to `other` for `row`: the paired ratios' median and min-max, or the
    // ratio of the two figures.
    std::optional<Samples> Ratios(const std::string& other, const Row& row) const
    {
        return Ratios(names[0], other, row);
    }

    std::optional<Samples> Ratios(const std::string& name, const std::string& other, const Row& row) const
    {
        if (row.paired) {
            const auto mine = Rounds(name, row);
            const auto theirs = Rounds(other, row);
            Samples ratios;
            for (const auto& [run, value] : mine) {
                const auto found = theirs.find(run);
                if (found != theirs.end() && found->second > 0)
                    ratios.push_back(value / found->second);
            }
            if (!ratios.empty())
                return ratios;
        }
        const Samples* a = Pooled(name, row.key);
        const Samples* b = Pooled(other, row.key);
        if (!a || !b || At(*b, row.p) <= 0)
            return std::nullopt;
        return Samples{At(*a, row.p) / At(*b, row.p)};
    }
};

void Read(std::istream& in, Table& table)
{
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        if (line.rfind("load ", 0) == 0) {
            std::string part, rest;
            words >> kind >> part;
            std::getline(words, rest);
            table.loads[part].push_back(rest.empty() ? rest : rest.substr(1));
            continue;
        }
        if (line.rfind("# programs ", 0) == 0) {
            words >> kind >> kind;
            while (words >> name)
                table.names.push_back(name);
            continue;
        }
        int run = 0;
        if (!(words >> kind >> name >> run))
            continue;
        Figures& f = table.programs[name];
        auto add = [&](const std::string& key, double value) {
            f.pooled[key].push_back(value);
            f.perRun[key][run].push_back(value);
        };
        if (kind == "rss") {
            std::string key;
            double clicks = 0, rss = 0;
            words >> key >> clicks >> key >> rss;
            add("rss_" + std::to_string(long(clicks)), rss / 1024);
            continue;
        }
        // The memory runs start once more, out of the rounds: their start is no start of the table's.
        if (kind == "opcodes" || (kind == "start" && run == 0))
            continue;
        std::string key;
        double value = 0;
        while (words >> key >> value) {
            if (key.size() > 3 && key.compare(key.size() - 3, 3, "_kb") == 0)
                add((kind == "peak" ? "peak" : kind + "_rss") + std::string("_mb"), value / 1024);
            else
                add(key, value);
        }
    }
}

struct Target {
    std::string what;
    std::optional<double> figure; // none: not measured in this run
    double limit;
    std::string unit; // "x" for a ratio
};

void PrintTargets(const std::vector<Target>& targets)
{
    std::printf("\nTargets (a figure over its target is reported, never fails):\n");
    for (const Target& t : targets) {
        if (!t.figure) {
            std::printf("  %-52s not measured in this run\n", t.what.c_str());
            continue;
        }
        const std::string figure = t.unit == "x" ? Format("%.2fx", *t.figure) : Format("%.1f MB", *t.figure);
        const std::string limit = t.unit == "x" ? Format("<= %.2fx", t.limit) : Format("<= %.1f MB", t.limit);
        std::printf("  %-52s %-9s %-10s %s\n", t.what.c_str(), figure.c_str(), limit.c_str(),
                    *t.figure <= t.limit ? "ok" : "over");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string targetSet;
    if (argc == 4 && std::strcmp(argv[2], "--targets") == 0)
        targetSet = argv[3];
    if (argc != 2 && targetSet.empty()) {
        std::fprintf(stderr, "usage: bench-table RAW_FILE [--targets linux|windows]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "bench-table: cannot read %s\n", argv[1]);
        return 1;
    }
    Table table;
    Read(in, table);
    if (table.names.empty())
        for (const auto& [name, figures] : table.programs)
            table.names.push_back(name);
    const auto console = std::find(table.names.begin(), table.names.end(), "console");
    if (console != table.names.end())
        std::rotate(table.names.begin(), console, console + 1);
    if (table.names.size() < 2) {
        std::fprintf(stderr, "bench-table: %s holds fewer than two programs\n", argv[1]);
        return 1;
    }

    // Under Wine a window's drawing goes through a connection of Wine's own, not the one that
    // made the window: the requests recorded for the window's client are not the click's.
    const bool requestsSeen = targetSet != "windows";
    std::vector<Row> rows = {
        {"exec -> MapNotify (ms)", "map_ms", 0.5, true, true, 1},
        {"exec -> first complete frame (ms)", "frame_ms", 0.5, true, true, 1},
        {"main-thread CPU until then (ms)", "frame_cpu_ms", 0.5, true, true, 1},
    };
    rows.insert(rows.end(), kLatencyRows.begin(), kLatencyRows.end());
    rows.insert(rows.end(), {
        {"X requests per click", "requests", 0.5, true, false, 0},
        {"  of them image uploads", "images", 0.5, true, false, 0},
        {"main-thread CPU per click (us)", "cpu_us", 0.5, false, false, 0},
        {"RSS after start (MB)", "start_rss_mb", 0.5, true, false, 1},
        {"peak RSS (MB)", "peak_mb", 0.5, true, false, 1},
    });
    if (!requestsSeen)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const Row& row) { return row.key == "requests" || row.key == "images"; }),
                   rows.end());
    std::vector<long> rssCounts;
    for (const auto& [name, figures] : table.programs)
        for (const auto& [key, values] : figures.pooled)
            if (key.rfind("rss_", 0) == 0)
                rssCounts.push_back(std::stol(key.substr(4)));
    std::sort(rssCounts.begin(), rssCounts.end());
    rssCounts.erase(std::unique(rssCounts.begin(), rssCounts.end()), rssCounts.end());
    for (long count : rssCounts)
        rows.push_back({"RSS after " + std::to_string(count) + " clicks (MB)", "rss_" + std::to_string(count), 0.5,
                        false, false, 1});

    const std::size_t columns = table.names.size();
    std::string header = "| figure (median, min-max over starts) |";
    std::string rule = "|---|";
    for (const std::string& name : table.names) {
        header += " " + name + " |";
        rule += "---|";
    }
    for (std::size_t i = 1; i < columns; ++i) {
        header += " console/" + table.names[i] + " |";
        rule += "---|";
    }
    std::printf("%s\n%s\n", header.c_str(), rule.c_str());
    for (const Row& row : rows) {
        // A figure no program has in this run (the stops under Wine) gets no row.
        if (std::none_of(table.names.begin(), table.names.end(),
                         [&](const std::string& name) { return table.Pooled(name, row.key); }))
            continue;
        std::string line = "| " + row.label + " |";
        for (const std::string& name : table.names) {
            const Samples* values = table.Pooled(name, row.key);
            std::string cell = "-";
            if (values)
                cell = row.range ? Spread(*values, row.decimals)
                                 : Format(("%." + std::to_string(row.decimals) + "f").c_str(), At(*values, row.p));
            line += " " + cell + " |";
        }
        for (std::size_t i = 1; i < columns; ++i) {
            const auto ratios = table.Ratios(table.names[i], row);
            line += " " + (ratios ? Spread(*ratios, 2) : std::string("-")) + " |";
        }
        std::printf("%s\n", line.c_str());
    }

    if (!table.loads.empty())
        std::printf("\n");
    for (const auto& [part, averages] : table.loads) {
        std::printf("load average (1, 5, 15 min), %s:", part.c_str());
        for (const std::string& at : averages)
            std::printf("  %s", at.c_str());
        std::printf("\n");
    }

    // Under each load, the console beside the bare Xlib window.
    const std::vector<Row>& loadedRows = kLatencyRows;
    for (const auto& [part, averages] : table.loads) {
        const std::string mine = "console@" + part, theirs = "bare-xlib@" + part;
        if (!table.programs.count(mine) || !table.programs.count(theirs))
            continue;
        std::printf("\n| under load: %s | console | bare-xlib | console/bare-xlib |\n|---|---|---|---|\n", part.c_str());
        for (const Row& row : loadedRows) {
            std::string line = "| " + row.label + " |";
            for (const std::string& name : {mine, theirs}) {
                const Samples* values = table.Pooled(name, row.key);
                line += " " + (values ? Format("%.2f", At(*values, row.p)) : std::string("-")) + " |";
            }
            const auto ratios = table.Ratios(mine, theirs, row);
            line += " " + (ratios ? Spread(*ratios, 2) : std::string("-")) + " |";
            std::printf("%s\n", line.c_str());
        }
    }

    auto median = [&](const std::string& other, const std::string& key) -> std::optional<double> {
        for (const Row& row : rows)
            if (row.key == key && row.p == 0.5)
                if (const auto ratios = table.Ratios(other, row))
                    return At(*ratios, 0.5);
        return std::nullopt;
    };
    // The ratio of two pooled percentiles, of any two programs (or of two figures of one).
    auto pooled = [&](const std::string& a, const std::string& keyA, const std::string& b, const std::string& keyB,
                      double p) -> std::optional<double> {
        const Samples* x = table.Pooled(a, keyA);
        const Samples* y = table.Pooled(b, keyB);
        if (!x || !y || At(*y, p) <= 0)
            return std::nullopt;
        return At(*x, p) / At(*y, p);
    };
    std::vector<Target> targets;
    if (targetSet == "linux") {
        targets.push_back({"stop press -> port p50, console/bare-xlib", median("bare-xlib", "stop_ms"), 1.2, "x"});
        targets.push_back(
            {"stop press -> port p99, console/bare-xlib", pooled("console", "stop_ms", "bare-xlib", "stop_ms", 0.99),
             1.3, "x"});
        targets.push_back({"stop p99 every core busy, console/bare-xlib",
                           pooled("console@cpu", "stop_ms", "bare-xlib@cpu", "stop_ms", 0.99), 1.5, "x"});
        targets.push_back({"console stop p50 / console click p50",
                           pooled("console", "stop_ms", "console", "latency_ms", 0.5), 1.0, "x"});
        targets.push_back({"MapNotify, console/reference", median("reference", "map_ms"), 0.8, "x"});
        targets.push_back({"first frame, console/reference", median("reference", "frame_ms"), 0.9, "x"});
        targets.push_back({"click -> port p50, console/reference", median("reference", "latency_ms"), 0.7, "x"});
        targets.push_back({"click -> port p50, console/bare-xlib", median("bare-xlib", "latency_ms"), 1.5, "x"});
        const Samples* atFew = table.Pooled("console", "rss_1000");
        const Samples* atMany = table.Pooled("console", "rss_100000");
        std::optional<double> growth;
        if (atFew && atMany)
            growth = At(*atMany, 0.5) - At(*atFew, 0.5);
        targets.push_back({"console RSS growth, 1,000 -> 100,000 clicks", growth, 2.0, "MB"});
    } else if (targetSet == "windows") {
        // No first-frame target under Wine: what is left there is Wine's cost per child window,
        // which is not Windows' cost (docs/performance.md).
        targets.push_back({"click -> write p50, console/bare-win32", median("bare-win32", "latency_ms"), 1.1, "x"});
    }
    if (!targets.empty())
        PrintTargets(targets);
    return 0;
}
