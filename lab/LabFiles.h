// The file-system calls of the Lab's pictures and recordings, where POSIX and
// Windows differ: LabFilesPosix.cpp and LabFilesWindows.cpp, one of which
// is built.
//
// Paths are byte strings as the user typed them (UTF-8 on Windows, turned
// into UTF-16 for its calls). Calls that can fail return
// 0 or an errno value (ENOENT, EEXIST, EACCES, ...), whatever the platform
// reported, so callers word every failure with std::strerror.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// What a path names; a symbolic link (or a Windows reparse point) as itself.
enum class PathKind {
    missing,
    file,  // a regular file
    folder,
    link,
    fifo,
    characterDevice,
    blockDevice,
    socket,
    other,
};

// "a folder", "a FIFO", ... for messages; "a regular file" for file.
const char* PathKindText(PathKind kind);

// The kind at path, without following a final link; 0 or the errno of a
// path that cannot be looked at (`kind` is then missing).
int LookAtPath(const std::string& path, PathKind& kind);

// Whether path is a folder, or a regular file, following links.
bool IsFolderPath(const std::string& path);
bool IsRegularFilePath(const std::string& path);

// Which file or folder path is, following links: equal for two paths of one
// entry on the disk. False where path cannot be looked at.
struct FileIdentity {
    unsigned long long device;
    unsigned long long index;
    bool operator==(const FileIdentity& o) const { return device == o.device && index == o.index; }
};
bool IdentifyPath(const std::string& path, FileIdentity& identity);

// dir/name with the separator dir already uses, so a printed path has one
// kind: on Windows a backslash where dir has one and no slash.
std::string JoinPath(const std::string& dir, const std::string& name);

// The folder part of path: "." for a bare name, the root for a name in it.
std::string FolderOfPath(const std::string& path);

// The last name of path, after its last separator.
std::string NameOfPath(const std::string& path);

// The folder at path, made; EEXIST when something is there already.
int MakeFolder(const std::string& path);

// A new file at path, for writing bytes as they are: only if nothing is there
// (EEXIST otherwise), not inherited by child processes. 0 with `fd` set.
int CreateNewFile(const std::string& path, int& fd);

// All of the bytes to fd, resuming after interruptions.
int WriteToFile(int fd, const void* data, std::size_t size);

// The file's bytes on the disk, then closed (closed even when the flush fails).
int SyncAndClose(int fd);

int RemoveFile(const std::string& path);

// A new empty folder of this process's own in the system's temporary
// folder, its path in `path`; and an empty folder removed.
int MakeScratchFolder(std::string& path);
int RemoveEmptyFolder(const std::string& path);

// The working directory moved to path.
int ChangeFolder(const std::string& path);

// from takes the name `to`: atomically in place of what is there when
// `replace`, and never over an existing name otherwise (EEXIST).
int RenameFile(const std::string& from, const std::string& to, bool replace);

// This process's number, for temporary names of its own.
long ProcessNumber();

// A file of this process's own to write and read back, in the system's
// temporary folder, gone once closed; null where none can be made.
std::FILE* OpenScratchFile();

// The working directory's path, in the platform's own spelling.
int CurrentFolder(std::string& path);

// The running program's own file, by its full path (/proc/self/exe on Linux).
int ProgramPath(std::string& path);

#ifdef _WIN32
// The command line's arguments in UTF-8: main's argv holds them in the ANSI
// code page, where a name outside it has no spelling. False where Windows
// cannot split the line.
bool Utf8Arguments(std::vector<std::string>& arguments);

// The console shows the program's UTF-8 text as UTF-8.
void UseUtf8Console();
#endif

// Between these two, a write past a file size limit fails with EFBIG instead
// of ending the program (POSIX's SIGXFSZ), so the temporary file can still
// be removed. Nothing to do on Windows.
void IgnoreFileSizeSignal();
void RestoreFileSizeSignal();
