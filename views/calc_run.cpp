#include "views/calc_run.h"

// Being written.
void CalcRun() {}
