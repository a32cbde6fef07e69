// The files a check reads: a student's answer files (untrusted: a regular
// file only, inside its folder, opened without blocking, with a size limit)
// and the course's goal pictures, part maps and part names.
#pragma once

#include "CheckTypes.h"

#include <cstddef>
#include <string>
#include <vector>

enum class FileRead {
    Read,
    Missing,        // nothing there (a link to nothing included)
    OutsideFolder,  // the path, or a link on the way, leads out of the folder
    CannotOpen,     // `why` holds the system's words
    NotRegular,     // a FIFO, a device, a folder
    TooLarge,       // more than the limit
};

// folder/rel's bytes. rel is '/'-separated; every link on the way is
// resolved and must stay in the folder, and the file itself is opened
// without following one, so a link swapped in between cannot lead out.
FileRead ReadFolderFile(const std::string& folder, const std::string& rel, std::size_t limit, std::string& bytes,
                        std::string& why);

// The bytes of a regular file at path (links followed), without blocking.
FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why);

// Whether path is a regular file, following links.
bool IsRegularFile(const std::string& path);

// The largest goal file read: a course picture is far smaller.
constexpr std::size_t maxGoalFile = std::size_t{32} << 20;

// A PNG's pixels as RGB (grey repeated, alpha dropped). False with why.
bool DecodePngRgb(const std::string& bytes, RgbPicture& picture, std::string& why);
// A PNG's pixels as grey codes (RGB turned grey as the course's tools do),
// the part map's names left empty.
bool DecodePngGrey(const std::string& bytes, PartMap& map, std::string& why);

// The course folder's file `rel` ("reference/01-front.png") named for a
// message: from the project's root when the course is its docs/course,
// else from the course folder's parent ("course/reference/01-front.png").
std::string CourseFileName(const std::string& courseFolder, const std::string& rel);

// folder + '/' + rel.
std::string CourseFilePath(const std::string& courseFolder, const std::string& rel);

// The goal picture or part map rel of the course; false with why.
bool ReadGoalPicture(const std::string& courseFolder, const std::string& rel, RgbPicture& picture, std::string& why);
bool ReadGoalPartMap(const std::string& courseFolder, const std::string& rel, PartMap& map, std::string& why);

// The "parts" array of a JSON file ({"parts": ["floor", ...]}); false when
// it cannot be read or holds no such array of strings.
bool ReadPartNames(const std::string& courseFolder, const std::string& rel, std::vector<std::string>& names);
bool ParsePartNames(const std::string& json, std::vector<std::string>& names);
