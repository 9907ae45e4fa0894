// Writes the program's own window icon into an icon-theme tree, one PNG per drawn size,
// so the desktop menu shows exactly the picture the windows carry.
// Usage: make_icons OUT_DIR NAME SIZE...  (writes OUT_DIR/<n>x<n>/apps/NAME.png)

#include "common/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

using namespace tarnwick::common;

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fputs("usage: make_icons OUT_DIR NAME SIZE...\n", stderr);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = ProgramIcon();
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        // Only sizes the icon is drawn at: a scaled copy would blur the small ones.
        if (!icon.availableSizes().contains(QSize(size, size))) {
            std::fprintf(stderr, "make_icons: the program icon is not drawn at %s pixels\n",
                         argv[i]);
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        const QPixmap pixmap = icon.pixmap(QSize(size, size));
        if (pixmap.size() != QSize(size, size) || !QDir().mkpath(folder) ||
            !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
