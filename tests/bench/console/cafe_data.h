#pragma once
// A café's data after a year, put into a program folder for the console
// benchmark: songs, uploads, products with pictures, sales, song
// applications, prompts and a blacklist.
#include <filesystem>
#include <string>
#include <vector>

namespace console_bench {

struct CafeSize {
  int songs = 20000;
  int uploads = 2000;
  int products = 1000;
  int sales = 100000;
  int sale_days = 365;
  int applications = 5000;
  int application_days = 50;
  int daily_prompts = 50;
  int interval_prompts = 50;
  int blacklist = 1000;
};

// Fills `folder` (an assembled program folder); false with a line on
// stderr when something could not be written.
bool fill_cafe(const std::filesystem::path& folder, const CafeSize& size);

// Appends `n` sales to xs.edb, spread over `days` days from the first day
// of the year, in one transaction (as fast as the file allows).
bool add_sales(const std::filesystem::path& folder, int n, int days);

// Puts `n` more uploads into 上传歌曲, named <prefix><i>.mp3.
void add_uploads(const std::filesystem::path& folder, int n, const std::string& prefix);
// How many files 上传歌曲 holds.
int uploads_in(const std::filesystem::path& folder);

// The date text of day `d` (from 0) of the bench's year, as sales and
// applications store it.
std::string day_text(int d);

}  // namespace console_bench
