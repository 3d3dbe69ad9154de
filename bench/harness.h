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
// What a peer's operation does differently from ours, in a word, for the table.
void SetDifference(const std::string& name, const std::string& word);

// Stops the program with a message when a setup check fails (the figures would be void).
void Require(bool condition, const std::string& what);

// The groups of operations. The control's need the library loaded and a control created
// (AddControlOperations does that); the text parser reads the control's language.
void AddControlOperations();
// The rows where the peer does what ours does (after AddControlOperations), and the
// screen's composition after a step, which has no peer.
void AddFairControlOperations();
// The paint after a step across a month, a year and noon.
void AddCrossingPaintOperations();
void AddParseOperations();
// The junk rows, and every text under the date orders it was not written in.
void AddParseOrderOperations();
void AddCalendarOperations();
// Script lines through the whole stack, in a script session of their own: made last, since
// the session resets the host when it begins, which ends the other rows' control.
void AddScriptOperations();

// The control's work over many steps and keystrokes with the paints that follow, as
// counted heap allocations; prints the figures, returns false when the control allocated.
bool ReportControlAllocations(long count);

} // namespace bench
