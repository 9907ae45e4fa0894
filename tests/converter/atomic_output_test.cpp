// The output file's life, in process: what a front end with several conversions at once (the
// batch program's threads) relies on. The real program's kill and signal behaviour is
// checked in cli_test.

#include "file_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nconvert::AtomicOutput;

class Output : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nconvert-output-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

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
    static bool write_text(AtomicOutput& out, const std::string& text) {
        return !out.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

    fs::path dir;
};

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

TEST_F(Output, NamedOutputsInSeveralThreadsKeepTheirOwnTemporaries) {
    constexpr int count = 8;
    std::vector<std::thread> threads;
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

} // namespace
