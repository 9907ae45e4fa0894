// Test helper: sleeps for argv[1] milliseconds, then exits with the code argv[2].
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const long ms = argc > 1 ? std::atol(argv[1]) : 0;
    const int code = argc > 2 ? std::atoi(argv[2]) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return code;
}
