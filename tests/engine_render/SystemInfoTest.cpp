/*
 * Checks that the texture size limit and the memory size come from the device until an override
 * replaces them. Overrides are global to the process, so both tests set 0 at the end to bring the
 * device's values back for later tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "RenderTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/SystemInfo.h"

using engine::render::Renderer;
using rendertest::Headless;

TEST(SystemInfo, LargestTextureSizeIsTheGlLimitUnlessOverridden) {
  Renderer renderer(Headless(4, 4));
  const GLint glLimit = renderer.RunBlocking([] {
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    return value;
  });
  // OpenGL ES 3.0 guarantees at least this much.
  EXPECT_GE(glLimit, 2048);
  EXPECT_EQ(renderer.MaxTextureSize(), glLimit);
  EXPECT_EQ(engine::render::MaxTextureSize(), glLimit);

  engine::render::SetMaxTextureSizeOverride(2048);
  EXPECT_EQ(renderer.MaxTextureSize(), 2048);
  EXPECT_EQ(engine::render::MaxTextureSize(), 2048);
  // A second, unstarted renderer shows that the query does not wake a render thread while an
  // override is set.
  Renderer untouched(Headless(4, 4));
  EXPECT_EQ(engine::render::MaxTextureSize(), 2048);
  EXPECT_FALSE(untouched.IsStarted()) << "an override answers without GL";
  engine::render::SetMaxTextureSizeOverride(0);
  EXPECT_EQ(engine::render::MaxTextureSizeOverride(), 0);
}

TEST(SystemInfo, SystemMemoryIsPhysicalMemoryInMegabytesUnlessOverridden) {
  // Widened before multiplying, so the byte count cannot overflow where long has 32 bits.
  const long long bytes = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  EXPECT_EQ(engine::render::SystemMemorySize(), static_cast<int>(bytes / (1024 * 1024)));
  engine::render::SetSystemMemorySizeOverride(1024);
  EXPECT_EQ(engine::render::SystemMemorySize(), 1024);
  engine::render::SetSystemMemorySizeOverride(0);
  EXPECT_EQ(engine::render::SystemMemorySize(), static_cast<int>(bytes / (1024 * 1024)));
}
