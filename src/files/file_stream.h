// An owned C stream (buffered, binary) that closes itself.
#pragma once

#include <cstdio>
#include <memory>

namespace orva {

struct StreamCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileStream = std::unique_ptr<std::FILE, StreamCloser>;

}  // namespace orva
