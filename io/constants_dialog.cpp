#include "io/constants_dialog.h"

// Being written.
void ConstantsDialog() {}
