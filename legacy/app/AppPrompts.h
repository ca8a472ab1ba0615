// The engine's prompts answered by the utility's dialogs, and the record of
// outside actions that whole-program checks ask for.
#pragma once

namespace extractor {

// The password prompt and the volume prompts. When the environment names
// QXR_ACTIONS_LOG, outside actions (browser, explorer, programs) are written
// to that file, one line each, instead of being made.
void InstallUtilityPrompts();

}  // namespace extractor
