// The output file's life, in process: what a front end with several conversions at once (the
// batch program's threads) relies on. The real program's kill and signal behaviour is
// checked in cli_test.

#include "file_io.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nconvert::AtomicOutput;

// Each test gets a fresh directory from mkdtemp. TearDown removes it with everything left inside.
class Output : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/nconvert-output-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Sorted, so comparisons do not depend on the order the directory yields its entries.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // out.write returns a value that converts to false on success, hence the negation. The byte
    // view covers the text's size and no terminator.
    static bool write_text(AtomicOutput& out, const std::string& text) {
        return !out.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

    fs::path dir;
};

// create without a naming mode gives an empty temporary_path, and nothing appears in the directory
// before commit. A second output to the same path can still be created. The first commit takes the
// name, and the second fails with "file already exists", leaving the first's content.
TEST_F(Output, AnonymousFileHasNoNameUntilCommittedAndNeverReplaces) {
    const std::string path = (dir / "out.tga").string();
    AtomicOutput first;
    ASSERT_TRUE(first.create(path.c_str())) << first.error_text();
    EXPECT_EQ(first.temporary_path(), "");
    ASSERT_TRUE(write_text(first, "first"));
    EXPECT_EQ(listing(), std::vector<std::string>{}) << "visible before commit";

    AtomicOutput second;
    ASSERT_TRUE(second.create(path.c_str())) << second.error_text();
    ASSERT_TRUE(write_text(second, "second"));
    ASSERT_TRUE(first.commit()) << first.error_text();
    EXPECT_FALSE(second.commit());
    EXPECT_EQ(second.error_text(), "file already exists");
    EXPECT_EQ(slurp(path), "first");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.tga"});
}

// Eight threads, each with its own target out<k>.tga and a named temporary. Odd k discard part-way
// and record whether the temporary is gone. Even k commit. Afterwards only out0, out2, out4 and
// out6 may be listed, each holding its own k. ok[k] stays 0 when create or write fails, and
// EXPECT_TRUE then reports that k.
TEST_F(Output, NamedOutputsInSeveralThreadsKeepTheirOwnTemporaries) {
    constexpr int count = 8;
    std::vector<std::thread> threads;
    // Plain int, not std::vector<bool>, whose packed bits would make neighbouring threads write to
    // shared bytes.
    std::vector<int> ok(count, 0);
    for (int k = 0; k < count; ++k)
        threads.emplace_back([&, k] {
            const std::string path = (dir / ("out" + std::to_string(k) + ".tga")).string();
            AtomicOutput out;
            if (!out.create(path.c_str(), AtomicOutput::Naming::named) ||
                out.temporary_path().empty() || !write_text(out, std::to_string(k)))
                return;
            if (k % 2 == 1) {
                out.discard(); // odd ones fail part-way
                ok[k] = !fs::exists(out.temporary_path());
                return;
            }
            ok[k] = out.commit();
        });
    for (auto& t : threads)
        t.join();
    std::vector<std::string> expected;
    for (int k = 0; k < count; ++k) {
        EXPECT_TRUE(ok[k]) << k;
        if (k % 2 == 0) {
            expected.push_back("out" + std::to_string(k) + ".tga");
            EXPECT_EQ(slurp(dir / expected.back()), std::to_string(k));
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
}

// The child's exit codes 10 to 14 tell which step failed. a.tga is committed before the call.
// b.tga and c.tga are left pending with named temporaries, and d.tga is anonymous. After
// remove_pending_temporaries, both named temporaries must be gone, and a later named create must
// fail. The parent then expects exit 0 and a directory holding only a.tga.
TEST_F(Output, PendingTemporariesGoInOneSignalSafeCall) {
    // In a child: the call is for a process that is about to end, and it refuses new
    // temporaries from then on.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AtomicOutput done, pending_a, pending_b, anonymous;
        const std::string a = (dir / "a.tga").string(), b = (dir / "b.tga").string(),
                          c = (dir / "c.tga").string(), d = (dir / "d.tga").string();
        if (!done.create(a.c_str(), AtomicOutput::Naming::named) || !write_text(done, "a") ||
            !done.commit())
            ::_exit(10);
        if (!pending_a.create(b.c_str(), AtomicOutput::Naming::named) ||
            !pending_b.create(c.c_str(), AtomicOutput::Naming::named) ||
            !anonymous.create(d.c_str()))
            ::_exit(11);
        if (!fs::exists(pending_a.temporary_path()) || !fs::exists(pending_b.temporary_path()))
            ::_exit(12);
        nconvert::remove_pending_temporaries();
        if (fs::exists(pending_a.temporary_path()) || fs::exists(pending_b.temporary_path()))
            ::_exit(13);
        AtomicOutput late;
        if (late.create((dir / "e.tga").c_str(), AtomicOutput::Naming::named))
            ::_exit(14);
        ::_exit(0); // as a signal handler would end it: no destructors
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.tga"});
}

// Runs each replacement test once per naming mode.
class Replacement : public Output, public ::testing::WithParamInterface<AtomicOutput::Naming> {};

// The target gets mode 0640, access and modification times with nanoseconds, and, where the file
// system allows it, an extended attribute. A shorter replacement then goes through replace with
// the facts taken beforehand. The name must keep the new content under a new inode, with the mode,
// modification time, access time seconds and attribute carried over, and no temporary left.
TEST_P(Replacement, TakesThePlaceOfTheFileKeepingWhatItWasGiven) {
    const fs::path target = dir / "in.tga";
    { std::ofstream(target, std::ios::binary) << "the original, longer than what replaces it"; }
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const struct timespec times[2] = {{1'000'000'000, 123}, {1'200'000'000, 456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    // attributes is false where extended attributes are refused, and the attribute check below is
    // then skipped.
    const bool attributes = ::setxattr(target.c_str(), "user.origin", "scan", 4, 0) == 0;
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    nconvert::FileFacts original;
    std::string error;
    ASSERT_TRUE(nconvert::file_facts(target.c_str(), original, error)) << error;
    AtomicOutput out;
    // Custom temporary names, whose absence is shown by the listing check after replace.
    out.name_temporaries(".mine-", ".tmp");
    ASSERT_TRUE(out.create(target.c_str(), GetParam())) << out.error_text();
    ASSERT_TRUE(write_text(out, "smaller"));
    ASSERT_TRUE(out.replace(original)) << out.error_text();

    // Looked at before it is read back, which may move its access time.
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(slurp(target), "smaller");
    EXPECT_EQ(listing(), std::vector<std::string>{"in.tga"}) << "a temporary stayed";
    // A new inode shows the content arrived by putting a new file in place, not by rewriting the
    // old one.
    EXPECT_NE(after.st_ino, before.st_ino) << "written through instead of replaced";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, 1'200'000'000);
    EXPECT_EQ(after.st_mtim.tv_nsec, 456'789);
    EXPECT_EQ(after.st_atim.tv_sec, 1'000'000'000);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 4);
        EXPECT_EQ(std::string(value), "scan");
    }
}

INSTANTIATE_TEST_SUITE_P(Naming, Replacement,
                         ::testing::Values(AtomicOutput::Naming::anonymous_if_possible,
                                           AtomicOutput::Naming::named));

class HeldFolder : public Output, public ::testing::WithParamInterface<AtomicOutput::Naming> {};

// A front end that holds its folder open: renamed meanwhile, with a link to another folder put
// at its old path, the folder still takes the output, and nothing goes through the link.
TEST_P(HeldFolder, MakesNamesAndRemovesByTheFolderNeverByItsPath) {
    // Order matters: the folder is opened first, one output is started, and then the folder is
    // renamed and a link to "elsewhere" is put at its old path. The second output is started only
    // after that. The commit, the discard and the sync must all reach the renamed folder through
    // the descriptor. "elsewhere" must stay empty, and "moved" must hold only a.tga.
    const fs::path held = dir / "out", moved = dir / "moved", elsewhere = dir / "elsewhere";
    fs::create_directory(held);
    fs::create_directory(elsewhere);
    const int fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The handle pairs the open descriptor with the path the folder had when it was opened.
    const nconvert::FolderHandle folder{fd, held.c_str()};
    AtomicOutput kept, dropped;
    ASSERT_TRUE(kept.create_in(folder, "a.tga", GetParam())) << kept.error_text();
    ASSERT_TRUE(write_text(kept, "kept"));

    fs::rename(held, moved);
    fs::create_directory_symlink(elsewhere, held);
    // The path "out" now leads to "elsewhere", so only the descriptor still reaches the held
    // folder.
    ASSERT_TRUE(dropped.create_in(folder, "b.tga", GetParam())) << dropped.error_text();
    ASSERT_TRUE(write_text(dropped, "dropped"));
    dropped.discard();
    ASSERT_TRUE(kept.commit()) << kept.error_text();
    std::string error;
    // The sync is also given the folder by its handle.
    EXPECT_TRUE(nconvert::sync_file_system(folder, error)) << error;
    ::close(fd);

    EXPECT_EQ(slurp(moved / "a.tga"), "kept");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(moved))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.tga"}) << "a temporary stayed";
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "written through the link";
}

INSTANTIATE_TEST_SUITE_P(Naming, HeldFolder,
                         ::testing::Values(AtomicOutput::Naming::anonymous_if_possible,
                                           AtomicOutput::Naming::named));

// The temporary's file name must start with the given prefix and end with the given suffix. rfind
// from position 0 returning 0 is the starts-with test. It must also be the only entry before
// commit.
TEST_F(Output, TemporariesCarryTheNamesTheFrontEndGives) {
    AtomicOutput out;
    out.name_temporaries(".front-end-42-", ".part");
    ASSERT_TRUE(out.create((dir / "out.tga").c_str(), AtomicOutput::Naming::named));
    const std::string name = fs::path(out.temporary_path()).filename().string();
    EXPECT_EQ(name.rfind(".front-end-42-", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".part")) << name;
    EXPECT_EQ(listing(), std::vector<std::string>{name});
}

// A missing parent folder fails create with FailureKind::missing and the system's text. An
// existing file at the target does not stop create. Only commit finds it, failing with
// FailureKind::exists and leaving the file's content alone.
TEST_F(Output, SaysWhatKindOfFailureItMet) {
    AtomicOutput nowhere;
    EXPECT_FALSE(nowhere.create((dir / "gone" / "out.tga").c_str()));
    EXPECT_EQ(nowhere.failure(), nconvert::FailureKind::missing);
    EXPECT_EQ(nowhere.error_text(), "No such file or directory");

    const std::string path = (dir / "out.tga").string();
    { std::ofstream(path) << "someone's"; }
    AtomicOutput late;
    ASSERT_TRUE(late.create(path.c_str()));
    EXPECT_EQ(late.failure(), nconvert::FailureKind::none);
    EXPECT_FALSE(late.commit());
    EXPECT_EQ(late.failure(), nconvert::FailureKind::exists);
    EXPECT_EQ(slurp(path), "someone's");
}

// Two readings of an untouched file must match. After a rewrite to the same size with a different
// modification time, they must differ. A missing path makes file_facts return false with the
// system's text in error.
TEST_F(Output, FileFactsTellAChangedFileFromAnUntouchedOne) {
    const std::string path = (dir / "in.tga").string();
    { std::ofstream(path) << "first"; }
    nconvert::FileFacts seen, again;
    std::string error;
    ASSERT_TRUE(nconvert::file_facts(path.c_str(), seen, error)) << error;
    ASSERT_TRUE(nconvert::file_facts(path.c_str(), again, error)) << error;
    EXPECT_TRUE(again.same_content_as(seen));
    { std::ofstream(path) << "other"; } // same size
    // UTIME_OMIT leaves the access time as it is; only the modification time is set, to a whole
    // second.
    const struct timespec moved[2] = {{0, UTIME_OMIT}, {1'300'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), moved, 0), 0);
    ASSERT_TRUE(nconvert::file_facts(path.c_str(), again, error)) << error;
    EXPECT_FALSE(again.same_content_as(seen));
    EXPECT_FALSE(nconvert::file_facts((dir / "none").c_str(), again, error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
