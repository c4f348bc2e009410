/*
 * Turns a spot's description into a box on screen and drives how that box opens and closes.
 * Configure parses the description into document, then SetLabel chooses between text and picture
 * and sizes the box. LoadImage takes the picture from the gallery's cache or starts DownloadImage,
 * and both ways end in ShowImage. The pointer, tap and remote-hover handlers share
 * _lastManualHighlightTime and _SEHighlight, which decide whether the box may close. Initialize
 * comes before Configure, which throws when infoLabel is unset.
 */
#include "viewer/SceneObject/InfoSpotView.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "viewer/branding/CustomContentManager.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/Browser.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Directories.h"
#include "input/InputManagement/StateManager.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/SceneObject/SpotLinks.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

namespace {

// The description's own elements sit under this wrapper, so the parser's implied
// paragraph around plain text is never taken for an element of the author's.
constexpr const char* kWrapper = "pano-description";

bool IsElement(xmlNodePtr n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0;
}

// Searches depth first, so the match is the earliest in document order; the start node itself is
// not tested. A null start gives null.
xmlNodePtr FindFirst(xmlNodePtr node, const char* name) {
  for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next) {
    if (IsElement(c, name)) return c;
    if (auto found = FindFirst(c, name)) return found;
  }
  return nullptr;
}

// An absent attribute gives nullopt, an empty one gives an empty string; Parse needs the
// difference to tell a link without href. xmlGetProp returns a copy that the caller must free.
std::optional<std::string> Attribute(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, BAD_CAST name);
  if (!v) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

bool HasTextNodes(xmlNodePtr n) {
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE || HasTextNodes(c)) return true;
  return false;
}

std::string TextContent(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// Reads the leading number and ignores what follows: "120px" gives 120, "auto" gives 0. Infinity
// and NaN also become 0, so they cannot reach the layout.
float ParseFloat(const std::string& s) {
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  return end == s.c_str() || !std::isfinite(v) ? 0.0f : v;
}

void ReadImage(xmlNodePtr img, InfoSpotHtml& out) {
  out.hasImage = true;
  out.imageSrc = Attribute(img, "src").value_or("");
  // A missing attribute leaves the optional empty, and ShowImage then takes that side from the
  // texture.
  if (auto w = Attribute(img, "width")) out.imageWidth = ParseFloat(*w);
  if (auto h = Attribute(img, "height")) out.imageHeight = ParseFloat(*h);
}

bool IsHttp(const std::string& url) { return engine::platform::Browser::IsWebAddress(url); }

// The search resumes after the inserted text, so a replacement is not scanned again. from must not
// be empty, as an empty string is found at every position.
void Replace(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}

}  // namespace

InfoSpotHtml InfoSpotHtml::Parse(const std::string& description) {
  InfoSpotHtml out;
  const std::string wrapped = std::string("<") + kWrapper + ">" + description + "</" + kWrapper + ">";
  // The parser may not touch the network and reports no errors; the length is passed explicitly
  // because the buffer is not read as a C string.
  htmlDocPtr doc = htmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return out;
  // libxml2 gives documents and nodes the same leading fields, so the document can be walked as a
  // node here; FindFirst reads just its children.
  xmlNodePtr body = FindFirst(reinterpret_cast<xmlNodePtr>(doc), kWrapper);
  if (body) {
    // Checking direct children is enough, because a deeper element always has an element at this
    // level above it. The loop stops at the first one.
    for (xmlNodePtr c = body->children; c && !out.containsHtml; c = c->next) out.containsHtml = c->type == XML_ELEMENT_NODE;
    if (out.containsHtml) {
      // A link takes precedence over a picture outside it: a picture followed by a link reading
      // "go" gives the text "go" and no picture. A link without href still supplies its text or
      // picture, but hasLink stays false.
      if (xmlNodePtr a = FindFirst(body, "a")) {
        out.hasLinkElement = true;
        if (auto href = Attribute(a, "href")) {
          out.hasLink = true;
          out.link = *href;
        }
        if (xmlNodePtr img = FindFirst(a, "img"))
          ReadImage(img, out);
        else
          out.linkText = HasTextNodes(a) ? TextContent(a) : "";
      } else if (xmlNodePtr img = FindFirst(body, "img")) {
        ReadImage(img, out);
      }
    }
  }
  // Frees the whole tree, body and a included; out holds its own string copies.
  xmlFreeDoc(doc);
  return out;
}

// For example "[b]Hi[/b][br]x" becomes "<b>Hi</b>", a line break and "x". A mixed-case tag such as
// "[Br]" is not in the table and stays as typed.
std::string InfoSpotView::BBCodeToRichText(const std::string& text) {
  static const std::pair<const char*, const char*> table[] = {
      {"[br/]", "\n"}, {"[b]", "<b>"},  {"[/b]", "</b>"}, {"[BR/]", "\n"}, {"[B]", "<b>"}, {"[/B]", "</b>"},
      {"[i]", "<i>"},  {"[/i]", "</i>"}, {"[I]", "<i>"},  {"[/I]", "</i>"}, {"[br]", "\n"}, {"[BR]", "\n"}};
  std::string out = text;
  for (auto& [from, to] : table) Replace(out, from, to);
  return out;
}

std::string InfoSpotView::LabelText(int size, const std::string& title, const std::string& text) {
  return "<size=" + std::to_string(size) + ">" + BBCodeToRichText(title) + "</size>\n" + BBCodeToRichText(text);
}

float InfoSpotView::BoxWidth(float preferred, bool breakLines) {
  if (!breakLines || preferred <= kMaxWidth) return preferred;
  // Ends at the first k that fits: 2000 gives 1000 for k = 2, still above 900, then about 667 for
  // k = 3.
  for (int k = 2;; ++k)
    if (preferred / static_cast<float>(k) <= kMaxWidth) return preferred / static_cast<float>(k);
}

std::optional<std::string> InfoSpotView::ImageCachePath(const std::string& galleryId, const std::string& spotId,
                                                        const std::string& src) {
  // Query and fragment are cut before the path is split, so a slash or dot in them cannot change
  // the name. With spot id "s1", "a/pic.jpg?v=2" ends as "s1_pic".
  std::string file = src.substr(0, src.find_first_of("?#"));
  file = engine::paths::WithoutExtension(engine::paths::FileName(file));
  auto folder = engine::paths::Join(Directories::USER_GALLERIES(), galleryId);
  if (!folder || !engine::paths::IsSafeName(spotId)) return std::nullopt;
  return engine::paths::Join(*folder, spotId + "_" + file);
}

// Looks up the template's parts. htmlImage and CanvasGroupAlpha are searched for just when not
// already set, while an existing "InfoBox" replaces the label and background.
void InfoSpotView::Initialize() {
  SceneElementView::Initialize();
  auto own = gameObject();
  if (auto box = own->Find("InfoBox")) {
    infoLabel = box->GetComponentInChildren<engine::ui::Text>(true);
    labelBackground = box->GetComponentInChildren<engine::ui::Image>(true);
  }
  if (!htmlImage)
    if (auto picture = own->GetComponentInChildren<InfoSpotHtmlImage>(true))
      htmlImage = picture->gameObject()->GetComponent<engine::ui::SpriteImage>();
  if (auto picture = own->GetComponentInChildren<InfoSpotHtmlImage>(true))
    picture->_infoSpotView = std::static_pointer_cast<InfoSpotView>(shared_from_this());
  if (!CanvasGroupAlpha) CanvasGroupAlpha = own->GetComponentInChildren<engine::ui::CanvasGroup>(true);
}

// Both checks run before any state changes, so a throw leaves the view as it was. specialUILayer
// is set before subscribing because the tap handler compares against it.
void InfoSpotView::Configure(std::shared_ptr<::InfoSpot> info) {
  if (!info) throw std::invalid_argument("no info spot");
  if (!infoLabel) throw std::runtime_error("info spot view without a label");
  specialUILayer = engine::LayerMask::NameToLayer("SpecialUIDragAndTap");
  SubscribeToStateManager();
  sceneElement = std::move(info);
  if (SpotIcon) {
    // Cleared first, so the template's own icon is back when no live custom icon exists.
    SpotIcon->overrideSprite.reset();
    if (CustomContentManager::InfoSpot && CustomContentManager::InfoSpot->IsAlive())
      SpotIcon->overrideSprite = CustomContentManager::InfoSpot;
  }
  // The fraction is cut off: a font size of 24 gives 38.4, hence 38.
  titleSize = static_cast<int>(static_cast<float>(infoLabel->fontSize) * 1.6f);
  animationController->SetAsInitialized();
  document = InfoSpotHtml::Parse(sceneElement->Description);
  containsHtml = document.containsHtml;
  SetTransform();
  SetLabel();
}

void InfoSpotView::SetLabel() {
  // The raw description is the default. It also stays for HTML that has neither a link nor a
  // picture, tags included.
  std::string text = sceneElement->Description;
  hasImage = false;
  hasLink = false;
  link.clear();
  if (containsHtml) {
    if (document.hasLinkElement) {
      hasLink = document.hasLink;
      link = document.link;
      if (document.hasImage) {
        hasImage = true;
        text.clear();
      } else {
        text = document.linkText;
      }
    } else if (document.hasImage) {
      hasImage = true;
      text.clear();
    }
  }
  // Comes before the measuring below: a cached picture is sized inside this call, so its new rect
  // is the one read for the box. A downloaded one arrives later.
  if (hasImage) LoadImage();
  if (htmlImage) htmlImage->gameObject()->SetActive(hasImage);
  // Wrapping, rich text and the text itself are set before measuring, since the sizes below are
  // taken from the label.
  infoLabel->wrap = sceneElement->BreakLines;
  infoLabel->richText = true;
  infoLabel->text = LabelText(titleSize, sceneElement->Title, text);
  shownText_ = infoLabel->text;

  const float preferred = engine::ui::PreferredSize(*infoLabel).x;
  const float w = BoxWidth(preferred, sceneElement->BreakLines);
  // With line breaks the height depends on the chosen width, so it is measured after w is known.
  const float h = sceneElement->BreakLines ? engine::ui::WrappedSize(*infoLabel, w).y : engine::ui::PreferredSize(*infoLabel).y;
  auto labelRect = engine::ui::RectTransform::Of(infoLabel->gameObject());
  auto bgRect = labelBackground ? engine::ui::RectTransform::Of(labelBackground->gameObject()) : nullptr;
  // Both rects stay centred on the box's anchor point.
  auto centre = [](const std::shared_ptr<engine::ui::RectTransform>& r, float width, float height) {
    const glm::vec2 mid = (r->offsetMin + r->offsetMax) * 0.5f;
    r->offsetMin = mid - glm::vec2(width, height) * 0.5f;
    r->offsetMax = mid + glm::vec2(width, height) * 0.5f;
  };
  if (hasImage) {
    glm::vec2 image(0.0f);
    if (htmlImage) {
      const engine::Rect r = engine::ui::RectTransform::Of(htmlImage->gameObject())->LocalRect();
      const glm::vec3 scale = htmlImage->gameObject()->localScale;
      image = {r.width * scale.x, r.height * scale.y};
    }
    if (bgRect) centre(bgRect, std::max(image.x, w) * 0.5f + 8, std::max(image.y, h) * 0.5f + 8);
    infoLabel->gameObject()->SetActive(false);
    if (labelBackground) labelBackground->gameObject()->SetActive(false);
  } else {
    infoLabel->gameObject()->SetActive(true);
    if (labelBackground) labelBackground->gameObject()->SetActive(true);
    centre(labelRect, w, h);
    if (bgRect) centre(bgRect, w * 0.5f + 4, h * 0.5f + 4);
  }
}

const std::string& InfoSpotView::labelText() const { return shownText_; }

void InfoSpotView::LoadImage() {
  const std::string& src = document.imageSrc;
  if (src.empty()) return;
  // Pictures come from the web only: no local files, no other schemes.
  if (!IsHttp(src)) {
    engine::Log::Warning("info spot picture not fetched, not a web address");
    return;
  }
  const auto gallery = SpotLinks::SelectedGalleryId();
  // Without a selected gallery or an acceptable path, the picture is still downloaded but not
  // stored.
  std::optional<std::string> path = gallery ? ImageCachePath(*gallery, sceneElement->Id, src) : std::nullopt;
  if (path && engine::files::FileExists(*path)) {
    try {
      auto texture = TextureLoader::Instance()->LoadTexture(*path, FileSource::Local, false, engine::render::FilterMode::Bilinear);
      if (!texture) throw std::runtime_error("no texture");
      ShowImage(texture);
      return;
    } catch (const std::exception&) {
      // An unreadable cache file is removed and control falls through to the download, which can
      // replace it.
      engine::files::Delete(*path);
    }
  }
  // An earlier download is stopped so that its picture cannot arrive over the newer one.
  if (imageRequest_) StopCoroutine(imageRequest_);
  imageRequest_ = StartCoroutine(DownloadImage(src, path));
}

// Both parameters are taken by value, because the coroutine outlives the caller's local path and
// may outlive the view's document.
engine::Routine InfoSpotView::DownloadImage(std::string url, std::optional<std::string> path) {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  auto request = engine::http::WebRequest::Get(url);
  request->SetDownloadHandler(std::make_shared<engine::http::DownloadHandlerBuffer>());
  request->SetRedirectLimit(5);
  request->Send();
  co_await engine::http::WaitForDone(request);
  // The view may have gone during the wait. From here on its members are reached through self,
  // which also keeps it in memory until the end.
  auto self = std::static_pointer_cast<InfoSpotView>(weak.lock());
  if (!engine::IsAlive(self)) co_return;
  // Reset before the result is checked, so imageRequestDone turns true after a failure as well.
  self->imageRequest_.reset();
  if (request->GetResult() != engine::http::Result::Success) {
    engine::Log::Warning("info spot picture: " + request->Error());
    co_return;
  }
  auto texture = std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGBA32, false);
  const std::string error = texture->LoadImage(request->Data());
  if (!error.empty()) {
    engine::Log::Warning("info spot picture: " + error);
    co_return;
  }
  texture->Apply(false, false);
  self->ShowImage(texture);
  if (path) {
    // Written whole (temporary file and rename) so a cut write leaves no half picture.
    engine::files::CreateDirectories(engine::paths::Directory(*path));
    // The bytes are stored as received, and only after they decoded, so a reply that is no picture
    // does not enter the cache.
    engine::files::WriteAllBytes(*path, request->Data());
  }
}

// Takes over a new texture. It must not be the one already in picture_, because ReleaseImage
// destroys that first.
void InfoSpotView::ShowImage(const std::shared_ptr<engine::render::Texture2D>& texture) {
  if (!texture) return;
  ReleaseImage();
  picture_ = texture;
  if (!htmlImage) return;
  htmlImage->overrideSprite = engine::ui::Sprite::FromTexture(texture);
  float width = static_cast<float>(texture->Width()), height = static_cast<float>(texture->Height());
  if (document.imageWidth) width = *document.imageWidth;
  if (document.imageHeight) height = *document.imageHeight;
  auto rect = engine::ui::RectTransform::Of(htmlImage->gameObject());
  const glm::vec2 mid = (rect->offsetMin + rect->offsetMax) * 0.5f;
  // The top edge stays put and the picture grows downwards around its horizontal middle. From
  // offsets (0, 0) and (100, 80), a 60 by 40 picture gets (20, 40) and (80, 80).
  rect->offsetMin = {mid.x - width * 0.5f, rect->offsetMax.y - height};
  rect->offsetMax = {mid.x + width * 0.5f, rect->offsetMax.y};
}

void InfoSpotView::SubscribeToStateManager() {
  if (_subscribed) return;
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::Tap, engine::Bind(this, &InfoSpotView::EnsureShouldReactToTap),
                                                           {"Default", "HUD"});
  _subscribed = true;
}

// Binding the same object and method again supplies the key to remove. The flag makes a second
// call, as from Clear and then OnDestroy, do nothing.
void InfoSpotView::UnsubscribeFromStateManager() {
  if (!_subscribed) return;
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(
      InputType::Tap, engine::Bind(this, &InfoSpotView::EnsureShouldReactToTap).key(), {"Default", "HUD"});
  _subscribed = false;
}

// Ordinary taps pass; special input passes only when it comes from the layer looked up in
// Configure.
void InfoSpotView::EnsureShouldReactToTap(InputEventArgs args) {
  if (!args.IsSpecialInput || args.SpecialUILayer == specialUILayer) OnTap();
}

void InfoSpotView::OnTap() {
  // Keeps a tap that comes with the opening click from closing the box at once: after a highlight
  // at 10.0 s, a tap at 10.2 s is ignored and one at 10.3 s closes it.
  if (engine::Time::time() - _lastManualHighlightTime <= kTapLock || !animator) return;
  animator->ResetTrigger(ManualHighlight);
  animator->SetTrigger(NormalState);
}

// The flag is recorded even without an animator, because the exit and click handlers depend on it.
// The opposite trigger is reset first so that a pending one does not compete with the new state.
void InfoSpotView::SEHighlight(bool hover) {
  _SEHighlight = hover;
  if (!animator) return;
  if (hover) {
    animator->ResetTrigger(NormalState);
    animator->SetTrigger(ManualHighlight);
    _lastManualHighlightTime = engine::Time::time();
  } else {
    animator->ResetTrigger(ManualHighlight);
    animator->SetTrigger(NormalState);
  }
}

void InfoSpotView::OnPointerEnter(engine::ui::PointerEventData&) {
  if (auto& raycaster = hasImage ? graphicRaycaster : textGraphicRaycaster) raycaster->SetEnabled(true);
  // Moves the view to the last place among its siblings: of five children it gets index 4.
  if (tForm && tForm->parent()) tForm->SetSiblingIndex(static_cast<int>(tForm->parent()->children().size()) - 1);
  if (sceneElement) SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::InfoSpot, sceneElement->Id);
}

void InfoSpotView::OnPointerExit(engine::ui::PointerEventData&) {
  // The box stays open while a remote highlight holds it or the pointer has moved onto its
  // picture. Within the lock time below it also stays open, yet the hover-out is still raised.
  if (_SEHighlight || IsOverInfoBox) return;
  if (engine::Time::time() - _lastManualHighlightTime > kTapLock && animator) {
    animator->ResetTrigger(ManualHighlight);
    animator->SetTrigger(NormalState);
  }
  if (sceneElement) SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::InfoSpot, sceneElement->Id);
}

void InfoSpotView::OnPointerClick() {
  // The first click during a remote highlight just takes the box over: the flag drops, so a later
  // pointer exit can close it, and no link opens.
  if (_SEHighlight) {
    _SEHighlight = false;
    return;
  }
  // The link opens only from a fully opaque box; a click while it is still fading in counts as
  // another highlight.
  if (hasLink && CanvasGroupAlpha && CanvasGroupAlpha->alpha == 1.0f) {
    OpenUrl();
    return;
  }
  if (animator) {
    animator->ResetTrigger(NormalState);
    animator->SetTrigger(ManualHighlight);
  }
  _lastManualHighlightTime = engine::Time::time();
}

void InfoSpotView::OpenUrl() { SpotLinks::OpenUrl(link); }

void InfoSpotView::OnDisabled() {
  if (_SEHighlight) SEHighlight(false);
  SceneElementView::OnDisabled();
}

void InfoSpotView::Clear() {
  SceneElementView::Clear();
  UnsubscribeFromStateManager();
  // Stopped before the picture is released, so a finishing download cannot put a new one on the
  // cleared view.
  if (imageRequest_) StopCoroutine(imageRequest_);
  imageRequest_.reset();
  ReleaseImage();
  sceneElement.reset();
}

void InfoSpotView::ReleaseImage() {
  // The sprite is dropped before its texture is destroyed, so the image no longer refers to it.
  if (htmlImage) htmlImage->overrideSprite.reset();
  if (picture_) picture_->Destroy();
  picture_.reset();
}

void InfoSpotView::OnDestroy() {
  UnsubscribeFromStateManager();
  ReleaseImage();
}

void InfoSpotHtmlImage::OnPointerEnter(engine::ui::PointerEventData&) {
  if (auto v = _infoSpotView.lock(); engine::IsAlive(v)) v->IsOverInfoBox = true;
}

void InfoSpotHtmlImage::OnPointerExit(engine::ui::PointerEventData& eventData) {
  if (auto v = _infoSpotView.lock(); engine::IsAlive(v)) {
    // Cleared before forwarding, otherwise the view's own exit handler would return early and
    // leave the box open.
    v->IsOverInfoBox = false;
    v->OnPointerExit(eventData);
  }
}

}  // namespace Varnok::Pano
