/*
 * Copies a music record's playback fields and takes the caller's path unchanged; FileSource is not
 * set here and keeps its Local default.
 */
#include "viewer/content_model/Bgm.h"

#include "content/Remote/RemoteBgm.h"

namespace Varnok::Pano {

Bgm::Bgm(const RemoteBgm& remoteBgm, std::string filePath)
    : Id(remoteBgm.Id),
      Name(remoteBgm.Name),
      FilePath(std::move(filePath)),
      Volume(remoteBgm.Volume),
      FadeDuration(remoteBgm.FadeDuration),
      LoopCount(remoteBgm.LoopCount),
      PlayEarly(remoteBgm.PlayEarly) {}

}  // namespace Varnok::Pano
