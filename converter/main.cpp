/*
 * Entry point that hands the command line straight to nconvert::run.
 */
#include "cli.h"

int main(int argc, char** argv) {
    return nconvert::run(argc, argv);
}
