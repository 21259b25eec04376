#include "economy/gain_estimator.h"

#include "economy/idle_manager_base.h"

void GainEstimator::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  NominalGain = "Nominal: " + manager->GetAverageNominalGains().ToString();
  ActualGain = "Actual: " + manager->GetAverageActualGains().ToString();
}
