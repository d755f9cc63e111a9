// bench-table: reads the raw figures bench/run.sh collected and prints the side-by-side table,
// with the console's ratio to the bare Qt window and to the bare Xlib window.
//
//   bench-table RAW_FILE [CONSOLE QT XLIB]

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<double>;

struct Figures {
    std::map<std::string, Samples> byKey; // "map_ms", "latency_ms", "rss_1000", ...
};

double At(Samples values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

std::string Cell(const Samples* values, bool range, int decimals)
{
    if (!values || values->empty())
        return "-";
    char text[64];
    if (range && values->size() > 1)
        std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, At(*values, 0.5), decimals, At(*values, 0),
                      decimals, At(*values, 1));
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, At(*values, 0.5));
    return text;
}

std::string Ratio(double a, double b)
{
    if (b <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: bench-table RAW_FILE [CONSOLE QT XLIB]\n");
        return 2;
    }
    const std::string names[3] = {argc == 5 ? argv[2] : "console", argc == 5 ? argv[3] : "qt",
                                  argc == 5 ? argv[4] : "xlib"};
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "bench-table: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<std::string, Figures> programs;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        int run = 0;
        if (!(words >> kind >> name >> run))
            continue;
        Figures& f = programs[name];
        if (kind == "rss") {
            std::string key;
            double clicks = 0, rss = 0;
            words >> key >> clicks >> key >> rss;
            f.byKey["rss_" + std::to_string(long(clicks))].push_back(rss / 1024);
            continue;
        }
        if (kind == "opcodes")
            continue;
        std::string key;
        double value = 0;
        while (words >> key >> value) {
            if (key.size() > 3 && key.compare(key.size() - 3, 3, "_kb") == 0)
                f.byKey[(kind == "peak" ? "peak" : kind + "_rss") + std::string("_mb")].push_back(value / 1024);
            else
                f.byKey[key].push_back(value);
        }
    }

    struct Row {
        const char* label;
        std::string key;
        double p;   // the percentile over every sample
        bool range; // median with min-max over the runs
        int decimals;
    };
    std::vector<Row> rows = {
        {"exec -> MapNotify (ms)", "map_ms", 0.5, true, 1},
        {"exec -> first complete frame (ms)", "frame_ms", 0.5, true, 1},
        {"main-thread CPU until then (ms)", "frame_cpu_ms", 0.5, true, 1},
        {"click -> port, p50 (ms)", "latency_ms", 0.5, false, 2},
        {"click -> port, p99 (ms)", "latency_ms", 0.99, false, 2},
        {"X requests per click", "requests", 0.5, true, 0},
        {"  of them image uploads", "images", 0.5, true, 0},
        {"main-thread CPU per click (us)", "cpu_us", 0.5, false, 0},
        {"RSS after start (MB)", "start_rss_mb", 0.5, true, 1},
        {"peak RSS (MB)", "peak_mb", 0.5, true, 1},
    };
    std::vector<std::string> rssKeys;
    for (const auto& [name, figures] : programs)
        for (const auto& [key, values] : figures.byKey)
            if (key.rfind("rss_", 0) == 0 && std::find(rssKeys.begin(), rssKeys.end(), key) == rssKeys.end())
                rssKeys.push_back(key);
    std::sort(rssKeys.begin(), rssKeys.end(),
              [](const std::string& a, const std::string& b) { return std::stol(a.substr(4)) < std::stol(b.substr(4)); });
    std::vector<std::string> rssLabels;
    for (const std::string& key : rssKeys)
        rssLabels.push_back("RSS after " + key.substr(4) + " clicks (MB)");
    for (std::size_t i = 0; i < rssKeys.size(); ++i)
        rows.push_back({rssLabels[i].c_str(), rssKeys[i], 0.5, false, 1});

    std::printf("| %-34s | %-20s | %-20s | %-20s | %-9s | %-9s |\n", "figure (median, min-max over runs)",
                names[0].c_str(), names[1].c_str(), names[2].c_str(), "cons./Qt", "cons./Xlib");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(22, '-').c_str(),
                std::string(22, '-').c_str(), std::string(22, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str());
    for (const Row& row : rows) {
        const Samples* values[3] = {};
        double figure[3] = {};
        for (int i = 0; i < 3; ++i) {
            auto program = programs.find(names[i]);
            if (program == programs.end())
                continue;
            auto found = program->second.byKey.find(row.key);
            if (found == program->second.byKey.end() || found->second.empty())
                continue;
            values[i] = &found->second;
            figure[i] = At(found->second, row.p);
        }
        std::string cells[3];
        for (int i = 0; i < 3; ++i) {
            if (row.p != 0.5 && values[i]) {
                char text[32];
                std::snprintf(text, sizeof text, "%.*f", row.decimals, figure[i]);
                cells[i] = text;
            } else
                cells[i] = Cell(values[i], row.range, row.decimals);
        }
        std::printf("| %-34s | %-20s | %-20s | %-20s | %-9s | %-9s |\n", row.label, cells[0].c_str(),
                    cells[1].c_str(), cells[2].c_str(), values[0] && values[1] ? Ratio(figure[0], figure[1]).c_str() : "-",
                    values[0] && values[2] ? Ratio(figure[0], figure[2]).c_str() : "-");
    }
    return 0;
}
