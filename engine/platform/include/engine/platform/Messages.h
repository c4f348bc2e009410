#pragma once
// Engine messages: a method name called on a named scene object with one text argument,
// the way the platform's Java side answers the app. SendMessage may be called from any
// thread; the message is delivered on the main thread, from the main-thread queue, to the
// handlers registered under that method name by the components of the first active
// object of that name at delivery time. A message that reaches no handler is logged.
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"

namespace engine {

using MessageHandler = std::function<void(const std::string& text)>;

void SendMessage(std::string objectName, std::string methodName, std::string text);
// The handler lives as long as the component; registering a method again replaces it.
void RegisterMessageHandler(const std::shared_ptr<Component>& component, const std::string& methodName,
                            MessageHandler handler);
// Delivers at once (the main-thread side of SendMessage). True when a handler ran.
bool DeliverMessage(const std::string& objectName, const std::string& methodName, const std::string& text);

}  // namespace engine
