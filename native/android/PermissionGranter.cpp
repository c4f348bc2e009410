// co.varnokutils.viewerplugin.PermissionGranter.grantPermissions(activity, names): asks for
// every permission of the "|"-joined list through the runtime-permission service, one
// question at a time, and once all are answered sends "true" or "false|<denied>|..." to
// the scene object "PermissionGranter", method "permissionRequestCallbackInternal".
#include <memory>
#include <string>
#include <vector>

#include "android/Plugins.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"

namespace native::android {
namespace {

using engine::android::JavaValue;

struct Round {
  // Answers still to come; the callbacks share the Round, so it outlives the call to
  // GrantPermissions.
  size_t pending = 0;
  std::vector<std::string> denied;
};

JavaValue GrantPermissions(const std::vector<JavaValue>& args) {
  const std::string* joined = args.size() == 2 ? std::get_if<std::string>(&args[1]) : nullptr;
  if (!joined) throw engine::android::JavaException("java.lang.IllegalArgumentException: grantPermissions");
  std::vector<std::string> names;
  // Empty pieces are dropped: "A||B|" gives A and B. The last piece ends at npos, where substr
  // takes the rest of the text.
  for (size_t start = 0;;) {
    size_t at = joined->find('|', start);
    std::string name = joined->substr(start, at - start);
    if (!name.empty()) names.push_back(name);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  auto round = std::make_shared<Round>();
  // Counts one answer and replies on the last one. With A and B denied the message is "false|A|B";
  // with none denied it is "true".
  auto finishOne = [round] {
    if (--round->pending > 0) return;
    std::string answer = round->denied.empty() ? "true" : "false";
    for (auto& d : round->denied) answer += "|" + d;
    engine::SendMessage("PermissionGranter", "permissionRequestCallbackInternal", answer);
  };
  // With no names finishOne would never run and the scene object would get no answer, so it is
  // sent here.
  if (names.empty()) {
    engine::SendMessage("PermissionGranter", "permissionRequestCallbackInternal", "true");
    return {};
  }
  // The full count is set before the first request: counting up inside the loop would let an early
  // answer reach zero and reply too soon.
  round->pending = names.size();
  for (auto& name : names) {
    // A permission already held counts as answered without a question.
    if (engine::android::Permission::HasUserAuthorizedPermission(name)) {
      finishOne();
      continue;
    }
    engine::android::Permission::RequestUserPermission(
        name, {[finishOne](const std::string&) { finishOne(); },
               [round, finishOne](const std::string& p) {
                 // Recorded before finishOne, which may build the reply from this list.
                 round->denied.push_back(p);
                 finishOne();
               }});
  }
  return {};
}

}  // namespace

void RegisterPermissionGranter() {
  engine::android::JavaBridge::RegisterStaticMethod("co.varnokutils.viewerplugin.PermissionGranter", "grantPermissions",
                                                     &GrantPermissions);
}

}  // namespace native::android
