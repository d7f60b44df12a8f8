// The constants dialog.
#pragma once

/// Shows the settings; Change enters new ones and places anew, Save writes the configuration.
void ConstantsDialog();
