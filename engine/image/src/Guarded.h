#pragma once
// Decoders promise no exception: an allocation failure (or any other) is a failed decode.
#include <exception>
#include <new>
#include <string>

#include "engine/image/Image.h"

namespace engine::image::detail {

template <class F>
DecodeResult Guarded(const char* what, F&& decode) noexcept {
  DecodeResult failed;
  try {
    return decode();
  } catch (const std::bad_alloc&) {
    failed.error = std::string(what) + ": out of memory";
  } catch (const std::exception& e) {
    failed.error = std::string(what) + ": " + e.what();
  } catch (...) {
    failed.error = std::string(what) + ": failed";
  }
  failed.image = Image{};
  return failed;
}

}  // namespace engine::image::detail
