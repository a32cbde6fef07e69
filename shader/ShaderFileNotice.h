// Word from the system that the shader file changed, and how: inotify on
// Linux, the folder's change notification on Windows, none elsewhere (the
// watch's stat() poll alone). It is read without blocking after each wait of
// the frame loop: no thread, no timer. No GL.
//
// The folder is watched, not the file: a save by rename puts a new file under
// the name, which a watch on the old file would never hear of. Where the name
// is a symbolic link, the folder of the file it points to is watched too, as
// an editor opened on that file saves there. The notification only says what
// kind of change came; whether the file changed at all is the stamp's to say
// (ShaderFileWatch.h), so a folder that sends no word (a network or shared
// folder, whose changes are made elsewhere) still has its saves seen.
#pragma once

#include <memory>

// What came for the file since the last take. replaced and writing are the
// file's state after the last word on it, kept from take to take.
struct NoticedChanges {
    bool changed = false;   // some word on the file (or the file its link points to) came in this take
    bool replaced = false;  // the last word put a new file under the name by rename: whole as it arrived
    bool writing = false;   // a writer made or wrote it and has not closed it since (Windows: any write)
};

class FileNotice {
public:
    FileNotice();
    ~FileNotice();
    FileNotice(const FileNotice&) = delete;
    FileNotice& operator=(const FileNotice&) = delete;

    // Starts listening for changes of the file at path (a relative one from
    // the working directory as it is now); false where no word can be had
    // (no such folder, no notification on this system).
    bool Open(const char* path);

    // Listens again where the path now leads elsewhere: the link points to
    // another file, the working directory or a folder on the way moved. A
    // few calls of the file system; made after a read, not on every look.
    void Renew();

    // What came since the last take, without waiting; nothing when closed.
    // Allocates nothing unless the link's target has to be found again.
    NoticedChanges Take();

    void Close();
    bool IsOpen() const { return state_ != nullptr; }

private:
    struct State;  // the system's own, in its source file
    std::unique_ptr<State> state_;
};
