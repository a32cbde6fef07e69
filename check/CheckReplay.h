// A drawing that answers from files another run of a program left in a
// folder: the pictures, part maps, picks, probes and draw lists of the
// student's own build, drawn where it may run, judged here by the engine.
//
// Each thing asked has a file stem of its own (its kind and a hash of the
// view and what is asked), answered by STEM.json and, for a picture or a
// part map, STEM.png:
//   {"drawn": "drawn" | "shadersFailed" | "notDone" | "cannotRun",
//    "error": "..." (the console's lines for shadersFailed, else the reason),
//    "names": [...] (a part map's), "picks": [...] (--inspect's list),
//    "pick": {...} (a probe's --inspect document), "draws": [...] (--list-draws')}
// A thing with no answer is noted as a request and given a stand-in (a blank
// picture, an empty part map, background picks) so that the run goes on and
// asks for what else it can: that run's lines are not the check's. Picks and
// probes asked after a stand-in are not noted (their pixels came from it);
// the next run, with the answers, asks for them.
#pragma once

#include "CheckDrawing.h"

#include <string>
#include <vector>

struct ReplayState {
    std::string folder;                // the answers' folder
    std::vector<std::string> stems;    // the requests noted, in their order
    std::vector<std::string> requests; // each a JSON object: {"file", "kind", "view", ...}
    bool guessed = false;              // a stand-in was given
    // The program's own keeping of difference pictures; used only by a run
    // that was given no stand-in.
    CheckDrawing kept;
};

// The drawing; its context is `state`, which must outlive it.
CheckDrawing ReplayDrawing(ReplayState& state);

// The requests noted, as a JSON array, one request a line.
std::string ReplayRequestsJson(const ReplayState& state);

// The file stem of a request: its kind and a hash of what it names.
std::string ReplayStem(const std::string& kind, const CheckView& view, const std::string& asked);
