// The free-diamond lottery on a booted manager, with scripted shuffles.
#include "ui/pop_up_lottery.h"

#include "economy/economy_test_support.h"
#include "platform/engine/world.h"
#include "ui/daily_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::DateTime;
using base::DateTimeKind;

// The time handed to Show as a fallback. It lies an hour before the trusted time used in the claim
// test, so the two can be told apart in the save.
const DateTime kCached(2026, 12, 24, 9, 0, 0, DateTimeKind::Local);

// The random source is scripted, so each test decides which card hides which prize. World owns the
// scene, and lottery points into it.
class LotteryTest : public ManagerFixture {
 protected:
  LotteryTest() {
    Boot();
    canvas = world.CreateObject("Canvas");
    lottery = PopUpLottery::Create(*canvas);
    lottery->Init();
  }

  // Shows the lottery with the cards in the order they were made (card i hides entry i).
  void ShowInOrder(DateTime cached = kCached) {
    // The shuffle walks from the last card down to the second and draws a partner for each.
    // Answering n - 1 swaps a card with itself: nine cards use the eight answers 8, 7, ... 1 and
    // keep their order.
    for (int n = static_cast<int>(lottery->_lotteryButtons.size()); n >= 2; --n)
      random_->QueueInt(n - 1);
    lottery->Show(cached);
    world.Tick(0);
  }
  // Numbers start at 1. The card is looked up on each call, so the result stays right after the
  // cards are remade; the number must exist, as the lookup is dereferenced unchecked.
  LotteryButton& Card(int number) {
    return *world.FindPath("Canvas/PopUpLottery/Panel/ScrollContent/Card" + std::to_string(number))
                ->GetComponent<LotteryButton>();
  }
  // Gives false both for an inactive object and for one that does not exist. Only the object's own
  // flag is read, not that of its parents.
  bool Shown(const char* name) {
    engine::SceneObject* o = world.FindPath(std::string("Canvas/PopUpLottery/Panel/") + name);
    return o != nullptr && o->ActiveSelf();
  }
  int64_t Diamonds() const { return manager->Save->HardCurrencyBalance; }

  SetTrustedTime trusted;
  CountedReschedules reschedules;
  engine::World world;
  engine::SceneObject* canvas = nullptr;
  PopUpLottery* lottery = nullptr;
};

// Card 9 hides the 100, the highest entry. Since a retry could not improve on it, only collecting
// is offered.
TEST_F(LotteryTest, TurningTheBestCardLeavesNoRetry) {
  EXPECT_EQ(LotteryPort::Instance(), lottery);
  ShowInOrder();
  EXPECT_EQ(lottery->DescriptionText->text, "100");
  EXPECT_FALSE(Shown("RetryButton"));
  EXPECT_FALSE(Shown("OkButton"));
  EXPECT_FALSE(Shown("CashPrizeLayout"));
  Card(9).OnLotteryButtonClicked();
  EXPECT_EQ(lottery->RewardAmountInCache(), 100);
  EXPECT_EQ(lottery->CashPrizeText->text, "100");
  EXPECT_TRUE(Shown("OkButton"));
  EXPECT_TRUE(Shown("CashPrizeLayout"));
  EXPECT_FALSE(Shown("RetryButton"));
  EXPECT_FALSE(Card(9).NotSelectedImage->Owner().ActiveSelf());
  // One turned card locks all nine, the untouched ones included.
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(Card(i).IsTappable()) << i;
}

// A retry replaces the prize instead of keeping the better one: 50 from card 7 becomes 10 from
// card 1, and 10 is paid.
TEST_F(LotteryTest, ARetryMakesEveryCardTappableAndALowerCardLowersThePrize) {
  ShowInOrder();
  Card(7).OnLotteryButtonClicked();  // 50
  EXPECT_EQ(lottery->RewardAmountInCache(), 50);
  EXPECT_TRUE(Shown("RetryButton"));
  // The waiting text is written during a frame, so it is read only after a tick.
  world.Tick(0);
  EXPECT_EQ(lottery->InternetNeededText->text, "Waiting for video.");
  lottery->RetryButton->OnAdTriggered.Invoke();  // the retry video started
  EXPECT_FALSE(Shown("RetryButton"));
  EXPECT_FALSE(Shown("OkButton"));
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(Card(i).IsTappable()) << i;
  // The cross marks the card turned earlier; as the loop above shows, that card can still be
  // tapped again.
  EXPECT_TRUE(Card(7).CrossGO->ActiveSelf());
  EXPECT_FALSE(Card(1).CrossGO->ActiveSelf());
  Card(1).OnLotteryButtonClicked();  // 10
  EXPECT_EQ(lottery->RewardAmountInCache(), 10);
  int64_t before = Diamonds();
  lottery->OnButtonOKClicked();
  EXPECT_EQ(Diamonds() - before, 10);
}

// Before a card is turned, the back key is ignored; afterwards it collects the prize and closes,
// just as the collect button does.
TEST_F(LotteryTest, TheBackKeyWaitsForATurnedCardAndCollectPaysOnce) {
  ShowInOrder();
  int64_t before = Diamonds();
  lottery->CloseWithBackButton();
  EXPECT_TRUE(lottery->IsShown());
  Card(4).OnLotteryButtonClicked();  // 25
  int planned = reschedules.count;
  lottery->CloseWithBackButton();
  // The popup is already closed by the back key, so this second collect must add neither diamonds
  // nor another reschedule.
  lottery->OnButtonOKClicked();
  EXPECT_FALSE(lottery->IsShown());
  EXPECT_EQ(Diamonds() - before, 25);
  EXPECT_EQ(reschedules.count, planned + 1);
  ASSERT_FALSE(tracker.events.empty());
  EXPECT_EQ(tracker.events.back().name, "LotteryBonusCollected");
  EXPECT_EQ(tracker.events.back().value, 25.0f);
  std::vector<std::string> names = tracker.Names();
  // The event is expected once although this test never triggers the retry button.
  EXPECT_EQ(std::count(names.begin(), names.end(), "LotteryBonusRetry"), 1);
}

// The saved claim date takes the trusted time first, then the time given to Show, then the device
// clock.
TEST_F(LotteryTest, TheClaimIsStampedWithTheBestTimeKnown) {
  struct Case {
    const char* name;
    std::optional<DateTime> trusted;
    DateTime cached;
    DateTime expected;
  };
  const DateTime trustedNow(2026, 12, 24, 10, 0, 0, DateTimeKind::Local);
  // A default DateTime stands for no cached time. The device time is read once, while the table is
  // built, so the clock must stand still until the last case has run.
  const std::vector<Case> cases = {
      {"trusted time", trustedNow, kCached, trustedNow},
      {"the time cached when the lottery opened", std::nullopt, kCached, kCached},
      {"neither: the device clock", std::nullopt, DateTime(), clock_->Now()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trusted.now = c.trusted;
    ShowInOrder(c.cached);
    Card(1).OnLotteryButtonClicked();
    lottery->OnButtonOKClicked();
    EXPECT_EQ(manager->Save->LastClaimHardCurrencyDate, c.expected);
  }
}

// With no entries there is no card to turn, so "all opened" holds from the start, the highest
// reward is 0 and the back key may close at once. Collecting then leaves the balance as it was.
TEST_F(LotteryTest, AnEmptyListOffersTheCollectButtonWithPrizeZero) {
  manager->EconomySettings.LotteryButtonsAmountHC.clear();
  int64_t before = Diamonds();
  lottery->Show(kCached);
  world.Tick(0);
  EXPECT_TRUE(lottery->AllButtonsAreOpened());
  EXPECT_EQ(lottery->HighestReward(), 0);
  EXPECT_TRUE(Shown("OkButton"));
  EXPECT_FALSE(Shown("RetryButton"));
  lottery->CloseWithBackButton();
  EXPECT_FALSE(lottery->IsShown());
  EXPECT_EQ(Diamonds(), before);
}

// Init is not called again: Show has to notice that two entries no longer match nine cards.
TEST_F(LotteryTest, ShowRemakesTheCardsWhenTheListWasResized) {
  manager->EconomySettings.LotteryButtonsAmountHC = {5, 500};
  random_->QueueInt(1);  // two cards: one draw, keeping the order
  lottery->Show(kCached);
  world.Tick(0);  // the old cards are gone at the end of the frame
  ASSERT_EQ(lottery->_lotteryButtons.size(), 2u);
  EXPECT_EQ(world.FindPath("Canvas/PopUpLottery/Panel/ScrollContent/Card3"), nullptr);
  EXPECT_EQ(lottery->DescriptionText->text, "500");
  // The single draw kept the order, so card 2 hides the second entry, 500.
  Card(2).OnLotteryButtonClicked();
  EXPECT_EQ(lottery->RewardAmountInCache(), 500);
}

// A real generator with a fixed seed replaces the scripted one until the end of the test, so the
// result is repeatable. About 1000 hits are expected in 9000 rounds; the tolerance of 0.02 allows
// roughly 820 to 1180, while a shuffle that favoured a place more strongly would fail.
TEST_F(LotteryTest, TheBestCardIsOnEachPlaceAboutOnceInNine) {
  platform::ScopedService<platform::Random> seeded(std::make_shared<platform::Random>(2026));
  const int rounds = 9000;
  int bestOnFirst = 0;
  for (int i = 0; i < rounds; ++i) {
    // Each Show deals again, even though the popup is still open from the round before.
    lottery->Show(kCached);
    bestOnFirst += Card(1).RewardAmount == 100;
  }
  double share = static_cast<double>(bestOnFirst) / rounds;
  EXPECT_NEAR(share, 1.0 / 9, 0.02);
}

}  // namespace
