// Prints "WIDTH HEIGHT\n" and then the image's pixels as RGBA, as stb_image decodes them,
// so a test can hold stb's reading of a file against other readers'.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <cstdio>
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: stb_rgba FILE.tga\n", stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "stb_rgba: %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    std::printf("%d %d\n", width, height);
    std::fwrite(pixels, 4, static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                stdout);
    stbi_image_free(pixels);
    return 0;
}
