/*
 * Computes the machine tag once per process and caches it.
 */
#include "common/LeftoverRules.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace tarnwick::common {

QString MachineTag() {
    static const QString tag = [] {
        QByteArray id = QSysInfo::machineUniqueId();
        // Without a machine id the host name is hashed instead; the tag is the first eight hex
        // digits of the SHA-256.
        if (id.isEmpty())
            id = QSysInfo::machineHostName().toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(8));
    }();
    return tag;
}

} // namespace tarnwick::common
