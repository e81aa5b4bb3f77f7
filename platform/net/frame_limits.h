#pragma once
// The largest message each end takes on a TCP channel. A length above the
// cap means a broken or hostile peer: the connection is closed.
#include <cstdint>

namespace hall {

constexpr uint32_t kServerReceiveCap = 64u * 1024;         // service, shop, title
constexpr uint32_t kUploadReceiveCap = 16u * 1024 * 1024;  // remote calls (uploads)
constexpr uint32_t kClientReceiveCap = 32u * 1024 * 1024;  // anything a client receives

}  // namespace hall
