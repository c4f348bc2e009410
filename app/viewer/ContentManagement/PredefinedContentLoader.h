#pragma once
// The content that ships with the app: the asset "PredefinedContent", a JSON document
// {"Panos": [pano, ...], "Galleries": [gallery, ...]}. Panos are in the local pano list's
// form; galleries in the gallery document's form, their files ("Content" ids) in the
// asset folder "PredefinedContent/". Pictures of the asset name files of that folder and
// are read from the app's asset folder.
//
// Panos are delivered first, in order, then galleries; every record gets the source
// Predefined. A pano without a thumbnail gets one from the thumbnail plug-in, kept under
// THUMBNAILS + "Predefined/" (a folder the local pano clean-up leaves alone). Any error
// ends the load; what was delivered stays delivered.
#include <memory>
#include <string>

#include "engine/Delegate.h"

namespace Varnok::Pano {

class ViewableContent;

class PredefinedContentLoader {
 public:
  static constexpr const char* AssetPath = "PredefinedContent";
  static inline engine::Delegate<void(const std::shared_ptr<ViewableContent>&)> E_OnSingleContentLoaded;

  static void Load();
  // Delivers the records of one document (the asset's text); false when it fails.
  static bool LoadFromText(const std::string& text, const std::string& assetFolder);
  static void Reset() { E_OnSingleContentLoaded = nullptr; }
};

}  // namespace Varnok::Pano
