// The preloaded-tile bank and the slot looks of a page of tiles.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ViewerContentFixture.h"
#include "ui/widgets/ViewableSlot.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/ViewableObjects/ViewablesBank.h"

using namespace Varnok::Pano;

namespace {

// The slot looks are static and outlast a test. They are reset before the base teardown, otherwise
// the next test would find them already filled and its first slot would not fill them.
class TileBank : public viewertest::ViewerTest {
 protected:
  void TearDown() override {
    Varnok::ViewableSlot::ResetStatics();
    viewertest::ViewerTest::TearDown();
  }
};

TEST_F(TileBank, PreloadedTilesGoOutFirstThenNewOnesFromTheTemplate) {
  auto bankObject = engine::Object::Create("ViewablesBank");
  // Kept inactive while the holders are assigned and a tile is put in place, so the bank becomes
  // active with its setup complete.
  bankObject->SetActive(false);
  auto bank = bankObject->AddComponent<ViewablesBank>();
  bank->_galleryViewablesHolder = engine::Object::Create("Galleries");
  bank->_panoViewablesHolder = engine::Object::Create("Panos");
  auto preloaded = ViewableObject::CreateFromTemplate(ViewableType::Pano);
  ASSERT_TRUE(preloaded);
  preloaded->gameObject()->SetParent(bank->_panoViewablesHolder);
  preloaded->gameObject()->SetActive(false);  // inactive tiles count too
  bankObject->SetActive(true);
  ASSERT_EQ(ViewablesBank::Instance(), bank);
  EXPECT_EQ(bank->preloaded(ViewableType::Pano), 1u);
  EXPECT_EQ(bank->preloaded(ViewableType::Gallery), 0u);

  // The bank hands out its one preloaded pano tile and switches it on, though it was stored
  // inactive. The stock is then used up, so the second request gives a different tile, named after
  // the template.
  auto first = bank->GetViewable(ViewableType::Pano);
  EXPECT_EQ(first, preloaded);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  auto second = bank->GetViewable(ViewableType::Pano);
  ASSERT_TRUE(second);
  EXPECT_NE(second, preloaded);
  EXPECT_EQ(second->gameObject()->name(), "PanoViewObjectNonVR");
  auto gallery = bank->GetViewable(ViewableType::Gallery);
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->gameObject()->name(), "GalleryViewObjectNonVR");
  EXPECT_TRUE(bank->GetViewable(ViewableType::Project));
  // A value the bank has no entry for throws instead of returning null.
  EXPECT_THROW(bank->GetViewable(static_cast<ViewableType>(7)), std::out_of_range);
}

TEST_F(TileBank, TheFirstSlotFillsTheSharedLooksWithTheFirstRecordOfEachState) {
  using Varnok::SlotState;
  auto slotObject = engine::Object::Create("Slot");
  slotObject->SetActive(false);
  auto slot = slotObject->AddComponent<Varnok::ViewableSlot>();
  // Each record's red channel is its position in the list, because size() is read before the
  // record is pushed. Failure gets 0, Normal 1, Loading 2, Success 3 and the second Normal 4, so
  // the colour tells which record was used.
  for (SlotState state : {SlotState::Failure, SlotState::Normal, SlotState::Loading, SlotState::Success, SlotState::Normal})
    slot->m_slotStateData.push_back({state, nullptr, {static_cast<float>(slot->m_slotStateData.size()), 0, 0, 1}});
  slotObject->SetActive(true);
  Step(1.0 / 60);
  // Five records give four entries. The later Normal, with red 4, doesn't replace the one with red
  // 1.
  ASSERT_EQ(Varnok::ViewableSlot::m_dataByState.size(), 4u);
  EXPECT_EQ(Varnok::ViewableSlot::m_dataByState.at(SlotState::Normal).ThemeColor.r, 1.0f) << "the first Normal record";
  EXPECT_EQ(Varnok::ViewableSlot::m_dataByState.at(SlotState::Failure).ThemeColor.r, 0.0f);

  // Filled once: a later slot with a short list changes nothing and does not fail.
  auto later = engine::Object::Create("Later")->AddComponent<Varnok::ViewableSlot>();
  EXPECT_NO_THROW(later->Start());
  // Emptying the shared looks makes the next Start fill them again, this time from a list with
  // just Normal, which throws for the states it lacks.
  Varnok::ViewableSlot::ResetStatics();
  later->m_slotStateData = {{SlotState::Normal, nullptr, {}}};
  EXPECT_THROW(later->Start(), std::out_of_range) << "a list lacking a state";
  Varnok::SlotManager manager;
  manager.AddPageOfSlots();
  manager.AddSlot();
}

}  // namespace
