#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnwick::batch {

// One of N shares of the inputs, chosen by a hash of each input's path, so that N
// machines or jobs given the same inputs and each its own index take every file exactly
// once between them without talking to each other. The hash is fixed (FNV-1a), not the
// standard library's, so every machine and build splits alike.
struct Shard {
    std::uint64_t index = 0; // 0 to count - 1
    std::uint64_t count = 1;

    bool takes(const QByteArray& key) const;
};

// "K/N" with 0 <= K < N; nothing when the text is not that.
std::optional<Shard> ParseShard(const QString& text);

} // namespace tarnwick::batch
