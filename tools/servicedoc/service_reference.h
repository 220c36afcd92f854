// The authors' reference of every service, written as Markdown from the
// service rows: the calling convention of each row (argument and result
// registers, their types), what it does and the edges an author meets.
#pragma once

#include <span>
#include <string>

#include "dispatch/service_row.h"

namespace orva {

std::string service_reference(std::span<const ServiceRows> groups);

}  // namespace orva
