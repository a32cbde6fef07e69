// The course check's data, as the program that draws hands it over: no GL,
// no window. The engine (this folder) judges; the Lab (or the page) draws.
//
// Conventions, once for the folder:
// - A pixel (x, y) counts from the picture's top left, as the course's
//   files and the inspector's "pixel" do.
// - Pictures are RGB, 3 bytes a pixel, rows packed, the top row first.
// - A part map holds one code a pixel: 0 the background, k the part
//   names[k - 1] (the Lab's --part-map and its names, in the same order).
// - Numbers are doubles, and worked in the order the course's lines state
//   them, so that every machine prints the same digits.
#pragma once

#include <string>
#include <vector>

struct CheckPixel {
    int x = 0;
    int y = 0;
};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
};

struct PartMap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> codes;  // width * height
    std::vector<std::string> names;    // code k is names[k - 1]
};

// One view of an exercise: the Lab's --keys, --frames and --size, drawn
// without the panels.
struct CheckView {
    std::string name;  // the goal picture reference/NN-NAME.png
    std::string keys;
    int frames = 1;
    int width = 400;
    int height = 300;
};

// A corner of a picked triangle, as the inspector gives it.
struct PickCorner {
    double object[3] = {0, 0, 0};
    double eye[4] = {0, 0, 0, 1};
    double clip[4] = {0, 0, 0, 1};
    bool hasNormal = false;  // the part's buffers hold normals
    double normal[3] = {0, 0, 0};
    bool hasEyeNormal = false;
    double eyeNormal[3] = {0, 0, 0};  // unit length, as the shaders make it
};

// The inspector's pick at a pixel.
struct CoursePick {
    CheckPixel pixel;
    std::string part;  // empty: the background, and nothing below is set
    int triangle = 0;
    double windowSignedArea = 0;  // negative: clockwise, a back face
    bool hasBarycentric = false;
    double barycentric[3] = {0, 0, 0};  // the pixel centre's window-space weights
    PickCorner corners[3];
};

// One draw call of a frame, as the draw list gives it.
struct CourseDraw {
    std::string part;  // empty: no part's
    int pass = 1;      // 1 or 2
    bool hasCount = false;
    long long count = 0;  // the elements drawn
};

// What a drawing gave: the picture, or why not.
enum class Drawn {
    Drawn,
    ShadersFailed,  // the student's shaders did not build: the console lines say why
    CannotRun,      // the drawing itself could not be done: `error` says why
    NotDone,        // what the student made cannot be drawn: `error` says how, as the check's
                    // lines word it ("your shader file cannot be used: ...")
};
