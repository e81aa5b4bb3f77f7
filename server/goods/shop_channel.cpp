// The shop channel (服务器2): product list, pictures and orders from shopmenu.
#include <algorithm>
#include <map>
#include <set>

#include "platform/events/clock.h"
#include "platform/files/files.h"
#include "platform/net/compression.h"
#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/goods/goods_service.h"
#include "server/goods/order_lines.h"
#include "server/goods/order_list.h"
#include "server/goods/picture_replies.h"
#include "server/goods/product_records.h"
#include "server/goods/reply_memo.h"
#include "server/voice/voice.h"
#include "shared/hall_message.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

// The list is compressed once per content, not once per request.
ReplyMemo& shop_replies() {
  static ReplyMemo memo(1u << 20);
  return memo;
}

ProductLookup& shop_products() {
  static ProductLookup lookup;
  return lookup;
}

PictureReplies& shop_pictures() {
  static PictureReplies pictures;
  return pictures;
}

void send_packed(HallServer& s, const Bytes& packed) {
  tcp_server_send(s.shop_server, tcp_server_peer(s.shop_server), packed);
}

void send_product_list(HallServer& s) {
  Bytes list = make_message("列表"_gbk, s.win().edit("编辑框18").text());
  send_packed(s, shop_replies().reply("list", list, [&] { return data_compress(list); }));
}

// A name no record has gets no answer; a record without a usable picture
// gets "无找". The conversion is done in memory: no shared temp file that
// another program could swap, and never a stale picture of an earlier call.
// What sp.edb and pic\ hold is looked at once a second at most, so a
// request for a picture already sent, or for none, costs no file access.
void answer_picture_request(HallServer& s, const Bytes& arrival) {
  const int64_t now = current_clock().elapsed_ms();
  Text name = message_text_payload(arrival, "图片"_gbk);
  const ProductRecord* product = shop_products().find(name, now);
  if (product == nullptr) return;
  if (product->picture.empty()) return send_packed(s, PictureReplies::not_found());
  send_packed(s, shop_pictures().reply(shop_products().picture_path(product->picture, now), now));
}

// "购买√m√p√q√m√p√q...": the first 6 bytes (tag and the first "√") are
// skipped; every full triple is one order line.
void take_order(HallServer& s, const Bytes& arrival) {
  ui::EditBox& scratch = s.win().edit("编辑框19");
  scratch.set_text(Text::from_gbk(message_payload(arrival, 6)));
  std::vector<Text> e = tick_list_pieces(scratch.text());
  // Nothing after the tag: nobody to announce.
  if (e.empty()) return;
  s.g.purchase_machine_name = e[0];
  RecordFile products = open_product_file();
  const Text& peer = tcp_server_peer(s.shop_server);
  ui::ListView& list = s.win().list("超级列表框7");
  auto listed_rows = [&list](const std::set<Text>& machines) {
    std::map<Text, size_t> rows;
    if (machines.empty()) return rows;
    for (int row = 0; row < list.row_count(); ++row) {
      Text machine = list.cell(row, kOrderMachine);
      if (machines.count(machine)) ++rows[machine];
    }
    return rows;
  };
  const size_t catalogue = static_cast<size_t>(std::max<int64_t>(db_record_count(products), 0));
  std::vector<OrderLine> lines = order_lines(e);
  const bool had_lines = !lines.empty();
  std::vector<OrderLine> taken =
      s.order_bounds.admit(peer, std::move(lines), catalogue, listed_rows, current_clock().elapsed_ms());
  for (const OrderLine& line : taken)
    add_order_row(s, products, line.machine, line.product, line.quantity);
  db_close(products);
  // Refused whole: the staff have nothing to bring.
  if (had_lines && taken.empty()) return;
  // A PC whose purchase announcement still waits is not announced twice.
  announce_purchase(s, tcp_server_peer(s.shop_server));
}

}  // namespace

void send_shop_reply(HallServer& s, const Bytes& reply) {
  tcp_server_send(s.shop_server, tcp_server_peer(s.shop_server), data_compress(reply));
}

void handle_shop_request(HallServer& s) {
  const Bytes& arrival = tcp_server_data(s.shop_server);
  // The list and pictures are served in rest hours too.
  if (match_tag(arrival, "商品列表"_gbk, 8)) return send_product_list(s);
  if (match_tag(arrival, "图片"_gbk, 4)) return answer_picture_request(s, arrival);
  if (s.g.rest_hour_flag == 1) return send_shop_reply(s, make_message("休息"_gbk));
  if (match_tag(arrival, "购买"_gbk, 4)) take_order(s, arrival);
  // Anything else outside rest hours: no answer.
}

}  // namespace hall
