// make_textures DIR               writes the benchmark set of small and medium textures
// make_textures DIR W H [BITS [photo]]
//                                 writes one sprite-sheet texture DIR/sprite_WxH.tga, or a
//                                 photo-like one that hardly compresses, DIR/photo_WxH.tga

#include "texture_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5 && argc != 6) {
        std::fputs("usage: make_textures DIR [WIDTH HEIGHT [BITS [photo]]]\n", stderr);
        return 1;
    }
    const std::string dir = argv[1];
    std::vector<texture::Texture> set;
    if (argc == 2) {
        set = texture::benchmark_set();
    } else {
        const auto w = static_cast<std::uint16_t>(std::atoi(argv[2]));
        const auto h = static_cast<std::uint16_t>(std::atoi(argv[3]));
        const unsigned bits = argc >= 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 32;
        const bool photo = argc == 6 && std::string(argv[5]) == "photo";
        set.push_back({(photo ? "photo_" : "sprite_") + std::to_string(w) + "x" + std::to_string(h),
                       photo ? texture::Kind::photo : texture::Kind::sprite, 2, bits, w, h, false});
    }
    for (const auto& t : set) {
        const std::string path = dir + "/" + t.name + ".tga";
        if (!texture::write_tga(t, path)) {
            std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
