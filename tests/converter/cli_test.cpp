// The contract the GUI relies on, checked on the real program: exit codes per failure
// class, one stderr line naming the file, nothing at the output path unless it succeeded,
// an existing output never replaced, and file names taken literally.

#include "tga/converter.h"
#include "tga_builder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tga_test::Bytes;

// The corpus folder comes from a compile-time definition; the inputs from other libraries'
// regression sets are read from it.
const fs::path corpus = TARNWICK_CORPUS_DIR;

// exit_code is the program's exit status, or 1000 plus the signal number when a signal ended it,
// so the two can never be confused.
struct Result {
    int exit_code = -1;
    std::string out;
    std::string err;
    bool timed_out = false;
};

struct Limits {
    rlim_t file_size = RLIM_INFINITY;      // bytes, as `ulimit -f` sets it
    std::chrono::milliseconds deadline{0}; // killed after this long; 0 waits for ever
};

// Waits for the child, killing it when the deadline passes.
int wait_for(pid_t pid, std::chrono::milliseconds deadline, bool& timed_out) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + deadline;
    // With a zero deadline the loop is skipped entirely and the blocking waitpid below reaps the
    // child. Otherwise the child is polled every 5 ms; a nonzero waitpid result already filled
    // status.
    while (deadline.count() > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A killed child must still be reaped; the blocking wait collects its status so that no zombie
    // is left behind.
    if (deadline.count() == 0 || timed_out)
        ::waitpid(pid, &status, 0);
    return status;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Each test gets its own mkdtemp folder, which holds a valid 40 by 3 input with a footer, an
// extension area and a scan-line table. TearDown deletes the whole folder, so one test's files
// never reach the next.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nconvert-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        valid = dir / "valid.tga";
        tga_test::TgaFile f;
        f.width = 40;
        f.height = 3;
        f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 1);
        f.footer = f.extension_area = f.scan_line_table = true;
        write(valid, tga_test::build(f));
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const fs::path& p, const Bytes& b) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any run starts.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // Runs nconvert in `dir` with exactly these arguments: no shell, no re-splitting.
    Result run(const std::vector<std::string>& args, const Limits& limits = {}) const {
        const fs::path out_file = dir / ".stdout", err_file = dir / ".stderr";
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child changes into the work folder, so relative input and output names resolve
            // there. A 127 exit marks setup failure, not an answer from the converter.
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            const rlimit size_limit{limits.file_size, limits.file_size};
            // The limit is set only when one was asked for; soft and hard limits are made equal.
            if (limits.file_size != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
                ::_exit(127);
            // The child's stdout and stderr go to files in the work folder. The parent reads them
            // back and deletes them, so they never appear among the leftovers.
            const int o = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            // argv[0] is the program path, and each argument passes as one untouched string
            // through execv, with no shell.
            std::vector<char*> argv{const_cast<char*>(NCONVERT_PATH)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(NCONVERT_PATH, argv.data());
            ::_exit(127);
        }
        Result r;
        const int status = wait_for(pid, limits.deadline, r.timed_out);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        r.out = slurp(out_file);
        r.err = slurp(err_file);
        fs::remove(out_file);
        fs::remove(err_file);
        return r;
    }

    // Files in the work folder other than the ones a test made: temporaries left behind.
    // Large enough to keep the converter busy while it is stopped mid-write.
    fs::path write_big_input() const {
        // At 4096 by 2048 by 4 bytes the pixel data alone is 32 MiB, enough for a signal to arrive
        // mid-run.
        tga_test::TgaFile f;
        f.width = 4096;
        f.height = 2048;
        f.pixel_bits = 32;
        f.pixels = tga_test::textured_pixels(f.width, f.height, 4, 8);
        write(dir / "big.tga", tga_test::build(f));
        return dir / "big.tga";
    }

    // nconvert -o out.tga big.tga, in the work folder, as a child to signal.
    pid_t start_converting_big_input() const {
        // Nothing is redirected and no -c is passed. The caller must reap the returned pid itself.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            ::execl(NCONVERT_PATH, NCONVERT_PATH, "-o", "out.tga", "big.tga", nullptr);
            ::_exit(127);
        }
        return pid;
    }

    // Lists the top-level entries of the work folder whose names are not in `expected`. An empty
    // result means nothing extra, such as a temporary, was left behind.
    std::vector<std::string> leftovers(const std::vector<std::string>& expected) const {
        std::vector<std::string> extra;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                extra.push_back(name);
        }
        return extra;
    }

    fs::path dir;
    fs::path valid;
};

TEST_F(Cli, WritesTheVerifiedImageAndSaysNothing) {
    const Result r = run({"-c", "1", "-o", "out.tga", valid.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes expected;
    // The expected bytes come from the in-memory converter, so the program must write exactly what
    // the library writes.
    ASSERT_FALSE(tga::convert_in_memory(tga_test::read_file(valid.string()), expected));
    EXPECT_EQ(tga_test::read_file((dir / "out.tga").string()), expected);
    EXPECT_EQ(leftovers({"valid.tga", "out.tga"}), std::vector<std::string>{});
}

TEST_F(Cli, EachFailureHasItsExitCodeOneLineAndNoOutput) {
    // A real folder lets the cases pass a directory as input and as output.
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::string named; // must appear in the stderr line
    };
    const std::string v = valid.string();
    const std::vector<Case> cases = {
        {"no arguments", {}, 1, "usage"},
        {"compression 2", {"-c", "2", "-o", "out.tga", v}, 1, "usage"},
        {"compression value missing", {"-o", "out.tga", "-c", v}, 1, "usage"},
        {"output missing", {"-c", "1", v}, 1, "usage"},
        {"-o without a value", {"-o", v}, 1, "usage"},
        {"unknown option", {"-q", "-c", "1", "-o", "out.tga", v}, 1, "usage"},
        {"output twice", {"-o", "a.tga", "-o", "out.tga", v}, 1, "usage"},
        {"reformat twice", {"--reformat", "--reformat", "-o", "out.tga", v}, 1, "usage"},
        {"reformat twice, once with kinds",
         {"--reformat=gray", "--reformat", "-o", "out.tga", v},
         1,
         "usage"},
        {"reformat with an unknown kind", {"--reformat=grey", "-o", "out.tga", v}, 1, "usage"},
        {"reformat with no kinds", {"--reformat=", "-o", "out.tga", v}, 1, "usage"},
        {"reformat with an empty kind", {"--reformat=gray,", "-o", "out.tga", v}, 1, "usage"},
        {"input missing", {"-c", "1", "-o", "out.tga", "absent.tga"}, 2, "absent.tga"},
        {"input is a folder", {"-c", "1", "-o", "out.tga", "folder"}, 2, "folder"},
        {"unsupported type",
         {"-c", "1", "-o", "out.tga",
          (corpus / "image-rs/regression/flip-zero-height2.tga").string()},
         3,
         "flip-zero-height2.tga"},
        {"malformed",
         {"-c", "1", "-o", "out.tga", (corpus / "image-rs/regression/bad-color-map.tga").string()},
         4,
         "bad-color-map.tga"},
        {"truncated",
         {"-c", "1", "-o", "out.tga", (corpus / "pillow/cross_scan_line_truncated.tga").string()},
         5,
         "cross_scan_line_truncated.tga"},
        {"output folder missing", {"-c", "1", "-o", "nowhere/out.tga", v}, 7, "nowhere/out.tga"},
        {"output is a folder", {"-c", "1", "-o", "folder", v}, 7, "folder"},
    };
    // Every case runs in the same folder, so out.tga must be absent after each one or the next
    // case would meet an existing output.
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.tga")) << c.name;
        EXPECT_EQ(leftovers({"valid.tga", "folder"}), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(Cli, NeverReplacesAnExistingOutput) {
    // The existing output has to keep its four bytes exactly; the program must refuse with exit 7
    // and name the file.
    write(dir / "out.tga", {'k', 'e', 'e', 'p'});
    const Result r = run({"-c", "1", "-o", "out.tga", valid.string()});
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_NE(r.err.find("out.tga"), std::string::npos);
    EXPECT_EQ(slurp(dir / "out.tga"), "keep");
    EXPECT_EQ(leftovers({"valid.tga", "out.tga"}), std::vector<std::string>{});
}

TEST_F(Cli, TakesTheLastArgumentAsInputEvenWithALeadingDash) {
    for (const std::string input : {"-in.tga", "--help", "-o"}) {
        // copy_file fails when the target exists, so both files are removed at the end of each
        // pass.
        fs::copy_file(valid, dir / input);
        const Result r = run({"-c", "1", "-o", "out.tga", input});
        EXPECT_EQ(r.exit_code, 0) << input << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(dir / "out.tga")) << input;
        fs::remove(dir / "out.tga");
        fs::remove(dir / input);
    }
}

TEST_F(Cli, TakesTheOutputNameLiterally) {
    // The name mixes characters that printf-style or shell handling would alter; the file must
    // appear under exactly this name.
    const std::string name = "out#%%$$%d.tga";
    const Result r = run({"-c", "1", "-o", name, valid.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / name));
    EXPECT_EQ(leftovers({"valid.tga", name}), std::vector<std::string>{});
}

// Only asked for: the converter then writes what the codec writes with the kinds named, and
// "--reformat" alone names those that every common reader reads.
TEST_F(Cli, ReformatWritesWhatTheCodecWritesWithTheKindsNamed) {
    tga_test::TgaFile white;
    white.pixel_bits = 32;
    // Descriptor 8 declares 8 alpha bits. Every byte being 0xff makes the image opaque white.
    white.descriptor = 8;
    white.width = 40;
    white.pixels.assign(std::size_t{white.width} * white.height * 4, 0xff);
    tga_test::TgaFile translucent = white;
    translucent.pixels.clear();
    // Alpha cycles through 0, 60 and 120, so this image cannot lose its alpha channel.
    for (std::uint32_t i = 0; i < std::uint32_t{white.width} * white.height; ++i)
        translucent.pixels.insert(translucent.pixels.end(),
                                  {std::uint8_t(i % 3), 7, 9, std::uint8_t(60 * (i % 3))});
    write(dir / "white.tga", tga_test::build(white));
    write(dir / "translucent.tga", tga_test::build(translucent));
    const unsigned every_kind = tga::reformat_default | tga::reformat_palette_alpha;
    const struct {
        const char* option;
        const char* input;
        const tga_test::TgaFile& file;
        unsigned kinds;
        std::uint8_t image_type;
        std::uint8_t map_entry_bits; // for a mapped output
    } cases[] = {
        {"--reformat", "white.tga", white, tga::reformat_default, 11, 0},
        {"--reformat=alpha", "white.tga", white, tga::reformat_alpha, 10, 0},
        {"--reformat", "translucent.tga", translucent, tga::reformat_default, 10, 0},
        {"--reformat=palette-alpha", "translucent.tga", translucent, tga::reformat_palette_alpha, 9,
         32},
        {"--reformat=alpha,gray,palette,palette-alpha", "translucent.tga", translucent, every_kind,
         9, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.input);
        // Removes the previous output so the refusal to replace a file does not turn the next case
        // into exit 7.
        fs::remove(dir / "out.tga");
        const Result r = run({"-c", "1", c.option, "-o", "out.tga", (dir / c.input).string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Bytes expected;
        // The expected file is made with the same kinds passed straight to the library, so what is
        // tested is how the program parses the option.
        ASSERT_FALSE(tga::convert_in_memory(tga_test::build(c.file), expected, c.kinds));
        EXPECT_EQ(expected[2], c.image_type);
        if (c.image_type == 9) {
            EXPECT_EQ(expected[7], c.map_entry_bits);
        }
        EXPECT_EQ(tga_test::read_file((dir / "out.tga").string()), expected);
    }
}

TEST_F(Cli, CompressionOptionMayBeLeftOut) {
    const Result r = run({"-o", "out.tga", valid.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "out.tga"));
}

TEST_F(Cli, HelpListsTheExitCodesAndVersionAnswers) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // Codes 3 to 5 are checked only for being listed, and their wording is left open.
    for (const char* code : {"  1  usage", "  2  cannot read", "  3  ", "  4  ", "  5  ",
                             "  6  verification", "  7  cannot write"})
        EXPECT_NE(help.out.find(code), std::string::npos) << code;
    // A kind whose files a common reader refuses says so where it is offered.
    EXPECT_NE(help.out.find("palette-alpha  the same with a 32-bit map"), std::string::npos);
    EXPECT_NE(help.out.find("Pillow (at least up to\n"), std::string::npos);
    const Result version = run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // rfind at position 0 tests whether the version line starts with "nconvert ".
    EXPECT_EQ(version.out.rfind("nconvert ", 0), 0u);
}

TEST_F(Cli, TerminationMidRunLeavesNothingAtTheOutput) {
    write_big_input();
    const pid_t pid = start_converting_big_input();
    ::usleep(20000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        EXPECT_TRUE(fs::is_regular_file(dir / "out.tga")); // finished before the signal
    } else {
        EXPECT_FALSE(fs::exists(dir / "out.tga"));
        EXPECT_EQ(leftovers({"valid.tga", "big.tga"}), std::vector<std::string>{});
    }
}

// The anonymous output shows in /proc as "DIR/#inode (deleted)", a named one by its name:
// either way an open file in the work folder other than the input.
bool writing_into(pid_t pid, const fs::path& folder, const fs::path& input) {
    std::error_code ec;
    // A process that has exited makes the directory iterator empty through ec instead of throwing,
    // and the function then returns false.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(fd.path(), ec);
        // An open file counts only if its target lies inside the folder and is not the input,
        // which also excludes the inherited stdout and stderr.
        if (!ec && target.string().rfind(folder.string() + "/", 0) == 0 && target != input)
            return true;
    }
    return false;
}

TEST_F(Cli, KilledMidWriteLeavesNoFileOfAnyName) {
    const fs::path big = write_big_input();
    // Killed as soon as its output is open and at moments after; a fast build may finish
    // before the later ones, which then prove nothing, but the first always lands mid-write.
    int killed = 0;
    for (const int wait_ms : {0, 2, 10, 40}) {
        SCOPED_TRACE(wait_ms);
        const pid_t pid = start_converting_big_input();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits up to 20 seconds for the output to be opened; after that it kills the process
        // anyway.
        while (!writing_into(pid, dir, big) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal must leave no file at all. A normal exit means the run finished first,
        // so its out.tga is removed before the next round.
        if (WIFSIGNALED(status)) {
            ++killed;
            EXPECT_EQ(leftovers({"valid.tga", "big.tga"}), std::vector<std::string>{});
        } else {
            EXPECT_EQ(leftovers({"valid.tga", "big.tga", "out.tga"}), std::vector<std::string>{});
            fs::remove(dir / "out.tga");
        }
    }
    EXPECT_GE(killed, 1) << "never killed while writing";
}

TEST_F(Cli, FifoInputIsRefusedWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so a 1-second deadline turns such
    // a hang into timed_out.
    const Result r =
        run({"-c", "1", "-o", "out.tga", "pipe.tga"}, {RLIM_INFINITY, std::chrono::seconds(1)});
    ASSERT_FALSE(r.timed_out) << "blocked opening the FIFO";
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err, "nconvert: pipe.tga: cannot read: not a regular file\n");
    EXPECT_EQ(leftovers({"valid.tga", "pipe.tga"}), std::vector<std::string>{});
}

TEST_F(Cli, FileSizeLimitFailsTheWriteCleanly) {
    tga_test::TgaFile f;
    f.width = 256;
    f.height = 256;
    // Noise, so the output is about as large as the input and well past the limit.
    std::uint32_t state = 12345;
    f.pixels.resize(std::size_t{f.width} * f.height * 3);
    for (std::uint8_t& byte : f.pixels) {
        // A linear congruential generator whose top byte feeds each pixel. The 196608 bytes of
        // pixel data are far past the 16384-byte limit.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    write(dir / "mid.tga", tga_test::build(f));
    const Result r = run({"-c", "1", "-o", "out.tga", "mid.tga"}, {16 * 1024});
    // Going past RLIMIT_FSIZE raises SIGXFSZ. Death by that signal would show as 1000 plus its
    // number; exit 7 shows that the write failed with EFBIG instead.
    EXPECT_EQ(r.exit_code, 7) << "killed by SIGXFSZ? " << r.err;
    EXPECT_EQ(r.err,
              "nconvert: out.tga: cannot write: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(leftovers({"valid.tga", "mid.tga"}), std::vector<std::string>{});
}

TEST_F(Cli, ControlCharactersInNamesAreEscapedOnOneLine) {
    // An existing file whose name holds ESC triggers the write refusal for the third case.
    write(dir / "taken\x1b[2J.tga", {'k'});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::string line;
    };
    // Newline, tab and carriage return print as backslash letters, and other control bytes as \x
    // with two lowercase hex digits, such as ESC as \x1b and DEL as \x7f. The message must stay
    // one line.
    const std::vector<Case> cases = {
        {"newline and ESC in a missing input",
         {"-o", "out.tga", "in\nput\x1b[31m.tga"},
         2,
         "nconvert: in\\nput\\x1b[31m.tga: cannot read: " + std::string(std::strerror(ENOENT)) +
             "\n"},
        {"tab, carriage return and DEL in a missing input",
         {"-o", "out.tga", "a\tb\rc\x7f.tga"},
         2,
         "nconvert: a\\tb\\rc\\x7f.tga: cannot read: " + std::string(std::strerror(ENOENT)) + "\n"},
        {"ESC in an output that exists",
         {"-o", "taken\x1b[2J.tga", valid.string()},
         7,
         "nconvert: taken\\x1b[2J.tga: cannot write: file already exists\n"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(r.err, c.line) << c.name;
    }
}

TEST_F(Cli, OverlappingTailAreasAreMalformedAndNothingIsWritten) {
    tga_test::TgaFile f;
    f.width = 40;
    f.height = 3;
    f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 1);
    f.footer = f.extension_area = f.scan_line_table = f.postage_stamp = true;
    Bytes b = tga_test::build(f);
    // The scan-line table (offset at 490 of the extension area) moved onto the stamp.
    const tga_test::Tail t = tga_test::read_tail(b);
    // Copies the postage-stamp offset into the scan-line table offset, so two tail areas claim the
    // same bytes and the file must be rejected as malformed with exit 4.
    for (int i = 0; i < 4; ++i)
        b[t.extension + 490 + i] = static_cast<std::uint8_t>(t.postage_stamp >> (8 * i));
    write(dir / "overlap.tga", b);
    const Result r = run({"-c", "1", "-o", "out.tga", "overlap.tga"});
    EXPECT_EQ(r.exit_code, 4) << r.err;
    EXPECT_EQ(r.err.rfind("nconvert: overlap.tga: malformed: ", 0), 0u) << r.err;
    EXPECT_EQ(leftovers({"valid.tga", "overlap.tga"}), std::vector<std::string>{});
}

} // namespace
