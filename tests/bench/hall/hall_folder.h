#pragma once
// A program folder for the benchmark: a copy of the assembled one with a
// song library, a product catalogue and its pictures.
#include <filesystem>
#include <string>

namespace bench {

struct Catalogue {
  int songs = 20000;
  int products = 1000;
  int picture_kb = 50;
};

// Copies `assembled` to `dest` and fills it; false (with a line on stderr)
// on failure. Products 0 to products-1 have a picture each; product
// `products` names none and product `products`+1 a file that is missing.
bool make_hall_folder(const std::filesystem::path& assembled, const std::filesystem::path& dest,
                      const Catalogue& c);

// The GBK name of product `i`, as the catalogue holds it.
std::string product_name(int i);

// Pieces of a folder, for the benchmarks that fill one their own way.
void write_file(const std::filesystem::path& p, const std::string& bytes);
// An MP3 file as the library scans see it: some bytes and an ID3v1 tag
// (title, artist, album).
std::string song_file(int i);
// A noisy picture whose JPEG is about `kb` kilobytes.
std::string picture_jpeg(int kb);

}  // namespace bench
