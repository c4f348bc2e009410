#pragma once
// The render-thread events a native texture library answers (the id passed to the function
// GetRenderEventFunc returns). Shared by the libraries and the app's drivers.
namespace texplugin {
enum RenderEvent : int {
  kInitialize = 42,     // the render context is (again) the library's
  kCommitTexture = 1,   // start uploading the picture handed over
  kRemoveTexture = 2,   // delete the texture handed over for removal
};
}  // namespace texplugin
