#include "io/config_file.h"

// Being written.
void ReadConfig() {}
void WriteConfig() {}
