// Start-up, the poll pass and the command dispatch.
#pragma once

/// Runs the program on the chosen backend; returns only through std::exit.
int RunProgram();
