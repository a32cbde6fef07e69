/*
 * Works out where a passing answer is kept, what its bytes are, whether to write it and what to
 * tell the student; the disk itself is left to the caller. KeptAnswerBytes puts the marker first
 * and IsKeptByCheck looks for it there, so a changed marker makes files kept earlier count as the
 * student's own.
 */
#include "KeptAnswer.h"

const char* const keptMarker = "Kept by scripts/check-exercise.sh:";
const char* const keptFolders[2] = {"answers", "kept"};

std::string KeptAnswerPath(const std::string& number) {
    return std::string(keptFolders[0]) + "/" + keptFolders[1] + "/" + number + "-Kelmira.glsl";
}

std::string KeptAnswerBytes(const std::string& number, long long seed, const std::string& shader) {
    return std::string(keptMarker) + " exercise " + number + " passed with this answer (seed " +
        std::to_string(seed) + "); the grader grades it from here when your working files have moved on.\n" + shader;
}

// Searching backwards from position 0 can match only at the very start, so a marker further down
// does not count and empty bytes give false.
bool IsKeptByCheck(const std::string& bytes) { return bytes.rfind(keptMarker, 0) == 0; }

// The order matters: `ours` and `existing` say something only once a file is present, and a
// present file that is not ours is answered before the bytes are compared, so it never gets Write.
KeepStep DecideKeep(bool foldersOwn, bool present, bool ours, const std::string& existing, const std::string& data) {
    if (!foldersOwn) {
        return KeepStep::NotOwnFolder;
    }
    if (!present) {
        return KeepStep::Write;
    }
    if (!ours) {
        return KeepStep::Theirs;
    }
    return existing == data ? KeepStep::Same : KeepStep::Write;
}

std::string KeptLine(KeepStep step, const std::string& number) {
    const std::string rel = KeptAnswerPath(number);
    switch (step) {
    case KeepStep::NotOwnFolder:
        return std::string("not kept: ") + keptFolders[0] + "/" + keptFolders[1] +
            " is not a folder of the project's own";
    case KeepStep::Theirs:
        return "not kept: " + rel +
            " is a file of yours, not one a check wrote: move it away and check again to keep this answer";
    case KeepStep::Same:
        return "kept in " + rel + " (commit it)";
    case KeepStep::Write:
        break;
    }
    return "kept in " + rel + " (commit it): the grader grades " + number +
        " from it when your working files have moved on";
}

std::string KeptFailedLine(const std::string& number, const std::string& reason) {
    return "not kept: " + KeptAnswerPath(number) + " cannot be written (" + reason + ")";
}
