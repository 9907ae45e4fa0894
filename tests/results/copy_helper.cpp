// Test helper: copies argv[1] to argv[2] the way "Save Results" copies a reduced file,
// so a test can kill the process in the middle of a copy, or hold it to a file-size
// limit of argv[3] bytes.
#include "common/ApplicationError.h"
#include "results/SaveResults.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace tarnwick::common;
using namespace tarnwick::results;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    if (argc == 4) {
        // Beyond the limit a write fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = std::strtoull(argv[3], nullptr, 10);
        const rlimit bytes{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &bytes) != 0)
            return 3;
    }
    try {
        CopyResultFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const ApplicationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
