// Runs the tests of one GoogleTest program in one process and hands each
// test's result to its own ctest entry.
//
// Starting a test program costs more than most of its tests (loading Qt,
// the application object, fonts, under the sanitizers their start-up and
// leak check), and ctest starts one process per test. When
// SERVOSTAT_TEST_BATCH is set (scripts/test sets it), each program runs
// once, all its tests in one process, before its tests' own entries run:
//
//   gtest_batch --batch PROGRAM [--shards N]
//                                  the program's batch (the fixture that
//                                  every test of the program requires), in
//                                  N processes side by side, each taking
//                                  the next part of the tests left
//   gtest_batch PROGRAM ARGS...    one test's entry (ctest's command for
//                                  it, with --gtest_filter=NAME); also the
//                                  listing of the tests, passed through
//
// A test's entry shows the test's own output from the batch and ends with
// its result. A test that did not finish in the batch (the program crashed
// or stopped during it, or the batch never ran) runs on its own, as without
// a batch; so does a test that failed in the batch, to tell a fault of its
// own from one left behind by an earlier test of the same process. A batch
// whose program ends with an error no test owns (a leak report at exit)
// hands every test back to its own run. Without SERVOSTAT_TEST_BATCH every
// entry runs its test on its own and the batch does nothing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A test that runs longer than this in the batch is stopped there and
// reported as hanging (ctest's own limit for one test is 1500 s).
constexpr int TestLimitSeconds = 600;

const char* const BatchVar = "SERVOSTAT_TEST_BATCH";

bool Batching() {
    const char* v = std::getenv(BatchVar);
    return v && *v && std::strcmp(v, "0") != 0;
}

// The results of PROGRAM's batch live beside it.
fs::path ResultDir(const std::string& program) { return fs::path(program + ".batch"); }

// The program as it is now and the run of the suite (the value of
// SERVOSTAT_TEST_BATCH): results of another build or another run are void.
std::string Stamp(const std::string& program) {
    struct stat st{};
    if (::stat(program.c_str(), &st) != 0)
        return {};
    std::ostringstream s;
    s << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ino
      << ' ' << std::getenv(BatchVar);
    return s.str();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool WriteFile(const fs::path& p, const std::string& text) {
    const fs::path tmp = p.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!(f << text))
            return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

// A file name for a test name ("Kinds/Walk.Every/t15v0c0").
std::string FileName(const std::string& test) {
    std::string out;
    for (unsigned char c : test) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Runs `argv` with its output (standard output and error) going to `out`;
// returns the wait status. The child dies with this process.
int Run(const std::vector<std::string>& args, int outFd) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        }
        execv(argv[0], argv.data());
        std::fprintf(stderr, "gtest_batch: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int ExitCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

std::string Describe(int status) {
    std::ostringstream s;
    if (WIFSIGNALED(status))
        s << "signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    else
        s << "exit status " << ExitCode(status);
    return s.str();
}

// The tests of a gtest_list_tests listing, by their full names.
std::vector<std::string> ListTests(const std::string& program) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        close(fds[0]);
        execl(program.c_str(), program.c_str(), "--gtest_list_tests", nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<std::string> tests;
    std::istringstream in(text);
    std::string line, suite;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find("  #"));
        if (name.empty())
            continue;
        if (name[0] != ' ') {
            suite = name;
            while (!suite.empty() && suite.back() == ' ')
                suite.pop_back();
        } else {
            std::string t = name.substr(name.find_first_not_of(' '));
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            if (suite.rfind("DISABLED_", 0) != 0 && t.rfind("DISABLED_", 0) != 0)
                tests.push_back(suite + t);
        }
    }
    return tests;
}

// One test's part of the batch's output.
struct Result {
    std::string status; // passed, failed, skipped; empty: did not finish
    std::string output;
};

// Reads the program's output as it comes, cutting it into the tests'
// parts; stops the program when one test runs past the limit (`overran`
// then true, that test failed). Returns the wait status.
int RunAndSplit(const std::vector<std::string>& args, std::map<std::string, Result>& results,
                std::string& current, std::string& log, bool& overran) {
    // Close-on-exec: a shard's program started from another thread must
    // not hold this pipe open past this program's end.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    using Clock = std::chrono::steady_clock;
    Clock::time_point started = Clock::now();
    std::string pending;
    bool killed = false;
    auto line = [&](const std::string& l) {
        log += l;
        const auto mark = [&](const char* m) { return l.rfind(m, 0) == 0; };
        if (mark("[ RUN      ] ")) {
            current = l.substr(13);
            while (!current.empty() && (current.back() == '\n' || current.back() == '\r'))
                current.pop_back();
            results[current] = Result{{}, l};
            started = Clock::now();
            return;
        }
        if (current.empty())
            return;
        Result& r = results[current];
        r.output += l;
        const std::string rest = l.size() > 13 ? l.substr(13) : std::string();
        const bool ours = rest.rfind(current, 0) == 0 &&
                          (rest.size() == current.size() || rest[current.size()] == ' ' ||
                           rest[current.size()] == ',' || rest[current.size()] == '\n');
        if (!ours)
            return;
        if (mark("[       OK ] "))
            r.status = "passed";
        else if (mark("[  FAILED  ] "))
            r.status = "failed";
        else if (mark("[  SKIPPED ] "))
            r.status = "skipped";
        if (!r.status.empty())
            current.clear();
    };
    char buf[8192];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            pending.append(buf, size_t(n));
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                line(pending.substr(0, nl + 1));
                pending.erase(0, nl + 1);
            }
        }
        if (!killed && !current.empty() &&
            Clock::now() - started > std::chrono::seconds(TestLimitSeconds)) {
            kill(pid, SIGKILL);
            killed = true;
            results[current].output += "\ngtest_batch: the test ran past " +
                                       std::to_string(TestLimitSeconds) +
                                       " s and was stopped\n";
            results[current].status = "failed";
            current.clear();
        }
    }
    if (!pending.empty())
        line(pending + "\n");
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    overran = killed;
    return status;
}

// Runs `tests` of the program in one process, again after a test that
// ended the process, until each has run or ended its process. Leaves each
// test's part in `results`, the whole output in `log`; an error no test
// owns goes to `unowned`.
void Rounds(const std::string& program, const std::vector<std::string>& tests,
            std::map<std::string, Result>& results, std::string& log, std::string& unowned) {
    std::set<std::string> done;
    for (int round = 0; done.size() < tests.size() && round < 1000; ++round) {
        std::string filter;
        for (const std::string& t : tests) {
            if (done.count(t))
                continue;
            filter += (filter.empty() ? "" : ":") + t;
        }
        std::string current;
        const size_t before = done.size();
        bool overran = false;
        const int status =
            RunAndSplit({program, "--gtest_filter=" + filter}, results, current, log, overran);
        for (const auto& [name, r] : results)
            if (!r.status.empty())
                done.insert(name);
        if (!current.empty()) {
            // The process ended during this test: it runs on its own later.
            results[current].output +=
                "\ngtest_batch: the program ended during this test (" + Describe(status) + ")\n";
            results[current].status = "ended";
            done.insert(current);
        } else if (overran) {
            // The test that ran past the limit failed; the tests after it
            // run in the next round.
        } else if (status != 0 && ExitCode(status) != 1) {
            // An error after the last test (a leak report at exit) belongs
            // to no test: every test runs on its own.
            unowned = "gtest_batch: the program ended with " + Describe(status) +
                      " after its tests\n";
            return;
        } else if (ExitCode(status) == 1 && status != 0) {
            bool anyFailed = false;
            for (const auto& [name, r] : results)
                anyFailed = anyFailed || r.status == "failed";
            if (!anyFailed) {
                unowned = "gtest_batch: the program failed with no test failing\n";
                return;
            }
        }
        if (done.size() == before)
            return; // no progress: the rest run on their own
    }
}

// Parts of the batch for each process side by side: a process that is done
// with its part takes the next one left, so that a part of long tests holds
// up the batch by little more than its own time. Each part is a process of
// its own, whose start and end (under the sanitizers, about half a second
// of the processor) the parts add.
constexpr int PartsPerShard = 2;

// The batch: every test of the program in one process, or in `shards`
// processes side by side. The tests are dealt into parts (part k holds every
// test whose place in the listing is k modulo the parts), and each process
// takes the next part left when it is done with one. A program whose tests
// mostly wait on the simulated amplifier's replies or on their timers takes
// a fraction of its time so, on few cores too.
int Batch(const std::string& program, int shards) {
    if (!Batching())
        return 0;
    const fs::path dir = ResultDir(program);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string stamp = Stamp(program);
    const std::vector<std::string> all = ListTests(program);
    shards = std::max(1, std::min<int>(shards, int(all.size())));
    struct Part {
        std::vector<std::string> tests;
        std::map<std::string, Result> results;
        std::string log, unowned;
    };
    const int count = shards == 1 ? 1 : std::min<int>(shards * PartsPerShard, int(all.size()));
    std::vector<Part> parts(static_cast<size_t>(count));
    for (size_t i = 0; i < all.size(); ++i)
        parts[i % parts.size()].tests.push_back(all[i]);
    std::atomic<size_t> next{0};
    std::vector<std::thread> running;
    for (int k = 0; k < shards; ++k)
        running.emplace_back([&program, &parts, &next] {
            for (size_t i; (i = next++) < parts.size();) {
                Part& p = parts[i];
                Rounds(program, p.tests, p.results, p.log, p.unowned);
            }
        });
    for (std::thread& t : running)
        t.join();
    std::map<std::string, Result> results;
    std::string log, unowned;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts.size() > 1)
            log += "gtest_batch: part " + std::to_string(i + 1) + " of " +
                   std::to_string(parts.size()) + "\n";
        log += parts[i].log;
        unowned += parts[i].unowned;
        results.merge(parts[i].results);
    }
    WriteFile(dir / "batch.log", log + unowned);
    if (!unowned.empty()) {
        std::fprintf(stdout, "%s", unowned.c_str());
        return 0; // no results: each test runs on its own
    }
    int counts[4] = {};
    for (const auto& [name, r] : results) {
        if (r.status.empty())
            continue;
        WriteFile(dir / (FileName(name) + ".out"), r.output);
        WriteFile(dir / (FileName(name) + ".status"), r.status);
        counts[r.status == "passed" ? 0 : r.status == "failed" ? 1 : r.status == "skipped" ? 2 : 3]++;
    }
    WriteFile(dir / "stamp", stamp);
    std::printf("%zu tests of %s in %d process%s side by side: %d passed, %d failed, %d skipped, "
                "%d ended the process\n",
                all.size(), program.c_str(), shards, shards == 1 ? "" : "es", counts[0], counts[1],
                counts[2], counts[3]);
    return 0;
}

// One test's entry: its batch result, or its own run.
int Single(const std::vector<std::string>& args) {
    const std::string& program = args[0];
    std::string test;
    bool list = false;
    for (const std::string& a : args) {
        if (a.rfind("--gtest_filter=", 0) == 0)
            test = a.substr(15);
        list = list || a == "--gtest_list_tests";
    }
    auto alone = [&] {
        std::fflush(stdout);
        return ExitCode(Run(args, -1));
    };
    if (list || test.empty() || !Batching())
        return alone();
    const fs::path dir = ResultDir(program);
    const std::string status = ReadFile(dir / (FileName(test) + ".status"));
    if (status.empty() || ReadFile(dir / "stamp") != Stamp(program))
        return alone();
    const std::string output = ReadFile(dir / (FileName(test) + ".out"));
    std::printf("(run with the other tests of %s in one process)\n%s", program.c_str(),
                output.c_str());
    if (status == "passed" || status == "skipped")
        return 0;
    std::printf("\ngtest_batch: running the test on its own:\n");
    const int own = alone();
    if (own == 0)
        std::printf("\ngtest_batch: the test passes on its own but failed after the tests "
                    "before it in one process (%s --gtest_filter=<those tests>:%s): a test "
                    "leaves state behind, or this one depends on a fresh process\n",
                    program.c_str(), test.c_str());
    return own != 0 ? own : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--batch")
        return Batch(args[1], 1);
    if (args.size() == 4 && args[0] == "--batch" && args[2] == "--shards")
        return Batch(args[1], std::atoi(args[3].c_str()));
    if (args.empty()) {
        std::fprintf(stderr, "usage: gtest_batch --batch PROGRAM [--shards N] | gtest_batch PROGRAM ARGS...\n");
        return 2;
    }
    return Single(args);
}
