// What the Lab's --check needs of the course besides drawing, without GL:
// where the course is, the parts' colours as the scene's table starts them,
// and the names the check's difference pictures take and show.
#pragma once

#include "CheckDrawing.h"
#include "SceneParts.h"

#include <string>
#include <vector>

// Where to look for the course, in this order: the folder --course gave,
// course/ in the program's own folder (the zip puts it there), docs/course/
// in the working folder, docs/course/ of the Lab's own sources.
struct CourseSearch {
    std::string given;          // empty: none given
    std::string programFolder;  // empty: not known
    std::string workFolder;
    std::string sourceFolder;  // the project's, as the Lab was built from it; empty: none
};

// The first folder of the search that holds the course's reference/
// pictures; empty, with where it looked in `error`, when none does (a
// folder --course gave is the only one looked at).
std::string FindCourseFolder(const CourseSearch& search, std::string& error);

// Each part's name and colour, the colour as its table writes it (0.6f is
// 0.6, not the float's 0.60000002384...), so that the numbers worked from it
// are those of the course's other checkers.
std::vector<PartColour> CourseColours(SceneTable<ScenePart> parts);

// The name a difference picture takes at the n-th try (from 1): the name,
// then "-2", "-3", ... before its ".png".
std::string NumberedName(const std::string& fileName, int n);

// The folder and the ones above it that are missing (the difference
// pictures' out/course/); false with why not.
bool MakeFolders(const std::string& folder, std::string& error);

// `data` written whole at `path` in `folder`: into a temporary name of its
// own beside it (".NAME-PROCESS-N"), renamed into place. 0 or the errno.
int WriteFileWhole(const std::string& folder, const std::string& path, const std::string& name,
                   const std::string& data);

// A folder given on the command line, as an absolute path: as it is when
// it is one, else in `work`.
std::string AbsoluteFolder(const std::string& given, const std::string& work);

// A path as the check's lines show it: relative to the working folder
// (absolute) when it lies in it, its separators '/' as on every system;
// else as it is.
std::string ShownPath(const std::string& path, const std::string& workFolder);
