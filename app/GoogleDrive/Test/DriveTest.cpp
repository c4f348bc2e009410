/*
 * Drives the drive client by hand from an immediate-mode window. Start registers the window and
 * begins a sign-in; after that OnGUI turns each button press into a coroutine, and the in-progress
 * flags grey out buttons while their exchange runs. The routines share the drive member but await
 * on a local copy, so a new sign-in can replace the client under them. ListFiles fills the list
 * that DwnFile reads, so it has to run first.
 */
#include "GoogleDrive/Test/DriveTest.h"

#include <imgui.h>

#include <ctime>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/image/Codec.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/platform/Input.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

namespace {

std::string LocalDateTime() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The format always needs 19 characters and a terminator for a four-digit year, well within the
  // buffer.
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

// Draws a button at a fixed place in the window. BeginDisabled and EndDisabled must stay paired,
// which is why the result is held until after the second call.
bool Button(const char* label, float x, float y, float w, float h, bool enabled) {
  ImGui::SetCursorPos(ImVec2(x, y));
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::Button(label, ImVec2(w, h));
  ImGui::EndDisabled();
  return pressed && enabled;
}

}  // namespace

void DriveTest::Start() {
  engine::imgui::ImGuiLayer::Enable();
  // The layer keeps the callback, so it captures a weak pointer; a strong one would keep the
  // component alive for as long as the window is registered. IsAlive is asked as well as the lock,
  // before anything is drawn.
  std::weak_ptr<engine::Component> weak = shared_from_this();
  window_ = engine::imgui::ImGuiLayer::AddWindow([weak] {
    auto self = std::static_pointer_cast<DriveTest>(weak.lock());
    if (engine::IsAlive(self)) self->OnGUI();
  });
  StartCoroutine(InitGoogleDrive());
}

void DriveTest::OnDestroy() {
  if (window_) engine::imgui::ImGuiLayer::RemoveWindow(window_);
  // Zero stands for no window, so a second call removes nothing.
  window_ = 0;
}

void DriveTest::Update() {
  if (cube) {
    // Elapsed seconds are used directly as degrees, which gives one degree per second at any frame
    // rate: a 0.02 s frame turns the cube by 0.02 degrees. Multiplying on the right turns it about
    // its own Y axis.
    const float degrees = engine::Time::deltaTime();
    cube->localRotation = cube->localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
  }
  if (engine::Input::GetKey(engine::KeyCode::Escape)) engine::Application::Quit();
}

void DriveTest::OnGUI() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(size);
  ImGui::Begin("DriveTest", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
  if (Button("Init", 10, 10, 200, 90, !initInProgress)) StartCoroutine(InitGoogleDrive());
  if (Button("Upload Screenshot", 10, 110, 200, 90, CanUploadScreenshot())) StartCoroutine(UploadScreenshot());
  if (Button("Update 'my_text.txt'", 220, 110, 200, 90, CanUseText())) StartCoroutine(UploadText());
  if (Button("List files", 220, 210, 200, 90, CanUseText())) StartCoroutine(ListFiles());
  if (Button("Download file", 10, 210, 200, 90, CanUseText())) StartCoroutine(DwnFile());
  ImGui::SetCursorPos(ImVec2(10, 210));
  ImGui::TextUnformatted(LocalDateTime().c_str());
  ImGui::End();
}

// Makes a new client and signs it in. The flag is cleared whether or not that worked; the other
// buttons look at IsAuthorized for the outcome.
engine::Routine DriveTest::InitGoogleDrive() {
  initInProgress = true;
  drive = std::make_shared<GoogleDrive>();
  auto drv = drive;
  auto init = drv->Initialize();
  co_await init;
  initInProgress = false;
}

engine::Routine DriveTest::UploadScreenshot() {
  if (!CanUploadScreenshot()) co_return;
  // Set before the first suspension, so the next GUI pass already shows the button disabled. Every
  // exit after this line has to clear it, or the button stays grey.
  uploadScreenshotInProgress = true;
  // Waits until the frame is drawn, so that ReadFrame has a complete picture to read.
  co_await engine::EndOfFrame{};
  std::vector<uint8_t> png;
  if (auto* renderer = engine::render::AttachedRenderer()) {
    // Three channels drop the alpha, which would otherwise carry the frame buffer's transparency
    // into the PNG.
    auto encoded = engine::image::EncodePng(engine::image::WithChannels(renderer->ReadFrame(), 3));
    if (encoded) png = std::move(encoded.bytes);
  }
  if (png.empty()) {
    engine::Log::Warning("DriveTest: no screen to capture");
    uploadScreenshotInProgress = false;
    co_return;
  }
  auto drv = drive;
  // With an earlier upload in hand its file is updated; otherwise a new "my_screen.png" is made. A
  // null result below therefore makes the next press start a new file.
  auto upload = file ? drv->UploadFile(*file, std::move(png)) : drv->UploadFile("my_screen.png", "image/png", std::move(png));
  co_await upload;
  file = GoogleDrive::GetResult<GoogleDrive::FilePtr>(upload);
  uploadScreenshotInProgress = false;
}

// Reads the JSON object in "my_text.txt", stamps the date, raises the count and uploads the
// result. If several files have that title, the first one listed is used.
engine::Routine DriveTest::UploadText() {
  if (!CanUseText()) co_return;
  uploadTextInProgress = true;
  auto drv = drive;
  auto search = drv->ListFilesByQueary("title = 'my_text.txt'");
  co_await search;
  auto list = GoogleDrive::GetResult<GoogleDrive::FileList>(search);
  if (!list) {
    // A failed search: nothing to update, and the buttons come back.
    engine::Log::Warning("DriveTest: the search for 'my_text.txt' failed");
    uploadTextInProgress = false;
    co_return;
  }
  GoogleDrive::File target;
  nlohmann::ordered_json content = nlohmann::ordered_json::object();
  if (!list->empty()) {
    target = *(*list)[0];
    auto download = drv->DownloadFile(target);
    co_await download;
    auto bytes = GoogleDrive::GetResult<GoogleDrive::Bytes>(download);
    // With exceptions turned off, bad or empty text gives a discarded value. That is not an
    // object, so a failed download and broken content both fall to the warning below and start
    // from an empty object.
    auto parsed = nlohmann::ordered_json::parse(bytes ? std::string(bytes->begin(), bytes->end()) : std::string(),
                                                nullptr, false);
    if (parsed.is_object())
      content = parsed;
    else
      engine::Log::Warning("DriveTest: 'my_text.txt' holds no JSON object; starting afresh");
  } else {
    target = GoogleDrive::File(
        GoogleDrive::Json{{"title", "my_text.txt"}, {"mimeType", "text/plain"}, {"description", "test"}});
  }
  content["date"] = LocalDateTime();
  // The right side of an assignment is evaluated first, so contains sees the content as read and
  // not a key created by the left side. A stored 4 becomes 5; a missing or non-integer count
  // becomes 0.
  content["count"] = content.contains("count") && content["count"].is_number_integer()
                         ? content["count"].get<int64_t>() + 1
                         : 0;
  const std::string text = content.dump();
  auto upload = drv->UploadFile(target, std::vector<uint8_t>(text.begin(), text.end()));
  co_await upload;
  if (!GoogleDrive::GetException(upload)) engine::Log::Info("Upload complete!");
  uploadTextInProgress = false;
}

engine::Routine DriveTest::ListFiles() {
  if (!CanUseText()) co_return;
  auto drv = drive;
  auto all = drv->ListAllFiles();
  co_await all;
  // Replaces the previous listing even when this one failed, in which case DwnFile reports that it
  // has no list.
  myFiles = GoogleDrive::GetResult<GoogleDrive::FileList>(all);
  if (!myFiles) co_return;
  for (const auto& f : *myFiles)
    engine::Log::Info("FILE: " + f->Title.value_or("") + " ID: " + f->ID.value_or("") +
                      " DWNL_URL: " + f->DownloadUrl.value_or(""));
}

engine::Routine DriveTest::DwnFile() {
  if (!CanUploadScreenshot()) co_return;
  if (!myFiles || myFiles->empty()) {
    engine::Log::Info("No files list provided");
    co_return;
  }
  // Index 5 below is the sixth entry, so six is the smallest size that may be indexed.
  if (myFiles->size() < 6) {
    engine::Log::Warning("DriveTest: the last listing holds fewer than six files");
    co_return;
  }
  auto drv = drive;
  auto download = drv->DownloadFile(*(*myFiles)[5]);
  co_await download;
  if (auto bytes = GoogleDrive::GetResult<GoogleDrive::Bytes>(download))
    engine::Log::Info(std::string(bytes->begin(), bytes->end()));
}
