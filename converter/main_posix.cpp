#include "cli.h"
#include "file_io.h"

int main(int argc, char** argv) {
    // Process-wide choices belong to the program, not to the library it shares with others.
    nconvert::install_temporary_cleanup_handlers();
    nconvert::ignore_file_size_signal();
    return nconvert::run(argc, argv);
}
