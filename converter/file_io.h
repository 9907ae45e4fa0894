#pragma once

// The converter's only contact with the operating system's file API. A port to another
// platform replaces file_io_posix.cpp and nothing else.

#include "tga/io.h"

#include <cstdint>
#include <string>

namespace nconvert {

class InputFile final : public tga::ByteSource {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    // False with error_text() set when the path is missing, unreadable or not a regular file.
    bool open(const char* path);
    std::uint64_t size() const override { return size_; }
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    const std::string& error_text() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

// A new file that appears at its final path complete or not at all: written under a
// temporary name beside it (created exclusively), then renamed without replacing anything.
// Until commit() succeeds, destruction or a terminating signal removes the temporary file.
class AtomicOutput final : public tga::ByteSink, public tga::ByteSource {
public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput() override;

    bool create(const char* final_path);
    tga::Error write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t size() const override { return size_; }
    // Reads back what was written, for verification.
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    // False with error_text() set if the final path exists by now or the rename fails.
    bool commit();
    void discard();
    const std::string& error_text() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string final_path_;
    std::string temp_path_;
    std::string error_;
};

// Whether anything (a file, a folder, a dangling link) already has this name.
bool name_taken(const char* path);

} // namespace nconvert
