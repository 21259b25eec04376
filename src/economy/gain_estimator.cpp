/*
 * Turns the running manager's two average gain rates into label text; while no manager exists,
 * Update leaves the previous labels unchanged.
 */
#include "economy/gain_estimator.h"

#include "economy/idle_manager_base.h"

void GainEstimator::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  Show(manager->GetAverageNominalGains(), manager->GetAverageActualGains());
}

void GainEstimator::Show(const HugeNumber& nominal, const HugeNumber& actual) {
  NominalGain = "Nominal: " + nominal.ToString();
  ActualGain = "Actual: " + actual.ToString();
}
