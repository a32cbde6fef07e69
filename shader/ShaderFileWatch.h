// The watch on the shader file: whether it changed since it was read, and
// whether the change is whole yet. No GL.
//
// A change is a new size, modification time or file identity (device and
// inode, so a save by rename counts), or the file going or coming; a look is
// one stat(). A new file put whole under the name (renamed onto it, or made
// and closed again: a new identity, or the system's word that it was renamed
// there, ShaderFileNotice.h) is due at once, unless the word is of a writer
// still at work on it. Any other change is due once it has looked the same
// for the settle time. A writer that still holds the file open
// (OpenForWriting) is waited for by the caller, who has the file open then;
// so is a file that cannot be opened for now (HeldNow): it stays due, and
// its stamp is not taken until it is read.
#pragma once

#include "ShaderFileNotice.h"

#include <sys/stat.h>

#include <cstdio>

// What stat() says of a file; all zero when it is not there.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;  // where the system keeps them (on Windows in steps of 100 ns)
};

bool operator==(const FileStamp& a, const FileStamp& b);

// The file at path as it is now.
FileStamp StampOfFile(const char* path);

// True when a process holds the opened file (at path) open for writing. On
// Linux the kernel refuses a read lease then; on Windows an open of path that
// shares reading alone fails; elsewhere false, the settle time alone.
bool OpenForWriting(std::FILE* file, const char* path);

// The settle wait: the stamp of the file as last read, and a change seen
// since, until it is whole or has looked the same for settleTime seconds.
// Times are the caller's clock.
class FileWatch {
public:
    constexpr FileWatch(const char* path, double settleTime) : path_(path), settleTime_(settleTime) {}

    FileStamp Stamp() const { return StampOfFile(path_); }

    // The file as it was read (or found missing): what later looks compare with.
    void Read(const FileStamp& asRead);

    // The due change could not be opened for now (another program holds the
    // file): it stays due at every look until it is read. True the first
    // time in a row, for the one line that says so.
    bool HeldNow();

    // A look at `now`, with what the notice said since the last look: true
    // when a change is to be read, a whole new file at once and any other
    // once it has looked the same for the settle time.
    bool Due(double now, const NoticedChanges& noticed = NoticedChanges{});

    // A change seen at `now` that waits the settle time afresh (the file
    // changed while it was read).
    void Changed(const FileStamp& seen, double now);

private:
    // A regular file under the name that no one is known to write: a new
    // identity, or renamed there by the notice's word.
    bool WholeNewFile(const FileStamp& seen) const;

    const char* path_;
    double settleTime_;
    FileStamp watched_;
    FileStamp pending_;            // a change not yet settled
    bool changePending_ = false;   // pending_ holds a change
    double pendingSince_ = 0;      // the look that first saw pending_
    bool heardSinceRead_ = false;  // the notice spoke of the file since it was read: its word is of this change
    NoticedChanges heard_;         // the notice's last word on the file
    bool held_ = false;            // the last open failed for now: tried again at each look
};
