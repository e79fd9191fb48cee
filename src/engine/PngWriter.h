#pragma once
// The PNG writer. Screens here are flat colours (there is no renderer, and the window draws UI),
// so each row is filtered against the row above or its left neighbour and deflated as runs: a
// captured screen costs one pass over its rows instead of a general compressor's search.
#include <string>

namespace engine::detail {

// RGBA rows of width * 4 bytes, top first; sizes are at least 1.
std::string EncodePngRgba(const unsigned char* pixels, int width, int height);

}  // namespace engine::detail
