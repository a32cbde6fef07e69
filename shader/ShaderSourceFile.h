// Opening a shader source file, which is untrusted input: only a regular
// file is read, it is opened without blocking (a FIFO would wait for a
// writer), and it is never read past maxShaderFileBytes. No GL here.
//
// The checks are made on the opened descriptor, not on the name, so a file
// swapped in between a look at the name and the open cannot get past them.
// On _WIN32 the same checks are made on the handle CreateFile gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// About 3,000 times the demo's file (5 KB): no shader file comes near it,
// and a wrong one (a log, a disk image, /dev/zero) then costs a moment and
// 16 MiB instead of the frames or all the memory.
constexpr std::uint64_t maxShaderFileBytes = std::uint64_t{16} << 20;

enum class ShaderFileOpening {
    opened,
    missing,     // no file by that name (or a link to nothing)
    cannotOpen,  // there, but open() failed: permissions, a link that loops, ...
    notRegular,  // a directory, a FIFO, a device, a socket
    tooLarge,    // over maxShaderFileBytes
};

struct OpenedShaderFile {
    std::FILE* stream;  // binary mode, blocking reads; null unless opened
    ShaderFileOpening result;
    std::string reason;  // why it was not opened, e.g. "a FIFO, not a regular file"; empty when opened
    // cannotOpen for now only, so worth a try again: another program holds
    // the file with no sharing (Windows), or an error that passes (EAGAIN,
    // EINTR, EBUSY, out of descriptors or memory).
    bool heldNow;
};

// Whether an open() that failed with this errno may work a moment later.
bool OpenFailsForNow(int error);

// path in UTF-8 (on Windows too). The caller closes an opened stream with fclose.
OpenedShaderFile OpenShaderSourceFile(const char* path);

// A byte count as the messages give it: "16 MiB" for whole mebibytes, else "N bytes".
std::string ByteSizeText(std::uint64_t bytes);
