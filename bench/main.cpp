// main.cpp - the benchmark command. With no mode it runs every operation under Google
// Benchmark and prints the table of medians and ratios (with the instruction counts of
// --instructions FILE); the other modes serve the bench script:
//   --list                  the operation names
//   --callgrind N [PREFIX]  each operation (whose name begins with PREFIX) N times under
//                           callgrind, one dump an operation
//   --allocations N         the heap allocations of N steps and N keystrokes
// TZ is set to UTC and Qt runs on its offscreen platform, whatever the environment says.
#include "harness.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {

std::vector<Operation>& Operations() {
    static std::vector<Operation> operations;
    return operations;
}

void Add(Operation op) {
    Operations().push_back(std::move(op));
}

std::map<std::string, std::string>& Differences() {
    static std::map<std::string, std::string> differences;
    return differences;
}

void SetDifference(const std::string& name, const std::string& word) {
    Differences()[name] = word;
}

void Require(bool condition, const std::string& what) {
    if (condition)
        return;
    std::fprintf(stderr, "bench: setup check failed: %s\n", what.c_str());
    std::exit(2);
}

namespace {

constexpr int kWarmUp = 50;

// Under callgrind (started with --collect-atstart=no): only the runs are collected, each
// operation's total dumped under its name and count.
void RunUnderCallgrind(long count, const std::string& prefix) {
    for (const Operation& op : Operations()) {
        if (op.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        for (int i = 0; i < kWarmUp; ++i) {
            if (op.prepare)
                op.prepare();
            op.run();
        }
        CALLGRIND_ZERO_STATS;
        for (long i = 0; i < count; ++i) {
            if (op.prepare)
                op.prepare();
            CALLGRIND_TOGGLE_COLLECT;
            op.run();
            CALLGRIND_TOGGLE_COLLECT;
        }
        const std::string dump = op.name + " " + std::to_string(count);
        CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
}

// Keeps the medians of CPU time per operation besides the usual console output.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {} // plain text, for logs and files
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

std::map<std::string, double> ReadInstructions(const char* path) {
    std::map<std::string, double> counts;
    std::ifstream in(path);
    std::string name;
    double count;
    while (in >> name >> count)
        counts[name] = count;
    return counts;
}

std::string Figure(const std::map<std::string, double>& figures, const std::string& name,
                   const char* format) {
    const auto it = figures.find(name);
    if (it == figures.end())
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, it->second);
    return text;
}

std::string Ratio(const std::map<std::string, double>& figures, const std::string& peer,
                  const std::string& ours) {
    const auto p = figures.find(peer), o = figures.find(ours);
    if (p == figures.end() || o == figures.end() || o->second <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", p->second / o->second);
    return text;
}

// One line a peer: its row, ours and the peer's median time and instructions per operation,
// and each ratio peer / ours (above 1: ours is faster).
void PrintTable(const std::map<std::string, double>& medians,
                const std::map<std::string, double>& instructions) {
    std::printf("\n| Operation | Peer | VESKOT ns | Peer ns | Time ratio | VESKOT instr | "
                "Peer instr | Instr ratio | Peer differs |\n"
                "|---|---|--:|--:|--:|--:|--:|--:|---|\n");
    std::map<std::string, std::string> ours;
    for (const Operation& op : Operations()) {
        if (op.who == kOurs)
            ours[op.row] = op.name;
    }
    for (const Operation& op : Operations()) {
        if (op.who == kOurs)
            continue;
        const std::string& mine = ours[op.row];
        if (!medians.count(op.name) && !instructions.count(op.name))
            continue; // left out by a filter
        const auto differs = Differences().find(op.name);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", op.row.c_str(),
                    op.who.c_str(), Figure(medians, mine, "%.0f").c_str(),
                    Figure(medians, op.name, "%.0f").c_str(), Ratio(medians, op.name, mine).c_str(),
                    Figure(instructions, mine, "%.0f").c_str(),
                    Figure(instructions, op.name, "%.0f").c_str(),
                    Ratio(instructions, op.name, mine).c_str(),
                    differs == Differences().end() ? "-" : differs->second.c_str());
    }
    // Rows of ours alone: no peer does that work.
    std::map<std::string, bool> peered;
    for (const Operation& op : Operations())
        peered[op.row] = peered[op.row] || op.who != kOurs;
    for (const Operation& op : Operations()) {
        if (op.who != kOurs || peered[op.row] ||
            (!medians.count(op.name) && !instructions.count(op.name)))
            continue;
        std::printf("| %s | (none) | %s | - | - | %s | - | - | - |\n", op.row.c_str(),
                    Figure(medians, op.name, "%.0f").c_str(),
                    Figure(instructions, op.name, "%.0f").c_str());
    }
}

int RunBenchmarks(int argc, char** argv, const char* instructionFile) {
    for (const Operation& op : Operations()) {
        benchmark::RegisterBenchmark(op.name.c_str(),
                                     [&op](benchmark::State& state) {
                                         for (auto _ : state) {
                                             if (op.prepare) {
                                                 state.PauseTiming();
                                                 op.prepare();
                                                 state.ResumeTiming();
                                             }
                                             op.run();
                                         }
                                     })
            ->Unit(benchmark::kNanosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.05);
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.medians, instructionFile ? ReadInstructions(instructionFile)
                                                 : std::map<std::string, double>{});
    benchmark::Shutdown();
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    bench::AddControlOperations();
    bench::AddFairControlOperations();
    bench::AddCrossingPaintOperations();
    bench::AddParseOperations();
    bench::AddParseOrderOperations();
    bench::AddCalendarOperations();
    bench::AddScriptOperations();

    const auto arg = [&](int i) { return i < argc ? argv[i] : ""; };
    if (std::strcmp(arg(1), "--list") == 0) {
        for (const bench::Operation& op : bench::Operations())
            std::printf("%s\n", op.name.c_str());
        return 0;
    }
    if (std::strcmp(arg(1), "--callgrind") == 0) {
        bench::RunUnderCallgrind(std::atol(arg(2)), arg(3));
        return 0;
    }
    if (std::strcmp(arg(1), "--allocations") == 0)
        return bench::ReportControlAllocations(std::atol(arg(2))) ? 0 : 1;
    const char* instructions = nullptr;
    if (std::strcmp(arg(1), "--instructions") == 0) {
        instructions = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    return bench::RunBenchmarks(argc, argv, instructions);
}
