#pragma once
// A started console with products in sp.edb, pictures in pic\ and shop
// clients that decompress what the server sends.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/net/compression.h"
#include "server/core/record_files.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/console/wire_client.h"
#include "tests/support/program_folder.h"

namespace hall::testing {

inline constexpr const char* kNoAnswer = "<no answer>";
using Product = std::array<const char*, 5>;  // 名称 类别 单价 单位 图片, UTF-8

class GoodsTest : public ConsoleTest {
 protected:
  void add_products(std::initializer_list<Product> products) {
    RecordFile f = open_record_file("sp.edb"_gbk);
    ASSERT_TRUE(f.is_open());
    for (const Product& p : products) {
      std::vector<Text> values;
      for (const char* v : p) values.push_back(Text::from_utf8(v));
      ASSERT_TRUE(db_append(f, values));
    }
  }

  // Every record of sp.edb, fields joined by "|", in file order.
  std::vector<std::string> products() {
    RecordFile f = open_record_file("sp.edb"_gbk);
    std::vector<std::string> out;
    for (db_first(f); !db_at_end(f); db_skip(f)) {
      std::string row;
      for (const char* field : {"名称", "类别", "单价", "单位", "图片"})
        row += (row.empty() ? "" : "|") + db_read_field(f, Text::from_utf8(field)).to_utf8();
      out.push_back(row);
    }
    return out;
  }

  std::string catalogue() { return win().edit("编辑框18").text().to_utf8(); }

  // A shipped demo picture (`demo`) copied into pic\ under `name`.
  Text put_picture(const char* name, const char* demo = "cola.jpg") {
    Bytes jpeg = file_read_all(Text::from_utf8((source_root() / "assets/demo/pic" / demo).string()));
    EXPECT_FALSE(jpeg.empty());
    make_folder(folder() + "\\pic"_gbk);
    Text path = folder() + "\\pic\\"_gbk + Text::from_utf8(name);
    EXPECT_TRUE(file_write_all(path, jpeg));
    return path;
  }

  // `from`: a loopback address to act as another PC ("127.0.0.2").
  std::unique_ptr<WireClient> shop_client(const char* from = nullptr) {
    auto c = std::make_unique<WireClient>();
    EXPECT_TRUE(c->connect(server().shop_server.port(), "127.0.0.1", from));
    return c;
  }

  // Sends `message` plain; the reply decompressed, or nothing.
  static std::optional<Bytes> ask_raw(WireClient& c, const Bytes& message, int wait_ms = 2000) {
    EXPECT_TRUE(c.send(message));
    auto packed = c.receive(wait_ms);
    if (!packed) return std::nullopt;
    auto reply = data_decompress(*packed);
    EXPECT_TRUE(reply.has_value()) << "a reply that does not decompress";
    return reply;
  }
  // The same in UTF-8 text, kNoAnswer when nothing comes.
  static std::string ask(WireClient& c, const char* message, int wait_ms = 2000) {
    auto reply = ask_raw(c, Text::from_utf8(message).gbk(), wait_ms);
    return reply ? Text::from_gbk(*reply).to_utf8() : std::string(kNoAnswer);
  }
};

}  // namespace hall::testing
