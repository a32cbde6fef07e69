// The console reaches a pipe or a file line by line, as it reaches a
// terminal, so a log shows the lines in the order they were written and the
// key guide is there before the first frame.
#pragma once

// Called first thing in main, before anything is printed: standard output
// line by line, standard error unbuffered.
void SetConsoleLineByLine();
