// Reads a generated gallery document (200 galleries x 50 panos with every element kind:
// music, depth maps, warps, info, media, video, animation and animation-video spots,
// transparent spots, bounding boxes, floor plans, branding) into the document records,
// and, in the same run, parses the same text with a plain nlohmann::json parse. Prints
// both medians and, last, "ratio X.XX" (records over plain parse).
//
//   bench_gallery_parse [--quick] [--iterations N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/Remote/RemoteData.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Works on a copy, so sorting leaves the caller's samples as they were. The default 5 iterations
// give the third smallest; an even count gives the mean of the two middle values. The list must
// not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The content record that panos, spots, galleries and branding all embed. Only the id and the MIME
// type vary; the fixed timestamp and size keep the document the same in every run.
ordered_json File(const std::string& id, const std::string& mime = "image/jpeg") {
  return {{"Id", id}, {"Mime", mime}, {"Timestamp", "2026-01-01T00:00:00Z"}, {"Size", 123456}};
}

// Builds one pano with at least one entry of each spot kind. Ids derive from the pano's own id,
// such as g3-p7-w2 for a warp, so they do not repeat across the document.
ordered_json Pano(const std::string& id) {
  ordered_json p = {{"Id", id},
                    {"Name", "Pano " + id},
                    {"ThumbnailId", id + "_t.jpg"},
                    {"Type", "SphericalMonoStandard"},
                    {"Content", File(id + ".jpg")},
                    {"Depthmap", {{"Content", File(id + "_d.png", "image/png")},
                                  {"AppSettings", {{"MinDisplacement", 0.1}, {"MaxDisplacement", 0.9}, {"Scale", 1.0}}}}},
                    {"FadeStyle", "ToBlack"},
                    {"LandingAngle", 45.0}};
  // The brace depth matters here and in the lists below. nlohmann turns a braced list into an
  // object only when every element is a pair starting with a string, and into an array otherwise.
  // The inner braces therefore make the object and the outer pair wraps it in an array of one;
  // dropping a level would give a bare object.
  p["Bgm"] = {{{"Id", id + "-m"}, {"ContentId", id + ".mp3"}, {"Volume", 0.5}, {"Content", File(id + ".mp3", "audio/mpeg")}}};
  p["Warps"] = ordered_json::array();
  // Three warps at longitudes 0, 10 and 20. Each leads back to its own pano, so its DestinationId
  // names a pano that is in the document.
  for (int w = 0; w < 3; ++w)
    p["Warps"].push_back({{"Id", id + "-w" + std::to_string(w)}, {"Name", "Door"}, {"Longitude", 10.0 * w},
                          {"Latitude", -5.0}, {"DestinationId", id}, {"WarpDestinationType", "Pano"}});
  p["InfoSpots"] = {{{"Id", id + "-i"}, {"Longitude", 20.0}, {"Latitude", 5.0}, {"Title", "Info"},
                     {"Description", "<b>Some</b> rich text about this place"}}};
  p["MediaSpots"] = {{{"Id", id + "-ms"}, {"Longitude", 30.0}, {"Latitude", 0.0}, {"Type", "IMAGE"},
                      {"Content", File(id + "-ms.png", "image/png")}, {"Hyperlink", "https://example.test/"}}};
  p["VideoSpots"] = {{{"Id", id + "-vs"}, {"Longitude", 40.0}, {"Latitude", 0.0}, {"Video", File(id + "-vs", "video/mp4")}}};
  // Two frames with a file for each eye. Their file ids (l0, r0, l1, r1) are the same in every
  // pano, unlike the pano's other files.
  p["AnimationSpots"] = {{{"Id", id + "-as"}, {"Latitude", 1.0}, {"Longitude", 2.0},
                          {"Frames", {{{"LeftEyeTexture", File("l0")}, {"RightEyeTexture", File("r0")}},
                                      {{"LeftEyeTexture", File("l1")}, {"RightEyeTexture", File("r1")}}}}}};
  p["AnimationVideoSpots"] = {{{"Id", id + "-av"}, {"Video", File(id + "-av", "video/mp4")}}};
  p["BoundingBoxes"] = {{{"Label", "door"}, {"LonMin", 0.1}, {"LonMax", 0.2}, {"LatMin", 0.3}, {"LatMax", 0.4}}};
  p["TransparentSpots"] = {{{"Id", id + "-ts"}, {"DestinationId", id}, {"LonMin", 1.0}, {"LonMax", 5.0},
                            {"Points", {{{"Index", 0}, {"Longitude", 1.0}, {"Latitude", 1.0}},
                                        {{"Index", 1}, {"Longitude", 5.0}, {"Latitude", 1.0}},
                                        {{"Index", 2}, {"Longitude", 5.0}, {"Latitude", 4.0}}}}}};
  return p;
}

// Builds the tree and returns it as text, so the tree is freed before any timing starts. Nothing
// is random: the same counts give the same text. The defaults make 200 x 50 = 10000 panos.
std::string MakeDocument(int galleries, int panos) {
  ordered_json doc = {{"StatusCode", 200}, {"Galleries", ordered_json::array()}};
  for (int g = 0; g < galleries; ++g) {
    const std::string gid = "g" + std::to_string(g);
    ordered_json gallery = {{"Id", gid},
                            {"Name", "Gallery " + gid},
                            {"ContentUrl", "https://cdn.example.test/"},
                            {"Timestamp", "2026-01-01T00:00:00Z"},
                            {"ThumbnailContent", File(gid + "_thumb.jpg")},
                            {"SpaceType", "UserSpace"},
                            {"FadeStyle", "ToBlack"}};
    gallery["Bgm"] = {{{"Id", gid + "-m"}, {"ContentId", gid + ".mp3"}, {"Content", File(gid + ".mp3", "audio/mpeg")}}};
    // The floor plan's warp points at the gallery's first pano, which exists as long as `panos` is
    // at least 1.
    gallery["MiniMap"] = {{"Id", gid + "-fp"}, {"Content", File(gid + "-fp.jpg")},
                          {"Warps", {{{"Id", gid + "-fw"}, {"Longitude", 0.5}, {"Latitude", 0.5}, {"DestinationId", gid + "-p0"}}}},
                          {"InfoSpots", {{{"Id", gid + "-fi"}, {"Title", "Here"}}}}};
    gallery["CustomSettings"] = {{"Id", gid + "-b"}, {"ContentUrl", "https://brand.example.test/"},
                                 {"Warp", File("warp.png", "image/png")}, {"InfoSpot", File("info.png", "image/png")},
                                 {"Logo", File("logo.png", "image/png")}};
    gallery["Panos"] = ordered_json::array();
    for (int p = 0; p < panos; ++p) gallery["Panos"].push_back(Pano(gid + "-p" + std::to_string(p)));
    gallery["Videos"] = {{{"Id", gid + "-v"}, {"Name", "Video"}, {"Type", "VidSphericalMono"},
                          {"Content", File(gid + "-v", "video/mp4")}}};
    // Moved to avoid a deep copy of the gallery with all its panos; the variable is made afresh on
    // the next pass.
    doc["Galleries"].push_back(std::move(gallery));
  }
  doc["UserInfo"] = {{"Name", "Bench"}, {"PublicId", "u-1"}};
  // dump() without an indent writes compact text, so neither reader spends time on whitespace.
  return doc.dump();
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 5, galleries = 200, panos = 50;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) {
      iterations = 1;
      galleries = 10;
      panos = 10;
    } else if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      // At least one iteration, also for text atoi reads as 0, because Median needs a sample.
      iterations = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_gallery_parse [--quick] [--iterations N]\n");
      return 2;
    }
  }
  const std::string text = MakeDocument(galleries, panos);
  std::printf("document: %d galleries x %d panos, %.1f MB\n", galleries, panos, text.size() / 1e6);

  std::vector<double> records, plain;
  // Sums the gallery counts of both results and is printed at the end, so that the parsed data is
  // really used. The default run gives 5 x (200 + 200) = 2000, --quick gives 20.
  size_t check = 0;
  for (int i = 0; i < iterations; ++i) {
    auto t0 = Clock::now();
    // The tree lives until the end of the iteration, so freeing it falls in neither timing. The
    // clock is read right after the parse, before the result is touched.
    auto json = nlohmann::json::parse(text);
    auto t1 = Clock::now();
    check += json["Galleries"].size();
    plain.push_back(Ms(t1 - t0));

    t0 = Clock::now();
    // Starts from the same text as the plain parse, so this time covers everything from text to
    // records, not just the step from a parsed tree.
    auto data = engine::json::FromText<RemoteData>(text);
    t1 = Clock::now();
    // Runs after the clock is stopped. The gallery count is tested first, so back() is reached
    // only when the list has the expected, non-zero size. Only the last gallery's panos are
    // counted, which shows that reading got to the end of the list.
    if (Items(data.Galleries).size() != static_cast<size_t>(galleries) ||
        Items(Items(data.Galleries).back()->Panos).size() != static_cast<size_t>(panos)) {
      std::fprintf(stderr, "the document was not read whole\n");
      return 1;
    }
    check += Items(data.Galleries).size();
    records.push_back(Ms(t1 - t0));
  }
  const double r = Median(records), p = Median(plain);
  std::printf("records: median %.1f ms\nplain parse: median %.1f ms\n(checked %zu)\n", r, p, check);
  // How many times longer the records take than the bare parse: 900 ms against 600 ms prints 1.50.
  std::printf("ratio %.2f\n", r / p);
  return 0;
}
