// The watch on the shader file and the system's word on it, without GL: which
// saves are due at the first look and which wait the settle time, with the
// word and without it, through a link, a writer still at work, and a file
// another program holds, tried again until it opens. Every look
// is at a time the test hands in; each test works in a folder of its own.
#include "ShaderFileNotice.h"
#include "ShaderFileWatch.h"
#include "ShaderSourceFile.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <fcntl.h>

#include <csignal>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr double settle = 0.03;
constexpr double base = 100.0;  // the looks' clock: any time will do

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// As an editor that saves by rename: a whole new file, then over the name.
void SaveByRename(const fs::path& path, const std::string& text) {
    fs::path temporary = path;
    temporary += ".new";
    WriteFile(temporary, text);
    fs::rename(temporary, path);
}

// A folder of the test's own, removed with everything in it.
class TestFolder {
public:
    TestFolder() {
        std::random_device random;
        for (;;) {
            path_ = fs::temp_directory_path() / ("kelmira-watch-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(path_, error)) {
                break;
            }
        }
    }
    ~TestFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// True where stat() tells one file from another (not Windows' stat()).
bool FilesHaveIdentity(const fs::path& path) { return StampOfFile(path.string().c_str()).inode != 0; }

// A watch and, when asked for, the notice on the file, as live editing has
// them: the file's first text read at start.
class WatchedFile {
public:
    WatchedFile(const fs::path& path, bool heard) : path_(path.string()), watch_(path_.c_str(), settle) {
        if (heard) {
            EXPECT_TRUE(notice_.Open(path_.c_str())) << "no word on " << path_;
        }
        watch_.Read(watch_.Stamp());
    }
    bool Due(double t) { return watch_.Due(base + t, notice_.Take()); }
    // The first look after a save, once its words have come (Linux has them
    // by the end of the call that caused them; Wine's come by its server).
    bool DueOnceHeard(double t, const NoticedChanges& last) {
        NoticedChanges heard = notice_.Take();
        bool changed = heard.changed;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(changed && heard.replaced == last.replaced && heard.writing == last.writing) &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            heard = notice_.Take();
            changed = changed || heard.changed;
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(heard.replaced, last.replaced) << "the word on the save";
        EXPECT_EQ(heard.writing, last.writing) << "the word on the save";
        heard.changed = changed;
        return watch_.Due(base + t, heard);
    }
    // The file as read now: what the next looks compare with.
    void Read() {
        watch_.Read(watch_.Stamp());
        notice_.Renew();
    }
    FileNotice& Notice() { return notice_; }
    // The open of the due change failed for now: true when that is to be said.
    bool HeldNow() { return watch_.HeldNow(); }

private:
    std::string path_;
    FileWatch watch_;
    FileNotice notice_;
};

const std::string text = "#beginglsl vertexshader v\nvoid main() {}\n#endglsl\n";
const std::string edited = "#beginglsl vertexshader v\nvoid main() { }\n#endglsl\n";

// ---- what each way of saving is due at ----

struct SaveCase {
    const char* name;
    // Changes the file at path; a writer it leaves open is closed after the looks.
    std::FILE* (*save)(const fs::path& path);
    NoticedChanges word;      // the file's state after the save's words
    bool atOnceWithWord;      // due at the first look where the system sends word
    bool atOnceWithIdentity;  // due at the first look from the stamp alone, where stat() gives identity
};

#if defined(_WIN32)
constexpr bool closeHeard = false;  // Windows sends no word when a writer closes: any write is one at work
#else
constexpr bool closeHeard = true;
#endif

const SaveCase saveCases[] = {
    {"RenamedOntoTheName",
     [](const fs::path& path) -> std::FILE* {
         SaveByRename(path, edited);
         return nullptr;
     },
     {true, true, false},
     true,
     true},
    {"WrittenInPlace",
     [](const fs::path& path) -> std::FILE* {
         WriteFile(path, edited);
         return nullptr;
     },
     {true, false, !closeHeard},
     false,
     false},
    // The writer still at work on the new file: the word says so; the stamp
    // alone cannot, and live editing's own check of the writer waits then.
    {"RenamedOntoTheNameThenWrittenStillOpen",
     [](const fs::path& path) -> std::FILE* {
         SaveByRename(path, edited);
         std::FILE* writer = std::fopen(path.string().c_str(), "ab");
         std::fputs("// more\n", writer);
         std::fflush(writer);
         return writer;
     },
     {true, false, true},
     false,
     true},
    {"Removed",
     [](const fs::path& path) -> std::FILE* {
         fs::remove(path);
         return nullptr;
     },
     {true, false, false},
     false,
     false},
#if !defined(_WIN32)
    {"FifoRenamedOntoTheName",
     [](const fs::path& path) -> std::FILE* {
         const std::string fifo = path.string() + ".fifo";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         fs::rename(fifo, path);
         return nullptr;
     },
     {true, true, false},
     false,
     false},
#endif
};

class SaveIs : public testing::TestWithParam<std::tuple<SaveCase, bool>> {};

// At once, or not before the settle time and then on the first look after it.
TEST_P(SaveIs, DueAtOnceOrOnceSettled) {
    const SaveCase& save = std::get<0>(GetParam());
    const bool heard = std::get<1>(GetParam());
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    const bool identity = FilesHaveIdentity(path);
    WatchedFile file(path, heard);
    EXPECT_FALSE(file.Due(0.0)) << "unchanged";

    std::FILE* writer = save.save(path);
    const bool atOnce = heard ? save.atOnceWithWord : save.atOnceWithIdentity && identity;
    const bool first = heard ? file.DueOnceHeard(0.0, save.word) : file.Due(0.0);
    if (atOnce) {
        EXPECT_TRUE(first);
    } else {
        EXPECT_FALSE(first);
        EXPECT_FALSE(file.Due(0.99 * settle));
        EXPECT_TRUE(file.Due(1.01 * settle));
    }
    if (writer != nullptr) {
        std::fclose(writer);
    }
    file.Read();
    EXPECT_FALSE(file.Due(2.0)) << "read: nothing more to do";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveIs, testing::Combine(testing::ValuesIn(saveCases), testing::Bool()),
                         [](const testing::TestParamInfo<SaveIs::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                 (std::get<1>(info.param) ? "_Heard" : "_PollOnly");
                         });

// ---- a file another program holds: tried again until it opens ----

// Steps, each at a later look: 's' a save; 'h' a look, due, whose open fails
// for now; 'o' a look, due, whose open works (the file is read). `said` has
// one mark per 'h': whether the one line that it waits is said then.
struct HeldCase {
    const char* name;
    const char* steps;
    const char* said;
};

const HeldCase heldCases[] = {
    {"HeldOnce", "sho", "1"},
    {"HeldForSomeLooksSaidOnce", "shhho", "100"},
    {"ASaveWhileHeldIsTheOneRead", "shsho", "10"},
    {"HeldAgainAfterAReadSaidAgain", "shosho", "11"},
};

class HeldFile : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldFile, StaysDueUntilItOpensAndSaysSoOnce) {
    const HeldCase& held = GetParam();
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    WatchedFile file(path, false);
    std::string said;
    int saves = 0;
    double t = 0;
    for (const char* step = held.steps; *step != '\0'; ++step) {
        t += 2 * settle;  // past the settle time: due by the stamp alone
        if (*step == 's') {
            SaveByRename(path, text + std::string(static_cast<std::size_t>(++saves), '\n'));
            file.Due(t);  // the look that sees it: due at once, or once it settles
            continue;
        }
        ASSERT_TRUE(file.Due(t)) << "step " << step - held.steps;
        if (*step == 'h') {
            said += file.HeldNow() ? '1' : '0';
            // Nothing taken: due again at once, not after another settle time.
            EXPECT_TRUE(file.Due(t)) << "step " << step - held.steps;
        } else {
            file.Read();
            EXPECT_FALSE(file.Due(t)) << "read: nothing more to do";
        }
    }
    EXPECT_EQ(said, held.said);
    EXPECT_FALSE(file.Due(t + 1.0)) << "the last save was read";
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldFile, testing::ValuesIn(heldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The errors an open may pass: another try is worth it.
TEST(OpenFailsForNow, OnlyErrorsThatPass) {
    for (const int error : {EAGAIN, EINTR, EBUSY, EMFILE, ENFILE, ENOMEM}) {
        EXPECT_TRUE(OpenFailsForNow(error)) << error;
    }
    for (const int error : {ENOENT, EACCES, ELOOP, ENOTDIR, EISDIR, EIO}) {
        EXPECT_FALSE(OpenFailsForNow(error)) << error;
    }
}

// ---- the word on nothing, and no word ----

// A word with the stamp as it was read is no change: it may be of the save
// already read, which is built once.
TEST(FileNotice, AWordAloneIsNoChange) {
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    WatchedFile file(path, true);
    SaveByRename(path, edited);
    file.Read();  // before the look that hears it
    for (const double t : {0.0, 0.5, 1.0, 5.0}) {
        EXPECT_FALSE(file.Due(t)) << t;
    }
}

TEST(FileNotice, NoFolderNoWordAndTheLooksAlone) {
    TestFolder folder;
    const fs::path path = folder.Path() / "no such folder" / "Kelmira.glsl";
    FileNotice notice;
    EXPECT_FALSE(notice.Open(path.string().c_str()));
    EXPECT_FALSE(notice.IsOpen());
    EXPECT_FALSE(notice.Take().changed);
    notice.Renew();
    EXPECT_FALSE(notice.IsOpen());
}

#if !defined(_WIN32)

// The name a link: saves go to the file it leads to, in a folder of its
// own, and are heard there; linked elsewhere, the new folder is heard and
// the old one no longer.
TEST(FileNotice, ThroughALinkTheFolderItLeadsToIsHeard) {
    TestFolder folder;
    const fs::path here = folder.Path() / "run";
    const fs::path first = folder.Path() / "assets";
    const fs::path second = folder.Path() / "other";
    for (const fs::path& f : {here, first, second}) {
        fs::create_directory(f);
    }
    WriteFile(first / "Kelmira.glsl", text);
    WriteFile(second / "Kelmira.glsl", text);
    const fs::path path = here / "Kelmira.glsl";
    fs::create_symlink(first / "Kelmira.glsl", path);
    WatchedFile file(path, true);

    SaveByRename(first / "Kelmira.glsl", edited);
    const NoticedChanges heard = file.Notice().Take();
    EXPECT_TRUE(heard.changed);
    EXPECT_TRUE(heard.replaced);
    EXPECT_FALSE(heard.writing);
    WriteFile(first / "Kelmira.glsl.new", edited);  // another file of that folder: no word on ours
    EXPECT_FALSE(file.Notice().Take().changed);
    SaveByRename(first / "Kelmira.glsl", text);
    EXPECT_TRUE(file.Due(0.0)) << "heard renamed, at once";
    file.Read();

    // Linked elsewhere, as `ln -sf` does it: a new link renamed over the old.
    fs::create_symlink(second / "Kelmira.glsl", here / "link.new");
    fs::rename(here / "link.new", path);
    EXPECT_TRUE(file.Due(1.0)) << "another file under the name";
    file.Read();
    SaveByRename(first / "Kelmira.glsl", edited);
    EXPECT_FALSE(file.Notice().Take().changed) << "the old folder";
    WriteFile(second / "Kelmira.glsl", edited);
    const NoticedChanges written = file.Notice().Take();
    EXPECT_TRUE(written.changed) << "the new folder";
    EXPECT_FALSE(written.replaced);
    EXPECT_FALSE(written.writing) << "closed";
}

// What the word says of a writer: at work from its first write until it
// closes the file; times and rights change nothing.
TEST(FileNotice, AWriterIsAtWorkUntilItCloses) {
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    FileNotice notice;
    ASSERT_TRUE(notice.Open(path.string().c_str()));
    EXPECT_FALSE(notice.Take().changed);

    std::FILE* writer = std::fopen(path.string().c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    std::fputs("// more\n", writer);
    std::fflush(writer);
    NoticedChanges heard = notice.Take();
    EXPECT_TRUE(heard.changed);
    EXPECT_TRUE(heard.writing);
    heard = notice.Take();
    EXPECT_FALSE(heard.changed) << "nothing new";
    EXPECT_TRUE(heard.writing) << "kept from take to take";
    std::fclose(writer);
    heard = notice.Take();
    EXPECT_TRUE(heard.changed);
    EXPECT_FALSE(heard.writing);
    ASSERT_EQ(chmod(path.string().c_str(), 0600), 0);
    heard = notice.Take();
    EXPECT_TRUE(heard.changed);
    EXPECT_FALSE(heard.writing);
    EXPECT_FALSE(heard.replaced);
}

#endif

#if defined(__linux__)
// An open Linux refuses for now: another holder's write lease, which the
// open asks to break (a lease keeps everyone else out until it is given up).
TEST(OpenShaderSourceFile, HeldByAWriteLeaseFailsForNowAndOpensOnceGivenUp) {
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    const int holder = open(path.string().c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(fcntl(holder, F_SETSIG, SIGURG), 0);  // the break's signal, ignored by default
    ASSERT_EQ(fcntl(holder, F_SETLEASE, F_WRLCK), 0);
    OpenedShaderFile file = OpenShaderSourceFile(path.string().c_str());
    EXPECT_EQ(file.stream, nullptr);
    EXPECT_EQ(file.result, ShaderFileOpening::cannotOpen);
    EXPECT_TRUE(file.heldNow);
    ASSERT_EQ(fcntl(holder, F_SETLEASE, F_UNLCK), 0);
    close(holder);
    file = OpenShaderSourceFile(path.string().c_str());
    ASSERT_NE(file.stream, nullptr);
    EXPECT_FALSE(file.heldNow);
    std::fclose(file.stream);
}
#endif

// Live editing's own check of the writer (the kernel refuses a read lease
// while any process has the file open for writing; Windows an open that
// shares reading alone).
#if defined(__linux__) || defined(_WIN32)
TEST(OpenForWriting, WhileAWriterHoldsTheFileAndNotAfter) {
    TestFolder folder;
    const fs::path path = folder.Path() / "Kelmira.glsl";
    WriteFile(path, text);
    std::FILE* reader = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(OpenForWriting(reader, path.string().c_str()));
    std::FILE* writer = std::fopen(path.string().c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(OpenForWriting(reader, path.string().c_str()));
    std::fclose(writer);
    EXPECT_FALSE(OpenForWriting(reader, path.string().c_str()));
    std::fclose(reader);
}

#endif


// A course unpacked into a folder named beyond ASCII, the path in UTF-8 as
// the programs hold it: Windows' narrow calls would spell "Łódź" as "L?dz"
// and find nothing there.
TEST(ShaderFileNames, AFileInAFolderNamedBeyondAsciiOpensAndIsWatched) {
    for (const char* name : {"Grafik Kurs", "Grafik Übung", "Łódź Kurs"}) {
        SCOPED_TRACE(name);
        TestFolder folder;
        const fs::path place = folder.Path() / fs::u8path(name);
        ASSERT_TRUE(fs::create_directory(place));
        const fs::path path = place / "Kelmira.glsl";
        WriteFile(path, text);
        const std::string utf8 = path.u8string();

        OpenedShaderFile file = OpenShaderSourceFile(utf8.c_str());
        ASSERT_NE(file.stream, nullptr) << file.reason;
        char read[128] = {};
        EXPECT_EQ(std::fread(read, 1, sizeof read, file.stream), text.size());
        EXPECT_EQ(std::string(read), text);
        EXPECT_FALSE(OpenForWriting(file.stream, utf8.c_str()));
        {
            std::ofstream writer(path, std::ios::binary | std::ios::app);
            ASSERT_TRUE(writer.is_open());
#if defined(__linux__) || defined(_WIN32)
            EXPECT_TRUE(OpenForWriting(file.stream, utf8.c_str()));
#endif
        }
        std::fclose(file.stream);

        FileWatch watch(utf8.c_str(), settle);
        const FileStamp before = watch.Stamp();
        EXPECT_TRUE(before.exists);
        EXPECT_TRUE(before.regular);
        EXPECT_EQ(before.size, static_cast<off_t>(text.size()));
        watch.Read(before);
        FileNotice notice;
        const bool heard = notice.Open(utf8.c_str());
#if defined(__linux__) || defined(_WIN32)
        EXPECT_TRUE(heard) << "no word on the file";
#endif
        SaveByRename(path, edited);
        NoticedChanges word = notice.Take();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (heard && !word.changed && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            word = notice.Take();
        }
        EXPECT_EQ(word.changed, heard);
        EXPECT_EQ(watch.Stamp().size, static_cast<off_t>(edited.size()));
        // Due at once or once settled, as any save.
        EXPECT_TRUE(watch.Due(base, word) || watch.Due(base + 1.0, NoticedChanges{}));
    }
}

}  // namespace
