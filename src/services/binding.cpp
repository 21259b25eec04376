/*
 * Exposes the tutorial data and the tutorial manager to scripts by naming their fields, methods
 * and static properties for the binding runtime. RegisterServiceTypes does the work behind a
 * once-guard keyed by "Services", and TutorialStepScriptValue calls it before converting a step,
 * so the conversion does not depend on an earlier start-up call.
 */
#include "services/binding.h"

#include "economy/binding.h"
#include "script/runtime/bind.h"
#include "services/tutorial_manager.h"
#include "services/tutorial_step.h"

namespace bind = qob::bind;

void RegisterServiceTypes() {
  // Sits outside the once-guard below, so it runs on every call and ahead of the service types.
  RegisterEconomyTypes();
  bind::RegisterOnce("Services", [] {
    bind::Class<TutorialStep>("TutorialStep")
        .Field("Portrait", &TutorialStep::Portrait)
        .Field("Text", &TutorialStep::Text)
        .Field("UpgradeTarget", &TutorialStep::UpgradeTarget)
        .Field("UpgradableAreaPath", &TutorialStep::UpgradableAreaPath)
        .Field("CloseUpgradePopup", &TutorialStep::CloseUpgradePopup)
        .Field("AnchorY", &TutorialStep::AnchorY)
        .Constructor<>()
        .Property("IsDialog", &TutorialStep::IsDialog);
    bind::Class<TutorialDialog>("TutorialDialog")
        .Field("Steps", &TutorialDialog::Steps)
        .Constructor<>();
    using M = TutorialManager;
    // Instance, InTutorial and TutorialStarted are static properties, read from the type without a
    // manager in hand; Instance then supplies the object that PlayTutorial is called on.
    bind::Class<M>("TutorialManager")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .StaticProperty("InTutorial", [] { return M::InTutorial(); })
        .StaticProperty("TutorialStarted", [] { return M::TutorialStarted(); })
        .Field("MaxLevelTuto", &M::MaxLevelTuto)
        .Field("TimeWithoutInteractionTrigger", &M::TimeWithoutInteractionTrigger)
        .Field("HandTapFrequency", &M::HandTapFrequency)
        .Field("CurrentTutorialStep", &M::CurrentTutorialStep)
        .Field("HasCustomTarget", &M::HasCustomTarget)
        .Field("Tutorials", &M::Tutorials)
        .Method("PlayTutorial", &M::PlayTutorial)
        .Method("NextTutoStep", &M::NextTutoStep)
        .Method("GetAllUpgradables", &M::GetAllUpgradables);
  });
}

qob::ScriptValue TutorialStepScriptValue(const std::shared_ptr<TutorialStep>& step) {
  RegisterServiceTypes();
  return bind::Marshal<std::shared_ptr<TutorialStep>>::ToScript(step);
}
