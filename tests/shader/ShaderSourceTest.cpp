// The code-block parser and the registry, without GL. Every test starts from
// an empty registry (ClearShdrInfo), so it sees only its own records.
#include "GlShaderMgr.h"
#include "ShaderBlockParser.h"
#include "ShaderSourceFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// ExpectRecords compares these fields with the registry record at the same index. In the cases
// below, vertexshader gives type 0, fragmentshader 1, geometryshader 2 and codeblock 3, whatever
// the case of the letters.
struct Record {
    int type;
    std::string name;
    std::string source;
    unsigned long long beginLine;
};

// The whole of stderr is compared with err, so a load that succeeds must also be silent: each
// entry below with ok true has an empty err.
struct Load {
    std::string text;
    bool ok;
    std::string err;  // expected stderr
};

struct Case {
    const char* name;
    std::vector<Load> loads;  // loaded in order, named one.glsl, two.glsl
    // Checked once, after the last load, so the list includes blocks that a failed load had
    // already registered.
    std::vector<Record> records;
};

// Indexed by the position in Case::loads, so a case with a third load needs a third name here.
const char* const loadNames[] = {"one.glsl", "two.glsl"};

// This string and noBegin must stay above cases. That table is built at startup from them, and
// objects in one source file are initialised in the order of their definitions.
const std::string eofInBlock = "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n";
const std::string noBegin = "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n";

// Builds the location line that follows a parse message, with its five leading spaces and its line
// feed. The default file is the first of loadNames, so a failure in a second load has to pass its
// own file name.
std::string ErrLine(int line, const char* file = "one.glsl") {
    return "     Error on line " + std::to_string(line) + " of " + file + ".\n";
}

const Case cases[] = {
    {"BeginEndWithBlanksAndExtraWords",
     {{" \t#beginglsl  vertexshader\ta extra words\nbody\n\v#endglsl trailing text\n", true, ""}},
     {{0, "a", "body\n", 1}}},
    {"DirectiveGluedToMoreChars",
     {{"#beginglslXYZ fragmentshader a\nx\n#endglslABC\n", true, ""}},
     {{1, "a", "x\n", 1}}},
    {"UpperCaseDirectiveIsBodyInsideIgnoredOutside",
     {{"#BEGINGLSL vertexshader z\n#beginglsl codeblock a\n#BEGINGLSL vertexshader b\n#ENDGLSL\n#endglsl\n", true, ""}},
     {{3, "a", "#BEGINGLSL vertexshader b\n#ENDGLSL\n", 2}}},
    {"TypeNamesAnyCase",
     {{"#beginglsl VertexShader a\n#endglsl\n#beginglsl CODEBLOCK b\n#endglsl\n"
       "#beginglsl GeometryShader c\n#endglsl\n",
       true, ""}},
     {{0, "a", "", 1}, {3, "b", "", 3}, {2, "c", "", 5}}},
    {"MissingTypeName",
     {{"\n#beginglsl\n#endglsl\n", false,
       "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `'.\n" + ErrLine(2)}},
     {}},
    {"BadTypeNameReportedLowered",
     {{"#beginglsl PixelShader\xC3\x89 a\n", false,
       "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `pixelshader\xC3\x89'.\n" + ErrLine(1)}},
     {}},
    {"MissingBlockNameThenDuplicatedEmptyName",
     {{"#beginglsl codeblock\n#endglsl\n#beginglsl vertexshader\n", false,
       "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `'.\n" + ErrLine(3)}},
     {{3, "", "", 1}}},
    {"EmptyFile", {{"", false, noBegin + ErrLine(1)}}, {}},
    {"OnlyCommentary", {{"just text\n\n  #endgls\n", false, noBegin + ErrLine(4)}}, {}},
    {"UnclosedBlockInTenLineFileKeepsBody",
     {{"#beginglsl fragmentshader a\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", false, eofInBlock + ErrLine(11)}},
     {{1, "a", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", 1}}},
    {"EmptyBlock", {{"#beginglsl codeblock a\n#endglsl\n", true, ""}}, {{3, "a", "", 1}}},
    {"TwoBodyLinesAndBlankBodyLine",
     {{"#beginglsl codeblock a\n  first line\n\n\tsecond\n#endglsl\n", true, ""}},
     {{3, "a", "  first line\n\n\tsecond\n", 1}}},
    {"SecondLoadOfSameFileFailsAtFirstBegin",
     {{"x\n#beginglsl codeblock a\n#endglsl\n", true, ""},
      {"x\n#beginglsl codeblock a\n#endglsl\n", false,
       "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `a'.\n" + ErrLine(2, "two.glsl")}},
     {{3, "a", "", 2}}},
    {"TwoFilesAccumulateInOrder",
     {{"#beginglsl codeblock a\n#endglsl\n", true, ""}, {"\n#beginglsl vertexshader b\nv\n#endglsl\n", true, ""}},
     {{3, "a", "", 1}, {0, "b", "v\n", 2}}},
    {"EndLineOutsideBlockKeepsEarlierBlocks",
     {{"#beginglsl codeblock a\n#endglsl\n#endglsl\n#beginglsl codeblock b\n#endglsl\n", false,
       "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.\n" + ErrLine(3)}},
     {{3, "a", "", 1}}},
    {"BeginInsideBlock",
     {{"#beginglsl codeblock a\nx\n#beginglsl codeblock b\n", false,
       "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n" + ErrLine(3)}},
     {{3, "a", "x\n", 1}}},
    {"ByteOrderMarkHidesFirstDirective",
     {{"\xEF\xBB\xBF#beginglsl codeblock z\n#beginglsl codeblock a\n#endglsl\n", true, ""}},
     {{3, "a", "", 2}}},
    {"IndentedEndClosesAndDropsRest",
     {{"#beginglsl codeblock a\nx\n   #endglsl more\ny\n", true, ""}},
     {{3, "a", "x\n", 1}}},
    {"CrBeforeLfDroppedOtherCrKept",
     {{"\r\n#beginglsl\tcodeblock\ta\r\nx\ry\r\n\r\r\n#endglsl\r\n", true, ""}},
     {{3, "a", "x\ry\n\r\n", 2}}},
    {"CrAtEndWithoutLfKept", {{"#beginglsl codeblock a\nx\r", false, eofInBlock + ErrLine(3)}}, {{3, "a", "x\r\n", 1}}},
    {"NulAndNonAsciiBytesKept",
     {{"#beginglsl codeblock a\0b\n\0x\xFF\xC3\xA9\n#endglsl\n"s, true, ""}},
     {{3, "a\0b"s, "\0x\xFF\xC3\xA9\n"s, 1}}},
    {"NoFinalLineFeed", {{"#beginglsl codeblock a\nlast", false, eofInBlock + ErrLine(3)}}, {{3, "a", "last\n", 1}}},
    {"NoFinalLineFeedOnEndLine", {{"#beginglsl codeblock a\n#endglsl", true, ""}}, {{3, "a", "", 1}}},
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it must stay in the
// namespace of Case. Without it the output would be a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Checks the registry's full content, in the order of allocation. It does not look at endLine,
// which has a test of its own.
void ExpectRecords(const std::vector<Record>& expected) {
    // Fatal on purpose: with a different count the loop could index past the last record. It
    // leaves only this function, and the calling test goes on.
    ASSERT_EQ(GlShaderMgr::NumShdrInfo(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        EXPECT_EQ(info.shaderType, expected[i].type) << i;
        EXPECT_EQ(info.blockName, expected[i].name) << i;
        EXPECT_EQ(info.sourceText, expected[i].source) << i;
        EXPECT_EQ(info.compiledShader, 0u) << i;
        EXPECT_EQ(info.beginLine, expected[i].beginLine) << i;
        // The lookup by name must lead back to the same index, which works as a check because a
        // second block of the same name is refused.
        EXPECT_EQ(GlShaderMgr::FindShdrInfo(info.blockName), i) << i;
    }
}

// Parses text from memory (readBytes 0) or as a stream read readBytes at a
// time; gives the result and what went to stderr.
bool Parse(const std::string& text, const char* name, std::size_t readBytes, std::string& err) {
    // GoogleTest allows one stderr capture at a time, so Parse must not be called while a test
    // holds a capture of its own.
    testing::internal::CaptureStderr();
    bool ok = false;
    if (readBytes == 0) {
        ok = GlShaderMgr::LoadShaderText(text, name);
    } else {
        // fmemopen takes a non-const buffer even for reading. The cast is sound because mode "rb"
        // never writes to it, and text outlives the stream.
        std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        // If no stream could be made, ok stays false and err stays empty. Each case expects either
        // success or a message, so it then fails in its comparison and not on a null stream.
        if (stream != nullptr) {
            ok = GlShaderMgr::LoadShaderStream(stream, name, readBytes);
            // The loader leaves the stream open, so the caller closes it, after a failed load too.
            std::fclose(stream);
        }
    }
    err = testing::internal::GetCapturedStderr();
    return ok;
}

class ParseCase : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { GlShaderMgr::ClearShdrInfo(); }
};

// From memory, and as a stream whose reads end at every byte (1), cut lines
// and CR LF pairs apart (7), or hold whole lines (the loader's size).
TEST_P(ParseCase, RecordsAndMessagesAsExpected) {
    const Case& c = GetParam();
    // The braced list needs a single element type for its deduction, hence the explicit
    // std::size_t on the literals.
    for (std::size_t readBytes :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, ShaderBlockParser::defaultReadBytes}) {
        SCOPED_TRACE(readBytes == 0 ? "text in memory" : "stream, reads of " + std::to_string(readBytes));
        // SetUp clears once per test, but each pass loads the same blocks again. Without this line
        // the second pass would fail with duplicated names.
        GlShaderMgr::ClearShdrInfo();
        // The registry is not cleared between the loads of one case, so the second file meets the
        // names of the first.
        for (std::size_t k = 0; k < c.loads.size(); ++k) {
            std::string err;
            EXPECT_EQ(Parse(c.loads[k].text, loadNames[k], readBytes, err), c.loads[k].ok) << loadNames[k];
            EXPECT_EQ(err, c.loads[k].err) << loadNames[k];
        }
        ExpectRecords(c.records);
    }
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ShaderSource, ParseCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The parser alone, with a sink of its own that writes down each call and
// refuses a block named "refused": no registry is touched.
struct RecordingSink {
    // One string per callback, in the order of the calls, so a single vector comparison covers
    // both the content and the sequence.
    std::vector<std::string> calls;

    // The context is the pointer that Sink() stored, so the RecordingSink must stay alive and in
    // place for as long as the parser uses that sink.
    static RecordingSink& Of(void* context) { return *static_cast<RecordingSink*>(context); }
    // The call is written down before the answer is given, so a refused block still shows in
    // calls. The views are copied into a string of the sink's own, since a view does not own its
    // characters.
    static bool Begin(void* context, std::string_view type, std::string_view name, unsigned long long line) {
        Of(context).calls.push_back("begin " + std::string(type) + " " + std::string(name) + " " +
                                    std::to_string(line));
        return name != "refused";
    }
    static void Line(void* context, std::string_view line) { Of(context).calls.push_back("line " + std::string(line)); }
    static void End(void* context, unsigned long long line) {
        Of(context).calls.push_back("end " + std::to_string(line));
    }
    static void Message(void* context, const std::string& text) { Of(context).calls.push_back("message " + text); }

    // The initialisers are matched to the members of ShaderBlockSink by position: the context
    // first, then the begin, line, end and message callbacks.
    ShaderBlockSink Sink() { return {this, Begin, Line, End, Message}; }
};

TEST(ShaderBlockParser, HandsTheSinkEachBlockBodyLineAndMessageInOrder) {
    const std::string text =
        "outside\n#beginglsl Codeblock a\r\n  x\r\n\n#endglsl\n#beginglsl vertexshader\n"
        "#endglsl\n#beginglsl codeblock refused\ny\n";
    const std::vector<std::string> expected = {"begin Codeblock a 2",
                                               "line   x",
                                               "line ",
                                               "end 5",
                                               "begin vertexshader  6",
                                               "end 7",
                                               "begin codeblock refused 8",
                                               "message      Error on line 8 of p.glsl."};
    // This test has no fixture that clears the registry, so it compares with the count found at
    // the start and not with zero.
    const std::size_t records = GlShaderMgr::NumShdrInfo();
    RecordingSink fromText;
    EXPECT_FALSE(ShaderBlockParser::ParseText(text, "p.glsl", fromText.Sink()));
    EXPECT_EQ(fromText.calls, expected);

    std::string copy = text;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    ASSERT_NE(stream, nullptr);
    RecordingSink fromStream;
    // Reads of three bytes are shorter than either directive word, so each directive is cut at
    // least once, and the calls must still equal those from memory.
    EXPECT_FALSE(ShaderBlockParser::ParseStream(stream, "p.glsl", fromStream.Sink(), 3));
    std::fclose(stream);
    EXPECT_EQ(fromStream.calls, expected);
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), records) << "the registry took nothing";
}

class ShaderRegistry : public testing::Test {
protected:
    void SetUp() override { GlShaderMgr::ClearShdrInfo(); }
};

// The type name is passed by reference and lowered in place, even when it is then refused. The
// second call has both a bad type and a name already taken; only the type message appears, which
// shows the order of the checks.
TEST_F(ShaderRegistry, AllocateLowersCallersTypeNameAndTypeIsCheckedFirst) {
    std::string type = "FragmentShader";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GlShaderMgr::AllocateShdrInfo(type, "a"));
    EXPECT_EQ(type, "fragmentshader");
    std::string badType = "Bogus";
    EXPECT_FALSE(GlShaderMgr::AllocateShdrInfo(badType, "a"));
    EXPECT_EQ(badType, "bogus");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `bogus'.\n");
    // Allocated directly and without a line, the record has beginLine 0, a value that no parsed
    // block has, because lines count from 1.
    ExpectRecords({{1, "a", "", 0}});
    // Names are compared exactly, with case and blanks. A name that is not found gives the number
    // of records, here 1, so a caller must compare the result with NumShdrInfo before using it as
    // an index.
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("A"), 1u);
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("a "), 1u);
}

TEST_F(ShaderRegistry, MessageLogKeepsTheLinesWrittenToStderrWhileSet) {
    std::vector<std::string> log;
    std::string err;
    GlShaderMgr::SetMessageLog(&log);
    EXPECT_FALSE(Parse("#endglsl\n", "a.glsl", 0, err));
    // The log is a local vector, so the registry must let go of it before the test returns. The
    // checks before this line are EXPECT and not ASSERT, so a failure cannot skip it. The second
    // load then shows that nothing more is added.
    GlShaderMgr::SetMessageLog(nullptr);
    EXPECT_FALSE(Parse("#endglsl\n", "b.glsl", 0, err));
    // The log holds one entry per line, without the line feed that stderr gets.
    EXPECT_EQ(log,
              (std::vector<std::string>{"GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.",
                                        "     Error on line 1 of a.glsl."}));
}

TEST_F(ShaderRegistry, ClearEmptiesRecordsAndNamesSoTheSameTextLoadsAgain) {
    const std::string text = "#beginglsl codeblock a\nx\n#endglsl\n#beginglsl vertexshader b\n#endglsl\n";
    std::string err;
    ASSERT_TRUE(Parse(text, "one.glsl", 0, err)) << err;
    GlShaderMgr::ClearShdrInfo();
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), 0u);
    // With no records left, 0 means not found, since it equals the count. The second parse below
    // would report a duplicate if the names had outlived the records.
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("a"), 0u);
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("b"), 0u);
    EXPECT_TRUE(Parse(text, "one.glsl", 0, err));
    EXPECT_EQ(err, "");
    ExpectRecords({{3, "a", "x\n", 1}, {0, "b", "", 4}});
}

TEST_F(ShaderRegistry, EveryNameStaysFoundAsTheIndexGrows) {
    std::string text;
    const int blocks = 1000;
    for (int b = 0; b < blocks; ++b) {
        text += "#beginglsl codeblock n" + std::to_string(b) + "\n#endglsl\n";
    }
    std::string err;
    ASSERT_TRUE(Parse(text, "one.glsl", 0, err)) << err;
    ASSERT_EQ(GlShaderMgr::NumShdrInfo(), static_cast<std::size_t>(blocks));
    for (int b = 0; b < blocks; ++b) {
        const std::string name = "n" + std::to_string(b);
        ASSERT_EQ(GlShaderMgr::FindShdrInfo(name), static_cast<std::size_t>(b)) << name;
        ASSERT_EQ(GlShaderMgr::GetShdrInfo(b).beginLine, 2u * b + 1) << name;
    }
    // One past the last name, so the answer is the record count, 1000.
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("n1000"), 1000u);
    // The very first name must still be known as taken after all the growth, and the refused block
    // must not add a record.
    EXPECT_FALSE(Parse("#beginglsl codeblock n0\n", "two.glsl", 0, err));
    EXPECT_EQ(err, "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `n0'.\n" + ErrLine(1, "two.glsl"));
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), static_cast<std::size_t>(blocks));
}

// Where each block ends, so a report can say where a block left open began.
TEST_F(ShaderRegistry, EndLineIsTheEndDirectivesAndZeroForABlockLeftOpen) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(
        GlShaderMgr::LoadShaderText("#beginglsl codeblock a\nx\n#endglsl\n\n#beginglsl codeblock b\ny\n", "one.glsl"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), eofInBlock + ErrLine(7));
    ASSERT_EQ(GlShaderMgr::NumShdrInfo(), 2u);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(0).endLine, 3u);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(1).beginLine, 5u);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(1).endLine, 0u);
}

// Adds nothing to the fixture but a suite name of its own; the registry is still cleared by the
// inherited SetUp.
class ShaderStream : public ShaderRegistry {};

// A stream that hands out `data` and then fails, as a disk error would.
struct FailingStream {
    std::string data;
    std::size_t pos = 0;

    // The read callback for fopencookie, with the cookie as its object. It hands out at most size
    // bytes per call and remembers the position, so the error comes only on a call made after the
    // data has run out.
    static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
        FailingStream& s = *static_cast<FailingStream*>(cookie);
        if (s.pos == s.data.size()) {
            // A result of 0 would mean a normal end of file; -1 sets the stream's error state.
            return -1;
        }
        const std::size_t n = std::min(size, s.data.size() - s.pos);
        std::memcpy(buffer, s.data.data() + s.pos, n);
        s.pos += n;
        return static_cast<ssize_t>(n);
    }
};

TEST_F(ShaderStream, ReadErrorIsReportedAndKeepsTheLinesBeforeIt) {
    // The unfinished last line is never handed to the parser.
    FailingStream source{"#beginglsl codeblock a\nx\n#endglsl\n#beginglsl codeblock b\nhalf a li"};
    // The callbacks stand in the order read, write, seek, close. With no close callback, fclose
    // leaves source alone, and source must outlive the stream.
    std::FILE* stream = fopencookie(&source, "rb", {FailingStream::Read, nullptr, nullptr, nullptr});
    ASSERT_NE(stream, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GlShaderMgr::LoadShaderStream(stream, "disk.glsl"));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "GlShaderMgr::LoadShaderSource: Failed to read shader source file disk.glsl.\n" + ErrLine(5, "disk.glsl"));
    std::fclose(stream);
    ExpectRecords({{3, "a", "x\n", 1}, {3, "b", "", 4}});
}

// The loader on real files: what only a file system gives.
class ShaderSourceFile : public testing::Test {
protected:
    void SetUp() override {
        GlShaderMgr::ClearShdrInfo();
        // The process id and the test name keep tests that run at the same time apart. The name of
        // a parameterized test contains a slash, so the path can have more than one new level,
        // hence create_directories.
        dir = testing::TempDir() + "kelmira_shader_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the links made for the
    // bad files leave their targets untouched.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& content) const {
        const std::string path = dir + "/file.glsl";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
        EXPECT_NE(f, nullptr) << path;
        if (f != nullptr) {
            EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
            std::fclose(f);
        }
        return path;
    }

    static bool Load(const std::string& path, std::string& err) {
        testing::internal::CaptureStderr();
        const bool ok = GlShaderMgr::LoadShaderSource(path.c_str());
        err = testing::internal::GetCapturedStderr();
        return ok;
    }

    std::string dir;
};

TEST_F(ShaderSourceFile, MissingFileGivesOneLine) {
    const std::string missing = dir + "/no_such_file.glsl";
    std::string err;
    EXPECT_FALSE(Load(missing, err));
    // No location line follows, since no line was ever read.
    EXPECT_EQ(err, "GlShaderMgr::LoadShaderSource: Failed to open shader source file " + missing + ".\n");
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), 0u);
}

// What may stand by a shader file's name instead of a small regular file.
// Each is refused without a read that could block or run away, with its
// reason; where open() itself fails the message is the one of a missing file.
struct BadFile {
    const char* name;
    // A fatal assertion in one of these lambdas returns only from the lambda; the test has to
    // check for it after the call.
    void (*make)(const std::string& path);  // puts it at path (a directory of the test's own)
    ShaderFileOpening result;
    const char* reason;    // as OpenShaderSourceFile gives it
    bool reasonInMessage;  // the loader's message says why
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

const BadFile badFiles[] = {
    {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, ShaderFileOpening::notRegular,
     "a FIFO, not a regular file", true},
    {"Directory", [](const std::string& path) { ASSERT_TRUE(std::filesystem::create_directory(path)); },
     ShaderFileOpening::notRegular, "a directory, not a regular file", true},
    {"LinkToDevZero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
     ShaderFileOpening::notRegular, "a character device, not a regular file", true},
    {"SparseFileOverTheLimit",
     [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
         // Extends the empty file to one byte over the limit, 16777216 + 1 = 16777217, without
         // writing any data.
         ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(maxShaderFileBytes) + 1), 0);
     },
     ShaderFileOpening::tooLarge, "larger than the limit of 16 MiB (16777217 bytes)", true},
    {"LinkThatLoops",
     [](const std::string& path) {
         // The two links point at each other, so resolving either one never reaches a file and
         // open() gives up.
         ASSERT_EQ(symlink((path + ".other").c_str(), path.c_str()), 0);
         ASSERT_EQ(symlink(path.c_str(), (path + ".other").c_str()), 0);
     },
     ShaderFileOpening::cannotOpen, "Too many levels of symbolic links", false},
    {"LinkToNothing", [](const std::string& path) { ASSERT_EQ(symlink("nothing-here", path.c_str()), 0); },
     ShaderFileOpening::missing, "No such file or directory", false},
};

// Takes the temporary directory and Load from ShaderSourceFile and adds only the parameter.
class BadShaderFile : public ShaderSourceFile, public testing::WithParamInterface<BadFile> {};

TEST_P(BadShaderFile, IsRefusedWithItsReasonAndNothingRead) {
    const BadFile& c = GetParam();
    const std::string path = dir + "/Kelmira.glsl";
    // Stops here if the bad file could not be made; otherwise the test would go on with whatever
    // stands at path.
    ASSERT_NO_FATAL_FAILURE(c.make(path));
    // The default action of SIGALRM ends the whole process. The one alarm covers both the direct
    // open and the load, and it must be cancelled below so that it cannot strike a later test.
    alarm(60);  // an open or a read that blocks ends the test

    const OpenedShaderFile opened = OpenShaderSourceFile(path.c_str());
    EXPECT_EQ(opened.stream, nullptr);
    EXPECT_EQ(opened.result, c.result);
    EXPECT_EQ(opened.reason, c.reason);
    if (opened.stream != nullptr) {
        std::fclose(opened.stream);
    }

    std::string err;
    EXPECT_FALSE(Load(path, err));
    alarm(0);
    // The reason goes between the path and the full stop, after a colon; without a reason the text
    // is that of a missing file.
    EXPECT_EQ(err,
              "GlShaderMgr::LoadShaderSource: Failed to open shader source file " + path +
                  (c.reasonInMessage ? std::string(": ") + c.reason : std::string()) + ".\n");
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ShaderSource, BadShaderFile, testing::ValuesIn(badFiles),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(ShaderSourceFile, FileOfExactlyTheLimitIsRead) {
    const std::string path = Write("#beginglsl codeblock a\nx\n#endglsl\n");
    // The added NULs lie after the last #endglsl, so they are text outside a block and change no
    // record. The limit itself is still allowed; one byte more is refused, as the sparse file
    // shows.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(maxShaderFileBytes)), 0);  // then NULs to the limit
    std::string err;
    EXPECT_TRUE(Load(path, err));
    EXPECT_EQ(err, "");
    ExpectRecords({{3, "a", "x\n", 1}});
}

// A file that grows while it is read (its size was checked at the open) is
// not read past the limit: it is reported like a read error.
TEST_F(ShaderSourceFile, InputGoingOnPastTheLimitStopsThere) {
    std::string text = "#beginglsl codeblock a\nx\n#endglsl\n#beginglsl codeblock b\n";
    // The text so far has 57 bytes, so the limit is 61, and the four bytes added next fill it
    // exactly.
    const std::size_t limit = text.size() + 4;
    text += "yyyy";  // exactly the limit: read
    std::FILE* f = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GlShaderMgr::LoadShaderStream(f, "grows.glsl", 5, limit));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), eofInBlock + ErrLine(6, "grows.glsl"));
    // Closed before text grows, because appending may move the buffer that the stream reads from.
    std::fclose(f);

    // Both blocks are registered by now, so the second load would otherwise fail on the name a.
    GlShaderMgr::ClearShdrInfo();
    text += "z\n#endglsl\n";  // past it
    f = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GlShaderMgr::LoadShaderStream(f, "grows.glsl", 5, limit));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GlShaderMgr::LoadShaderSource: Failed to read shader source file grows.glsl: larger than the limit "
              "of " +
                  std::to_string(limit) + " bytes.\n" + ErrLine(5, "grows.glsl"));
    std::fclose(f);
    ExpectRecords({{3, "a", "x\n", 1}, {3, "b", "", 4}});
}

TEST_F(ShaderSourceFile, BigBlockWithCrLfAcrossReadsStaysWhole) {
    // 2 MiB of body whose CR LF pairs straddle every power-of-two offset from
    // 4 KiB to 1 MiB, so a read of any such size ends between CR and LF, and
    // lines of up to 512 KiB run over several reads.
    const std::string begin = "#beginglsl codeblock big\n";
    std::string text = begin;
    std::string body;
    for (std::size_t boundary = 4096; boundary <= (1u << 20); boundary *= 2) {
        // The begin line has 25 bytes, so the first line gets 4096 - 1 - 25 = 4070. Its CR is then
        // at offset 4095 and its LF at 4096, the first byte of the next read. The text is then
        // 4097 bytes long, which stays below the next boundary, so the subtraction cannot wrap.
        const std::size_t lineBytes = boundary - 1 - text.size();  // the CR at boundary - 1
        // The fill letter changes with the body's length, 'a' for the first line and 'p' for the
        // second, so mixed-up pieces would show.
        const std::string line(lineBytes, static_cast<char>('a' + body.size() % 26));
        text += line + "\r\n";
        // The expected body has LF alone, as the parser drops the CR of each pair.
        body += line + "\n";
    }
    while (text.size() < (2u << 20)) {
        const std::string line(1000, 'z');
        text += line + "\r\n";
        body += line + "\n";
    }
    const std::size_t bodyLines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
    text += "#endglsl\r\n#beginglsl vertexshader after\r\nv\r\n#endglsl\r\n";
    std::string err;
    EXPECT_TRUE(Load(Write(text), err));
    EXPECT_EQ(err, "");
    ASSERT_EQ(GlShaderMgr::NumShdrInfo(), 2u);
    const ShdrInfo& big = GlShaderMgr::GetShdrInfo(0);
    EXPECT_EQ(big.blockName, "big");
    EXPECT_TRUE(big.sourceText == body) << "the big block's text differs";  // no 2 MiB diff
    EXPECT_EQ(big.beginLine, 1u);
    const ShdrInfo& after = GlShaderMgr::GetShdrInfo(1);
    EXPECT_EQ(after.blockName, "after");
    EXPECT_EQ(after.sourceText, "v\n");
    // The begin line is 1, the body follows, #endglsl is on line bodyLines + 2 and the next begin
    // line comes right after it.
    EXPECT_EQ(after.beginLine, bodyLines + 3);
}

}  // namespace
