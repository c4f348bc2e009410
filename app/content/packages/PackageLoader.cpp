/*
 * Both offline package steps are empty and change no state.
 */
#include "content/packages/PackageLoader.h"

namespace Varnok {

void PackageLoader::TryDeserializeOfflinePackages() {}
void PackageLoader::TryLoadOfflinePackages() {}

}  // namespace Varnok
