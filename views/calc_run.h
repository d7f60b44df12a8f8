// The calculation run on the text screen.
#pragma once

/// Runs steps as fast as possible with a status line every 100 steps; returns on the text screen.
void CalcRun();
