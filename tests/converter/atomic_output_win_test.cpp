// The output file's life on Windows, in process and in the real program: never replacing,
// reads that leave the write position alone, names outside the ANSI code page and past 260
// characters, and nothing left beside the output when the converter is killed mid-write.

#include "convert_file.h"
#include "file_io.h"
#include "tga_builder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using nconvert::AtomicOutput;

// Gives the path's UTF-8 bytes as a narrow string, the form the converter's functions take for
// names outside the code page.
std::string utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return {reinterpret_cast<const char*>(u.data()), u.size()};
}

class WinOutput : public ::testing::Test {
protected:
    // The process id and test name keep concurrent runs and different tests out of each other's
    // directories. Any tree left from an earlier run is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nconvert-win-" + std::to_string(::GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        remove_tree(dir.wstring());
        fs::create_directories(dir);
    }
    // The "\\?\" prefix lets removal reach entries whose paths pass 260 characters.
    void TearDown() override { remove_tree(L"\\\\?\\" + dir.wstring()); }

    // By the system's calls: the standard library here does not walk "\\?\" names.
    static std::vector<std::wstring> entries(const std::wstring& folder) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        // Lists entries through the folder\* pattern. A folder that cannot be opened yields an
        // empty list.
        const HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
        return names;
    }
    // DeleteFileW fails on a folder, and the entry is then treated as one and emptied recursively.
    // The folder itself is removed last, once empty. Failures are not reported.
    static void remove_tree(const std::wstring& folder) {
        for (const std::wstring& name : entries(folder)) {
            const std::wstring path = folder + L"\\" + name;
            if (!::DeleteFileW(path.c_str()))
                remove_tree(path);
        }
        ::RemoveDirectoryW(folder.c_str());
    }
    // Joins the two 32-bit halves. A high part of 1 and a low part of 5 give 4294967301. It
    // returns 0 when the attributes cannot be read.
    static std::uint64_t size_of(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return 0;
        return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }

    std::vector<std::string> listing() const { return listing_of(dir); }
    static std::vector<std::string> listing_of(const fs::path& folder) {
        std::vector<std::string> names;
        for (const std::wstring& name : entries(folder.wstring()))
            names.push_back(utf8(fs::path(name)));
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& p, const tga_test::Bytes& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static bool write_text(AtomicOutput& out, const std::string& text) {
        return !out.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // A 40 by 3 image built with footer, extension area and scan-line table, small enough to
    // convert quickly.
    static tga_test::Bytes small_image() {
        tga_test::TgaFile f;
        f.width = 40;
        f.height = 3;
        f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 1);
        f.footer = f.extension_area = f.scan_line_table = true;
        return tga_test::build(f);
    }

    fs::path dir;
};

// Same contract as on other systems: nothing under the name before commit, and the first commit
// wins while the second fails with "file already exists". In addition, an output destroyed without
// commit or discard must leave no entry behind once its object goes.
TEST_F(WinOutput, TemporaryGoesWithItsHandleAndCommitNeverReplaces) {
    const std::string path = utf8(dir / "out.tga");
    AtomicOutput first;
    ASSERT_TRUE(first.create(path.c_str())) << first.error_text();
    ASSERT_TRUE(write_text(first, "first"));
    EXPECT_FALSE(nconvert::name_taken(path.c_str())) << "visible before commit";

    AtomicOutput second;
    ASSERT_TRUE(second.create(path.c_str())) << second.error_text();
    ASSERT_TRUE(write_text(second, "second"));
    ASSERT_TRUE(first.commit()) << first.error_text();
    EXPECT_FALSE(second.commit());
    EXPECT_EQ(second.error_text(), "file already exists");
    EXPECT_EQ(slurp(path), "first");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.tga"});

    {
        // Leaving this block destroys the output with no commit and no discard.
        AtomicOutput dropped;
        ASSERT_TRUE(dropped.create(utf8(dir / "dropped.tga").c_str()));
        ASSERT_TRUE(write_text(dropped, "never"));
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"out.tga"}) << "left by a discarded output";
}

// An output made in a folder its owner holds open, as the windows' Save holds its folder:
// without shared deletion nobody can rename the folder meanwhile, so its path, which the
// writer goes by here, still names it when the output is named.
TEST_F(WinOutput, HeldFolderKeepsItsPathUntilTheOutputIsNamed) {
    const fs::path held = dir / "out";
    fs::create_directory(held);
    // The share flags leave out FILE_SHARE_DELETE, which is what refuses the rename below.
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory at all.
    const HANDLE h =
        ::CreateFileW(held.wstring().c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::string path = utf8(held);
    AtomicOutput out;
    // The handle travels as an integer beside the folder's UTF-8 path.
    ASSERT_TRUE(out.create_in({reinterpret_cast<std::intptr_t>(h), path.c_str()}, "a.tga"))
        << out.error_text();
    ASSERT_TRUE(write_text(out, "kept"));
    EXPECT_FALSE(::MoveFileExW(held.wstring().c_str(), (dir / "moved").wstring().c_str(), 0))
        << "the held folder was renamed";
    ASSERT_TRUE(out.commit()) << out.error_text();
    ::CloseHandle(h);
    EXPECT_EQ(slurp(held / "a.tga"), "kept");
    // Only the held folder stands at the top: no temporary was made beside it.
    EXPECT_EQ(listing(), std::vector<std::string>{"out"});
}

// The recorded modification time is moved an hour back so a copied time can be told from a fresh
// one. After replace, the file must read "smaller", be 7 bytes, and carry exactly that time, with
// nothing left beside it. A replace whose target does not exist must fail and remove its
// temporary.
TEST_F(WinOutput, ReplacesInPlaceKeepingTheTimesAndLeavingNothingBeside) {
    const fs::path target = dir / "in.tga";
    { std::ofstream(target, std::ios::binary) << "the original, longer than what replaces it"; }
    const std::string path = utf8(target);
    nconvert::FileFacts original;
    std::string error;
    ASSERT_TRUE(nconvert::file_facts(path.c_str(), original, error)) << error;
    original.modified_ns -= 3'600'000'000'000; // an hour earlier: a time it would not get
    AtomicOutput out;
    ASSERT_TRUE(out.create(path.c_str())) << out.error_text();
    ASSERT_TRUE(write_text(out, "smaller"));
    ASSERT_TRUE(out.replace(original)) << out.error_text();
    EXPECT_EQ(slurp(target), "smaller");
    EXPECT_EQ(listing(), std::vector<std::string>{"in.tga"});
    nconvert::FileFacts now;
    ASSERT_TRUE(nconvert::file_facts(path.c_str(), now, error)) << error;
    EXPECT_EQ(now.modified_ns, original.modified_ns);
    EXPECT_EQ(now.size, 7u);

    AtomicOutput missing;
    ASSERT_TRUE(missing.create(utf8(dir / "gone.tga").c_str()));
    ASSERT_TRUE(write_text(missing, "x"));
    EXPECT_FALSE(missing.replace(original)) << "replaced what is not there";
    EXPECT_EQ(listing(), std::vector<std::string>{"in.tga"}) << "a temporary stayed";
}

// read_at returns a value that converts to false on success. After writing "abcd", offset 1 holds
// 'b'. The next write must still go on at offset 4, giving "abcdefgh".
TEST_F(WinOutput, ReadingBackDoesNotMoveWhereWritingGoes) {
    const std::string path = utf8(dir / "out.bin");
    AtomicOutput out;
    ASSERT_TRUE(out.create(path.c_str())) << out.error_text();
    ASSERT_TRUE(write_text(out, "abcd"));
    std::uint8_t byte[1] = {};
    ASSERT_FALSE(out.read_at(1, byte));
    EXPECT_EQ(byte[0], 'b');
    ASSERT_TRUE(write_text(out, "efgh"));
    ASSERT_TRUE(out.commit()) << out.error_text();
    EXPECT_EQ(slurp(path), "abcdefgh");
}

// One input has a name with accented, CJK and emoji characters in a short folder. The other has a
// plain name in a folder more than 300 characters deep. The converter gets plain UTF-8 paths
// without the prefix. Each run must succeed, report the written size, and leave only input and
// output in the folder.
TEST_F(WinOutput, ConvertsUnderNamesOutsideTheCodePageAndPastTheOldLimit) {
    // Folders past 260 characters, made and looked at in the "\\?\" form the standard
    // library needs for them; the converter is given the names as a user writes them.
    const std::wstring long_form = L"\\\\?\\";
    std::wstring deep = (dir / "deep").wstring();
    ASSERT_TRUE(::CreateDirectoryW((long_form + deep).c_str(), nullptr));
    // Each round adds 41 characters, the separator and forty letters, until the path reaches 300.
    while (deep.size() < 300) {
        deep += L"\\a-folder-name-of-forty-characters-long-x";
        ASSERT_TRUE(::CreateDirectoryW((long_form + deep).c_str(), nullptr));
    }
    fs::create_directory(dir / "names");
    const std::wstring folders[] = {(dir / "names").wstring(), deep};
    const fs::path names[] = {u8"caf\u00e9 \u65e5\u672c \U0001F600.tga", "in.tga"};
    for (int i = 0; i < 2; ++i) {
        const fs::path input = fs::path(folders[i]) / names[i];
        SCOPED_TRACE(utf8(input));
        write(long_form + input.wstring(), small_image());
        // The output is named after the input's stem plus "-out.tga".
        const fs::path output = fs::path(folders[i]) / (names[i].stem().u8string() + u8"-out.tga");
        const nconvert::FileOutcome outcome =
            nconvert::convert_file(utf8(input).c_str(), utf8(output).c_str());
        ASSERT_TRUE(outcome.ok()) << outcome.what << ": " << outcome.detail;
        EXPECT_EQ(outcome.output_size, size_of(long_form + output.wstring()));
        std::vector<std::string> expected{utf8(input.filename()), utf8(output.filename())};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listing_of(long_form + folders[i]), expected);
    }
}

// A missing input gives the cannot-read exit code and the system's text. A folder given as input
// is refused as "not a regular file". Neither may leave an output or temporary behind.
TEST_F(WinOutput, MissingInputAndFolderReadLikeElsewhere) {
    const nconvert::FileOutcome missing =
        nconvert::convert_file(utf8(dir / "missing.tga").c_str(), utf8(dir / "out.tga").c_str());
    EXPECT_EQ(missing.exit_code, nconvert::exit_cannot_read);
    EXPECT_EQ(missing.detail, "No such file or directory");
    const nconvert::FileOutcome folder =
        nconvert::convert_file(utf8(dir).c_str(), utf8(dir / "out.tga").c_str());
    EXPECT_EQ(folder.detail, "not a regular file");
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

// A 4096 by 2048, 32-bit image keeps the converter writing long enough to be killed mid-write. The
// converter runs as a separate process, and afterwards only the input may remain in the folder.
TEST_F(WinOutput, KilledMidWriteLeavesNothingBesideTheOutput) {
    tga_test::TgaFile f;
    f.width = 4096;
    f.height = 2048;
    f.pixel_bits = 32;
    f.pixels = tga_test::textured_pixels(f.width, f.height, 4, 8);
    write(dir / "big.tga", tga_test::build(f));

    // Each path is quoted so names with spaces reach the converter as single arguments.
    std::wstring command = L"\"" + fs::path(NCONVERT_PATH).wstring() + L"\" -o \"" +
                           (dir / "out.tga").wstring() + L"\" \"" + (dir / "big.tga").wstring() +
                           L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &start, &process));
    // Killed once its temporary exists, which is while it is writing.
    bool writing = false;
    // Up to 2000 polls 5 ms apart, about 10 s, for an entry starting with the converter's
    // temporary prefix.
    for (int i = 0; i < 2000 && !writing; ++i) {
        for (const std::string& name : listing())
            writing = writing || name.rfind(".nconvert-", 0) == 0;
        if (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::TerminateProcess(process.hProcess, 137);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_TRUE(writing) << "the converter was never seen writing";
    // The system closes a killed process's handles a moment after it ends.
    std::vector<std::string> left;
    // Up to 400 polls 5 ms apart, about 2 s, until the listing shows only the input.
    for (int i = 0; i < 400; ++i) {
        left = listing();
        if (left == std::vector<std::string>{"big.tga"})
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(left, std::vector<std::string>{"big.tga"});
}

} // namespace
