/*
 * Makes thumbnails through ThumbnailPlugin, writes the result into the pano, and sweeps out files
 * that no content uses. The blocking and the asynchronous form share one step that changes the
 * pano, and only after a success. Each thumbnail without a given path gets a new file name, so a
 * replaced one stays on disk until RemoveUnusedThumbnails runs.
 */
#include "viewer/local/PanoThumbnailManager.h"

#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/Guid.h"
#include "engine/Log.h"
#include "foundation/Directories.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace Varnok::Pano {

namespace fs = std::filesystem;

namespace {
void Apply(Pano& pano, const ThumbnailResponse& response, const std::string& path) {
  pano.PanoType = response.PanoType;
  const std::string mime = pano.Image() ? pano.Image()->Mime : std::string("image/jpeg");
  pano.SetThumbnail(std::make_shared<Picture>(path, FileSource::Local, mime, 1, 1));
}
}  // namespace

std::string PanoThumbnailManager::GetNewThumbnailPath() {
  const std::string& folder = Directories::THUMBNAILS();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder text is joined as it is, so it must end with a separator. A folder that could not
  // be created is not reported here.
  return folder + engine::NewGuid() + ".jpg";
}

bool PanoThumbnailManager::TryCreateThumbnail(Pano& pano) { return TryCreateThumbnail(pano, GetNewThumbnailPath()); }

bool PanoThumbnailManager::TryCreateThumbnail(Pano& pano, const std::string& outputPath) {
  if (!pano.Image()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(outputPath).parent_path(), ec);
  auto response =
      ThumbnailPlugin::CreateThumbnail(ThumbnailRequest(pano.Image()->FilePath, outputPath, nullptr, Width, Height, true));
  if (response.IsOperationSuccessful) Apply(pano, response, outputPath);
  return response.IsOperationSuccessful;
}

void PanoThumbnailManager::CreateThumbnailAsync(const std::shared_ptr<Pano>& pano, std::function<void(bool)> e_onFinished) {
  // An empty callback is refused at once, because the answer would have nowhere to go.
  if (!e_onFinished) throw std::invalid_argument("e_onFinished");
  if (!pano || !pano->Image()) {
    // Without a picture the answer comes before this call returns, so callers must be ready for
    // both orders.
    e_onFinished(false);
    return;
  }
  const std::string path = GetNewThumbnailPath();
  // The request does not keep the pano alive. If it is gone when the plug-in answers, the callback
  // gets false even though the thumbnail was made.
  std::weak_ptr<Pano> weak = pano;
  ThumbnailPlugin::CreateThumbnailAsync(ThumbnailRequest(
      pano->Image()->FilePath, path,
      [weak, path, e_onFinished](const ThumbnailResponse& response) {
        auto p = weak.lock();
        if (p && response.IsOperationSuccessful) Apply(*p, response, path);
        e_onFinished(p && response.IsOperationSuccessful);
      },
      Width, Height, true));
}

// The list must hold every content whose thumbnail is to survive: an empty list deletes all
// regular files directly in the folder. Paths are compared as text, so a record spelled
// "/t/./a.jpg" does not protect "/t/a.jpg".
void PanoThumbnailManager::RemoveUnusedThumbnails(const std::vector<std::shared_ptr<ViewableContent>>& l_pano) {
  std::set<std::string> used;
  for (auto& c : l_pano)
    if (c && c->Thumbnail()) used.insert(c->Thumbnail()->FilePath);
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(Directories::THUMBNAILS(), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string path = entry.path().string();
    if (!used.count(path)) fs::remove(entry.path(), ec);
  }
}

}  // namespace Varnok::Pano
