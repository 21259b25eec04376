// The services' script-visible types: the tutorial data and the tutorial manager, so that
// configuration scripts start tutorials (TutorialManager.Instance.PlayTutorial(0, 0)), read the
// step a tutorial-step event hands them, and build tutorials of their own.
#pragma once

#include "script/runtime/script_value.h"

#include <memory>

class TutorialStep;

// Registers the types once for the process (after the economy's); later calls do nothing.
void RegisterServiceTypes();
// [step] as the script value the tutorial-step event passes (null for none).
qob::ScriptValue TutorialStepScriptValue(const std::shared_ptr<TutorialStep>& step);
