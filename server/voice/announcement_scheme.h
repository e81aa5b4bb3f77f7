#pragma once

namespace hall {

// How a computer name is spoken: 1 byte by byte, 2 its digits as a number
// up to 999, 3 its first letter as a zone followed by that number.
enum class AnnouncementScheme { by_byte = 1, as_number = 2, zone_and_number = 3 };

}  // namespace hall
