// The constants dialog (its rules and entry conversions are in io/config_file.h).
#pragma once

/// Shows the settings; Change enters new ones and places anew, Save writes the configuration.
void ConstantsDialog();
