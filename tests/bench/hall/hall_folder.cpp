/*
 * Builds a disposable copy of the assembled program folder and fills it with generated data: 歌曲
 * gets tagged fake mp3 files, pic gets one JPEG per product, and sp.edb (opened with the password
 * from the copied config.ini) gets one record per product plus two without a usable picture.
 * make_hall_folder does it in that order and returns false if the copy or the database open fails.
 */
#include "tests/bench/hall/hall_folder.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/db/record_file.h"
#include "platform/text/text.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

// The dbpass line of config.ini (the shipped file has one).
std::string db_password(const fs::path& ini) {
  // Line by line, with a trailing CR dropped so CRLF files still match; the text after the first
  // "dbpass=", or empty if there is none.
  std::ifstream in(ini);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("dbpass=", 0) == 0) return line.substr(7);
  }
  return {};
}

}  // namespace

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), long(bytes.size()));
}

// 512 bytes of 0xff followed by a 128-byte ID3v1 tag (title at 3, artist at 33, album at 63); song
// 301 gets Artist 1 and Album 1.
std::string song_file(int i) {
  std::string tag(128, '\0');
  tag.replace(0, 3, "TAG");
  std::string title = "Song " + std::to_string(i);
  std::string artist = "Artist " + std::to_string(i % 300);
  std::string album = "Album " + std::to_string(i % 50);
  tag.replace(3, title.size(), title);
  tag.replace(33, artist.size(), artist);
  tag.replace(63, album.size(), album);
  return std::string(512, '\xff') + tag;
}

// Grows a square 16 px at a time from 64 until the quality-80 JPEG reaches `kb` KiB, or the side
// passes 2000; the fixed seed gives the same bytes every run.
std::string picture_jpeg(int kb) {
  std::mt19937 rng(7);
  for (int side = 64;; side += 16) {
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) img.setPixel(x, y, qRgb(rng() % 256, (x * 3) % 256, (y * 5) % 256));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 80);
    if (bytes.size() >= kb * 1024 || side > 2000) return bytes.toStdString();
  }
}

// Four digits, zero-padded: 7 gives 商品0007, in GBK.
std::string product_name(int i) {
  char n[32];
  std::snprintf(n, sizeof n, "%04d", i);
  return hall::Text::from_utf8("商品" + std::string(n)).gbk();
}

bool make_hall_folder(const fs::path& assembled, const fs::path& dest, const Catalogue& c) {
  std::error_code ec;
  fs::remove_all(dest, ec);
  fs::copy(assembled, dest, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy %s: %s\n", assembled.c_str(), ec.message().c_str());
    return false;
  }
  fs::path songs = dest / "歌曲";
  fs::create_directories(songs);
  for (int i = 0; i < c.songs; ++i) write_file(songs / ("歌曲" + std::to_string(i) + ".mp3"), song_file(i));

  fs::path pics = dest / "pic";
  fs::create_directories(pics);
  // Every product's file holds these same bytes.
  std::string jpeg = picture_jpeg(c.picture_kb);
  hall::Text pass = hall::Text::from_gbk(db_password(dest / "config.ini"));
  hall::RecordFile sp = hall::db_open((dest / "edb" / "sp.edb").string(), pass);
  if (!sp.is_open()) {
    std::fprintf(stderr, "cannot open sp.edb\n");
    return false;
  }
  for (int i = 0; i < c.products; ++i) {
    std::string picture = "p" + std::to_string(i) + ".jpg";
    write_file(pics / picture, jpeg);
    hall::db_append(sp, {hall::Text::from_gbk(product_name(i)), hall::Text::from_utf8("饮料"),
                         hall::Text::from_utf8(std::to_string(3 + i % 7)), hall::Text::from_utf8("瓶"),
                         hall::Text::from_utf8(picture)});
  }
  // After them, a product that names no picture and one whose file is missing.
  int next = c.products;
  // These take indexes products and products+1, which bench_hall asks for as pictures that cannot
  // be served.
  for (const char* picture : {"", "gone.jpg"})
    hall::db_append(sp, {hall::Text::from_gbk(product_name(next++)), hall::Text::from_utf8("饮料"),
                         hall::Text::from_utf8("3"), hall::Text::from_utf8("瓶"), hall::Text::from_utf8(picture)});
  return true;
}

}  // namespace bench
