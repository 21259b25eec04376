/*
 * Activates one of two bonus roots; without a current manager, the 2D one.
 */
#include "printing/bonus_ab_test.h"

#include "printing/game_manager.h"

void BonusABTest::Start() {
  GameManager* gm = GameManager::Current();
  bool threeD = gm != nullptr && gm->Bonus3D;
  if (Root2D) Root2D->SetActive(!threeD);
  if (Root3D) Root3D->SetActive(threeD);
}
