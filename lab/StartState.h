// The state the Lab's first frame is drawn from, noted once start-up is
// over and given back later in the same process, so that one process draws
// view after view, each as a fresh headless run of its keys and frames
// would (the course's check).
//
// What it gives back is what the keys and the Lab's keys change: the
// globals of AppState.h, and through the keys' own GL work (KeyControls.h)
// the culling, the polygon mode, the meshes at the resolution and the view
// matrix; the panels as shown, and inspect mode off. The programs, the
// buffers and the fixed GL state are start-up's and stay.
#pragma once

// Right after StartLab, before any key or frame.
void NoteStartState();

// The noted state back, with the GL work that goes with it.
void ReturnToStartState();
