// The GL error reporter. A GL keeps at most one flag per error code (Mesa only
// one in all), so to see several queued errors in a known order this binary
// puts its own glGetError in front of the driver's: it hands out a scripted
// queue when one is set and asks the real GL otherwise.
#include "GlErrors.h"
#include "GlTestContext.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

std::deque<GLenum> scriptedErrors;
bool useScript = false;

}  // namespace

extern "C" GLenum glGetError(void) {
    if (useScript) {
        if (scriptedErrors.empty()) {
            return GL_NO_ERROR;
        }
        const GLenum code = scriptedErrors.front();
        scriptedErrors.pop_front();
        return code;
    }
    using GetErrorFn = GLenum (*)(void);
    static const auto realGetError = reinterpret_cast<GetErrorFn>(dlsym(RTLD_NEXT, "glGetError"));
    return realGetError();
}

namespace {

struct Report {
    bool result;
    std::string out;
    std::string err;
};

template <typename F>
Report Capture(F&& call) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = call();
    Report report{result, "", ""};
    report.out = testing::internal::GetCapturedStdout();
    report.err = testing::internal::GetCapturedStderr();
    return report;
}

class GlErrorsTest : public testing::Test {
protected:
    void SetUp() override {
        RequireGlContext();
        DrainGlErrors();
    }
    void TearDown() override {
        SetFrameErrorReads(true);
        useScript = false;
        scriptedErrors.clear();
    }
    static void Script(std::initializer_list<GLenum> codes) {
        scriptedErrors.assign(codes);
        useScript = true;
    }
};

const char* const summary = "OpenGL error: Check console window for error messages!\n";

TEST_F(GlErrorsTest, EmptyQueuePrintsNothingAndReturnsFalse) {
    const Report r = Capture([] { return ReportGlErrors(); });
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(GlErrorsTest, RealGlErrorIsNamedThenSummarised) {
    glEnable(0xFFFF);  // not a capability: GL_INVALID_ENUM
    const Report r = Capture([] { return ReportGlErrors(); });
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.out, "OpenGL ERROR: GL_INVALID_ENUM.\n");
    EXPECT_EQ(r.err, summary);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the queue must be drained";
}

TEST_F(GlErrorsTest, QueuedErrorsPrintInOrderWithOneSummaryAndUnknownCodesNamed) {
    Script({GL_INVALID_OPERATION, GL_OUT_OF_MEMORY, 0x1234, GL_INVALID_ENUM, GL_INVALID_VALUE, GL_STACK_OVERFLOW,
            GL_STACK_UNDERFLOW, GL_INVALID_FRAMEBUFFER_OPERATION, 0x0507});
    const Report r = Capture([] { return ReportGlErrors(); });
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.out,
              "OpenGL ERROR: GL_INVALID_OPERATION.\n"
              "OpenGL ERROR: GL_OUT_OF_MEMORY.\n"
              "OpenGL ERROR: Unknown OpenGL error.\n"
              "OpenGL ERROR: GL_INVALID_ENUM.\n"
              "OpenGL ERROR: GL_INVALID_VALUE.\n"
              "OpenGL ERROR: GL_STACK_OVERFLOW.\n"
              "OpenGL ERROR: GL_STACK_UNDERFLOW.\n"
              "OpenGL ERROR: GL_INVALID_FRAMEBUFFER_OPERATION.\n"
              "OpenGL ERROR: Unknown OpenGL error.\n");
    EXPECT_EQ(r.err, summary);
}

// A frame that fails the same way as the one before must not print again,
// or a broken shader floods the console sixty times a second; a change, or
// a clean frame in between, is reported again.
TEST_F(GlErrorsTest, FrameRepeatingPreviousFramesErrorsIsSilent) {
    auto frame = [](std::initializer_list<GLenum> first, std::initializer_list<GLenum> second) {
        return Capture([&] {
            BeginFrameErrorReports();
            Script(first);
            bool any = ReportGlErrors();
            Script(second);
            any = ReportGlErrors() || any;
            EndFrameErrorReports();
            return any;
        });
    };
    const Report first = frame({GL_INVALID_OPERATION}, {GL_INVALID_VALUE});
    EXPECT_EQ(first.out, "OpenGL ERROR: GL_INVALID_OPERATION.\nOpenGL ERROR: GL_INVALID_VALUE.\n");
    EXPECT_EQ(first.err, std::string(summary) + summary);

    const Report repeated = frame({GL_INVALID_OPERATION}, {GL_INVALID_VALUE});
    EXPECT_TRUE(repeated.result);
    EXPECT_EQ(repeated.out, "");
    EXPECT_EQ(repeated.err,
              "OpenGL error: the errors above repeat every frame; "
              "they are printed again when they change.\n");

    const Report again = frame({GL_INVALID_OPERATION}, {GL_INVALID_VALUE});
    EXPECT_EQ(again.out + again.err, "") << "the notice is given once";

    const Report changed = frame({GL_INVALID_OPERATION}, {GL_INVALID_ENUM});
    EXPECT_EQ(changed.out, "OpenGL ERROR: GL_INVALID_ENUM.\n");

    frame({}, {});
    const Report afterClean = frame({GL_INVALID_OPERATION}, {GL_INVALID_ENUM});
    EXPECT_EQ(afterClean.out, "OpenGL ERROR: GL_INVALID_OPERATION.\nOpenGL ERROR: GL_INVALID_ENUM.\n");

    // Outside a frame every report prints.
    Script({GL_INVALID_ENUM});
    EXPECT_EQ(Capture([] { return ReportGlErrors(); }).out, "OpenGL ERROR: GL_INVALID_ENUM.\n");
}

// The page's frames that follow no key or build read nothing (each read
// waits for the browser's GPU process): what they leave in the queue is read
// by the next frame that reads, and an unread frame is no clean frame
// between two that fail alike.
TEST_F(GlErrorsTest, FramesThatDoNotReadLeaveTheQueueToTheNextThatDoes) {
    auto frame = [](bool reads, std::initializer_list<GLenum> errors) {
        SetFrameErrorReads(reads);
        return Capture([&] {
            BeginFrameErrorReports();
            scriptedErrors.insert(scriptedErrors.end(), errors);  // after what is queued
            useScript = true;
            const bool any = ReportGlErrors();
            EndFrameErrorReports();
            return any;
        });
    };
    frame(true, {});  // whatever frame came before
    EXPECT_EQ(frame(true, {GL_INVALID_OPERATION}).out, "OpenGL ERROR: GL_INVALID_OPERATION.\n");

    const Report unread = frame(false, {GL_INVALID_VALUE});
    EXPECT_FALSE(unread.result);
    EXPECT_EQ(unread.out + unread.err, "");

    const Report read = frame(true, {GL_INVALID_OPERATION});
    EXPECT_TRUE(read.result);
    EXPECT_EQ(read.out, "OpenGL ERROR: GL_INVALID_VALUE.\nOpenGL ERROR: GL_INVALID_OPERATION.\n");
    frame(false, {});
    EXPECT_EQ(frame(true, {GL_INVALID_VALUE, GL_INVALID_OPERATION}).out, "") << "repeats the last frame read";

    // Outside a frame every report reads.
    SetFrameErrorReads(false);
    Script({GL_INVALID_ENUM});
    EXPECT_EQ(Capture([] { return ReportGlErrors(); }).out, "OpenGL ERROR: GL_INVALID_ENUM.\n");
    SetFrameErrorReads(true);
}

}  // namespace
