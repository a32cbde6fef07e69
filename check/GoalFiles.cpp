/*
 * Reads files under a size limit and turns their bytes into pictures, grey part maps and part
 * names. Each platform branch supplies its own ReadFolderFile, ReadRegularFile and IsRegularFile;
 * the code after them is shared. A folder read compares link-resolved paths before it takes any
 * bytes, while goal files are found by joining the course folder and a relative name and go
 * through ReadRegularFile. The bytes then pass whole, in memory, to the PNG decoder or to a small
 * JSON scanner.
 */
#include "GoalFiles.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#endif

// stb_image's decoder, private to this file: PNG from memory alone.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace {

#ifdef _WIN32

// Converts UTF-8 in two calls: the first, without a buffer, asks for the length, the second fills
// the string. The size is passed explicitly, so no terminator is counted. Empty text or a failed
// conversion gives an empty string.
std::wstring Wide(const std::string& text) {
    std::wstring wide;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length > 0) {
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], length);
    }
    return wide;
}

// An error without words of its own keeps its number, so 1450 becomes "Windows error 1450".
std::string WindowsWhy(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program holds it open";
    default:
        return "Windows error " + std::to_string(error);
    }
}

// An invalid name counts as missing too: no file can be there under a name Windows does not
// accept.
bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// The final path of an open handle, links resolved, in lower case for a comparison.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(1024, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
    // When the buffer is too small the call returns the size it needs, otherwise the length
    // without the terminator. A length that reaches the buffer's size therefore means "too small",
    // and the call is repeated with more room.
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
    }
    // Zero is a failed call, and the path may have grown between the two calls. Both give an empty
    // string, which ReadFolderFile takes as no match.
    if (length == 0 || length >= path.size()) {
        return std::wstring();
    }
    path.resize(length);
    CharLowerBuffW(&path[0], length);
    return path;
}

// Leaves the handle open for the caller to close. The kind of file is settled before the first
// read, so a pipe or a console is refused without waiting for its data.
FileRead ReadHandle(HANDLE handle, std::size_t limit, std::string& bytes) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return FileRead::NotRegular;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    // A folder's handle counts as a disk file too, so the test above does not catch it and its
    // attributes are needed.
    if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FileRead::NotRegular;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr) || got == 0) {
            break;
        }
        bytes.append(buffer, got);
        // Tested after each block, so a file of exactly limit bytes is still accepted and memory
        // stays within the limit plus one buffer, whatever size the file has or grows to.
        if (bytes.size() > limit) {
            return FileRead::TooLarge;
        }
    }
    return FileRead::Read;
}

// Shares reading, writing and deletion, so that a file another program has open for writing can
// still be read if that program shares it. A folder opens only with FILE_FLAG_BACKUP_SEMANTICS in
// flags.
HANDLE OpenForReading(const std::string& path, DWORD flags) {
    return CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

// Call it straight after the failed open, before another system call can replace the thread's last
// error; for the same reason the error is fetched first here.
FileRead OpenFailure(const std::string& path, std::string& why) {
    const DWORD error = GetLastError();
    if (IsMissingError(error)) {
        return FileRead::Missing;
    }
    // Opening a folder as if it were a file fails with "access denied". The attributes tell that
    // case from a file the user may not read.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FileRead::NotRegular;
    }
    why = WindowsWhy(error);
    return FileRead::CannotOpen;
}

#else

// A path with every link resolved, the parts that are not there kept as
// written (a missing answer file is named, not refused).
std::string ResolvedPath(const std::string& path) {
    // The parts still to be walked; `done` below holds the part of the path already resolved.
    std::deque<std::string> rest;
    std::string start = path;
    if (start.empty() || start[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) {
            start = std::string(here) + "/" + start;
        }
    }
    // Splits text at its slashes and drops empty parts, so "a//b/" gives a and b. With front set,
    // the parts go before the waiting ones in their own order, as a link's target must be walked
    // before what followed the link.
    const auto push = [&rest](const std::string& text, bool front) {
        std::deque<std::string> parts;
        std::size_t at = 0;
        while (at <= text.size()) {
            const std::size_t slash = text.find('/', at);
            const std::size_t end = slash == std::string::npos ? text.size() : slash;
            if (end > at) {
                parts.push_back(text.substr(at, end - at));
            }
            at = end + 1;
        }
        if (front) {
            rest.insert(rest.begin(), parts.begin(), parts.end());
        } else {
            rest.insert(rest.end(), parts.begin(), parts.end());
        }
    };
    push(start, false);
    std::string done;  // empty: the root
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // Links in done are already resolved, so cutting its last part gives the real parent:
            // "/a/b" becomes "/a", and "/a" becomes the empty root. At the root, ".." stays there.
            done = done.substr(0, done.rfind('/') == std::string::npos ? 0 : done.rfind('/'));
            continue;
        }
        const std::string next = done + "/" + part;
        struct stat info {};
        // A part that is missing or is no link is taken as it stands. Only real links reach the
        // counter, which ends a ring of links: after 40, further ones are kept as written.
        if (lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || ++links > 40) {
            done = next;
            continue;
        }
        char target[4096];
        // readlink writes no terminator, so the text below is built from the returned length.
        const ssize_t length = readlink(next.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            done = next;
            continue;
        }
        const std::string to(target, static_cast<std::size_t>(length));
        // An absolute target starts again from the root. A relative one goes on from done, the
        // folder that holds the link: with "/a/l" pointing to "../b" and c waiting, the parts
        // "..", "b", "c" lead from "/a" to "/b/c".
        if (to[0] == '/') {
            done.clear();
        }
        push(to, true);
    }
    return done.empty() ? "/" : done;
}

// Compares text only, so both paths must come from ResolvedPath, without links, ".." or a trailing
// slash. The character after the root must be a slash: "/work/ab" is not within "/work/a". The
// root "/" already ends in one and is handled first.
bool Within(const std::string& root, const std::string& path) {
    if (root == "/") {
        return true;
    }
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// Takes over fd and closes it on every way out. The kind is asked of the open descriptor, not of
// the path, so the answer belongs to the very file that is read.
FileRead ReadOpenFile(int fd, std::size_t limit, std::string& bytes, std::string& why) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // The words are taken before close, which may change errno.
        why = std::strerror(errno);
        close(fd);
        return FileRead::CannotOpen;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return FileRead::NotRegular;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; nothing is lost, so it is tried
        // again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            why = std::strerror(errno);
            close(fd);
            return FileRead::CannotOpen;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > limit) {
            close(fd);
            return FileRead::TooLarge;
        }
    }
    close(fd);
    return FileRead::Read;
}

// O_NONBLOCK lets the open of a FIFO without a writer return at once, so that ReadOpenFile can
// refuse it; otherwise the check would hang here. O_CLOEXEC keeps the descriptor out of programs
// started meanwhile. flags adds what one caller needs.
FileRead OpenAndRead(const std::string& path, int flags, std::size_t limit, std::string& bytes, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) {
        if (errno == ENOENT) {
            return FileRead::Missing;
        }
        why = std::strerror(errno);
        return FileRead::CannotOpen;
    }
    return ReadOpenFile(fd, limit, bytes, why);
}

#endif

}  // namespace

#ifdef _WIN32

// Opens the file first and then asks where the open handle leads, so the path that is compared
// belongs to the same file that is read afterwards.
FileRead ReadFolderFile(const std::string& folder, const std::string& rel, std::size_t limit, std::string& bytes,
                        std::string& why) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    for (const char c : rel) {
        path += c == '/' ? '\\' : c;
    }
    const HANDLE handle = OpenForReading(path, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) {
        return OpenFailure(path, why);
    }
    // The file, its links resolved, must lie in the folder, its links resolved.
    const HANDLE root = OpenForReading(folder, FILE_FLAG_BACKUP_SEMANTICS);
    // If the folder cannot be opened or named, this stays empty and the read ends as
    // OutsideFolder.
    std::wstring rootPath = root != INVALID_HANDLE_VALUE ? FinalPath(root) : std::wstring();
    if (root != INVALID_HANDLE_VALUE) {
        CloseHandle(root);
    }
    const std::wstring filePath = FinalPath(handle);
    // The closing backslash keeps a neighbour with a longer name out: "c:\work\ab" does not start
    // with "c:\work\a\". The root of a drive already ends in one.
    if (!rootPath.empty() && rootPath.back() != L'\\') {
        rootPath += L'\\';
    }
    if (rootPath.empty() || filePath.compare(0, rootPath.size(), rootPath) != 0) {
        CloseHandle(handle);
        return FileRead::OutsideFolder;
    }
    const FileRead read = ReadHandle(handle, limit, bytes);
    CloseHandle(handle);
    return read;
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) {
    const HANDLE handle = OpenForReading(path, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) {
        return OpenFailure(path, why);
    }
    const FileRead read = ReadHandle(handle, limit, bytes);
    CloseHandle(handle);
    return read;
}

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

#else

// rel is resolved below the resolved root, so both paths have the same form. A leading slash in
// rel does not leave the folder, as the empty part is dropped. A missing file keeps its path
// inside the root and is reported as Missing by the open, not as OutsideFolder.
FileRead ReadFolderFile(const std::string& folder, const std::string& rel, std::size_t limit, std::string& bytes,
                        std::string& why) {
    const std::string root = ResolvedPath(folder);
    const std::string real = ResolvedPath(root + "/" + rel);
    if (!Within(root, real)) {
        return FileRead::OutsideFolder;
    }
    return OpenAndRead(real, O_NOFOLLOW, limit, bytes, why);
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) {
    return OpenAndRead(path, 0, limit, bytes, why);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    // stat looks through a link at its target, where lstat would describe the link itself.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

#endif

namespace {

// On success the caller owns pixels and must release them with stbi_image_free; on failure there
// is nothing to release. The final 0 in the load keeps the picture's own channel count, 1 to 4,
// which the callers must use as the step between pixels.
bool DecodePng(const std::string& bytes, int& width, int& height, int& channels, stbi_uc*& pixels,
               std::string& why) {
    // The decoder takes the size as an int; up to 2^30 bytes the cast below cannot overflow.
    if (bytes.size() > static_cast<std::size_t>(1) << 30) {
        why = "it is too large";
        return false;
    }
    pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                   &width, &height, &channels, 0);
    if (pixels == nullptr) {
        why = std::string("it is not a PNG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    return true;
}

}  // namespace

// Leaves picture untouched when decoding fails, since its fields are set only afterwards.
bool DecodePngRgb(const std::string& bytes, RgbPicture& picture, std::string& why) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    if (!DecodePng(bytes, width, height, channels, pixels, why)) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    // Widened before multiplying, so the product is not computed in int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const stbi_uc* p = pixels + i * static_cast<std::size_t>(channels);
        for (int c = 0; c < 3; ++c) {
            // One or two channels mean grey, the second being alpha: the pixel (90, 255) becomes
            // (90, 90, 90). With four channels the alpha is never reached.
            picture.rgb[i * 3 + static_cast<std::size_t>(c)] = channels >= 3 ? p[c] : p[0];
        }
    }
    stbi_image_free(pixels);
    return true;
}

// Works as DecodePngRgb does but keeps one byte per pixel; map stays as it was when decoding
// fails.
bool DecodePngGrey(const std::string& bytes, PartMap& map, std::string& why) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    if (!DecodePng(bytes, width, height, channels, pixels, why)) {
        return false;
    }
    map.width = width;
    map.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    map.codes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const stbi_uc* p = pixels + i * static_cast<std::size_t>(channels);
        if (channels >= 3) {
            // The luma of ITU-R 601 in 16-bit fixed point, rounded.
            const unsigned grey = (p[0] * 19595u + p[1] * 38470u + p[2] * 7471u + 0x8000u) >> 16;
            // The weights add up to 65536, so equal channels keep their value and the result fits
            // a byte: (200, 200, 200) gives 200, while pure red gives (255 * 19595 + 32768) >> 16
            // = 76.
            map.codes[i] = static_cast<unsigned char>(grey);
        } else {
            // A picture stored in grey passes its codes through exactly, without weighting; alpha
            // is dropped.
            map.codes[i] = p[0];
        }
    }
    stbi_image_free(pixels);
    return true;
}

// An empty folder gives rel alone, as a slash in front would make it a path from the root. A
// separator already at the end is not doubled.
std::string CourseFilePath(const std::string& courseFolder, const std::string& rel) {
    if (courseFolder.empty()) {
        return rel;
    }
    const char last = courseFolder.back();
    return courseFolder + (last == '/' || last == '\\' ? "" : "/") + rel;
}

// Works on the text of the path alone and never asks the disk. "C:\proj\docs\course\" becomes
// "C:/proj/docs/course", its last part is "course" and the one above is "docs", so the name starts
// with "docs/course/".
std::string CourseFileName(const std::string& courseFolder, const std::string& rel) {
    std::string folder = courseFolder;
    // Stops at one character, so that the root "/" is not emptied.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    for (char& c : folder) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::size_t slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string above = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    const std::size_t upper = above.rfind('/');
    // Without a further slash the whole of above is the parent's name, so a relative "docs/course"
    // is recognised as well.
    const std::string parentName = upper == std::string::npos ? above : above.substr(upper + 1);
    if (parentName == "docs") {
        return "docs/" + name + "/" + rel;
    }
    // A folder given as "", "." or "/" has no name worth showing, and rel stands alone.
    return (name.empty() || name == "." ? std::string() : name + "/") + rel;
}

bool ReadGoalPicture(const std::string& courseFolder, const std::string& rel, RgbPicture& picture, std::string& why) {
    std::string bytes, system;
    const std::string name = CourseFileName(courseFolder, rel);
    const FileRead read = ReadRegularFile(CourseFilePath(courseFolder, rel), maxGoalFile, bytes, system);
    // system receives the words of whichever step failed, reading or decoding. The Read case below
    // is therefore reached only when the bytes came in but were no usable picture.
    if (read == FileRead::Read && DecodePngRgb(bytes, picture, system)) {
        return true;
    }
    switch (read) {
    case FileRead::Read:
        why = name + ": " + system;
        break;
    case FileRead::Missing:
        why = name + " is missing";
        break;
    case FileRead::CannotOpen:
        why = name + ": " + system;
        break;
    case FileRead::TooLarge:
        why = name + " is larger than " + std::to_string(maxGoalFile >> 20) + " MiB";
        break;
    default:
        // Only NotRegular arrives here, as ReadRegularFile does not return OutsideFolder.
        why = name + " is not a regular file";
        break;
    }
    return false;
}

// Every failure to read gives the same short sentence, without the system's words; only the
// decoder's reason is passed on.
bool ReadGoalPartMap(const std::string& courseFolder, const std::string& rel, PartMap& map, std::string& why) {
    std::string bytes, system;
    const FileRead read = ReadRegularFile(CourseFilePath(courseFolder, rel), maxGoalFile, bytes, system);
    if (read != FileRead::Read) {
        why = CourseFileName(courseFolder, rel) + " cannot be read";
        return false;
    }
    if (!DecodePngGrey(bytes, map, system)) {
        why = CourseFileName(courseFolder, rel) + ": " + system;
        return false;
    }
    return true;
}

namespace {

// May stop at the end of the text, so callers test at against the size before they look at a
// character.
void SkipSpace(const std::string& text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
        ++at;
    }
}

// The lead byte tells the length and each later byte carries six bits: 0xe9 becomes 0xc3 0xa9.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Does not move past the digits; the caller does. value may be half built when it returns false.
bool ReadHex4(const std::string& text, std::size_t at, unsigned& value) {
    if (at + 4 > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// A JSON string at text[at] (the opening quote), its escapes undone.
bool ReadJsonString(const std::string& text, std::size_t& at, std::string& out) {
    // On success at ends just behind the closing quote, where ParsePartNames looks for a comma or
    // a bracket.
    if (at >= text.size() || text[at] != '"') {
        return false;
    }
    out.clear();
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= text.size()) {
            return false;
        }
        const char e = text[at];
        // The two strings run in parallel: the place of a letter in plain is the place of its
        // character in meant.
        const char* plain = "\"\\/bfnrt";
        const char* meant = "\"\\/\b\f\n\r\t";
        const char* found = std::strchr(plain, e);
        // strchr also finds the terminator, so a zero byte after a backslash has to be excluded by
        // hand.
        if (found != nullptr && e != '\0') {
            out += meant[found - plain];
            continue;
        }
        unsigned code = 0;
        if (e != 'u' || !ReadHex4(text, at + 1, code)) {
            return false;
        }
        // Moves to the last hex digit only, as the loop's own ++at takes the final step.
        at += 4;
        if (code >= 0xd800 && code < 0xdc00) {
            unsigned low = 0;
            if (at + 2 < text.size() && text[at + 1] == '\\' && text[at + 2] == 'u' && ReadHex4(text, at + 3, low) &&
                low >= 0xdc00 && low < 0xe000) {
                // Each half of the pair carries ten bits: d83d and de00 give 0x10000 + 0xf400 +
                // 0x200 = 0x1f600. The six characters skipped next are the second escape.
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                at += 6;
            }
        }
        AppendUtf8(out, code);
    }
    return false;
}

}  // namespace

// Gathers into a list of its own and assigns names only at the closing bracket, so a false result
// leaves the caller's list as it was. What follows that bracket is not examined.
bool ParsePartNames(const std::string& json, std::vector<std::string>& names) {
    // {"parts": [...]} with, perhaps, other members around it.
    std::size_t at = 0;
    SkipSpace(json, at);
    if (at >= json.size() || json[at] != '{') {
        return false;
    }
    const std::size_t key = json.find("\"parts\"", at);
    if (key == std::string::npos) {
        return false;
    }
    at = key + 7;
    SkipSpace(json, at);
    if (at >= json.size() || json[at] != ':') {
        return false;
    }
    ++at;
    SkipSpace(json, at);
    if (at >= json.size() || json[at] != '[') {
        return false;
    }
    ++at;
    std::vector<std::string> found;
    SkipSpace(json, at);
    // The empty array is settled here because the loop below demands a string first. That demand
    // also refuses a trailing comma, as in ["a",].
    if (at < json.size() && json[at] == ']') {
        names = found;
        return true;
    }
    for (;;) {
        SkipSpace(json, at);
        std::string name;
        if (!ReadJsonString(json, at, name)) {
            return false;
        }
        found.push_back(name);
        SkipSpace(json, at);
        if (at < json.size() && json[at] == ',') {
            ++at;
            continue;
        }
        if (at < json.size() && json[at] == ']') {
            names = found;
            return true;
        }
        return false;
    }
}

// An unreadable file and a malformed one look the same to the caller: the reason is dropped.
bool ReadPartNames(const std::string& courseFolder, const std::string& rel, std::vector<std::string>& names) {
    std::string bytes, why;
    if (ReadRegularFile(CourseFilePath(courseFolder, rel), maxGoalFile, bytes, why) != FileRead::Read) {
        return false;
    }
    return ParsePartNames(bytes, names);
}
