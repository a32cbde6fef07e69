// The notice on Windows: the folder's change notification
// (ReadDirectoryChangesW) asked for with an overlapped read, and looked at
// without waiting. It names the file and what happened to it, but says
// nothing when a writer closes it: any write counts as one still at work.
// Where the path is a link, the folder of the file it leads to is listened
// to as well.
#include "ShaderFileNotice.h"

#if defined(_WIN32)

#include <windows.h>

#include <string>

namespace {

// A file made, removed or renamed, and a write (a new time or size).
constexpr DWORD listened = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    }
    return wide;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

struct Place {
    std::wstring folder;
    std::wstring name;
};

Place PlaceOf(const std::wstring& path) {
    std::size_t slash = path.size();
    while (slash > 0 && !IsSeparator(path[slash - 1]) && path[slash - 1] != L':') {
        --slash;
    }
    if (slash == 0) {
        return {L".", path};
    }
    std::wstring folder = path.substr(0, slash);
    if (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != L':') {
        folder.pop_back();  // "C:\dir\" to "C:\dir"; "C:\" and "C:" stay
    }
    return {folder, path.substr(slash)};
}

// The folder's whole path as the system spells it now, to know it again.
std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : std::wstring();
}

// The file a link at path leads to, whole; empty when path is no link or
// leads nowhere.
std::wstring LinkTarget(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return L"";
    }
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return L"";
    }
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetFinalPathNameByHandleW(file, buffer, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    CloseHandle(file);
    if (n == 0 || n >= MAX_PATH * 2) {
        return L"";
    }
    std::wstring target(buffer, n);
    if (target.rfind(L"\\\\?\\", 0) == 0 && target.rfind(L"\\\\?\\UNC\\", 0) != 0) {
        target.erase(0, 4);  // "\\?\C:\..." as "C:\..."
    }
    return target;
}

bool SameName(const wchar_t* a, std::size_t length, const std::wstring& b) {
    return CompareStringOrdinal(a, static_cast<int>(length), b.c_str(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// What one word does to the file's state.
void Apply(DWORD action, NoticedChanges& file) {
    switch (action) {
    case FILE_ACTION_RENAMED_NEW_NAME:
        file.replaced = true;
        file.writing = false;
        break;
    case FILE_ACTION_ADDED:
    case FILE_ACTION_MODIFIED:
        file.replaced = false;
        file.writing = true;
        break;
    default:  // removed, or renamed away
        file.replaced = false;
        file.writing = false;
        break;
    }
}

// One folder listened to: its handle and the read of its changes under way.
struct Listening {
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    bool asked = false;  // a read of changes is under way
    std::wstring where;  // the folder's whole path
    std::wstring name;   // the file's name in it
    DWORD buffer[2048];  // the changes' records, DWORD-aligned as they must be

    bool Start(const Place& place) {
        where = FullPath(place.folder);
        name = place.name;
        folder = CreateFileW(place.folder.c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (folder == INVALID_HANDLE_VALUE) {
            return false;
        }
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return overlapped.hEvent != nullptr && Ask();
    }

    bool Ask() {
        ResetEvent(overlapped.hEvent);
        asked =
            ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE, listened, nullptr, &overlapped, nullptr) != 0;
        return asked;
    }

    // The words that came, into file; false when the folder can be listened
    // to no longer.
    bool Take(NoticedChanges& file) {
        for (int reads = 0; asked && reads < 8; ++reads) {
            DWORD bytes = 0;
            if (!GetOverlappedResult(folder, &overlapped, &bytes, FALSE)) {
                return GetLastError() == ERROR_IO_INCOMPLETE;
            }
            if (bytes == 0) {
                file = NoticedChanges{true, false, false};  // too many words, lost: nothing known
            }
            const unsigned char* records = reinterpret_cast<const unsigned char*>(buffer);
            for (DWORD at = 0; bytes != 0;) {
                const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(records + at);
                if (SameName(info->FileName, info->FileNameLength / sizeof(WCHAR), name)) {
                    file.changed = true;
                    Apply(info->Action, file);
                }
                if (info->NextEntryOffset == 0 || at + info->NextEntryOffset >= bytes) {
                    break;
                }
                at += info->NextEntryOffset;
            }
            if (!Ask()) {
                return false;
            }
        }
        return asked;
    }

    void Stop() {
        if (folder != INVALID_HANDLE_VALUE) {
            if (asked) {
                CancelIoEx(folder, &overlapped);
                DWORD bytes = 0;
                GetOverlappedResult(folder, &overlapped, &bytes, TRUE);  // the buffer is the system's until then
            }
            CloseHandle(folder);
        }
        if (overlapped.hEvent != nullptr) {
            CloseHandle(overlapped.hEvent);
        }
        folder = INVALID_HANDLE_VALUE;
        overlapped = OVERLAPPED{};
        asked = false;
    }
};

}  // namespace

// Everything the notice holds.
struct FileNotice::State {
    std::wstring path;      // as opened
    Listening folder;       // the folder the path names
    Listening target;       // where the path is a link to another folder: that folder
    std::wstring linkedTo;  // the file the link led to when listening began; empty: no link
    NoticedChanges file;    // replaced and writing after the last word (changed unused)

    ~State() {
        folder.Stop();
        target.Stop();
    }

    bool Start() {
        const bool listening = folder.Start(PlaceOf(path));
        linkedTo = LinkTarget(path);
        if (!linkedTo.empty()) {
            const Place to = PlaceOf(linkedTo);
            if (CompareStringOrdinal(FullPath(to.folder).c_str(), -1, folder.where.c_str(), -1, TRUE) != CSTR_EQUAL ||
                !SameName(to.name.c_str(), to.name.size(), folder.name)) {
                return target.Start(to) || listening;
            }
        }
        return listening;
    }

    // True when the path leads elsewhere than where listening began.
    bool Moved() const {
        const Place place = PlaceOf(path);
        return CompareStringOrdinal(FullPath(place.folder).c_str(), -1, folder.where.c_str(), -1, TRUE) != CSTR_EQUAL ||
            LinkTarget(path) != linkedTo;
    }
};

FileNotice::FileNotice() = default;

FileNotice::~FileNotice() = default;

bool FileNotice::Open(const char* path) {
    Close();
    state_ = std::make_unique<State>();
    state_->path = Wide(path);
    if (!state_->Start()) {
        Close();
        return false;
    }
    return true;
}

void FileNotice::Renew() {
    if (state_ != nullptr && state_->Moved()) {
        const std::wstring path = state_->path;
        state_ = std::make_unique<State>();
        state_->path = path;
        if (!state_->Start()) {
            Close();
        }
    }
}

NoticedChanges FileNotice::Take() {
    if (state_ == nullptr) {
        return NoticedChanges{};
    }
    NoticedChanges taken = state_->file;
    taken.changed = false;
    const bool listening = state_->folder.Take(taken);
    const bool linked = state_->target.Take(taken);
    state_->file = NoticedChanges{false, taken.replaced, taken.writing};
    if (!listening && !linked) {
        Close();  // both folders gone: the poll alone from here
    }
    return taken;
}

void FileNotice::Close() { state_.reset(); }

#endif  // Windows
