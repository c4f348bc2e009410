// Info-spot descriptions from the gallery document: HTML through libxml2's parser (the
// first link and picture), and BBCode into the label's rich text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "engine/Paths.h"
#include "engine/Utf8.h"
#include "foundation/Directories.h"
#include "viewer/SceneObject/InfoSpotView.h"

using Varnok::Pano::InfoSpotHtml;
using Varnok::Pano::InfoSpotView;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A description is a string of the gallery document, JSON: whole UTF-8 (NUL bytes too).
  const std::string text = engine::EncodeUtf8(engine::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
  fuzz::DataFolder("richtext");

  const InfoSpotHtml html = InfoSpotHtml::Parse(text);
  fuzz::Check(html.containsHtml || (!html.hasLinkElement && !html.hasImage), "HTML parts of a plain description");
  fuzz::Check(!html.hasLink || html.hasLinkElement, "a link without its element");
  fuzz::Check(html.hasImage || html.imageSrc.empty(), "a picture source without a picture");
  fuzz::Check(fuzz::IsUtf8(html.link) && fuzz::IsUtf8(html.linkText) && fuzz::IsUtf8(html.imageSrc),
              "the parser gave text that is not UTF-8");
  for (const auto& side : {html.imageWidth, html.imageHeight})
    fuzz::Check(!side || std::isfinite(*side), "a picture side is not finite");
  // The picture's cache file stays in the gallery's folder.
  if (html.hasImage) {
    const auto folder = engine::paths::Join(Varnok::Directories::USER_GALLERIES(), "gallery-1");
    const auto path = InfoSpotView::ImageCachePath("gallery-1", "spot-1", html.imageSrc);
    fuzz::Check(folder.has_value(), "no gallery folder");
    if (path) {
      fuzz::Check(path->starts_with(*folder + "/"), "a picture cached outside its gallery folder");
      fuzz::Check(engine::paths::IsSafeName(path->substr(folder->size() + 1)), "a picture cache name that is no name");
    }
  }

  // Every tag of the table is replaced, and no replacement is longer than its tag.
  const std::string rich = InfoSpotView::BBCodeToRichText(text);
  fuzz::Check(rich.size() <= text.size(), "rich text longer than its BBCode");
  for (const char* tag : {"[br/]", "[b]", "[/b]", "[BR/]", "[B]", "[/B]", "[i]", "[/i]", "[I]", "[/I]", "[br]", "[BR]"})
    fuzz::Check(rich.find(tag) == std::string::npos, "a BBCode tag left in the rich text");
  const std::string label = InfoSpotView::LabelText(48, text, text);
  fuzz::Check(label.starts_with("<size=48>"), "the label does not open with the title size");
  return 0;
}
