#pragma once
// Parses a gallery document on a thread-pool thread and hands the result back on the main
// thread: ParseJson sets ThreadInProgress; the result (or the failure's message) and the
// cleared flag are written by an action of the main-thread queue, so the main thread polls
// a flag only it writes. The worker touches nothing but its own copy of the text.
//
// The viewer scene holds one (Instance); ParseOffMainThread serves the same without a
// scene object. One parse at a time per parser.
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/RemoteData.h"
#include "engine/Object.h"

namespace Varnok {

// One hand-over: the worker fills nothing here; the main-thread action does.
struct GalleryJsonParse {
  bool InProgress = true;
  std::shared_ptr<RemoteData> Result;
  std::optional<std::string> Error;  // set when the text could not be read as a document
};

class GalleryJsonParserThread : public engine::Component {
 public:
  static inline std::weak_ptr<GalleryJsonParserThread> Instance;

  bool ThreadInProgress = false;
  std::string json;
  std::shared_ptr<RemoteData> resultRemoteData;
  std::optional<std::string> resultError;

  void Awake() override;
  void OnDestroy() override;
  void SetJsonString(std::string text) { json = std::move(text); }
  void ParseJson();

  // The same mechanism for callers without the component.
  static std::shared_ptr<GalleryJsonParse> ParseOffMainThread(std::string text);

  static void Reset() { Instance.reset(); }
};

}  // namespace Varnok
