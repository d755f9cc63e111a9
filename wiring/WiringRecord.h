#pragma once

#include "wiring/WiringSummary.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The commissioning record of one walk: a text file in the user's documents folder that leads
// with the verdict, says when, where and by whom the check was made, and holds the summary and
// each answer with its time, so that it can be filed as it is.

// Where the record's facts come from: the system's clock, names and folder. Tests give fixed ones.
struct RecordSource {
    std::function<std::time_t()> now;
    std::function<std::string()> host;
    std::function<std::string()> user;
    std::function<std::string()> folder;
};

// The system's own: the clock, the PC's and the user's names, the documents folder.
const RecordSource& CurrentRecordSource();

// For tests: while an instance lives, the record takes its facts from `source`. The program
// never creates one.
class ScopedRecordSource {
public:
    explicit ScopedRecordSource(RecordSource source);
    ~ScopedRecordSource();
    ScopedRecordSource(const ScopedRecordSource&) = delete;
    ScopedRecordSource& operator=(const ScopedRecordSource&) = delete;

private:
    const RecordSource* previous_;
    RecordSource source_;
};

// One answer of the walk: what was found, and when.
struct RecordedAnswer {
    std::time_t at;
    std::string what; // "D0 (patilla 2): RL1"
};

struct RecordFacts {
    std::time_t at;                     // when this summary was made
    std::string host;
    std::string user;
    std::string port;                   // "0x378, /dev/parport0 (ppdev)"
    std::optional<std::time_t> replaces; // the earlier summary of the same walk, if any
};

// "prueba-de-cableado-2026-12-26-013045.txt", by the local time `at`.
std::string RecordFileName(std::time_t at);

// "01:30:45", by the local time `at`.
std::string ClockTime(std::time_t at);

// The record's text, verdict first.
std::string RecordText(const WiringSummary& summary, const RecordFacts& facts, const std::vector<RecordedAnswer>& answers);
