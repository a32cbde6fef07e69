/*
 * Prints the inspector's draw list, picks and part names as JSON straight to a stream, piece by
 * piece, with no document tree in between. Small helpers write single values, and the public
 * writers put the brackets, keys and commas around them. Both pick writers go through one object
 * writer that ends without a line feed, so the same text can stand alone or inside an array. Part
 * rows become names only through the table the caller passes in.
 */
#include "InspectJson.h"

#include "JsonText.h"

namespace {

void Number(std::FILE* out, double v) { std::fputs(JsonNumber(v).c_str(), out); }

void String(std::FILE* out, const char* text) { std::fputs(JsonString(text).c_str(), out); }

// An array on one line; the comma goes before each element but the first, so a count of 0 gives
// [].
void Numbers(std::FILE* out, const double* v, int count) {
    std::fputc('[', out);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            std::fputs(", ", out);
        }
        Number(out, v[i]);
    }
    std::fputc(']', out);
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// A row outside the table, such as the -1 of a draw recorded with no part, is written as null and
// never used as an index.
void PartName(std::FILE* out, int part, SceneTable<ScenePart> parts) {
    if (part >= 0 && part < parts.count) {
        String(out, parts[part].name);
    } else {
        std::fputs("null", out);
    }
}

}  // namespace

void WriteDrawListJson(std::FILE* out, const DrawList& list, SceneTable<ScenePart> parts) {
    std::fputc('[', out);
    for (std::size_t k = 0; k < list.draws.size(); ++k) {
        const DrawRecord& d = list.draws[k];
        // The separator leads each record, so no comma trails the last one. Index 0 is written as
        // draw 1, the numbering that picks use too.
        std::fprintf(out, "%s\n  {\"draw\": %zu, \"part\": ", k == 0 ? "" : ",", k + 1);
        PartName(out, d.part, parts);
        std::fprintf(out, ", \"program\": \"%s\", \"primitive\": \"%s\", \"count\": %d, \"offset\": %llu",
                     ProgramName(d), PrimitiveName(d.mode), static_cast<int>(d.count),
                     static_cast<unsigned long long>(d.offset));
        std::fprintf(out,
                     ", \"triangles\": %d, \"pass\": %d, \"culling\": %s, \"polygonMode\": \"%s\", \"drawEdges\": ",
                     TrianglesOf(d.mode, d.count), d.passNumber, Bool(d.culling), PolygonModeName(d));
        // Negative means a plain pass, where the setting does not apply: null keeps that apart
        // from a real 0.
        if (d.drawEdges >= 0) {
            std::fprintf(out, "%d}", d.drawEdges);
        } else {
            std::fputs("null}", out);
        }
    }
    // With no draws the opening bracket is closed on its own line, giving []; otherwise the
    // closing bracket goes on a line below the last record.
    std::fputs(list.draws.empty() ? "]\n" : "\n]\n", out);
}

namespace {

// The pick's object, from its '{' to its '}'.
void WritePickObject(std::FILE* out, const PickResult& p, int pngX, int pngY, SceneTable<ScenePart> parts,
                     const ProbeResult* probe) {
    std::fprintf(out, "{\n  \"pixel\": [%d, %d],\n  \"glPixel\": [%d, %d],\n  \"part\": ", pngX, pngY, p.pixelX,
                 p.pixelY);
    // Draws count from 1, so 0 is the background. Both branches stop right after the "buffer" key,
    // inside the open depth object, and the shared lines below them supply its value and close it;
    // a key added to one branch must be added to the other.
    const bool hit = p.draw > 0;
    if (!hit) {
        std::fputs(
            "null,\n  \"draw\": null,\n  \"primitive\": null,\n  \"triangle\": null,\n  \"indices\": null,\n"
            "  \"vertices\": null,\n  \"barycentric\": null,\n  \"inside\": null,\n  \"windowSignedArea\": null,\n"
            "  \"facing\": null,\n  \"depth\": {\"computed\": null, \"tolerance\": null, \"buffer\": ",
            out);
    } else {
        PartName(out, p.part, parts);
        std::fprintf(out,
                     ",\n  \"draw\": %d,\n  \"primitive\": %d,\n  \"triangle\": %d,\n  \"indices\": [%u, %u, %u],\n",
                     p.draw, p.primitive, p.triangle, p.indices[0], p.indices[1], p.indices[2]);
        std::fputs("  \"vertices\": [", out);
        for (int i = 0; i < 3; ++i) {
            const VertexStages& v = p.vertices[i];
            std::fputs(i == 0 ? "\n    {\"object\": " : ",\n    {\"object\": ", out);
            Numbers(out, v.object, 3);
            std::fputs(", \"eye\": ", out);
            Numbers(out, v.eye, 4);
            std::fputs(", \"clip\": ", out);
            Numbers(out, v.clip, 4);
            std::fputs(", \"ndc\": ", out);
            Numbers(out, v.ndc, 3);
            std::fputs(", \"window\": ", out);
            Numbers(out, v.window, 3);
            // A draw whose normal is a constant attribute has none in its buffers; the keys stay,
            // as null, so every vertex has the same shape.
            if (p.hasNormals) {
                std::fputs(", \"normal\": ", out);
                Numbers(out, p.normals[i], 3);
                std::fputs(", \"eyeNormal\": ", out);
                Numbers(out, p.eyeNormals[i], 3);
            } else {
                std::fputs(", \"normal\": null, \"eyeNormal\": null", out);
            }
            std::fputc('}', out);
        }
        std::fputs("\n  ],\n  \"barycentric\": ", out);
        Numbers(out, p.weights.weights, 3);
        std::fprintf(out, ",\n  \"inside\": %s,\n  \"windowSignedArea\": ", Bool(p.weights.inside));
        // windowArea2 is twice the signed area: -9 is written as -4.5, and its sign makes the
        // facing below "back". Exactly zero is "edge-on".
        Number(out, p.windowArea2 / 2);
        std::fprintf(out, ",\n  \"facing\": \"%s\",\n  \"depth\": {\"computed\": ",
                     p.windowArea2 > 0       ? "front"
                         : p.windowArea2 < 0 ? "back"
                                             : "edge-on");
        Number(out, p.weights.depth);
        std::fputs(", \"tolerance\": ", out);
        Number(out, p.depthTolerance);
        std::fputs(", \"buffer\": ", out);
    }
    // Written for the background as well, since the frame's depth buffer holds a value at every
    // pixel.
    Number(out, p.bufferDepth);
    std::fprintf(out, ", \"bits\": %d}", p.depthBits);
    // The key is left out altogether without a probe, not written as null.
    if (probe != nullptr) {
        std::fprintf(out, ",\n  \"probe\": %s", ProbeJson(*probe).c_str());
    }
    std::fputs("\n}", out);
}

}  // namespace

void WritePickJson(std::FILE* out, const PickResult& pick, int pngX, int pngY, SceneTable<ScenePart> parts,
                   const ProbeResult* probe) {
    WritePickObject(out, pick, pngX, pngY, parts, probe);
    std::fputc('\n', out);
}

void WritePickListJson(std::FILE* out, const std::vector<PickResult>& picks, int pictureHeight,
                       SceneTable<ScenePart> parts) {
    std::fputc('[', out);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        std::fputs(i == 0 ? "" : ", ", out);
        // Turns GL's bottom-up row into the picture's top-down one: in a picture 600 rows high,
        // pixelY 0 becomes 599 and pixelY 599 becomes 0. The object's "glPixel" still gives the
        // row as GL counts it.
        WritePickObject(out, picks[i], picks[i].pixelX, pictureHeight - 1 - picks[i].pixelY, parts, nullptr);
    }
    std::fputs("]\n", out);
}

// A name's place in the array is its row in the table, so a part code from the ID pass, which is
// the row plus 1, names the entry at code minus 1.
void WritePartNamesJson(std::FILE* out, SceneTable<ScenePart> parts) {
    std::fputs("{\"parts\": [", out);
    for (int i = 0; i < parts.count; ++i) {
        if (i > 0) {
            std::fputs(", ", out);
        }
        String(out, parts[i].name);
    }
    std::fputs("]}\n", out);
}
