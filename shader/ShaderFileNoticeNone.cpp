// The notice where the system gives no word we use (macOS, the page): it never
// opens, and the watch's stat() poll alone sees the saves.
#include "ShaderFileNotice.h"

#if !defined(_WIN32) && !(defined(__linux__) && !defined(__EMSCRIPTEN__))

struct FileNotice::State {};

FileNotice::FileNotice() = default;

FileNotice::~FileNotice() = default;

bool FileNotice::Open(const char* /*path*/) { return false; }

void FileNotice::Renew() {}

NoticedChanges FileNotice::Take() { return NoticedChanges{}; }

void FileNotice::Close() {}

#endif  // neither Linux nor Windows
