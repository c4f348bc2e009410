/*
 * Tracks whether the picker is open and passes a picked path or a cancellation to the handler set
 * for it.
 */
#include "engine/platform/PhotoPicker.h"

namespace engine::platform {

namespace {
bool g_open = false;
}

void PhotoPicker::Open() { g_open = true; }
bool PhotoPicker::IsOpen() { return g_open; }

void PhotoPicker::Deliver(const std::string& path) {
  g_open = false;
  // The flag is cleared and the handler copied first, so the handler can reopen the picker or
  // replace ImageSelected while it runs.
  auto handlers = ImageSelected;
  if (handlers) handlers(path);
}

void PhotoPicker::Cancel() {
  g_open = false;
  auto handlers = Cancelled;
  if (handlers) handlers();
}

void PhotoPicker::Reset() {
  g_open = false;
  ImageSelected = nullptr;
  Cancelled = nullptr;
}

}  // namespace engine::platform
