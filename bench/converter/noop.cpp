// Does nothing, linked like nconvert: the floor for a program run once per file, which is
// starting a process at all.
int main() {
    return 0;
}
