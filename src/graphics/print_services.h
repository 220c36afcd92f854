// The printing rows of the service table: print_begin (12),
// print_page_begin (13), print_page_end (14), print_end (15),
// print_set_font (71), print_text_extent (75), print_text (76),
// print_image (77), print_lines (78) and print_rect (96).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows print_service_rows();

}  // namespace orva
