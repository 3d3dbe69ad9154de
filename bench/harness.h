// harness.h - the operations the benchmark measures: each is ours or a peer's, belongs to one
// row of the table, and is run by Google Benchmark, under callgrind and by the allocation
// count alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr char kOurs[] = "VESKOT";

struct Operation {
    std::string name; // unique, as Google Benchmark and callgrind name it
    std::string row;  // the table row: ours and its peers share it
    std::string who;  // kOurs or the peer's name
    std::function<void()> run;
    std::function<void()> prepare; // when given: before every run, not measured
};

std::vector<Operation>& Operations();
void Add(Operation op);

// Stops the program with a message when a setup check fails (the figures would be void).
void Require(bool condition, const std::string& what);

// The groups of operations. The control's need the library loaded and a control created
// (AddControlOperations does that); the text parser reads the control's language.
void AddControlOperations();
void AddParseOperations();
void AddCalendarOperations();

// The control's work over many steps and keystrokes with the paints that follow, as
// counted heap allocations; prints the figures, returns false when the control allocated.
bool ReportControlAllocations(long count);

} // namespace bench
