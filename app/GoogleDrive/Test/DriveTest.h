#pragma once
// A developer's test screen for the drive client: five buttons drawn with Dear ImGui, one
// drive exchange per button (sign in, upload a screenshot, update "my_text.txt", list the
// drive, download the sixth listed file). Only a scene object that carries the component
// shows it; no app code adds one.
#include <memory>
#include <vector>

#include "GoogleDrive/GoogleDrive.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class DriveTest : public engine::Component {
 public:
  std::shared_ptr<engine::Object> cube;  // turned slowly when set
  std::shared_ptr<GoogleDrive> drive;
  GoogleDrive::FilePtr file;     // the last uploaded screenshot
  GoogleDrive::FileList myFiles; // the last listing
  bool initInProgress = false;
  bool uploadScreenshotInProgress = false;
  bool uploadTextInProgress = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // The buttons and the date label, drawn each GUI pass.
  void OnGUI();

  bool CanUploadScreenshot() const { return Authorized() && !uploadScreenshotInProgress; }
  bool CanUseText() const { return Authorized() && !uploadTextInProgress; }

  engine::Routine InitGoogleDrive();
  engine::Routine UploadScreenshot();
  engine::Routine UploadText();
  engine::Routine ListFiles();
  engine::Routine DwnFile();

 private:
  bool Authorized() const { return drive && drive->IsAuthorized(); }
  int window_ = 0;
};
