// A long text made in parts by several threads and written in order: the
// periods of a form, which can be tens of megabytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "os/output.h"

namespace tavrin {

// Makes parts 0 to `count` - 1 of a text with `make`, which appends part
// `part` to `text` (empty when it is called), on up to `threads` threads,
// and writes them to `out` in their order, each as soon as it and those
// before it are made: the same bytes whatever the number of threads. A
// few parts per thread are held at a time. Where no thread can be
// started, this one makes them all. An exception from `make` is thrown
// here once every thread has stopped, with nothing written from the part
// it came from on.
void write_parts(Sink& out, std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t part, std::string& text)>& make);

}  // namespace tavrin
