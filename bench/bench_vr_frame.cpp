// Frame time of phone VR mode: the spherical viewer showing an 8192 x 4096 pano to two eyes
// of 1080 x 1200 side by side, headless, against a bare program in the same process that
// draws the same textured inside-out sphere once per eye viewport. Prints both medians and,
// last, "ratio X.XX" (viewer over bare).
//
//   bench_vr_frame [--quick] [--frames N]
#include "FrameBench.h"

int main(int argc, char** argv) {
  return bench::RunFrameBench(
      argc, argv,
      {2160, 1200, 360, 200, true, {engine::render::StereoTargetEye::Left, engine::render::StereoTargetEye::Right},
       "two eyes in a frame of", "bare spheres", "VR viewer"});
}
