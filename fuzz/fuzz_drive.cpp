// The drive API's answers as the drive client reads them (file records, listings, errors,
// the token service and token information), the dates they carry, and the drive loader's
// cached pano list ("panoList.json").
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "GoogleDrive/DriveValues.h"
#include "GoogleDrive/GoogleDrive.h"
#include "engine/Json.h"
#include "records/Remote/RemotePanoramic.h"

namespace {

void CheckDate(const std::string& text) {
  const auto t = drive_values::ParseIsoDate(text);
  if (!t) return;
  // The stored form of a date reads back as the same date.
  const auto again = drive_values::ParseIsoDate(drive_values::FormatDate(*t));
  fuzz::Check(again && *again == *t, "a drive date does not read back the same");
}

void ReadFile(const GoogleDrive::Json& j) {
  try {
    const GoogleDrive::File file(j);
    (void)file.ToJSON().dump();
    (void)file.ToString();
  } catch (const std::invalid_argument&) {
    // An unreadable size: the client answers "parsing failed".
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckDate(text);
  (void)drive_values::ParseDate(text);
  GoogleDrive::Json j;
  try {
    engine::json::CheckDepth(text);
    j = GoogleDrive::Json::parse(text, nullptr, false);
  } catch (const engine::json::FormatError&) {
  }
  if (j.is_object()) {
    (void)GoogleDrive::GetError(j);
    ReadFile(j);
    if (auto it = j.find("items"); it != j.end() && it->is_array())
      for (const auto& item : *it)
        if (item.is_object()) ReadFile(item);
    (void)GoogleDrive::TokenResponse::FromJson(j);
    (void)GoogleDrive::TokenInfoResponse::FromJson(j);
    for (const char* key : {"createdDate", "modifiedDate"})
      if (auto it = j.find(key); it != j.end() && it->is_string()) CheckDate(it->get<std::string>());
  }
  try {
    (void)engine::json::FromText<std::vector<std::shared_ptr<RemotePanoramic>>>(text);
  } catch (const engine::json::FormatError&) {
  }
  return 0;
}
