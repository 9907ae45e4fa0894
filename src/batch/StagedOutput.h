#pragma once

#include "tga/io.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace tarnwick::batch {

// The reduced form of a file that is to replace it, invisible until it does. It lives as an
// anonymous file in the target's folder (O_TMPFILE), so an interrupted or killed run leaves
// no temporary name anywhere; where the file system has no anonymous files, an exclusive
// hidden name beside the target stands in and is removed on every way out but a kill
// (after which the next run over that folder removes it: LeftoverTemporaries.h).
// Each instance is independent: any number may be written at once from several threads.
// Writes and read-backs fail as soon as `stop` is raised, so a run that is asked to end
// gives up its large files at once instead of finishing them.
class StagedOutput final : public tga::ByteSink, public tga::ByteSource {
public:
    explicit StagedOutput(const std::atomic<bool>& stop) : stop_(stop) {}
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput() override;

    // False with error_text() set when nothing can be created in `folder`.
    bool create(const std::string& folder);
    tga::Error write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t size() const override { return size_; }
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;

    // Puts the file in place of `target` in one step, after it has reached the disk, with
    // the permission bits, owner (where allowed) and times of `original` and the ACLs and
    // extended attributes of `target`; not at all when those cannot all be kept. The name
    // never stands for anything but one complete file, old or new.
    bool replace(const std::string& target, const struct stat& original);
    void discard();

    const std::string& error_text() const { return error_; }
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

private:
    bool linkAnonymous(const std::string& path);
    bool fail(int err);

    const std::atomic<bool>& stop_;
    int fd_ = -1;
    bool anonymous_ = false;
    std::string folder_;
    std::string tempPath_; // only when the file system has no anonymous files
    std::uint64_t size_ = 0;
    std::string error_;
};

} // namespace tarnwick::batch
