/*
 * Decides which inputs one shard takes, and reads a shard from its "K/N" text.
 */
#include "batch/Shard.h"

#include <QStringList>

namespace tarnwick::batch {

bool Shard::takes(const QByteArray& key) const {
    if (count <= 1)
        return true;
    // FNV-1a over the key's bytes, each read as unsigned so bytes above 127 hash alike whatever
    // the signedness of char.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash % count == index;
}

std::optional<Shard> ParseShard(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool indexOk = false;
    bool countOk = false;
    const qulonglong index = parts[0].toULongLong(&indexOk);
    const qulonglong count = parts[1].toULongLong(&countOk);
    // "1/3" gives index 1 of 3; "3/3" and "0/0" are refused.
    if (!indexOk || !countOk || count == 0 || index >= count)
        return std::nullopt;
    return Shard{index, count};
}

} // namespace tarnwick::batch
