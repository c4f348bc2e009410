#include "DevMode/NetworkConnectionTester.h"

namespace Varnok {

void NetworkConnectionTester::Start() { _running = true; }
void NetworkConnectionTester::Stop() { _running = false; }

}  // namespace Varnok
