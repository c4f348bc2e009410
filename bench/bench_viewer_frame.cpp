// Frame time of the spherical viewer showing an 8192 x 4096 pano at 1920 x 1080 headless,
// against a bare program in the same process that draws one textured inside-out sphere of
// the same size with the same texture. Prints both medians and, last, "ratio X.XX" (viewer
// over bare).
//
//   bench_viewer_frame [--quick] [--frames N]
#include "FrameBench.h"

int main(int argc, char** argv) {
  return bench::RunFrameBench(argc, argv,
                              {1920, 1080, 320, 180, false, {engine::render::StereoTargetEye::Both}, "frame",
                               "bare sphere", "spherical viewer"});
}
