// The libraries: event order, constellation upkeep on add and remove, lookups, removal
// rules and the main library's enumeration.
#include <gtest/gtest.h>

#include "ViewerContentFixture.h"
#include "viewer/content_model/Picture.h"
#include "viewer/libraries/MainLibrary.h"

using namespace Varnok::Pano;

namespace {

using Log = std::vector<std::string>;

// Makes one Warp per target with just its DestinationId filled in. DestinationPanoramic stays
// unset here, so any link a test finds later was made by the library. No targets gives an empty
// list, not a null one.
Pano::WarpList WarpsTo(const std::vector<std::string>& targets) {
  auto warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>();
  for (auto& target : targets) {
    auto warp = std::make_shared<Warp>();
    warp->DestinationId = target;
    warps->push_back(warp);
  }
  return warps;
}

// A pano that notes its dismissal, with warps to the given ids.
class LoggedPano : public Pano {
 public:
  // The log is borrowed, so it must outlive the pano. Null turns the noting off, which lets
  // MakePano serve tests that don't look at dismissal.
  LoggedPano(const std::string& id, const std::vector<std::string>& warpTargets, Log* log)
      : Pano(id, std::nullopt, PanoType::SphericalMonoStandard, nullptr, nullptr, WarpsTo(warpTargets), nullptr, false,
             ContentAttribute::Hidden),
        log_(log) {}
  // Replaces the base Dismiss without calling it, so a removal leaves a log entry here and none of
  // Pano's own dismissal work runs.
  void Dismiss() override {
    if (log_) log_->push_back("dismiss " + Id());
  }

 private:
  Log* log_;
};

// Setup runs before the pano reaches any library. WatchConstellation depends on this helper having
// finished, since it dereferences the pano's Constellation, for b even before the pano is added.
std::shared_ptr<LoggedPano> MakePano(const std::string& id, std::vector<std::string> warps = {}, Log* log = nullptr) {
  auto pano = std::make_shared<LoggedPano>(id, std::move(warps), log);
  pano->Setup();
  return pano;
}

// Builds content of kind T through a local subclass, which can call SetId and blanks out Dismiss
// so that removal from a library has no further effect on the item. The caller gets a pointer to
// T, though the object is really a Maker. Content is Hidden unless the test asks otherwise, and
// that matters for RemoveAll.
template <class T>
std::shared_ptr<T> Named(const std::string& id, ContentAttribute attribute = ContentAttribute::Hidden) {
  struct Maker : T {
    // T is a dependent base, so SetId is found only through this->.
    explicit Maker(const std::string& id) { this->SetId(id); }
    void Dismiss() override {}
  };
  auto item = std::make_shared<Maker>(id);
  item->Attribute = attribute;
  return item;
}

class Libraries : public viewertest::ViewerTest {
 protected:
  // Records every event of the main library and of its pano library.
  void Watch(MainLibrary& main) {
    main.E_OnElementAdded += [this](auto& item) { log.push_back("main added " + item->Id()); };
    main.E_OnElementRemoval += [this](auto& item) { log.push_back("main removal " + item->Id()); };
    main.E_OnElementRemoved += [this] { log.push_back("main removed"); };
    // The pano library has two sets of events under the same names. Which set a subscription
    // reaches depends on the static type, so the base reference picks the untyped events and
    // main.Panos() used directly picks the typed ones. Both are logged to fix their order relative
    // to each other.
    Library<ViewableContent>& untyped = main.Panos();
    untyped.E_OnElementAdded += [this](auto& item) { log.push_back("panos added " + item->Id()); };
    untyped.E_OnElementRemoval += [this](auto& item) { log.push_back("panos removal " + item->Id()); };
    untyped.E_OnElementRemoved += [this] { log.push_back("panos removed"); };
    main.Panos().E_OnElementAdded += [this](const std::shared_ptr<Pano>& pano) { log.push_back("typed added " + pano->Id()); };
    main.Panos().E_OnElementRemoval += [this](const std::shared_ptr<Pano>& pano) {
      log.push_back("typed removal " + pano->Id());
    };
    main.Panos().E_OnElementRemoved += [this] { log.push_back("typed removed"); };
  }
  void WatchConstellation(const std::shared_ptr<Pano>& pano) {
    // The id is copied into the handler. Capturing the shared pointer instead would make the
    // pano's constellation hold its own pano alive.
    pano->Constellation->E_OnUpdated += [this, id = pano->Id()] { log.push_back("constellation of " + id); };
  }
  Log log;
};

TEST_F(Libraries, AddingAndRemovingAPanoRunsTheEventsInOrder) {
  MainLibrary main;
  Watch(main);
  auto a = MakePano("a", {"b"}, &log);
  main.Add(a);
  WatchConstellation(a);
  // Drops what adding a produced. At this point a's warp to b has nothing to point at, because b
  // isn't in the library yet.
  log.clear();

  auto b = MakePano("b", {"b"}, &log);  // b leads to itself too
  WatchConstellation(b);
  main.Add(b);
  // Both constellations are updated before any added event, so a handler of those events already
  // sees the new links. The constellation of a changes because it has a warp to b, and that of b
  // because of its warp to itself. After that the order is untyped, typed, then main library.
  EXPECT_EQ(log, (Log{"constellation of a", "constellation of b", "panos added b", "typed added b", "main added b"}));
  EXPECT_EQ(a->Warps->at(0)->DestinationPanoramic.lock(), b);
  EXPECT_EQ(b->Warps->at(0)->DestinationPanoramic.lock(), b);

  log.clear();
  EXPECT_TRUE(main.Remove(b));
  // The main library announces the removal first, then a is unlinked, then the pano library raises
  // its two removal events. Dismiss comes between the removal and the removed events, so removal
  // handlers still get a pano that hasn't been dismissed. The removed events carry no item.
  EXPECT_EQ(log, (Log{"main removal b", "constellation of a", "panos removal b", "typed removal b", "dismiss b",
                      "panos removed", "typed removed", "main removed"}));
  // The local b still owns the pano, so this weak pointer can't have expired. It is empty because
  // the removal cleared the link.
  EXPECT_FALSE(a->Warps->at(0)->DestinationPanoramic.lock());
  EXPECT_EQ(main.Count(), 1);
  EXPECT_EQ(main.Panos().Count(), 1);

  // Added again, the new pano's constellation is set up against what is there.
  log.clear();
  auto c = MakePano("c", {"a"}, &log);
  main.Add(c);
  EXPECT_EQ(c->Warps->at(0)->DestinationPanoramic.lock(), a);
  ASSERT_EQ(c->Constellation->ConnectedPanoramics().size(), 1u);
}

// Adding doesn't check for duplicates: the same gallery added twice counts as 2 and raises two
// added events. Removing an item that isn't there returns false and leaves the count at 2, yet
// still raises one removal and one removed event, so a handler can't take them as proof that
// something left.
TEST_F(Libraries, ContentLibrariesAcceptDuplicatesAndRaiseRemovalEventsForStrangers) {
  GalleryLibrary galleries;
  int added = 0, removal = 0, removed = 0;
  galleries.E_OnElementAdded += [&](auto&) { ++added; };
  galleries.E_OnElementRemoval += [&](auto&) { ++removal; };
  galleries.E_OnElementRemoved += [&] { ++removed; };
  auto g = Named<Gallery>("g");
  galleries.Add(g);
  galleries.Add(g);
  EXPECT_EQ(galleries.Count(), 2);
  EXPECT_EQ(added, 2);
  EXPECT_FALSE(galleries.Remove(Named<Gallery>("stranger")));
  EXPECT_EQ(removal, 1);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(galleries.Count(), 2);

  // Get: first match, none for an empty id even when an item has one.
  galleries.Add(Named<Gallery>(""));
  EXPECT_EQ(galleries.Get("g"), g);
  EXPECT_FALSE(galleries.Get(""));
  EXPECT_FALSE(galleries.Get("missing"));
}

TEST_F(Libraries, MainLibraryEnumeratesByKindThenViewOrder) {
  MainLibrary main;
  auto project = Named<Project>("project");
  auto pano = MakePano("pano");
  auto gallery = Named<Gallery>("gallery");
  auto video = Named<VideoPano>("video");
  video->Setup();
  // Added in the order project, pano, gallery, video, which differs from the expected enumeration,
  // so the kind grouping can't pass by accident.
  for (std::shared_ptr<ViewableContent> item : std::vector<std::shared_ptr<ViewableContent>>{project, pano, gallery, video})
    main.Add(item);
  auto ids = [](const std::vector<std::shared_ptr<ViewableContent>>& items) {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i->Id());
    return out;
  };
  EXPECT_EQ(ids(main.GetEnumerator()), (std::vector<std::string>{"gallery", "pano", "video", "project"}));
  // The index operator follows the order of adding, unlike GetEnumerator: project was added first
  // and is at 0, but is enumerated last.
  EXPECT_EQ(main[0]->Id(), "project");
  EXPECT_EQ(main[3]->Id(), "video");
  EXPECT_EQ(main.GetElement("gallery"), gallery);
  // A stable sort by ViewOrder.
  project->ViewOrder = -1;
  // With -1 the project moves from last to first, and the video with 1 goes to the end. Gallery
  // and pano have their ViewOrder untouched, so they keep their order by kind.
  video->ViewOrder = 1;
  EXPECT_EQ(ids(main.GetEnumerator()), (std::vector<std::string>{"project", "gallery", "pano", "video"}));
}

TEST_F(Libraries, RemoveAllKeepsWhatEachLibraryMustKeep) {
  MainLibrary main;
  auto hidden = Named<Gallery>("hidden", ContentAttribute::Hidden);
  auto local = Named<Gallery>("local", ContentAttribute::None);
  local->Source = ViewableSource::LocalStorage;
  auto portal = Named<Gallery>("portal", ContentAttribute::None);
  portal->Source = ViewableSource::RemoteWebPortal;
  auto predefined = Named<Project>("predefined", ContentAttribute::None);
  predefined->Source = ViewableSource::Predefined;
  for (std::shared_ptr<ViewableContent> item : std::vector<std::shared_ptr<ViewableContent>>{hidden, local, portal, predefined})
    main.Add(item);
  main.RemoveAll();
  // Of four items, the hidden one and the local one stay, in their order of adding. The portal
  // gallery goes, and so does the project whose Source is Predefined: that source alone doesn't
  // protect it here.
  ASSERT_EQ(main.Count(), 2);
  EXPECT_EQ(main[0], hidden);
  EXPECT_EQ(main[1], local);

  // A content library keeps hidden and predefined content.
  ProjectLibrary projects;
  // Here the predefined mark is set with SetIsPredefined, called from a subclass constructor, and
  // not through Source as in the main library's part above.
  struct PredefinedProject : Project {
    PredefinedProject() {
      SetId("mine");
      SetIsPredefined(true);
    }
  };
  auto mine = std::make_shared<PredefinedProject>();
  projects.Add(mine);
  projects.Add(Named<Project>("hidden"));
  projects.Add(Named<Project>("plain", ContentAttribute::None));
  projects.RemoveAll();
  // Three projects went in. The predefined one and the hidden one remain, and "plain", which has
  // neither trait, is removed.
  ASSERT_EQ(projects.Count(), 2);
  EXPECT_EQ(projects[0], mine);
}

// The type of the out parameter decides what can match. A PanoramicContent pointer accepts the
// video pano, while a Pano pointer doesn't, even though the id exists in the gallery.
TEST_F(Libraries, GalleryPanoLookupAnswersByKind) {
  GalleryLibrary galleries;
  auto gallery = Named<Gallery>("g");
  auto pano = MakePano("p");
  auto video = Named<VideoPano>("v");
  gallery->Panoramics = {pano, video};
  galleries.Add(gallery);

  std::shared_ptr<Pano> asPano;
  std::shared_ptr<VideoPano> asVideo;
  std::shared_ptr<PanoramicContent> asAny;
  EXPECT_TRUE(galleries.TryGetGalleryPanoById("p", asPano));
  EXPECT_EQ(asPano, pano);
  // A video pano asked for as a Pano is not found.
  EXPECT_FALSE(galleries.TryGetGalleryPanoById("v", asPano));
  // asPano still held "p" from the lookup before, so a failed lookup must have cleared it. Callers
  // can't keep an older result in the same variable.
  EXPECT_FALSE(asPano);
  EXPECT_TRUE(galleries.TryGetGalleryPanoById("v", asVideo));
  EXPECT_TRUE(galleries.TryGetGalleryPanoById("v", asAny));
  EXPECT_FALSE(galleries.TryGetGalleryPanoById("none", asAny));
}

// TryGetPano searches by the path of the image and TryGetPanoById by id. Pano "q" has no image
// set, so it is found by id, and the path lookup has to cope with it while searching.
TEST_F(Libraries, PanoLibraryLookups) {
  PanoLibrary panos;
  auto pano = MakePano("p");
  pano->SetImage(std::make_shared<Picture>("/data/p.jpg", FileSource::Local, "image/jpeg", 1, 1));
  panos.Add(pano);
  panos.Add(MakePano("q"));
  std::shared_ptr<Pano> found;
  EXPECT_TRUE(panos.TryGetPano("/data/p.jpg", found));
  EXPECT_EQ(found, pano);
  EXPECT_FALSE(panos.TryGetPano("/data/q.jpg", found));
  std::shared_ptr<PanoramicContent> any;
  EXPECT_TRUE(panos.TryGetPanoById("q", any));
  EXPECT_FALSE(panos.TryGetPanoById("r", any));
  // The successful lookup of "q" had filled this pointer, and the failed one for "r" emptied it.
  EXPECT_FALSE(any);
}

}  // namespace
