// KelmiraLab --check NN --drawn DIR: the course's check judged from what
// another KelmiraLab drew (the student's own build, run where it may run)
// and left in DIR as CheckReplay.h names its files. This Lab draws nothing
// and starts no window. The check's lines and status are printed when DIR
// answers all the check asks; else DIR/requests.json lists what is still to
// be drawn and the status is 3: the caller draws them and runs again.
#pragma once

struct LabOptions;

// The status a run that needs more drawings ends with.
constexpr int replayNeedsDrawings = 3;

int RunReplayCheck(const LabOptions& options);
