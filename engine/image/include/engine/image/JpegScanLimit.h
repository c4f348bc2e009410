#pragma once
// libjpeg's progress monitor that limits the work of a multi-scan JPEG as libjpeg reads it:
// each scan passes over the blocks of its components, however few bytes it has, so the
// blocks of all scans together are held to holds::JpegScanBlocksAllowed (as the file check
// does, but as libjpeg sees the scans, so that nothing it reads escapes the count).
// Header-only, for the native texture libraries as for the engine's decoder.
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include "engine/image/FileHolds.h"

namespace engine::image::holds {

struct JpegScanLimit {
  jpeg_progress_mgr base;  // first, so that info->progress is the whole limit
  int lastScan;
  JpegScanWork work;
  bool exceeded;

  // Installs the monitor on `info`; the limit must outlive the decode.
  void Install(j_decompress_ptr info) {
    base.progress_monitor = OnProgress;
    info->progress = &base;
  }

  static void OnProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<JpegScanLimit*>(info->progress);
    if (info->input_scan_number == limit->lastScan) return;
    limit->lastScan = info->input_scan_number;
    if (limit->work.allowed == 0) {
      uint64_t pictureBlocks = 0;
      for (int c = 0; c < info->num_components; ++c)
        pictureBlocks += uint64_t{info->comp_info[c].width_in_blocks} * info->comp_info[c].height_in_blocks;
      limit->work.allowed = JpegScanBlocksAllowed(pictureBlocks);
    }
    ++limit->work.scans;
    for (int k = 0; k < info->comps_in_scan; ++k)
      limit->work.blocks += uint64_t{info->cur_comp_info[k]->width_in_blocks} * info->cur_comp_info[k]->height_in_blocks;
    if (limit->work.blocks <= limit->work.allowed) return;
    limit->exceeded = true;
    common->err->msg_code = JERR_BAD_PROGRESSION;
    (*common->err->error_exit)(common);
  }
};

}  // namespace engine::image::holds
