// Test helper: copies argv[1] to argv[2] the way "Save Results" copies a reduced file,
// so a test can kill the process in the middle of a copy.
#include "common/ApplicationError.h"
#include "results/SaveResults.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    try {
        CopyResultFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const ApplicationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
