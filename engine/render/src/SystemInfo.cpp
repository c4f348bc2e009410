/*
 * Answers two device limits, the largest texture side and the system memory in megabytes, from an
 * atomic override when it is non-zero, else from the current renderer or sysconf. Zero means no
 * override, so the setters turn negative values into 0.
 */
#include "engine/render/SystemInfo.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/render/Renderer.h"

namespace engine::render {
namespace {

int FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return 0;
  char* end = nullptr;
  long parsed = std::strtol(value, &end, 10);
  // The whole string must be a positive decimal number below 2^30: "4096" gives 4096, while
  // "4096px", "-5" and a value too large for long all give 0, which leaves the override off.
  return (end && *end == '\0' && parsed > 0 && parsed < (1L << 30)) ? static_cast<int>(parsed) : 0;
}

std::atomic<int> g_maxTextureSizeOverride{FromEnvironment("VIEWER_MAX_TEXTURE_SIZE")};
std::atomic<int> g_memoryOverride{FromEnvironment("VIEWER_SYSTEM_MEMORY_MB")};

}  // namespace

int MaxTextureSizeOverride() { return g_maxTextureSizeOverride.load(); }
void SetMaxTextureSizeOverride(int pixels) { g_maxTextureSizeOverride.store(pixels > 0 ? pixels : 0); }

int MaxTextureSize() {
  if (int size = g_maxTextureSizeOverride.load()) return size;
  if (Renderer* renderer = Renderer::Current()) return renderer->MaxTextureSize();
  Log::Error("MaxTextureSize: no renderer; answering 2048");
  return 2048;
}

void SetSystemMemorySizeOverride(int megabytes) { g_memoryOverride.store(megabytes > 0 ? megabytes : 0); }

int SystemMemorySize() {
  if (int mb = g_memoryOverride.load()) return mb;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

}  // namespace engine::render
