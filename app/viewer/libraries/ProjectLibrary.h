#pragma once
// The loaded projects. A project is not dismissed when it leaves the library.
#include "viewer/content_model/Project.h"
#include "viewer/libraries/ContentLibrary.h"

namespace Varnok::Pano {

class ProjectLibrary : public ContentLibrary<Project> {};

}  // namespace Varnok::Pano
