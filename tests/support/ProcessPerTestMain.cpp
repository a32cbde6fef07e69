// main() of the GL test binaries: every selected test runs in a process of
// its own, so each starts from the program's initial state (the demo's
// globals, the shader registry, the GL context) in any order, with any
// filter. ctest already runs one test per process (gtest_discover_tests);
// this makes running a binary by hand, shuffled or not, do the same.
//
// The parent lists the selected tests through a child (so gtest applies the
// filter), then runs each child with --gtest_filter naming one test.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* childVariable = "KELMIRA_TEST_CHILD";

// Runs this binary again with the given extra arguments; returns its exit
// status, and its standard output in `out` when out is not null.
int RunChild(const char* self, const std::vector<std::string>& args, std::string* out) {
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0) {
        return -1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (out != nullptr) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        setenv(childVariable, "1", 1);
        execv(self, argv.data());
        _exit(127);
    }
    if (out != nullptr) {
        close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            out->append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// "Suite.\n  Test\n  Param/1  # GetParam() = ...\n" -> {"Suite.Test", "Suite.Param/1"}
std::vector<std::string> ParseTestList(const std::string& listing) {
    std::vector<std::string> names;
    std::string suite;
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) {
            end = listing.size();
        }
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find('#'));
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line[0] != ' ') {
            suite = line;  // ends with '.'
        } else {
            names.push_back(suite + line.substr(line.find_first_not_of(' ')));
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv(childVariable) != nullptr || GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const std::string filter = "--gtest_filter=" + GTEST_FLAG_GET(filter);
    std::string listing;
    if (RunChild(argv[0], {filter, "--gtest_list_tests"}, &listing) != 0) {
        std::fprintf(stderr, "could not list the tests of %s\n", argv[0]);
        return 1;
    }
    std::vector<std::string> tests = ParseTestList(listing);
    if (GTEST_FLAG_GET(shuffle)) {
        const int flagSeed = GTEST_FLAG_GET(random_seed);
        const unsigned seed = flagSeed != 0 ? static_cast<unsigned>(flagSeed) : std::random_device{}();
        std::printf("Shuffling the tests with seed %u.\n", seed);
        std::shuffle(tests.begin(), tests.end(), std::mt19937(seed));
    }
    std::vector<std::string> failed;
    for (const std::string& name : tests) {
        if (RunChild(argv[0], {"--gtest_filter=" + name}, nullptr) != 0) {
            failed.push_back(name);
        }
    }
    std::printf("\n%zu tests, each in its own process: %zu passed, %zu failed\n", tests.size(),
                tests.size() - failed.size(), failed.size());
    for (const std::string& name : failed) {
        std::printf("  FAILED %s\n", name.c_str());
    }
    return failed.empty() ? 0 : 1;
}
