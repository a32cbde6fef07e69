// The console reaches a pipe or a file line by line, as it reaches a
// terminal, so a log shows the lines in the order they were written and the
// key guide is there before the first frame.
#pragma once

// Called first thing in main, before anything is printed: standard output
// line by line, standard error unbuffered.
void SetConsoleLineByLine();

// Whether a program ending with `status` keeps its console window until
// Enter: a failure, in a console made for it alone (started from Explorer:
// no other process shares it, so the window and its lines would go with
// it), whose input is that console. consoleProcesses: how many processes
// the console has, 0 with none.
bool HoldsConsoleAtExit(int status, unsigned long consoleProcesses, bool inputIsConsole);

// On Windows, where HoldsConsoleAtExit says so, "Press Enter to close this
// window." and a wait for Enter; elsewhere nothing. Returns status, for
// main's return.
int HoldConsoleAfterFailure(int status);
