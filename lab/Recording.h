// A recording's files, without GL: `KelmiraLab --record DIR` writes frame k
// of the run (k from 1) as DIR/frame-000k.png, through WritePngFileBottomUp,
// so each frame is whole or absent and none replaces a file unless asked.
// The names are checked before anything is drawn, so a recording that would
// replace a file stops before its first frame.
#pragma once

#include <string>

// Four digits keep the frames in order when listed by name.
constexpr int maxRecordFrames = 9999;

// DIR/frame-0001.png for frame 1.
std::string RecordFramePath(const std::string& dir, int frame);

// Before the first frame: DIR is a folder, or does not exist yet and can be
// made (its parent is a folder), and none of the frames' names is taken, or,
// with `replace`, each that is taken is a regular file. False with the
// reason in `error`.
bool CheckRecordTarget(const std::string& dir, int frames, bool replace, std::string& error);

// DIR as a folder, made when missing. False with the reason in `error`.
bool MakeRecordFolder(const std::string& dir, std::string& error);
