// What a mesh has done in GL, counted at the calls themselves, for whoever
// reports on them (the Lab's numbers): plain counters, so keeping them costs
// no GL call and no allocation.
#pragma once

struct GlGeomCounts {
    long long drawCalls = 0;      // glDrawElements calls so far
    int uploads = 0;              // uploads so far, failed ones included
    long long uploadedBytes = 0;  // vertex plus index bytes given to glBufferData by the last upload
    double uploadMs = -1;         // how long the last upload took, filling the buffers included; -1 before the first
};
