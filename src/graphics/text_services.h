// The bitmap-font text services: text_extent (57), font_query (58),
// push_text_style (60), set_text_style (61), draw_text (62),
// pop_text_style (63).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows text_service_rows();

}  // namespace orva
