#include "tools/program_folder/record_schemas.h"

namespace hall {

const std::vector<RecordSchema>& record_schemas() {
  static const std::vector<RecordSchema> schemas = {
      {"sg.edb", {"计算机名"_gbk}},                 // client PCs
      {"edb.edb", {"计算机名"_gbk}},                // blacklist
      {"Music.edb", {"歌曲名称"_gbk, "日期"_gbk}},  // song-add requests
      {"out.edb", {"时间"_gbk, "提示语"_gbk}},      // daily prompts
      {"ouot.edb", {"时间"_gbk, "提示语"_gbk}},     // interval prompts
      {"sp.edb", {"名称"_gbk, "类别"_gbk, "单价"_gbk, "单位"_gbk, "图片"_gbk}},  // products
      {"xs.edb",
       {"机号"_gbk, "商品名称"_gbk, "单价"_gbk, "数量"_gbk, "单位"_gbk, "时间"_gbk}},  // sales
  };
  return schemas;
}

}  // namespace hall
